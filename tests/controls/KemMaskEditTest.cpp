// The numeric masked edit: the two conversions, and Value and text kept in step by real key
// input through QTest.
#include "controls/KemMaskEdit.h"

#include "numeric/Convert.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace dialora {
namespace {

TEST(KemMaskEditConversion, ValueToFormattedText)
{
    const struct {
        quint64 value;
        const char *text;
    } cases[] = {
        {0, "000.000.000.000"},
        {7, "000.000.000.007"},
        {1234567, "000.001.234.567"},
        {999999999999, "999.999.999.999"},
        {1000000000000, "000.000.000.000"}, // only the twelve lowest digits are shown
        {1234567890123, "234.567.890.123"},
        {std::numeric_limits<quint64>::max(), "073.709.551.615"},
    };
    // Streaming the value after the check names the failing case, since one test runs every case.
    for (const auto &c : cases)
        EXPECT_EQ(TKemMaskEdit::ConvertValToFormattedStr(c.value), QString::fromLatin1(c.text))
            << c.value;
}

// ConvertStr drops the dots and reads each blank position as a 0 digit. So "1 1.   .   .   " reads
// as 101 followed by nine zeros, and an all-blank mask reads as 0.
TEST(KemMaskEditConversion, TextToValue)
{
    const struct {
        const char *text;
        qint64 value;
    } cases[] = {
        {"000.001.234.567", 1234567},
        {"999.999.999.999", 999999999999},
        // An empty position counts as 0 in its place; the digits before it keep their weight.
        {"12 .   .   .   ", 120000000000},
        {"   .   .   .  1", 1},
        {"1 1.   .   .   ", 101000000000},
        {"   .   .   .   ", 0},
        {"42", 42}, // a text without the mask
    };
    for (const auto &c : cases)
        EXPECT_EQ(TKemMaskEdit::ConvertStr(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Dots are removed before the text is read, so the message quotes the text without them, as
// "1a2000000000" shows. An empty text and a number too large for the result raise the same
// ConvertError.
TEST(KemMaskEditConversion, TextThatIsNoNumberRaises)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"abc", "'abc' is not a valid integer value"},
        {"1a2.000.000.000", "'1a2000000000' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"99999999999999999999", "'99999999999999999999' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        try {
            TKemMaskEdit::ConvertStr(QString::fromLatin1(c.text));
            // ADD_FAILURE rather than FAIL, so a case that converts is reported and the loop still
            // goes on to the other cases.
            ADD_FAILURE() << c.text << " converted";
        } catch (const ConvertError &error) {
            EXPECT_EQ(QString::fromStdString(error.message()), QString::fromLatin1(c.message))
                << c.text;
        }
    }
}

// A shown, active edit that gets the keys, and a record of its key-up signal with what the
// handler saw of the control at that moment.
class KemMaskEditInput : public ::testing::Test
{
protected:
    // A snapshot taken inside the keyReleased handler. Comparing it with the expected value and
    // text shows whether the edit had already converted and reformatted when it emitted the
    // signal.
    struct KeyUp {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint64 value;
        QString text;
    };

    // The handler is connected with the edit as context object, so Qt drops the connection
    // together with the edit. SetUp waits until the window is active, and ASSERT_TRUE ends the
    // test before any key is sent if it never becomes active.
    void SetUp() override
    {
        QObject::connect(&edit, &TKemMaskEdit::keyReleased, &edit,
                         [this](int key, Qt::KeyboardModifiers modifiers) {
                             keyUps.push_back({key, modifiers, edit.Value(), edit.text()});
                         });
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    }

    // Leaves the positions unfilled that `digits` does not reach, as typing without releasing
    // would; nothing is converted yet.
    void fillFront(const char *digits) { edit.setText(QString::fromLatin1(digits)); }

    TKemMaskEdit edit;
    std::vector<KeyUp> keyUps;
};

TEST_F(KemMaskEditInput, StartsEmptyWithTheMaskShown)
{
    // Blank positions show as '_' in displayText but as spaces in MaskedText. The length of 15 is
    // twelve digit positions plus three dots.
    EXPECT_EQ(edit.Value(), 0u);
    EXPECT_EQ(edit.displayText(), QStringLiteral("___.___.___.___"));
    EXPECT_EQ(edit.MaskedText(), QStringLiteral("   .   .   .   "));
    EXPECT_EQ(edit.maxLength(), 15);
    EXPECT_EQ(edit.alignment(), Qt::AlignCenter);
}

TEST_F(KemMaskEditInput, UnfilledPositionsCountAsZeroInTheirPlace)
{
    fillFront("12");
    ASSERT_EQ(edit.displayText(), QStringLiteral("12_.___.___.___"));
    // Releasing Shift, a key that types nothing, is enough to convert: the ten blank positions
    // become zeros in their places, giving 120000000000.
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_EQ(edit.Value(), 120000000000u);
    EXPECT_EQ(edit.text(), QStringLiteral("120.000.000.000"));
}

// Keys typed from where the caret stands, then released: the text and value they leave.
struct TypingCase {
    const char *name;
    std::optional<quint64> start; // the value before; without one the edit is empty
    // Counted over all fifteen characters, dots included.
    int caret;
    std::vector<Qt::Key> keys;
    const char *text;
    quint64 value;
    // The caret position expected after the keys; without one the caret is not checked.
    std::optional<int> caretAfter;
};

// gtest calls this to name a failing parameter by its description instead of dumping the struct's
// bytes.
void PrintTo(const TypingCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class KemMaskEditTyping : public KemMaskEditInput, public ::testing::WithParamInterface<TypingCase>
{ };

// QTest::keyClick sends both press and release, so each key is converted and reformatted on its
// own release before the next key comes.
TEST_P(KemMaskEditTyping, LeavesTextAndValue)
{
    const TypingCase &c = GetParam();
    if (c.start)
        edit.SetValue(*c.start);
    edit.setCursorPosition(c.caret);
    for (Qt::Key key : c.keys)
        QTest::keyClick(&edit, key);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.text));
    EXPECT_EQ(edit.Value(), c.value);
    if (c.caretAfter) {
        EXPECT_EQ(edit.cursorPosition(), *c.caretAfter);
    }
}

// In the first case the digits fill positions 0 to 2, step over the dot and fill position 4,
// leaving the caret at 5; the release turns the blanks after them into zeros. In the last case
// Delete blanks position 0, and the release reads it as 0, so the value becomes 23456789012.
INSTANTIATE_TEST_SUITE_P(
    Keys, KemMaskEditTyping,
    ::testing::Values(TypingCase{"digits fill from the caret and cross the dots",
                                 std::nullopt,
                                 0,
                                 {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4},
                                 "123.400.000.000",
                                 123400000000u,
                                 5},
                      TypingCase{"a digit typed over a digit replaces it",
                                 123456789012u,
                                 4,
                                 {Qt::Key_9},
                                 "123.956.789.012",
                                 123956789012u,
                                 std::nullopt},
                      TypingCase{"delete empties a position that the release makes zero",
                                 123456789012u,
                                 0,
                                 {Qt::Key_Delete},
                                 "023.456.789.012",
                                 23456789012u,
                                 std::nullopt}));

// Neither the press, with or without Ctrl, nor its release changes the text or moves the caret.
// SetValue at the top of each round restores the start state.
TEST_F(KemMaskEditInput, BackspaceChangesNothing)
{
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        edit.SetValue(123456789012);
        edit.setCursorPosition(6);
        QTest::keyPress(&edit, Qt::Key_Backspace, modifiers);
        EXPECT_EQ(edit.displayText(), QStringLiteral("123.456.789.012"));
        EXPECT_EQ(edit.cursorPosition(), 6);
        QTest::keyRelease(&edit, Qt::Key_Backspace, modifiers);
        EXPECT_EQ(edit.text(), QStringLiteral("123.456.789.012"));
        EXPECT_EQ(edit.Value(), 123456789012u);
    }
}

