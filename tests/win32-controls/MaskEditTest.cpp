// The masked numeric edit on the system's edit field, driven by the real keyboard on a shown,
// foreground window: the same key table as the portable rules, the key releases that take the
// text into the value, and the edits without a key.
#include "win32/controls/MaskEdit.h"

#include "ControlWindow.h"
#include "EditKeyCases.h"
#include "MessagePump.h"
#include "win32/EscapedErrors.h"
#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace dialora::win32 {
namespace {

using dialora::test::EditRange;
using dialora::test::KeyEvent;

// The window with the masked edit, focused, and a record of each run of the edited handler
// with what it saw of the control.
class MaskEditInput : public ::testing::Test
{
protected:
    struct Edited {
        std::uint64_t value;
        std::string text;
    };

    void SetUp() override
    {
        ASSERT_TRUE(window.isForeground());
        edit.setEditedHandler([this] { edits.push_back({edit.value(), shownText()}); });
        SetFocus(edit.handle());
        ASSERT_EQ(GetFocus(), edit.handle());
    }

    std::string shownText() const
    {
        wchar_t text[64]{};
        GetWindowTextW(edit.handle(), text, 64);
        return Narrow(text);
    }

    // Shows the text as it is, "_" for an empty position, and selects from anchor to caret.
    void showState(const MaskEditState &state)
    {
        std::string shown = state.text;
        std::replace(shown.begin(), shown.end(), ' ', '_');
        SetWindowTextW(edit.handle(), Widen(shown).c_str());
        SendMessageW(edit.handle(), EM_SETSEL, WPARAM(state.anchor), LPARAM(state.caret));
    }

    void expectSelection(int caret, int anchor, const char *name) const
    {
        EXPECT_EQ(dialora::test::RangeOf(edit.handle()),
                  (EditRange{std::min(caret, anchor), std::max(caret, anchor)}))
            << name;
        if (caret < anchor) {
            EXPECT_TRUE(dialora::test::CaretIsAt(edit.handle(), caret))
                << name << ": the caret's end";
        }
    }

    dialora::test::ControlWindow window;
    MaskEdit edit{window.handle(), RECT{10, 10, 170, 34}};
    dialora::test::Keyboard keyboard;
    std::vector<Edited> edits;
};

TEST_F(MaskEditInput, StartsEmptyWithTheMaskShownCentredInAClientEdge)
{
    EXPECT_EQ(edit.value(), 0u);
    EXPECT_EQ(shownText(), "___.___.___.___");
    EXPECT_EQ(edit.maskedText(), "   .   .   .   ");
    EXPECT_EQ(SendMessageW(edit.handle(), EM_GETLIMITTEXT, 0, 0), 15);
    const LONG_PTR style = GetWindowLongPtrW(edit.handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_CENTER);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongPtrW(edit.handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetParent(edit.handle()), window.handle());
}

class MaskEditKeyTable : public MaskEditInput,
                         public ::testing::WithParamInterface<EditKeyCases::MaskKey>
{ };

// The key shows what the rules give, or leaves the text to the field, which changes nothing;
// its release then takes the text into the value and writes it back in full.
TEST_P(MaskEditKeyTable, ShowsTheRulesStateThenTakesTheTextOnRelease)
{
    const EditKeyCases::MaskKey &c = GetParam();
    showState(c.before);
    ASSERT_TRUE(keyboard.send(dialora::test::PressOf(c.stroke)));
    const MaskEditState shown = c.after.value_or(c.before);
    EXPECT_EQ(edit.maskedText(), shown.text);
    if (c.after)
        expectSelection(c.after->caret, c.after->anchor, c.name);
    EXPECT_TRUE(edits.empty()) << "the handler ran before the release";

    ASSERT_TRUE(keyboard.send(dialora::test::ReleaseOf(c.stroke)));
    const auto value = std::uint64_t(MaskEditRules::ConvertStr(shown.text));
    EXPECT_EQ(edit.value(), value);
    EXPECT_EQ(shownText(), MaskEditRules::FormattedText(value));
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().value, value);
    if (c.after)
        expectSelection(c.after->caret, c.after->anchor, c.name);
}

INSTANTIATE_TEST_SUITE_P(Table, MaskEditKeyTable, ::testing::ValuesIn(EditKeyCases::kMaskKeys));

