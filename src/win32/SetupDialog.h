#pragma once

#include "setup/SetupLayout.h"
#include "setup/SetupSession.h"
#include "win32/controls/IPAddrEdit.h"
#include "win32/controls/MaskEdit.h"

#include <windows.h>

#include <array>
#include <optional>

namespace dialora {
class DesktopServices;
}

namespace dialora::win32 {

// The setup dialog on Windows: the host's address and port, the three timings, the meter's
// size and the frequency offset of the copy's receiver, laid out as on every platform.
// Timings, size and offset act on the running meter at once; Save takes address and port over
// and reconnects, Esc (and a close by the system, such as Alt+F4) puts back what was there at
// opening. Neither writes the settings file: the meter saves everything when it closes. What
// each control does is SetupSession's; the dialog shows the system's controls and hands their
// changes to it.
class SetupDialog final
{
public:
    // Made once, hidden, owned by the meter's window; it keeps its controls' state (the page
    // shown, the bars' positions) from one opening to the next.
    SetupDialog(SetupMeter &meter, DesktopServices &services, HWND owner);
    ~SetupDialog();
    SetupDialog(const SetupDialog &) = delete;
    SetupDialog &operator=(const SetupDialog &) = delete;

    // Shows the dialog over its owner, which stays disabled meanwhile, and returns when the
    // user has closed it or the program ends. The meter's timers and link keep running: the
    // dialog's own message loop dispatches their messages.
    void run();

    HWND handle() const { return m_dialog; }

private:
    using Page = SetupLayout::Page;
    static constexpr int kPages = int(SetupLayout::kPageTitles.size());

    static LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT notified(const NMHDR &header);
    void commanded(WORD id, WORD code);

    void createWindow();
    void createPages();
    void createSetupPage();
    void createAboutPage();
    void createReleasePage();
    void createKeptAddressNote();
    void createButtons();
    HWND addChild(HWND parent, const wchar_t *windowClass, std::string_view text, DWORD style,
                  const Rect &bounds, int id = 0, DWORD extendedStyle = 0);
    HWND addLabel(HWND page, const SetupLayout::Item &item);
    HWND page(Page which) const { return m_pages[std::size_t(which)]; }
    void showPage(int index);
    void placeOverOwner();
    bool handleDialogKey(MSG &message);

    void formShow();
    void showTimingLabels();
    void showSizeLabel();
    void showHostAddress();
    void showPort(int port);
    void timingBarScrolled(HWND bar, WORD request);
    void sizeArrowClicked(int delta);
    std::optional<int> validPort() const;
    void showPortError();
    void portChanged();
    void offsetEdited();
    void save();
    void escape();
    void end();

    SetupMeter &m_meter;
    SetupSession m_session;
    DesktopServices &m_services;
    const HWND m_owner;

    HWND m_dialog = nullptr;
    HFONT m_font = nullptr;
    HFONT m_historyFont = nullptr;
    HBITMAP m_picture = nullptr;
    HWND m_tabs = nullptr;
    std::array<HWND, kPages> m_pages{};
    std::optional<IPAddrEdit> m_address;
    HWND m_port = nullptr;
    std::array<HWND, SetupSession::kBars> m_bars{};
    std::array<HWND, SetupSession::kBars> m_barValues{};
    HWND m_sizeArrows = nullptr;
    HWND m_sizeValue = nullptr;
    std::optional<MaskEdit> m_offset;
    HWND m_release = nullptr;
    HWND m_keptAddress = nullptr;
    // The control that had the focus when the dialog was last deactivated.
    HWND m_lastFocus = nullptr;
    bool m_running = false;
    // The first opening places the dialog over the meter; later ones keep where the user put it.
    bool m_placed = false;
};

} // namespace dialora::win32
