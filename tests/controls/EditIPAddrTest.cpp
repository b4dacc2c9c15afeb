// The IP address editor: its build, Text written and read, and the keyboard and mouse
// driven through QTest on a shown, active window.
#include "controls/EditIPAddr.h"

#include "link/IPAddrUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace dialora {
namespace {

// Appended to the typed digits to form the expected message, as in "300" followed by this text.
const QString kEntryError = QStringLiteral(
    " is not a valid entry. Please specify a value between 0 and 255 for this field.");

// A window with the address editor and one more edit box to take the focus away to. The entry
// error messages are recorded instead of shown.
class EditIPAddrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display hook is static and so reaches every CEditIPAddr; TearDown resets it so it
        // cannot outlive the fixture. It also checks that messages are parented to the test
        // window.
        CEditIPAddr::SetEntryErrorDisplay([this](QWidget *parent, const QString &message) {
            EXPECT_EQ(parent, &window);
            entryErrors.push_back(message);
        });
        // Both widgets are children of window and are deleted with it. Key events from QTest reach
        // the focus widget only on an active window, hence the wait below.
        address = new CEditIPAddr(&window);
        elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 40);
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { CEditIPAddr::SetEntryErrorDisplay(nullptr); }

    QLineEdit *triplet(int index) const { return address->Triplet(index); }

    QStringList tripletTexts() const
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << triplet(i)->text();
        return texts;
    }

    // Writes the texts directly rather than typing them; texts must hold at least four entries.
    void setTripletTexts(const QStringList &texts)
    {
        for (int i = 0; i < 4; ++i)
            triplet(i)->setText(texts.at(i));
    }

    // Puts the focus into a triplet with the caret at `caret`.
    void enterTriplet(int index, int caret)
    {
        triplet(index)->setFocus();
        triplet(index)->setCursorPosition(caret);
        ASSERT_TRUE(triplet(index)->hasFocus());
    }

    // As from the keyboard: the press and the release each go to the widget that has the
    // focus at that moment.
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus widget is looked up again for the release because the press may have moved the
        // focus. A third digit, for instance, moves it on, so the release goes to the next triplet
        // as from a real keyboard.
        QTest::keyPress(QApplication::focusWidget(), key, modifiers);
        QTest::keyRelease(QApplication::focusWidget(), key, modifiers);
    }

    static void typeDigits(const char *digits, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt::Key_0 to Qt::Key_9 are consecutive, so '7' maps to Key_7; only digit characters may
        // be passed.
        for (const char *d = digits; *d; ++d)
            typeKey(Qt::Key(Qt::Key_0 + (*d - '0')), modifiers);
    }

    // The index of the triplet that has the focus, -1 for none.
    int focusedTriplet() const
    {
        for (int i = 0; i < 4; ++i)
            if (triplet(i)->hasFocus())
                return i;
        return -1;
    }

    QWidget window;
    CEditIPAddr *address = nullptr;
    QLineEdit *elsewhere = nullptr;
    std::vector<QString> entryErrors;
};

// The triplet texts of an empty address.
const QStringList kEmpty{QString(), QString(), QString(), QString()};

TEST_F(EditIPAddrTest, FourTripletsAndThreeDotsPackedFromTheLeftOfABorderedPanel)
{
    // Worked layout: the 1-pixel frame puts every part at y = 1 with height 21 - 2 = 19. From x =
    // 1 each part starts where the one before ends: 1 + 26 = 27 for the first dot, 27 + 3 = 30,
    // then 56, 59, 85 and 88.
    EXPECT_EQ(address->size(), QSize(100, 21));
    EXPECT_EQ(address->minimumWidth(), 100);
    EXPECT_EQ(address->Panel()->geometry(), address->rect());
    EXPECT_EQ(address->Panel()->frameWidth(), 1);
    const struct {
        QWidget *part;
        int left;
        int width;
    } row[] = {
        {triplet(0), 1, 26},      {address->Dot(0), 27, 3}, {triplet(1), 30, 26},
        {address->Dot(1), 56, 3}, {triplet(2), 59, 26},     {address->Dot(2), 85, 3},
        {triplet(3), 88, 26},
    };
    for (const auto &r : row) {
        EXPECT_EQ(r.part->geometry(), QRect(r.left, 1, r.width, 19)) << r.left;
        EXPECT_EQ(r.part->parentWidget(), address->Panel());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(address->Dot(i)->text(), QStringLiteral("."));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triplet(i)->maxLength(), 3);
        EXPECT_EQ(triplet(i)->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(triplet(i)->hasFrame());
        EXPECT_TRUE(triplet(i)->text().isEmpty());
    }
    // Only the first triplet is a tab stop.
    EXPECT_EQ(triplet(0)->focusPolicy(), Qt::StrongFocus);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(triplet(i)->focusPolicy(), Qt::ClickFocus);
}

