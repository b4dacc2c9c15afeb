#pragma once
// The host's main window on Win32: per receiver the simulated level with its bar and the tuned
// frequency, the listen address and port, the fault mode and the number of connections, as
// describeHost gives them, redrawn five times a second.

#include "HostState.h"

#include "geometry/Geometry.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace obrin::win {

class WinHostWindow
{
public:
    struct Events {
        std::function<std::string()> endpoint; // the server's address and port, as text
        std::function<void()> firstPainted;    // once, when the window is first on screen
        std::function<void()> destroyed;       // closed by the user or by close()
    };

    // `geometry`: the outer frame's top-left and the client size; default size otherwise.
    WinHostWindow(HostState &state, const std::string &title,
                  const std::optional<dialora::Rect> &geometry, Events events);
    ~WinHostWindow();
    WinHostWindow(const WinHostWindow &) = delete;
    WinHostWindow &operator=(const WinHostWindow &) = delete;

    bool isValid() const { return m_window != nullptr; }
    void show();
    // Draws the status anew soon (after a change the timer would show late).
    void refresh();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC target, const RECT &client);

    HostState &m_state;
    Events m_events;
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
    HFONT m_headingFont = nullptr;
    bool m_painted = false;
};

} // namespace obrin::win
