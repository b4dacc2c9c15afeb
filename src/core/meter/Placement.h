#pragma once

// Where the meter's window goes: beside the host's window, dragged by its gauge (carrying a
// locked host along), and following the host while the user drags the host. Pure arithmetic
// on screen positions; the front end reads the windows' rectangles and moves the windows.

#include "geometry/Geometry.h"

#include <cstdint>
#include <optional>

namespace dialora::meter {

// A window of `size` at (left, top) moved onto `screen`, left and top first: a window larger
// than the screen ends flush with its right and bottom edges. 64-bit coordinates: a stored
// offset may hold any 32-bit value, so a position taken from one may not fit in 32 bits
// before it is kept on the screen.
Point KeepOnScreen(std::int64_t left, std::int64_t top, Size size, const Rect &screen);

// The meter's position at `hostOffset` (the host's top-left minus the meter's) from the host
// window's top-left, kept on the screen.
Point BesideHost(Point hostTopLeft, Point hostOffset, Size meterSize, const Rect &screen);

// The host's top-left minus the meter's: what the settings keep as the distance to the host.
constexpr Point HostOffset(Point hostTopLeft, Point meterTopLeft)
{
    return hostTopLeft - meterTopLeft;
}

// Dragging the meter by its gauge with the left button. The pressed point stays under the
// cursor; it is placed from the cursor's screen position, because positions relative to the
// window would count twice while a move is still on its way to the window system. A locked
// meter carries the host's window along at the distance it had at the press.
class GaugeDrag
{
public:
    // `grab` is the pressed point in the meter window's pixels; `host` the host window's
    // rectangle when the meter is locked to it (and it could be read), nothing otherwise.
    void Press(Point grab, Point meterTopLeft, const std::optional<Rect> &host);

    struct Step {
        Point meterTopLeft;
        std::optional<Rect> host; // where the carried host goes
    };
    // Where the cursor at `cursor` (screen pixels) puts the meter and a carried host; nothing
    // when no drag is on.
    std::optional<Step> Move(Point cursor) const;

    // Ends the drag; true when one was on (the distance to the host is then measured anew).
    bool Release();

    bool Active() const { return m_active; }

private:
    bool m_active = false;
    Point m_grab;
    std::optional<Rect> m_hostAtPress; // relative to the meter: its corner is host - meter
};

// Following the host while the user drags it by its title bar: the host is another program
// and tells the meter nothing while it moves, so the meter watches the desktop's mouse.
class HostFollow
{
public:
    // A left press anywhere on the desktop, with the meter locked to the host.
    void Press(Point cursor, Point meterTopLeft, Point hostTopLeft);

    // Where the meter goes for the cursor at `cursor` while the host is at `hostTopLeft`:
    // only once the host has left its place in both directions, so that a click or a drag of
    // something else moves nothing. The position still has to be kept on the screen.
    std::optional<Point> Move(Point cursor, Point hostTopLeft) const;

    // Ends following; true when it was on (the distance to the host is then measured anew).
    bool Release();

    bool Active() const { return m_active; }

private:
    bool m_active = false;
    Point m_grab;
    Point m_hostStart;
};

} // namespace dialora::meter
