// The address editor on the system's edit fields: its build, the text written and read, and
// the real keyboard and mouse on a shown, foreground window, with the same key table as the
// portable rules.
#include "win32/controls/IPAddrEdit.h"

#include "ControlWindow.h"
#include "EditKeyCases.h"
#include "MessagePump.h"
#include "link/IPAddrUtils.h"
#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace dialora::win32 {
namespace {

using dialora::test::EditRange;
using Texts = std::array<std::string, IPAddrEdit::kTriplets>;

// Four empty texts, used to clear every triplet.
const Texts kEmpty{};
// The tail of the entry error. Tests prepend the refused digits to it, as in "300" followed by
// this text.
const std::string kEntryError =
    " is not a valid entry. Please specify a value between 0 and 255 for this field.";

// The 64-character buffer is ample: triplets hold at most three characters and dots one.
std::string textOf(HWND window)
{
    wchar_t text[64]{};
    GetWindowTextW(window, text, 64);
    return Narrow(text);
}

// The window with the address editor; the entry error messages are recorded with their owner
// instead of shown.
class IPAddrEditInput : public ::testing::Test
{
protected:
    // The window named as owner and the message text, kept in the order they were raised.
    struct EntryError {
        HWND owner;
        std::string message;
    };

    void SetUp() override
    {
        // This stops the test when activation failed, since the keyboard events reach only the
        // foreground window.
        ASSERT_TRUE(window.isForeground());
        address.setEntryErrorDisplay([this](HWND owner, const std::string &message) {
            entryErrors.push_back({owner, message});
        });
    }

    HWND triplet(int index) const { return address.triplet(index); }

    Texts tripletTexts() const
    {
        Texts texts;
        for (int i = 0; i < IPAddrEdit::kTriplets; ++i)
            texts[i] = textOf(triplet(i));
        return texts;
    }

    // The triplets are written directly, past the editor's own text checks. This lets tests plant
    // texts such as "007" or empty ones.
    void setTripletTexts(const Texts &texts)
    {
        for (int i = 0; i < IPAddrEdit::kTriplets; ++i)
            SetWindowTextW(triplet(i), Widen(texts[i]).c_str());
    }

    // The focus in a triplet, selected from anchor to caret.
    void enterTriplet(int index, int caret, int anchor)
    {
        SetFocus(triplet(index));
        // EM_SETSEL takes the anchor first and the caret second. So enterTriplet(0, 2, 0) selects
        // "12" with the caret at 2.
        SendMessageW(triplet(index), EM_SETSEL, WPARAM(anchor), LPARAM(caret));
        ASSERT_EQ(GetFocus(), triplet(index));
    }

    void enterTriplet(int index, int caret) { enterTriplet(index, caret, caret); }

    // The index of the triplet that has the focus, -1 for none.
    int focusedTriplet() const
    {
        for (int i = 0; i < IPAddrEdit::kTriplets; ++i) {
            if (GetFocus() == triplet(i))
                return i;
        }
        return -1;
    }

    // Relies on the main-row digit keys having the digits' character codes, and stops at the first
    // tap the system refused.
    bool typeDigits(const char *digits)
    {
        for (const char *d = digits; *d; ++d) {
            if (!keyboard.tap(WORD(*d)))
                return false;
        }
        return true;
    }