TEST_F(MaskEditInput, DigitsFromTheMainRowOrTheKeypadFillAndCrossTheDots)
{
    for (const std::vector<WORD> &keys :
         {std::vector<WORD>{'1', '2', '3', '4'},
          std::vector<WORD>{VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4}}) {
        edits.clear();
        showState({std::string(MaskEditRules::kEmptyText), 0, 0});
        ASSERT_TRUE(keyboard.tapEach(keys));
        EXPECT_EQ(shownText(), "123.400.000.000");
        EXPECT_EQ(edit.value(), 123400000000u);
        EXPECT_EQ(dialora::test::RangeOf(edit.handle()), (EditRange{5, 5}));
        ASSERT_EQ(edits.size(), 4u);
        EXPECT_EQ(edits[0].value, 100000000000u) << "the handler sees the new value";
        EXPECT_EQ(edits[0].text, "100.000.000.000");
    }
}

// Whatever the key, its release reformats; none of these changes the text on its press.
TEST_F(MaskEditInput, TheReleaseOfAnyKeyReformatsAndOtherKeysTypeNothing)
{
    const WORD keys[] = {VK_SHIFT, VK_CONTROL, VK_TAB,       VK_LEFT,      VK_RIGHT, VK_HOME,
                         'A',      VK_F5,      VK_OEM_MINUS, VK_OEM_COMMA, VK_BACK};
    for (WORD key : keys) {
        edits.clear();
        showState({"12 .   .   .   ", 0, 0});
        ASSERT_TRUE(keyboard.send({{key, true}}));
        EXPECT_EQ(shownText(), "12_.___.___.___") << key;
        ASSERT_TRUE(keyboard.send({{key, false}}));
        EXPECT_EQ(shownText(), "120.000.000.000") << key;
        EXPECT_EQ(edit.value(), 120000000000u) << key;
        ASSERT_EQ(edits.size(), 1u) << key;
        EXPECT_EQ(edits[0].value, 120000000000u) << key;
    }
}

// Shift and the arrows go in one batch: Wine takes the modifiers' state from the X server
// between batches, where nothing is pressed.
std::vector<KeyEvent> shiftedTwice(WORD arrow)
{
    return {{VK_SHIFT, true}, {arrow, true},  {arrow, false},
            {arrow, true},    {arrow, false}, {VK_SHIFT, false}};
}

// A key is the character it types in the keyboard's layout, as on every platform: on the US
// layout Shift and 1 types "!", and Shift and the period ">", which the mask refuses.
TEST_F(MaskEditInput, AShiftedDigitOrPeriodTypesWhatTheLayoutGivesIt)
{
    for (WORD key : {WORD('1'), WORD(VK_OEM_PERIOD)}) {
        edit.setValue(123456789012);
        SendMessageW(edit.handle(), EM_SETSEL, 0, 0);
        ASSERT_TRUE(
            keyboard.send({{VK_SHIFT, true}, {key, true}, {key, false}, {VK_SHIFT, false}}));
        EXPECT_EQ(shownText(), "123.456.789.012") << key;
        EXPECT_EQ(edit.value(), 123456789012u) << key;
    }
}

TEST_F(MaskEditInput, TheCaretAndASelectionOutliveTheReformat)
{
    edit.setValue(123456789012);
    SendMessageW(edit.handle(), EM_SETSEL, 0, 0);
    ASSERT_TRUE(keyboard.send(shiftedTwice(VK_RIGHT)));
    EXPECT_EQ(dialora::test::RangeOf(edit.handle()), (EditRange{0, 2}));
    EXPECT_FALSE(dialora::test::CaretIsAt(edit.handle(), 0));
    EXPECT_EQ(edits.size(), 3u) << "each release reformats";

    // A selection made leftwards keeps the caret at its left end.
    SendMessageW(edit.handle(), EM_SETSEL, 10, 10);
    ASSERT_TRUE(keyboard.send(shiftedTwice(VK_LEFT)));
    EXPECT_EQ(dialora::test::RangeOf(edit.handle()), (EditRange{8, 10}));
    EXPECT_TRUE(dialora::test::CaretIsAt(edit.handle(), 8));
}

TEST_F(MaskEditInput, SetValueRewritesTheTextAndKeepsAllDigitsUntilTheNextRelease)
{
    edit.setValue(5);
    SetWindowTextW(edit.handle(), L"9__.___.___.___");
    edit.setValue(5);
    EXPECT_EQ(shownText(), "000.000.000.005");
    edit.setValue(1234567890123);
    EXPECT_EQ(edit.value(), 1234567890123u);
    EXPECT_EQ(shownText(), "234.567.890.123");
    ASSERT_TRUE(keyboard.tap(VK_SHIFT));
    EXPECT_EQ(edit.value(), 234567890123u);
}

