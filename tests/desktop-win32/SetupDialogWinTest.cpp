// The setup dialog of Dialora.exe as a user works it: opened from the meter's menu, its bars,
// size arrows, offset field and address editor driven by real mouse and key input, and what
// Esc and Save leave in the running meter and in its settings file.

#include "MeterDesktopWin.h"

#include "setup/SetupLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace dialora {
namespace {

using test::waitUntil;
namespace Layout = SetupLayout;

constexpr wchar_t kPageClass[] = L"DialoraSetupPage";
constexpr wchar_t kMenuClass[] = L"#32768";

POINT centreOf(const Rect &rect, POINT origin)
{
    return {origin.x + rect.x + rect.width / 2, origin.y + rect.y + rect.height / 2};
}

bool click(POINT at, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP)
{
    const bool sent = test::sendMouseAt(down, at) && test::sendMouseAt(up, at);
    Sleep(150);
    return sent;
}

// A key pressed and released, at a typist's pace: the meter handles each in turn.
bool pressKey(WORD key)
{
    const bool sent = test::sendKeys({{key, true}, {key, false}});
    Sleep(100);
    return sent;
}

bool typeText(const std::string &digits)
{
    for (char digit : digits) {
        if (!pressKey(WORD(digit)))
            return false;
    }
    return true;
}

// A control's text, also of another process's window.
std::string controlText(HWND control)
{
    wchar_t text[256]{};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, std::size(text), LPARAM(text), SMTO_ABORTIFHUNG, 2000,
                        &length);
    std::string narrow;
    for (const wchar_t *c = text; *c; ++c)
        narrow += char(*c);
    return narrow;
}

POINT clientOrigin(HWND window)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

