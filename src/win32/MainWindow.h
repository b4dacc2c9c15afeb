#pragma once

#include "controller/MeterController.h"
#include "controller/MeterWindow.h"
#include "gauge/SMeterGauge.h"
#include "win32/SetupDialog.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

namespace dialora::win32 {

// The gauge painted in the meter window's client area, which it fills.
class WindowGauge final : public TSMeterGauge
{
public:
    void attach(HWND window) { m_window = window; }

    Size GaugeSize() const override { return m_size; }
    void ResizeGauge(Size size) override;
    void SetHint(const std::string &hint) override;

    using TSMeterGauge::CheckPaintedLook;

protected:
    void Invalidate() override;
    void QueueLookCheck() override;
    void IdxChanged() override { }

private:
    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    Size m_size;
};

// The meter's window on Windows: borderless, filled by the gauge, with the popup menu a right
// click opens. It is the MeterController's window: it hands the controller the user's, the
// socket's and the timers' events, and does what the controller asks of a window.
class MainWindow final : public MeterWindow
{
public:
    MainWindow(DesktopServices &services, LinkSocket &socket, const SettingsStore &store,
               std::string programFolder);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    // Creates the window and runs the start-up; throws StartupAborted when the host is not
    // running or too many copies run.
    void start();
    void show();
    HWND handle() const { return m_window; }
    MeterController &controller() { return *m_controller; }

    // Closes the meter where nobody may answer a box (the session ends): a save error goes to
    // the standard error instead, and the close goes on.
    void closeUnattended();

    // MeterWindow.
    Point windowPosition() const override;
    void moveWindow(Point topLeft) override;
    Size windowSize() const override;
    void resizeWindow(Size size) override;
    void setCaption(const std::string &caption) override;
    void setStayOnTop(bool on) override;
    void minimizeWindow() override;
    void closeWindow() override;
    void setMenuItem(MenuItem item, std::string_view caption, bool checked) override;
    void runTimer(MeterTimer timer, int intervalMs) override;
    void stopTimer(MeterTimer timer) override;
    bool timerActive(MeterTimer timer) const override;
    void runSetupDialog() override;
    void reportError(const std::exception_ptr &error) override;
    void replyShown(link::ReplyKind) override { }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createWindow();
    void buildMenu();
    void paint();
    // The memory DC the gauge is drawn into, with a bitmap of `size`; kept from paint to
    // paint, and made anew only when the window's size changes.
    HDC paintBuffer(HDC screen, Size size);
    void releasePaintBuffer();
    void showMenu(POINT atScreen);
    void close();
    void showPendingError();

    DesktopServices &m_services;
    LinkSocket &m_socket;
    const SettingsStore &m_store;
    const std::string m_programFolder;

    HWND m_window = nullptr;
    HMENU m_menu = nullptr;
    // By MenuItem: the menu that holds the entry, and for a submenu the menu it opens.
    std::array<HMENU, std::size(kMeterMenu)> m_menuOwners{};
    std::array<bool, 2> m_timersActive{};
    WindowGauge m_gauge;
    struct PaintBuffer {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
        Size size;
    } m_paintBuffer;
    bool m_closeUnattended = false;
    bool m_closed = false;
    // The error a reply's handling raised, shown from the message loop; one box at a time.
    std::optional<std::string> m_pendingError;
    bool m_errorShowing = false;
    std::optional<MeterController> m_controller;
    // Made once the meter has started, and kept until it ends.
    std::optional<SetupDialog> m_setup;
};

} // namespace dialora::win32