TEST_F(EditIPAddrTest, TheRowFollowsTheHeightAndAWiderControlLeavesEmptyPanel)
{
    // At height 18 every part becomes 18 - 2 = 16 high. Lefts and widths stay, so the extra width
    // past the last triplet stays empty panel.
    address->resize(124, 18);
    QApplication::processEvents();
    EXPECT_EQ(address->Panel()->geometry(), QRect(0, 0, 124, 18));
    EXPECT_EQ(triplet(0)->geometry(), QRect(1, 1, 26, 16));
    EXPECT_EQ(triplet(3)->geometry(), QRect(88, 1, 26, 16));
}

TEST_F(EditIPAddrTest, WrittenTextIsShownAndReadBack)
{
    const struct {
        const char *text;
        QStringList triplets;
    } cases[] = {
        {"10.20.1.6", {"10", "20", "1", "6"}},
        {"0.0.0.0", {"0", "0", "0", "0"}},
        {"255.255.255.255", {"255", "255", "255", "255"}},
        {"192.168.100.1", {"192", "168", "100", "1"}},
    };
    // The focus is moved away first to show that SetText leaves it there, yet still selects the
    // first triplet's text.
    elsewhere->setFocus();
    for (const auto &c : cases) {
        EXPECT_TRUE(CEditIPAddr::CanShow(QString::fromLatin1(c.text))) << c.text;
        address->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(tripletTexts(), c.triplets) << c.text;
        EXPECT_TRUE(elsewhere->hasFocus()) << c.text << ": writing the text took the focus";
        EXPECT_EQ(triplet(0)->selectedText(), c.triplets.at(0)) << c.text;
        EXPECT_EQ(address->GetText(), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(entryErrors.empty());
}

TEST_F(EditIPAddrTest, WritingABadTextRaisesAndLeavesTheTriplets)
{
    // The message must name the component's source file and a line number.
    const QRegularExpression assertion(QStringLiteral(
        "^Bad IP address string given to component \\(EditIPAddr\\.cpp, line \\d+\\)$"));
    // Refused: a leading zero, too few or too many parts, a part above 255, letters, an empty
    // part, an over-long string, a sign, a trailing space or dot, a name, a hex prefix and an IPv6
    // address.
    const char *badTexts[] = {"10.20.01.6",  "10.20.1",   "1.2.3.4.5",        "256.1.1.1",
                              "a.b.c.d",     "1..2.3",    "1234567890123456", "-1.2.3.4",
                              "1.2.3.4 ",    "localhost", "1.2.3.4.",         "0x1.2.3.4",
                              "2001:db8::17"};
    const QStringList before{"7", "8", "9", "10"};
    for (const char *text : badTexts) {
        EXPECT_FALSE(CEditIPAddr::CanShow(QString::fromLatin1(text))) << text;
        setTripletTexts(before);
        try {
            address->SetText(QString::fromLatin1(text));
            ADD_FAILURE() << text << " was taken";
        } catch (const EAssertionFailed &failure) {
            EXPECT_TRUE(assertion.match(QString::fromStdString(failure.message())).hasMatch())
                << QString::fromStdString(failure.message()).toStdString();
        }
        // A refused write leaves the triplets exactly as they were.
        EXPECT_EQ(tripletTexts(), before) << text;
    }
}

TEST_F(EditIPAddrTest, WritingTheEmptyTextEmptiesTheTriplets)
{
    address->SetText(QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(CEditIPAddr::CanShow(QString()));
    address->SetText(QString());
    EXPECT_EQ(tripletTexts(), kEmpty);
    EXPECT_EQ(address->GetText(), QString());
}

// Reading rewrites the triplets. An empty triplet becomes 0 when another has text, while all empty
// stays empty with an empty text. Without octal, leading zeros go (007 to 7, 00 to 0, 010 to 10);
// with it they are kept as typed.
TEST_F(EditIPAddrTest, ReadingFillsEmptyTripletsAndDropsLeadingZerosUnlessOctal)
{
    const struct {
        QStringList typed;
        bool acceptOctal;
        const char *text;
        QStringList shownAfter;
    } cases[] = {
        {{"10", "", "007", "1"}, false, "10.0.7.1", {"10", "0", "7", "1"}},
        {{"10", "", "007", "1"}, true, "10.0.007.1", {"10", "0", "007", "1"}},
        {{"", "", "", ""}, false, "", {"", "", "", ""}},
        {{"", "", "", ""}, true, "", {"", "", "", ""}},
        {{"", "", "", "5"}, false, "0.0.0.5", {"0", "0", "0", "5"}},
        {{"00", "010", "0", "255"}, false, "0.10.0.255", {"0", "10", "0", "255"}},
        {{"00", "010", "0", "255"}, true, "00.010.0.255", {"00", "010", "0", "255"}},
    };
    for (const auto &c : cases) {
        setTripletTexts(c.typed);
        // The mode is set after the texts because GetText, not setText, normalises the triplets.
        address->SetAcceptOctal(c.acceptOctal);
        EXPECT_EQ(address->GetText(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(tripletTexts(), c.shownAfter) << c.text;
    }
}

TEST_F(EditIPAddrTest, AcceptOctalIsOffByDefault)
{
    EXPECT_FALSE(address->AcceptOctal());
}

TEST_F(EditIPAddrTest, AValueAbove255BecomesTheLimitWithAMessage)
{
    const struct {
        int index;
        const char *digits;
    } cases[] = {{0, "300"}, {3, "300"}, {1, "256"}, {2, "999"}};
    for (const auto &c : cases) {
        entryErrors.clear();
        setTripletTexts(kEmpty);
        enterTriplet(c.index, 0);
        typeDigits(c.digits);
        EXPECT_EQ(triplet(c.index)->text(), QStringLiteral("255")) << c.digits;
        EXPECT_EQ(triplet(c.index)->selectedText(), QStringLiteral("255")) << c.digits;
        EXPECT_EQ(focusedTriplet(), c.index) << c.digits;
        ASSERT_EQ(entryErrors.size(), 1u) << c.digits;
        EXPECT_EQ(entryErrors[0], QString::fromLatin1(c.digits) + kEntryError);
    }
}

TEST_F(EditIPAddrTest, ATypedValueFrom0To255IsKept)
{
    for (const char *digits : {"255", "0", "99"}) {
        setTripletTexts(kEmpty);
        enterTriplet(3, 0);
        typeDigits(digits);
        EXPECT_EQ(triplet(3)->text(), QString::fromLatin1(digits));
    }
    EXPECT_TRUE(entryErrors.empty());
}

TEST_F(EditIPAddrTest, ThreeDigitsMoveOnToTheNextTripletButNotPastTheLast)
{
    const struct {
        int index;
        Qt::KeyboardModifiers modifiers;
        int focusAfter;
    } cases[] = {
        {0, Qt::NoModifier, 1}, {1, Qt::NoModifier, 2},     {2, Qt::NoModifier, 3},
        {3, Qt::NoModifier, 3}, {0, Qt::KeypadModifier, 1}, // the keypad's digits type as the main ones
    };
    for (const auto &c : cases) {
        setTripletTexts(kEmpty);
        enterTriplet(c.index, 0);
        typeDigits("192", c.modifiers);
        EXPECT_EQ(triplet(c.index)->text(), QStringLiteral("192")) << c.index;
        EXPECT_EQ(focusedTriplet(), c.focusAfter) << c.index;
        // When the focus moved on, the caret is at 0 in the next triplet; in the last triplet it
        // stays at the end, 3.
        const int expectedCaret = c.focusAfter == c.index ? 3 : 0;
        EXPECT_EQ(triplet(c.focusAfter)->cursorPosition(), expectedCaret) << c.index;
    }
    // The digits after the third go on in the next triplet.
    setTripletTexts(kEmpty);
    enterTriplet(0, 0);
    // 192 fills the first triplet and moves on, and 168 does the same in the second. 01 has only
    // two digits, so the focus stays in the third and the fourth is untouched.
    typeDigits("19216801");
    EXPECT_EQ(tripletTexts(), (QStringList{"192", "168", "01", ""}));
}

TEST_F(EditIPAddrTest, AThirdDigitBeforeTheEndStaysInItsTriplet)
{
    // Typing 1 at caret 0 in "12" gives three digits, but the caret is not at the end, so the
    // focus does not move.
    setTripletTexts({"12", "", "", ""});
    enterTriplet(0, 0);
    typeDigits("1");
    EXPECT_EQ(triplet(0)->text(), QStringLiteral("112"));
    EXPECT_EQ(focusedTriplet(), 0);
}

TEST_F(EditIPAddrTest, BackspaceAtTheStartOfATripletEatsIntoThePreviousOne)
{
    // Backspace at caret 0 of the third triplet deletes the last digit of the second (168 becomes
    // 16) and leaves the caret at its end, 2.
    address->SetText(QStringLiteral("10.168.5.7"));
    enterTriplet(2, 0);
    typeKey(Qt::Key_Backspace);
    EXPECT_EQ(tripletTexts(), (QStringList{"10", "16", "5", "7"}));
    EXPECT_EQ(focusedTriplet(), 1);
    EXPECT_EQ(triplet(1)->cursorPosition(), 2);
    // Typing goes on there.
    typeDigits("9");
    EXPECT_EQ(triplet(1)->text(), QStringLiteral("169"));
}

TEST_F(EditIPAddrTest, BackspaceElsewhereEditsItsOwnTripletOnly)
{
    const struct {
        const char *name;
        QStringList before;
        int index;
        int caret;
        QStringList after;
        int focusAfter;
    } cases[] = {
        {"inside a triplet", {"10", "168", "5", "7"}, 1, 3, {"10", "16", "5", "7"}, 1},
        {"at the start of the first", {"10", "168", "5", "7"}, 0, 0, {"10", "168", "5", "7"}, 0},
        {"into an empty previous", {"", "4", "", ""}, 1, 0, {"", "4", "", ""}, 0},
    };
    for (const auto &c : cases) {
        setTripletTexts(c.before);
        enterTriplet(c.index, c.caret);
        typeKey(Qt::Key_Backspace);
        EXPECT_EQ(tripletTexts(), c.after) << c.name;
        EXPECT_EQ(focusedTriplet(), c.focusAfter) << c.name;
    }
}

TEST_F(EditIPAddrTest, PeriodAndSpaceMoveOnAndNeverEnterATriplet)
{
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int index;
        QStringList before;
        int focusAfter;
    } cases[] = {
        {"period", Qt::Key_Period, Qt::NoModifier, 0, {"10", "20", "", ""}, 1},
        {"space", Qt::Key_Space, Qt::NoModifier, 1, {"10", "20", "30", ""}, 2},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, 2, {"1", "2", "3", "4"}, 3},
        {"keypad comma", Qt::Key_Comma, Qt::KeypadModifier, 0, {"1", "2", "3", "4"}, 1},
        {"period in an empty triplet", Qt::Key_Period, Qt::NoModifier, 1, {"1", "", "", ""}, 1},
        {"period in the last triplet", Qt::Key_Period, Qt::NoModifier, 3, {"1", "2", "3", "4"}, 3},
    };
    for (const auto &c : cases) {
        setTripletTexts(c.before);
        enterTriplet(c.index, int(c.before.at(c.index).size()));
        typeKey(c.key, c.modifiers);
        EXPECT_EQ(tripletTexts(), c.before) << c.name;
        EXPECT_EQ(focusedTriplet(), c.focusAfter) << c.name;
        if (c.focusAfter != c.index) {
            EXPECT_EQ(triplet(c.focusAfter)->selectedText(), c.before.at(c.focusAfter)) << c.name;
        }
    }
}

TEST_F(EditIPAddrTest, KeysThatAreNoPlainDigitChangeNothing)
{
    // The clipboard holds a digit so that a paste shortcut getting through would change the text.
    // The triplet is fully selected, so any character that got in would replace "12".
    QApplication::clipboard()->setText(QStringLiteral("7"));
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier},
        {"shifted digit", Qt::Key_1, Qt::ShiftModifier},
        {"Alt and digit", Qt::Key_2, Qt::AltModifier},
        {"paste shortcut", Qt::Key_V, Qt::ControlModifier},
        {"cut shortcut", Qt::Key_X, Qt::ControlModifier},
        {"minus", Qt::Key_Minus, Qt::NoModifier},
        {"shifted Delete", Qt::Key_Delete, Qt::ShiftModifier},
    };
    for (const auto &c : cases) {
        setTripletTexts({"12", "", "", ""});
        enterTriplet(0, 1);
        triplet(0)->selectAll();
        typeKey(c.key, c.modifiers);
        EXPECT_EQ(triplet(0)->text(), QStringLiteral("12")) << c.name;
    }
}

TEST_F(EditIPAddrTest, ARefusedKeyLeavesTheTripletsWritableAfterItsRelease)
{
    setTripletTexts(kEmpty);
    enterTriplet(0, 0);
    // Between the press and the release of a refused key the triplet is read-only, which is how
    // the key is kept out. After the release no triplet may stay read-only.
    QTest::keyPress(triplet(0), Qt::Key_A);
    EXPECT_TRUE(triplet(0)->isReadOnly());
    QTest::keyRelease(triplet(0), Qt::Key_A);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(triplet(i)->isReadOnly()) << i;
    typeDigits("5");
    EXPECT_EQ(triplet(0)->text(), QStringLiteral("5"));
}

TEST_F(EditIPAddrTest, ShiftOrCtrlAloneRefusesNothing)
{
    enterTriplet(0, 0);
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control}) {
        QTest::keyPress(triplet(0), key);
        EXPECT_FALSE(triplet(0)->isReadOnly()) << key;
        QTest::keyRelease(triplet(0), key);
    }
}