HWND visibleChildOfClass(HWND parent, const wchar_t *windowClass)
{
    for (HWND child = FindWindowExW(parent, nullptr, windowClass, nullptr); child;
         child = FindWindowExW(parent, child, windowClass, nullptr)) {
        if (IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

// The meter started beside its host, whose level and links the test reads; the settings name
// the host's port, at an address of the test's choice.
class SetupDialogWinTest : public MeterDesktopWinTest
{
protected:
    void startMeterAt(const std::string &address)
    {
        m_host = &startHost(hostGeometry(kHostStart) + L" --stdin-control");
        ASSERT_GT(m_host->port(), 0);
        m_hostWindow = test::windowOf(m_host->id(), "Obrin RGX");
        ASSERT_NE(m_hostWindow, nullptr);
        writeSettings(m_host->port(), {}, address);
        m_meter = &startMeter();
        m_meterWindow = waitForMeterWindow(*m_meter);
        ASSERT_NE(m_meterWindow, nullptr);
        ASSERT_TRUE(waitUntil([&] { return test::isAt(m_meterWindow, kMeterStart); }));
    }

    // The dialog, opened by a right click on the meter and the menu's access key, showing its
    // "Setup" page. Its first opening shows the release history.
    void openSetupPage()
    {
        // A meter that has only just started may not take the first click yet: a user would
        // click again.
        const RECT meter = test::frameOf(m_meterWindow);
        const POINT inside{meter.left + 40, meter.top + 40};
        const auto menuShows = [] {
            const HWND menu = FindWindowW(kMenuClass, nullptr);
            return menu && IsWindowVisible(menu);
        };
        bool menu = false;
        for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
            ASSERT_TRUE(click(inside, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP));
            menu = waitUntil(menuShows, 2000);
        }
        ASSERT_TRUE(menu) << "no menu";
        ASSERT_TRUE(pressKey('S'));
        ASSERT_TRUE(waitUntil([&] {
            m_dialog = test::windowOf(m_meter->id(), "Rx1 Setup");
            return m_dialog && IsWindowVisible(m_dialog);
        })) << "no setup dialog";
        const RECT tabs =
            test::frameOf(FindWindowExW(m_dialog, nullptr, L"SysTabControl32", nullptr));
        ASSERT_TRUE(click({tabs.left + 18, tabs.top + 10}));
        ASSERT_TRUE(waitUntil([&] {
            m_page = visibleChildOfClass(
                FindWindowExW(m_dialog, nullptr, L"SysTabControl32", nullptr), kPageClass);
            return m_page && controlAt(Layout::kPortLabel.bounds) != nullptr;
        })) << "the Setup page did not show";
    }

    // The control at the middle of a place of the Setup page.
    HWND controlAt(const Rect &place) const
    {
        const POINT centre{place.x + place.width / 2, place.y + place.height / 2};
        return ChildWindowFromPointEx(m_page, centre, CWP_SKIPINVISIBLE);
    }

    POINT onPage(const Rect &place) const { return centreOf(place, clientOrigin(m_page)); }
    POINT onDialog(const Rect &place) const { return centreOf(place, clientOrigin(m_dialog)); }

    std::string timingShown(SetupSession::Bar bar) const
    {
        return controlText(controlAt(Layout::kTimingRows[std::size_t(bar)].value.bounds));
    }

    // The bar's right arrow, and the trough just right of the handle at the bar's minimum.
    POINT barArrowRight(SetupSession::Bar bar) const
    {
        const Rect &place = Layout::kTimingRows[std::size_t(bar)].bar;
        return {clientOrigin(m_page).x + place.right() - 6, onPage(place).y};
    }
    POINT barTrough(SetupSession::Bar bar) const
    {
        const Rect &place = Layout::kTimingRows[std::size_t(bar)].bar;
        return {clientOrigin(m_page).x + place.x + place.width * 2 / 3, onPage(place).y};
    }

    // The offset field, its caret at the start.
    void typeOffset(const std::string &digits)
    {
        ASSERT_TRUE(click(onPage(Layout::kOffset.bounds)));
        ASSERT_TRUE(pressKey(VK_HOME));
        ASSERT_TRUE(typeText(digits));
    }

    int meterHeight() const
    {
        const RECT frame = test::frameOf(m_meterWindow);
        return frame.bottom - frame.top;
    }

    test::HostProgram *m_host = nullptr;
    HWND m_hostWindow = nullptr;
    test::TestProcess *m_meter = nullptr;
    HWND m_meterWindow = nullptr;
    HWND m_dialog = nullptr;
    HWND m_page = nullptr;
};

TEST_F(SetupDialogWinTest, EscPutsBackTheLiveChangesButTheWindowKeepsItsSize)
{
    ASSERT_NO_FATAL_FAILURE(startMeterAt("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(openSetupPage());
    // The defaults: a needle interval of 50 ms raises the read interval of 20 ms at opening.
    EXPECT_EQ(timingShown(SetupSession::Bar::Needle), "50 msec");
    EXPECT_EQ(timingShown(SetupSession::Bar::Read), "50 msec");
    EXPECT_EQ(timingShown(SetupSession::Bar::ResetPeak), "1000 msec");

    // An arrow and a click in the trough move the bar by one each.
    ASSERT_TRUE(click(barArrowRight(SetupSession::Bar::ResetPeak)));
    EXPECT_TRUE(waitUntil([&] { return timingShown(SetupSession::Bar::ResetPeak) == "1001 msec"; }))
        << timingShown(SetupSession::Bar::ResetPeak);
    ASSERT_TRUE(click(barTrough(SetupSession::Bar::ResetPeak)));
    EXPECT_TRUE(waitUntil([&] { return timingShown(SetupSession::Bar::ResetPeak) == "1002 msec"; }))
        << timingShown(SetupSession::Bar::ResetPeak);

    // The right arrow grows the meter at once, one step a click.
    const int height = meterHeight();
    const Rect &arrows = Layout::kSizeArrows;
    ASSERT_TRUE(click({clientOrigin(m_page).x + arrows.right() - 10, onPage(arrows).y}));
    EXPECT_TRUE(waitUntil([&] { return meterHeight() == height + 1; })) << meterHeight();
    EXPECT_EQ(controlText(controlAt(Layout::kSizeValue.bounds)), "1 points");

    ASSERT_NO_FATAL_FAILURE(typeOffset("12"));
    EXPECT_TRUE(waitUntil([&] {
        return controlText(controlAt(Layout::kOffset.bounds)) == "120.000.000.000";
    })) << controlText(controlAt(Layout::kOffset.bounds));

    ASSERT_TRUE(click(onDialog(Layout::kEscButton.bounds)));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(m_dialog); })) << "the dialog stayed";
    EXPECT_EQ(meterHeight(), height + 1) << "Esc puts back the factor, not the window's size";

    ASSERT_TRUE(PostMessageW(m_hostWindow, WM_CLOSE, 0, 0));
    ASSERT_EQ(m_meter->waitForExit(kEndTimeoutMs), 0u);
    EXPECT_EQ(savedValue("TickResetPeak"), "1000");
    EXPECT_EQ(savedValue("TickRefreshNeedle"), "50");
    EXPECT_EQ(savedValue("TickReadFromRgx"), "50");
    EXPECT_EQ(savedValue("Xfactor"), "0");
    EXPECT_EQ(savedValue("QrgOffset"), "0");
}

TEST_F(SetupDialogWinTest, SaveReconnectsToTheTypedAddressAndTheSettingsKeepIt)
{
    // Nothing listens on 127.0.0.2: the host takes 127.0.0.1 only.
    ASSERT_NO_FATAL_FAILURE(startMeterAt("127.0.0.2"));
    EXPECT_EQ(m_host->stats().connections, 0);
    ASSERT_NO_FATAL_FAILURE(openSetupPage());

    ASSERT_TRUE(click(barTrough(SetupSession::Bar::ResetPeak)));
    ASSERT_TRUE(waitUntil([&] { return timingShown(SetupSession::Bar::ResetPeak) == "1001 msec"; }))
        << timingShown(SetupSession::Bar::ResetPeak);
    ASSERT_NO_FATAL_FAILURE(typeOffset("12"));

    // The address's last triplet: its 2 erased and a 1 typed.
    const Rect &address = Layout::kAddress.bounds;
    const POINT lastTriplet{clientOrigin(m_page).x + address.x + 4 * 26 + 3 * 3 - 6,
                            onPage(address).y};
    ASSERT_TRUE(click(lastTriplet));
    ASSERT_TRUE(pressKey(VK_END));
    ASSERT_TRUE(pressKey(VK_BACK));
    ASSERT_TRUE(typeText("1"));

    ASSERT_TRUE(click(onDialog(Layout::kSaveButton.bounds)));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(m_dialog); })) << "the dialog stayed";
    EXPECT_TRUE(waitUntil([&] { return m_host->stats().connections == 1; }))
        << "no link to the typed address";

    ASSERT_TRUE(PostMessageW(m_hostWindow, WM_CLOSE, 0, 0));
    ASSERT_EQ(m_meter->waitForExit(kEndTimeoutMs), 0u);
    EXPECT_EQ(savedValue("IpAddress"), "127.0.0.1");
    EXPECT_EQ(savedValue("IpPort"), std::to_string(m_host->port()));
    EXPECT_EQ(savedValue("TickResetPeak"), "1001");
    EXPECT_EQ(savedValue("QrgOffset"), "120000000000");
}