// Each round resets to 0 and blanks the text again, so every key is tried on the same unconverted
// text. That holds whether the key types, moves or does nothing, and each single release must emit
// keyReleased exactly once.
TEST_F(KemMaskEditInput, TheReleaseOfAnyKeyReformats)
{
    const Qt::Key keys[] = {Qt::Key_Shift, Qt::Key_Tab,     Qt::Key_Left, Qt::Key_Right,
                            Qt::Key_Home,  Qt::Key_Control, Qt::Key_A,    Qt::Key_F5};
    for (Qt::Key key : keys) {
        keyUps.clear();
        edit.SetValue(0);
        fillFront("12");
        QTest::keyRelease(&edit, key);
        EXPECT_EQ(edit.text(), QStringLiteral("120.000.000.000")) << key;
        EXPECT_EQ(edit.Value(), 120000000000u) << key;
        ASSERT_EQ(keyUps.size(), 1u) << key;
        EXPECT_EQ(keyUps[0].key, key);
    }
}

TEST_F(KemMaskEditInput, TheKeyUpHandlerSeesTheNewValueAndText)
{
    edit.setCursorPosition(0);
    // The keypad digit arrives with Qt::KeypadModifier, and the handler receives that modifier
    // unchanged, alongside the already converted value and text.
    QTest::keyClick(&edit, Qt::Key_7, Qt::KeypadModifier);
    ASSERT_EQ(keyUps.size(), 1u);
    EXPECT_EQ(keyUps[0].key, Qt::Key_7);
    EXPECT_EQ(keyUps[0].modifiers, Qt::KeypadModifier);
    EXPECT_EQ(keyUps[0].value, 700000000000u);
    EXPECT_EQ(keyUps[0].text, QStringLiteral("700.000.000.000"));
}