// A paste without a key is followed by no key release: the value follows the text at once.
TEST_F(MaskEditInput, APasteWithoutAKeyIsTakenAtOnce)
{
    const struct {
        const wchar_t *pasted;
        const char *text;
        std::uint64_t value;
    } cases[] = {
        {L"987654", "987.654.000.042", 987654000042},
        {L"1.2", "100.200.000.042", 100200000042},
        {L"-1", "100.000.000.042", 100000000042},
        {L"abc", "000.000.000.042", 42},
        {L" .x", "000.000.000.042", 42},
        {L"\t", "000.000.000.042", 42},
    };
    for (const auto &c : cases) {
        edits.clear();
        edit.setValue(42);
        SendMessageW(edit.handle(), EM_SETSEL, 0, 0);
        ASSERT_TRUE(dialora::test::SetClipboardText(c.pasted));
        SendMessageW(edit.handle(), WM_PASTE, 0, 0);
        EXPECT_EQ(shownText(), c.text) << c.text;
        EXPECT_EQ(edit.value(), c.value) << c.text;
        ASSERT_EQ(edits.size(), 1u) << c.text;
        EXPECT_EQ(edits[0].value, c.value) << c.text;
    }
}

TEST_F(MaskEditInput, APasteByKeyIsTakenOnTheKeysRelease)
{
    for (const std::vector<KeyEvent> &press :
         {std::vector<KeyEvent>{{VK_CONTROL, true}, {'V', true}},
          std::vector<KeyEvent>{{VK_SHIFT, true}, {VK_INSERT, true}}}) {
        edit.setValue(0);
        showState({std::string(MaskEditRules::kEmptyText), 0, 0});
        ASSERT_TRUE(dialora::test::SetClipboardText(L"5"));
        ASSERT_TRUE(keyboard.send(press));
        EXPECT_EQ(shownText(), "5__.___.___.___");
        EXPECT_EQ(edit.value(), 0u);
        ASSERT_TRUE(keyboard.send(dialora::test::Released(press)));
        EXPECT_EQ(edit.value(), 500000000000u);
    }
}

TEST_F(MaskEditInput, ACutCopiesAndEmptiesTheSelectionAndUndoChangesNothing)
{
    edit.setValue(123456789012);
    SendMessageW(edit.handle(), EM_SETSEL, 4, 7);
    ASSERT_TRUE(dialora::test::SetClipboardText(L"x"));
    SendMessageW(edit.handle(), WM_CUT, 0, 0);
    EXPECT_EQ(edit.value(), 123000789012u);
    EXPECT_EQ(shownText(), "123.000.789.012");
    ASSERT_EQ(edits.size(), 1u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto *copied = data ? static_cast<const wchar_t *>(GlobalLock(data)) : nullptr;
    EXPECT_EQ(copied ? Narrow(copied) : std::string(), "456");
    if (copied)
        GlobalUnlock(data);
    CloseClipboard();

    SendMessageW(edit.handle(), WM_UNDO, 0, 0);
    SendMessageW(edit.handle(), EM_UNDO, 0, 0);
    EXPECT_EQ(shownText(), "123.000.789.012");

    // Clear empties the selection as Delete does.
    SendMessageW(edit.handle(), EM_SETSEL, 0, 2);
    SendMessageW(edit.handle(), WM_CLEAR, 0, 0);
    EXPECT_EQ(edit.value(), 3000789012u);
    EXPECT_EQ(edits.size(), 2u);
}

TEST_F(MaskEditInput, AHandlerErrorIsReportedAndStaysInsideTheWindowProcedure)
{
    std::vector<std::exception_ptr> reported;
    SetEscapedErrorReport([&](const std::exception_ptr &error) { reported.push_back(error); });
    edit.setEditedHandler([] { throw std::runtime_error("handler failed"); });
    ASSERT_TRUE(keyboard.tap('7'));
    SetEscapedErrorReport(nullptr);
    EXPECT_EQ(edit.value(), 700000000000u);
    ASSERT_EQ(reported.size(), 1u);
    try {
        std::rethrow_exception(reported[0]);
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "handler failed");
    }
}

} // namespace
} // namespace dialora::win32