TEST_F(SetupDialogWinTest, CloseFromTheSystemIsEsc)
{
    ASSERT_NO_FATAL_FAILURE(startMeterAt("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(openSetupPage());
    ASSERT_TRUE(click(barTrough(SetupSession::Bar::ResetPeak)));
    ASSERT_TRUE(
        waitUntil([&] { return timingShown(SetupSession::Bar::ResetPeak) == "1001 msec"; }));

    ASSERT_TRUE(PostMessageW(m_dialog, WM_CLOSE, 0, 0));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(m_dialog); })) << "the dialog stayed";
    EXPECT_TRUE(IsWindowEnabled(m_meterWindow)) << "the meter stayed disabled";

    ASSERT_TRUE(PostMessageW(m_hostWindow, WM_CLOSE, 0, 0));
    ASSERT_EQ(m_meter->waitForExit(kEndTimeoutMs), 0u);
    EXPECT_EQ(savedValue("TickResetPeak"), "1000");
}

// A host name, which the link takes but the address editor cannot show, is named beside the
// editor and kept by Save while the rest of the dialog works as ever.
TEST_F(SetupDialogWinTest, AnAddressTheEditorCannotShowIsNamedAndKept)
{
    ASSERT_NO_FATAL_FAILURE(startMeterAt("localhost"));
    ASSERT_NO_FATAL_FAILURE(openSetupPage());
    const Rect &note = Layout::kKeptAddressNote;
    const HWND noteLabel =
        ChildWindowFromPointEx(m_dialog, {note.x + 5, note.y + 5}, CWP_SKIPINVISIBLE);
    ASSERT_NE(noteLabel, m_dialog) << "no note beside the pages";
    EXPECT_NE(controlText(noteLabel).find("localhost"), std::string::npos)
        << controlText(noteLabel);
    ASSERT_TRUE(click(barTrough(SetupSession::Bar::ResetPeak)));
    ASSERT_TRUE(
        waitUntil([&] { return timingShown(SetupSession::Bar::ResetPeak) == "1001 msec"; }));

    ASSERT_TRUE(click(onDialog(Layout::kSaveButton.bounds)));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(m_dialog); })) << "the dialog stayed";
    ASSERT_TRUE(PostMessageW(m_hostWindow, WM_CLOSE, 0, 0));
    ASSERT_EQ(m_meter->waitForExit(kEndTimeoutMs), 0u);
    EXPECT_EQ(savedValue("IpAddress"), "localhost");
    EXPECT_EQ(savedValue("TickResetPeak"), "1001");
}

// Held down, a bar's arrow clicks again and again. (So do the size arrows, but Wine's take a
// button as held only while the X server has it pressed, which input sent from here is not.)
TEST_F(SetupDialogWinTest, AHeldBarArrowRepeats)
{
    ASSERT_NO_FATAL_FAILURE(startMeterAt("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(openSetupPage());
    const POINT arrow = barArrowRight(SetupSession::Bar::ResetPeak);
    ASSERT_TRUE(test::sendMouseAt(MOUSEEVENTF_LEFTDOWN, arrow));
    Sleep(1500);
    ASSERT_TRUE(test::sendMouseAt(MOUSEEVENTF_LEFTUP, arrow));
    EXPECT_TRUE(waitUntil([&] {
        return std::atoi(timingShown(SetupSession::Bar::ResetPeak).c_str()) > 1002;
    })) << "the arrow did not repeat: "
        << timingShown(SetupSession::Bar::ResetPeak);
}

} // namespace
} // namespace dialora