    dialora::test::ControlWindow window;
    // Members are built in declaration order, so the window exists before the editor is placed at
    // 10,10 in it, 100 by 21 pixels. The keyboard hook is installed after both.
    IPAddrEdit address{window.handle(), RECT{10, 10, 110, 31}};
    dialora::test::Keyboard keyboard;
    std::vector<EntryError> entryErrors;
};

RECT boundsInPanel(HWND part, HWND panel)
{
    RECT bounds{};
    GetWindowRect(part, &bounds);
    // Maps both corners of the rectangle from screen coordinates to the panel's client area.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT *>(&bounds), 2);
    return bounds;
}

TEST_F(IPAddrEditInput, FourTripletsAndThreeDotsPackedFromTheLeftOfABorderedPanel)
{
    HWND panel = address.panel();
    EXPECT_EQ(GetParent(panel), window.handle());
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT inside{};
    GetClientRect(panel, &inside);
    // The one-pixel border takes two pixels from each dimension: 100 - 2 = 98 wide and 21 - 2 = 19
    // high.
    EXPECT_EQ(inside.right, 98);
    EXPECT_EQ(inside.bottom, 19);
    const struct {
        HWND part;
        int left;
        int width;
    } row[] = {
        {triplet(0), 0, 26},     {address.dot(0), 26, 3}, {triplet(1), 29, 26},
        {address.dot(1), 55, 3}, {triplet(2), 58, 26},    {address.dot(2), 84, 3},
        {triplet(3), 87, 26},
    };
    for (const auto &r : row) {
        const RECT bounds = boundsInPanel(r.part, panel);
        EXPECT_EQ(bounds.left, r.left);
        EXPECT_EQ(bounds.right - bounds.left, r.width) << r.left;
        EXPECT_EQ(bounds.top, 0) << r.left;
        EXPECT_EQ(bounds.bottom, 19) << r.left;
        EXPECT_EQ(GetParent(r.part), panel);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(address.dot(i)), ".");
        // SS_NOTIFY makes a static control report clicks, which the dot-click test depends on.
        EXPECT_TRUE(GetWindowLongPtrW(address.dot(i), GWL_STYLE) & SS_NOTIFY);
    }
    for (int i = 0; i < 4; ++i) {
        const LONG_PTR style = GetWindowLongPtrW(triplet(i), GWL_STYLE);
        EXPECT_EQ(SendMessageW(triplet(i), EM_GETLIMITTEXT, 0, 0), 3);
        EXPECT_TRUE(style & ES_CENTER);
        EXPECT_FALSE(style & WS_BORDER);
        EXPECT_FALSE(GetWindowLongPtrW(triplet(i), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // Only the first triplet is a tab stop.
        EXPECT_EQ(bool(style & WS_TABSTOP), i == 0) << i;
        EXPECT_EQ(textOf(triplet(i)), "");
    }
}

TEST_F(IPAddrEditInput, TheDotsAndTriplestHaveTheWindowColourAndTheFont)
{
    HDC dc = GetDC(address.dot(0));
    // The panel receives the message a dot would send when painting. It sets the device context's
    // background and returns the brush to paint with.
    const LRESULT dotBrush =
        SendMessageW(address.panel(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(address.dot(0)));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    ReleaseDC(address.dot(0), dc);
    EXPECT_EQ(dotBrush, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));

    // A negative height asks for a character height of 13 pixels rather than a cell height.
    HFONT font =
        CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    address.setFont(font);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SendMessageW(triplet(i), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessageW(address.dot(i), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // The font is detached before it is deleted, so no control keeps a deleted handle.
    address.setFont(nullptr);
    DeleteObject(font);
}

TEST_F(IPAddrEditInput, WrittenTextIsShownAndReadBack)
{
    const struct {
        const char *text;
        Texts triplets;
    } cases[] = {
        {"10.20.1.6", {"10", "20", "1", "6"}},
        {"0.0.0.0", {"0", "0", "0", "0"}},
        {"255.255.255.255", {"255", "255", "255", "255"}},
        {"192.168.100.1", {"192", "168", "100", "1"}},
    };
    // The focus is moved elsewhere to show that setText does not take it.
    SetFocus(window.elsewhere());
    for (const auto &c : cases) {
        address.setText(c.text);
        EXPECT_EQ(tripletTexts(), c.triplets) << c.text;
        EXPECT_EQ(GetFocus(), window.elsewhere()) << c.text << ": writing the text took the focus";
        // After writing, the first triplet is wholly selected: "192" gives {0, 3}.
        EXPECT_EQ(dialora::test::RangeOf(triplet(0)), (EditRange{0, int(c.triplets[0].size())}))
            << c.text;
        EXPECT_EQ(address.text(), c.text);
    }
    EXPECT_TRUE(entryErrors.empty());
    address.setText("");
    EXPECT_EQ(tripletTexts(), kEmpty);
    EXPECT_EQ(address.text(), "");
}

TEST_F(IPAddrEditInput, WritingABadTextRaisesAndLeavesTheTriplets)
{
    const std::regex assertion(
        R"(^Bad IP address string given to component \(IPAddrEdit\.cpp, line \d+\)$)");
    const Texts before{"7", "8", "9", "10"};
    // The cases are a leading zero, too few or too many parts, a value over 255, letters, an empty
    // part, a sign, a trailing space, a host name and an IPv6 address.
    for (const char *text : {"10.20.01.6", "10.20.1", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "1..2.3",
                             "-1.2.3.4", "1.2.3.4 ", "localhost", "2001:db8::17"}) {
        // Restored before each case, because the triplets must still equal these after the
        // refusal.
        setTripletTexts(before);
        try {
            address.setText(text);
            // Reached only when setText did not throw.
            ADD_FAILURE() << text << " was taken";
        } catch (const EAssertionFailed &failure) {
            EXPECT_TRUE(std::regex_match(failure.message(), assertion)) << failure.message();
        }
        EXPECT_EQ(tripletTexts(), before) << text;
    }
}

TEST_F(IPAddrEditInput, ReadingFillsEmptyTripletsAndDropsLeadingZerosUnlessOctal)
{
    EXPECT_FALSE(address.acceptOctal());
    const struct {
        Texts typed;
        bool acceptOctal;
        const char *text;
        Texts shownAfter;
    } cases[] = {
        {{"10", "", "007", "1"}, false, "10.0.7.1", {"10", "0", "7", "1"}},
        {{"10", "", "007", "1"}, true, "10.0.007.1", {"10", "0", "007", "1"}},
        {{"", "", "", ""}, false, "", {"", "", "", ""}},
        {{"00", "010", "0", "255"}, false, "0.10.0.255", {"0", "10", "0", "255"}},
    };
    for (const auto &c : cases) {
        setTripletTexts(c.typed);
        // Set after planting the texts and before reading, because reading rewrites them.
        address.setAcceptOctal(c.acceptOctal);
        EXPECT_EQ(address.text(), c.text) << c.text;
        EXPECT_EQ(tripletTexts(), c.shownAfter) << c.text;
    }
}

class IPAddrEditKeyTable : public IPAddrEditInput,
                           public ::testing::WithParamInterface<EditKeyCases::IPAddrKey>
{ };

// The key shows the rules' state and reaches the triplet it was typed in: a digit that may
// edit is typed there; an arrow that stays in its triplet moves the caret there; a key that
// may not edit changes no text.
TEST_P(IPAddrEditKeyTable, ShowsTheRulesStateThenTheFieldTakesTheKey)
{
    const EditKeyCases::IPAddrKey &c = GetParam();
    setTripletTexts(c.before.triplets);
    enterTriplet(c.before.focus, c.before.caret, c.before.anchor);
    ASSERT_TRUE(keyboard.send(dialora::test::PressOf(c.stroke)));
    IPAddrEditState expected = c.after;
    // The table's after-state comes from the portable rules, without the character the field
    // itself inserts, so that character is added here for digits that may edit.
    const bool typed = c.mayEdit && c.stroke.key == EditKey::Digit;
    if (typed) {
        // For example, triplet "1" with the caret at 1 and digit '2' becomes "12", with caret and
        // anchor both at 2.
        expected.triplets[expected.focus].insert(std::size_t(expected.caret), 1, c.stroke.digit);
        expected.anchor = ++expected.caret;
    }
    // An arrow that stays in its triplet is moved by the edit field itself, so its selection is
    // not checked against the rules' state.
    const bool caretMovedByField = (c.stroke.key == EditKey::Left || c.stroke.key == EditKey::Right)
        && c.after.focus == c.before.focus;
    EXPECT_EQ(tripletTexts(), expected.triplets);
    EXPECT_EQ(focusedTriplet(), expected.focus);
    if (!caretMovedByField) {
        EXPECT_EQ(dialora::test::RangeOf(triplet(expected.focus)),
                  (EditRange{std::min(expected.caret, expected.anchor),
                             std::max(expected.caret, expected.anchor)}));
    }
    // Releasing the keys must change no text and raise no entry error.
    ASSERT_TRUE(keyboard.send(dialora::test::ReleaseOf(c.stroke)));
    EXPECT_EQ(tripletTexts(), expected.triplets);
    EXPECT_TRUE(entryErrors.empty());
}

// Runs one test for each row of the shared key table.
INSTANTIATE_TEST_SUITE_P(Table, IPAddrEditKeyTable, ::testing::ValuesIn(EditKeyCases::kIPAddrKeys));

TEST_F(IPAddrEditInput, AValueAbove255BecomesTheLimitWithAMessage)
{
    const struct {
        int index;
        const char *digits;
    } cases[] = {{0, "300"}, {3, "300"}, {1, "256"}, {2, "999"}};
    for (const auto &c : cases) {
        entryErrors.clear();
        setTripletTexts(kEmpty);
        enterTriplet(c.index, 0);
        ASSERT_TRUE(typeDigits(c.digits));
        EXPECT_EQ(textOf(triplet(c.index)), "255") << c.digits;
        // The limit replaces the text and is wholly selected, so the focus stays in this triplet
        // rather than moving on.
        EXPECT_EQ(dialora::test::RangeOf(triplet(c.index)), (EditRange{0, 3})) << c.digits;
        EXPECT_EQ(focusedTriplet(), c.index) << c.digits;
        ASSERT_EQ(entryErrors.size(), 1u) << c.digits;
        // The message opens with the digits as typed, for example "300 is not a valid entry...".
        EXPECT_EQ(entryErrors[0].message, c.digits + kEntryError);
        // The owner is the top-level window, not the panel.
        EXPECT_EQ(entryErrors[0].owner, window.handle());
    }
}

TEST_F(IPAddrEditInput, ThreeDigitsMoveOnToTheNextTripletButNotPastTheLast)
{
    const struct {
        int index;
        std::vector<WORD> keys;
        int focusAfter;
    } cases[] = {
        {0, {'1', '9', '2'}, 1},
        {2, {'1', '9', '2'}, 3},
        {3, {'1', '9', '2'}, 3},
        {0, {VK_NUMPAD1, VK_NUMPAD9, VK_NUMPAD2}, 1},
    };
    // The keypad types digits with Num Lock on.
    if (!(GetKeyState(VK_NUMLOCK) & 1)) {
        // A tap toggles Num Lock, so it is sent only when Num Lock is off.
        ASSERT_TRUE(keyboard.tap(VK_NUMLOCK));
    }
    for (const auto &c : cases) {
        setTripletTexts(kEmpty);
        enterTriplet(c.index, 0);
        ASSERT_TRUE(keyboard.tapEach(c.keys));
        EXPECT_EQ(textOf(triplet(c.index)), "192") << c.index;
        EXPECT_EQ(focusedTriplet(), c.focusAfter) << c.index;
        // After moving on, the caret sits at 0 in the next triplet. In the last triplet it stays
        // at the end, 3.
        const int caret = c.focusAfter == c.index ? 3 : 0;
        EXPECT_EQ(dialora::test::RangeOf(triplet(c.focusAfter)), (EditRange{caret, caret}))
            << c.index;
    }
    // The digits after the third go on in the next triplet; a period moves on from a short one.
    setTripletTexts(kEmpty);
    enterTriplet(0, 0);
    // Per the expected texts, the keypad period that follows the automatic move into the empty
    // third triplet does not move on again. The main-row period after "1" does move on.
    ASSERT_TRUE(
        keyboard.tapEach({'1', '9', '2', '1', '6', '8', VK_DECIMAL, '1', VK_OEM_PERIOD, '2', '0'}));
    EXPECT_EQ(tripletTexts(), (Texts{"192", "168", "1", "20"}));
    EXPECT_TRUE(entryErrors.empty());
}

TEST_F(IPAddrEditInput, BackspaceAtTheStartEatsIntoThePreviousTripletAndTypingGoesOnThere)
{
    address.setText("10.168.5.7");
    enterTriplet(2, 0);
    // At caret 0 of the third triplet, Backspace deletes the last character of the second, turning
    // "168" into "16".
    ASSERT_TRUE(keyboard.tap(VK_BACK));
    EXPECT_EQ(tripletTexts(), (Texts{"10", "16", "5", "7"}));
    EXPECT_EQ(focusedTriplet(), 1);
    ASSERT_TRUE(typeDigits("9"));
    // The caret ended at the end of the previous triplet, so "9" appends to give "169".
    EXPECT_EQ(textOf(triplet(1)), "169");
}

TEST_F(IPAddrEditInput, KeysThatAreNoPlainDigitChangeNothing)
{
    // The clipboard holds a digit, so a paste or cut shortcut that got through would change the
    // text.
    ASSERT_TRUE(dialora::test::SetClipboardText(L"7"));
    const struct {
        const char *name;
        std::vector<dialora::test::KeyEvent> press;
    } cases[] = {
        {"letter", {{'A', true}}},
        {"shifted digit", {{VK_SHIFT, true}, {'1', true}}},
        {"Alt and digit", {{VK_MENU, true}, {'2', true}}},
        {"paste shortcut", {{VK_CONTROL, true}, {'V', true}}},
        {"cut shortcut", {{VK_CONTROL, true}, {'X', true}}},
        {"minus", {{VK_OEM_MINUS, true}}},
        {"shifted Delete", {{VK_SHIFT, true}, {VK_DELETE, true}}},
        {"shifted Insert", {{VK_SHIFT, true}, {VK_INSERT, true}}},
        {"Alt and Backspace", {{VK_MENU, true}, {VK_BACK, true}}},
    };
    for (const auto &c : cases) {
        setTripletTexts({"12", "", "", ""});
        // "12" is selected with the caret at 2, so any character that got through would replace
        // it.
        enterTriplet(0, 2, 0);
        ASSERT_TRUE(keyboard.send(c.press)) << c.name;
        ASSERT_TRUE(keyboard.send(dialora::test::Released(c.press))) << c.name;
        EXPECT_EQ(textOf(triplet(0)), "12") << c.name;
        EXPECT_EQ(focusedTriplet(), 0) << c.name;
    }
}

TEST_F(IPAddrEditInput, ARefusedKeyLeavesTheTripletsWritableAfterItsRelease)
{
    setTripletTexts(kEmpty);
    enterTriplet(0, 0);
    ASSERT_TRUE(keyboard.send({{'A', true}}));
    // Refused, and not shown as read-only.
    EXPECT_FALSE(GetWindowLongPtrW(triplet(0), GWL_STYLE) & ES_READONLY);
    ASSERT_TRUE(keyboard.send({{'A', false}}));
    ASSERT_TRUE(typeDigits("5"));
    EXPECT_EQ(textOf(triplet(0)), "5");
    // A key whose release goes elsewhere ends its stroke when the focus leaves.
    ASSERT_TRUE(keyboard.send({{'B', true}}));
    // The focus leaves with B still down, so B's release reaches the other field.
    SetFocus(window.elsewhere());
    ASSERT_TRUE(keyboard.send({{'B', false}}));
    // The caret is placed after the "5" typed earlier.
    enterTriplet(0, 1);
    ASSERT_TRUE(typeDigits("6"));
    EXPECT_EQ(textOf(triplet(0)), "56");
}

TEST_F(IPAddrEditInput, ADigitWhileTheLeftButtonIsHeldChangesNothing)
{
    setTripletTexts({"1", "", "", ""});
    const POINT inside = dialora::test::ScreenPointOf(triplet(0), {20, 5});
    ASSERT_TRUE(dialora::test::sendMouseAt(MOUSEEVENTF_LEFTDOWN, inside));
    // Waits for the button press to focus the first triplet before typing.
    ASSERT_TRUE(win32::test::PumpUntil([&] { return GetFocus() == triplet(0); }));
    ASSERT_TRUE(typeDigits("2"));
    ASSERT_TRUE(dialora::test::sendMouseAt(MOUSEEVENTF_LEFTUP, inside));
    // After the button's release, the pump lets any queued input be handled before checking the
    // text.
    win32::test::PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(textOf(triplet(0)), "1");
}

TEST_F(IPAddrEditInput, ClickingADotPutsTheCaretAtTheEndOfTheTripletBeforeIt)
{
    address.setText("10.168.5.7");
    for (int dot = 0; dot < 3; ++dot) {
        SetFocus(window.elsewhere());
        // The point lies inside the 3-pixel-wide dot.
        ASSERT_TRUE(dialora::test::ClickAt(address.dot(dot), {1, 9}));
        EXPECT_EQ(focusedTriplet(), dot);
        const int end = int(textOf(triplet(dot)).size());
        EXPECT_EQ(dialora::test::RangeOf(triplet(dot)), (EditRange{end, end})) << dot;
    }
}

TEST_F(IPAddrEditInput, ClickingTheBarePanelPutsTheCaretAtTheEndOfTheLastTriplet)
{
    // The panel is widened to a 122-pixel client area, leaving bare panel to the right of the last
    // triplet, which ends at 113. The click at 118 lands there.
    MoveWindow(address.panel(), 10, 10, 124, 18, TRUE);
    // The last triplet is "77", so its end is caret 2.
    address.setText("10.168.5.77");
    SetFocus(window.elsewhere());
    ASSERT_TRUE(dialora::test::ClickAt(address.panel(), {118, 8}));
    EXPECT_EQ(focusedTriplet(), 3);
    EXPECT_EQ(dialora::test::RangeOf(triplet(3)), (EditRange{2, 2}));
    // A right click is no click.
    SetFocus(window.elsewhere());
    ASSERT_TRUE(dialora::test::ClickAt(address.panel(), {118, 8}, MOUSEEVENTF_RIGHTDOWN,
                                       MOUSEEVENTF_RIGHTUP));
    // -1 means no triplet has the focus.
    EXPECT_EQ(focusedTriplet(), -1);
}

TEST_F(IPAddrEditInput, ThePanelPassesItsFocusToTheFirstTripletSelected)
{
    address.setText("10.20.30.40");
    // The caret sits inside the first triplet. Focusing the panel still selects all of "10",
    // giving {0, 2}.
    SendMessageW(triplet(0), EM_SETSEL, 1, 1);
    SetFocus(address.panel());
    EXPECT_EQ(focusedTriplet(), 0);
    EXPECT_EQ(dialora::test::RangeOf(triplet(0)), (EditRange{0, 2}));
}

TEST_F(IPAddrEditInput, LeavingTheAddressSelectsTheFirstTriplet)
{
    address.setText("10.20.30.40");
    enterTriplet(1, 0);
    SendMessageW(triplet(0), EM_SETSEL, 1, 1);
    SetFocus(triplet(2));
    // Moving between triplets keeps the first triplet's caret at 1. Leaving the address selects
    // all of it.
    EXPECT_EQ(dialora::test::RangeOf(triplet(0)), (EditRange{1, 1}))
        << "moving between triplets is no leaving";
    SetFocus(window.elsewhere());
    EXPECT_EQ(dialora::test::RangeOf(triplet(0)), (EditRange{0, 2}));
}

TEST_F(IPAddrEditInput, APasteCanOnlyBringDigitsUpTo255)
{
    const struct {
        const wchar_t *pasted;
        const char *text;
        std::size_t errors;
    } cases[] = {
        {L"abc", "", 0}, {L"1a", "", 0},   {L" 12", "", 0},     {L"12.5", "", 0},
        {L"-1", "", 0},  {L"42", "42", 0}, {L"1234", "123", 0}, {L"999", "255", 1},
    };
    for (const auto &c : cases) {
        entryErrors.clear();
        setTripletTexts(kEmpty);
        enterTriplet(3, 0);
        ASSERT_TRUE(dialora::test::SetClipboardText(c.pasted));
        // Sent as a message, so no key is involved in the paste.
        SendMessageW(triplet(3), WM_PASTE, 0, 0);
        EXPECT_EQ(textOf(triplet(3)), c.text) << c.text;
        EXPECT_EQ(entryErrors.size(), c.errors) << c.text;
    }
}

} // namespace
} // namespace dialora::win32