TEST_F(EditIPAddrTest, AKeyThatTakesTheFocusAwayLeavesNoTripletReadOnly)
{
    enterTriplet(0, 0);
    // Tab moves the focus on its press; its release goes to the next widget.
    QTest::keyPress(triplet(0), Qt::Key_Tab);
    ASSERT_TRUE(elsewhere->hasFocus());
    QTest::keyRelease(elsewhere, Qt::Key_Tab);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(triplet(i)->isReadOnly()) << i;
}

TEST_F(EditIPAddrTest, ADigitWhileTheLeftButtonIsHeldChangesNothing)
{
    setTripletTexts({"1", "", "", ""});
    enterTriplet(0, 1);
    // The digit is typed while the left button is held, and the text must stay "1".
    QTest::mousePress(triplet(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    ASSERT_TRUE(QApplication::mouseButtons().testFlag(Qt::LeftButton));
    typeDigits("2");
    QTest::mouseRelease(triplet(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(triplet(0)->text(), QStringLiteral("1"));
}

TEST_F(EditIPAddrTest, ArrowsCrossIntoTheNeighbourAtTheEnds)
{
    const struct {
        const char *name;
        Qt::Key key;
        int index;
        int caret;
        int focusAfter;
        int caretAfter;
    } cases[] = {
        {"right at the end", Qt::Key_Right, 0, 2, 1, 0},
        {"right in the middle", Qt::Key_Right, 0, 1, 0, 2},
        {"right at the end of the last", Qt::Key_Right, 3, 3, 3, 3},
        {"right in an empty triplet", Qt::Key_Right, 1, 0, 2, 0},
        {"left at the start", Qt::Key_Left, 3, 0, 2, 3},
        {"left into an empty triplet", Qt::Key_Left, 2, 0, 1, 0},
        {"left in the middle", Qt::Key_Left, 2, 2, 2, 1},
        {"left at the start of the first", Qt::Key_Left, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        setTripletTexts({"10", "", "100", "200"});
        enterTriplet(c.index, c.caret);
        typeKey(c.key);
        EXPECT_EQ(focusedTriplet(), c.focusAfter) << c.name;
        EXPECT_EQ(triplet(c.focusAfter)->cursorPosition(), c.caretAfter) << c.name;
        EXPECT_EQ(tripletTexts(), (QStringList{"10", "", "100", "200"})) << c.name;
    }
}

TEST_F(EditIPAddrTest, ASelectedTripletStandsAtItsStartForTheArrows)
{
    address->SetText(QStringLiteral("10.20.30.40"));
    enterTriplet(1, 2);
    // With the whole text selected, Right stays in the triplet as if the caret were at the start.
    // Left crosses into the previous triplet, with the caret at the end of "10", 2.
    triplet(1)->selectAll();
    typeKey(Qt::Key_Right);
    EXPECT_EQ(focusedTriplet(), 1);
    triplet(1)->selectAll();
    typeKey(Qt::Key_Left);
    EXPECT_EQ(focusedTriplet(), 0);
    EXPECT_EQ(triplet(0)->cursorPosition(), 2);
}

TEST_F(EditIPAddrTest, ClickingADotPutsTheCaretAtTheEndOfTheTripletBeforeIt)
{
    address->SetText(QStringLiteral("10.168.5.7"));
    for (int dot = 0; dot < 3; ++dot) {
        elsewhere->setFocus();
        // A click on a dot focuses the triplet to its left, with the caret at the end and nothing
        // selected.
        QTest::mouseClick(address->Dot(dot), Qt::LeftButton, Qt::NoModifier, QPoint(1, 9));
        EXPECT_EQ(focusedTriplet(), dot);
        EXPECT_EQ(triplet(dot)->cursorPosition(), triplet(dot)->text().size());
        EXPECT_FALSE(triplet(dot)->hasSelectedText());
    }
}

TEST_F(EditIPAddrTest, ClickingThePanelPutsTheCaretAtTheEndOfTheLastTriplet)
{
    address->resize(124, 18);
    address->SetText(QStringLiteral("10.168.5.77"));
    QApplication::processEvents();
    // x = 118 lies past the last triplet, which ends at 88 + 26 = 114, and 50,0 lies on the frame.
    // Both give the last triplet with the caret at the end of "77", 2.
    for (QPoint where : {QPoint(118, 9), QPoint(50, 0)}) {
        elsewhere->setFocus();
        QTest::mouseClick(address->Panel(), Qt::LeftButton, Qt::NoModifier, where);
        EXPECT_EQ(focusedTriplet(), 3) << where.x();
        EXPECT_EQ(triplet(3)->cursorPosition(), 2) << where.x();
    }
    // A right click is no click.
    elsewhere->setFocus();
    QTest::mouseClick(address->Panel(), Qt::RightButton, Qt::NoModifier, QPoint(118, 9));
    EXPECT_EQ(focusedTriplet(), -1);
}

TEST_F(EditIPAddrTest, TheControlPassesItsFocusToTheFirstTripletSelected)
{
    address->SetText(QStringLiteral("10.20.30.40"));
    triplet(0)->deselect();
    // Focus given to the control itself goes to the first triplet and selects its whole text.
    address->setFocus();
    EXPECT_EQ(focusedTriplet(), 0);
    EXPECT_EQ(triplet(0)->selectedText(), QStringLiteral("10"));
}

TEST_F(EditIPAddrTest, LeavingTheAddressSelectsTheFirstTriplet)
{
    address->SetText(QStringLiteral("10.20.30.40"));
    enterTriplet(1, 0);
    triplet(0)->deselect();
    // Moving the focus between triplets does not select the first one; moving it out of the
    // control does.
    triplet(2)->setFocus();
    EXPECT_FALSE(triplet(0)->hasSelectedText()) << "moving between triplets is no leaving";
    elsewhere->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(triplet(0)->selectedText(), QStringLiteral("10"));
}

TEST_F(EditIPAddrTest, APasteCanOnlyBringDigitsUpTo255)
{
    const struct {
        const char *pasted;
        const char *text;
        size_t errors;
    } cases[] = {
        {"abc", "", 0}, {"1a", "", 0},   {" 12", "", 0},     {"12.5", "", 0},
        {"-1", "", 0},  {"42", "42", 0}, {"1234", "123", 0}, {"999", "255", 1},
    };
    for (const auto &c : cases) {
        entryErrors.clear();
        setTripletTexts(kEmpty);
        enterTriplet(3, 0);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        triplet(3)->paste();
        EXPECT_EQ(triplet(3)->text(), QString::fromLatin1(c.text)) << c.pasted;
        EXPECT_EQ(entryErrors.size(), c.errors) << c.pasted;
    }
}

} // namespace
} // namespace dialora