TEST_F(KemMaskEditInput, ARepeatingKeyIsConvertedOnceOnItsRealRelease)
{
    fillFront("12");
    // The last constructor argument marks the release as auto-repeated. Such a release must not
    // convert, reformat or emit the signal; only the plain release after it does.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true);
    QApplication::sendEvent(&edit, &repeated);
    EXPECT_EQ(edit.displayText(), QStringLiteral("12_.___.___.___"));
    EXPECT_EQ(edit.Value(), 0u);
    EXPECT_TRUE(keyUps.empty());
    QTest::keyRelease(&edit, Qt::Key_2);
    EXPECT_EQ(edit.Value(), 120000000000u);
    EXPECT_EQ(keyUps.size(), 1u);
}

TEST_F(KemMaskEditInput, SettingTheSameValueStillRewritesTheText)
{
    edit.SetValue(5);
    // fillFront changes only the text, so Value stays 5 while the text reads "9" and blanks. The
    // second SetValue(5) must rewrite the text even though the stored value is equal.
    fillFront("9");
    ASSERT_EQ(edit.Value(), 5u);
    edit.SetValue(5);
    EXPECT_EQ(edit.text(), QStringLiteral("000.000.000.005"));
}

TEST_F(KemMaskEditInput, SetValueKeepsAllDigitsUntilTheNextRelease)
{
    // SetValue stores the whole number although the text shows only its twelve lowest digits. The
    // next release reads the text back, so the leading 1 is lost and the value becomes
    // 234567890123.
    edit.SetValue(1234567890123);
    EXPECT_EQ(edit.Value(), 1234567890123u);
    EXPECT_EQ(edit.text(), QStringLiteral("234.567.890.123"));
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_EQ(edit.Value(), 234567890123u);
}

TEST_F(KemMaskEditInput, TheCaretAndASelectionOutliveTheReformat)
{
    edit.SetValue(123456789012);
    edit.setCursorPosition(0);
    // Two Shift+Right clicks from 0 select positions 0 and 1, "12", with the caret at 2. The Shift
    // release reformats and must keep both the selection and the caret.
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12"));
    EXPECT_EQ(edit.cursorPosition(), 2);

    // A selection made leftwards keeps the caret at its left end.
    edit.setCursorPosition(10);
    // From 10, two Shift+Left clicks select positions 8 and 9, the "78" after the second dot, and
    // the caret sits at 8.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("78"));
    EXPECT_EQ(edit.cursorPosition(), 8);
}

// A paste from the menu is followed by no key release; Value follows the text at once. The
// mask takes the digits only.
TEST_F(KemMaskEditInput, APasteFromTheMenuIsTakenAtOnce)
{
    const struct {
        const char *pasted;
        const char *text;
        quint64 value;
    } cases[] = {
        {"987654", "987.654.000.042", 987654000042}, // fills only the positions it reaches
        {"1.2", "100.200.000.042", 100200000042},
        {"-1", "100.000.000.042", 100000000042},
        {"abc", "000.000.000.042", 42},
        {" .x", "000.000.000.042", 42},
        {"\t", "000.000.000.042", 42},
    };
    for (const auto &c : cases) {
        edit.SetValue(42);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        edit.setCursorPosition(0);
        edit.paste();
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << c.pasted;
        EXPECT_EQ(edit.Value(), c.value) << c.pasted;
    }
}

TEST_F(KemMaskEditInput, APasteByKeyIsTakenOnTheKeysRelease)
{
    QApplication::clipboard()->setText(QStringLiteral("5"));
    edit.setCursorPosition(0);
    // The press alone pastes the '5' into position 0, but Value stays 0 until the release converts
    // the text.
    QTest::keyPress(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.displayText(), QStringLiteral("5__.___.___.___"));
    EXPECT_EQ(edit.Value(), 0u);
    QTest::keyRelease(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Value(), 500000000000u);
}

// Calls the release handler as the event delivery does. (Raised through Qt's own delivery, the
// error would leave a few bytes of Qt's bookkeeping behind, which a leak check reports.)
class ReleasedKemMaskEdit : public TKemMaskEdit
{
public:
    using TKemMaskEdit::keyReleaseEvent;
};

// Without an input mask the edit takes any text, so "abc" reaches the conversion. The direct call
// lets the ConvertError reach the test, and no keyReleased is emitted for the failed release. The
// next release, over "12345", converts the text and writes the dotted twelve-digit form even with
// the mask gone.
TEST(KemMaskEditWithoutMask, AReleaseOverTextThatIsNoNumberRaises)
{
    ReleasedKemMaskEdit edit;
    int keyUps = 0;
    QObject::connect(&edit, &TKemMaskEdit::keyReleased, &edit, [&keyUps] { ++keyUps; });
    edit.setInputMask(QString());
    edit.setText(QStringLiteral("abc"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    try {
        edit.keyReleaseEvent(&release);
        ADD_FAILURE() << "no error raised";
    } catch (const ConvertError &error) {
        EXPECT_EQ(error.message(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(keyUps, 0);

    edit.setText(QStringLiteral("12345"));
    edit.keyReleaseEvent(&release);
    EXPECT_EQ(edit.Value(), 12345u);
    EXPECT_EQ(edit.text(), QStringLiteral("000.000.012.345"));
    EXPECT_EQ(keyUps, 1);
}

} // namespace
} // namespace dialora
