/*
 * Turns screen positions into window positions for the meter: KeepOnScreen clamps a top-left,
 * BesideHost applies a stored host offset through it, and each drag class keeps its press state
 * between Press, Move and Release. Move answers nothing unless a Press came first and no Release
 * since.
 */
#include "meter/Placement.h"

namespace dialora::meter {

Point KeepOnScreen(std::int64_t left, std::int64_t top, Size size, const Rect &screen)
{
    const std::int64_t right = std::int64_t(screen.x) + screen.width;
    const std::int64_t bottom = std::int64_t(screen.y) + screen.height;
    // Left and top are clamped before right and bottom, so a 2000-pixel-wide window on a
    // 1920-pixel screen at x 0 ends at left -80.
    if (left < screen.x)
        left = screen.x;
    if (left + size.width > right)
        left = right - size.width;
    if (top < screen.y)
        top = screen.y;
    if (top + size.height > bottom)
        top = bottom - size.height;
    // Within the screen's reach now, so the narrowing keeps the value.
    return {int(left), int(top)};
}

Point BesideHost(Point hostTopLeft, Point hostOffset, Size meterSize, const Rect &screen)
{
    return KeepOnScreen(std::int64_t(hostTopLeft.x) - hostOffset.x,
                        std::int64_t(hostTopLeft.y) - hostOffset.y, meterSize, screen);
}

void GaugeDrag::Press(Point grab, Point meterTopLeft, const std::optional<Rect> &host)
{
    m_active = true;
    m_grab = grab;
    m_hostAtPress.reset();
    if (host)
        m_hostAtPress = host->translated(Point{} - meterTopLeft);
}

std::optional<GaugeDrag::Step> GaugeDrag::Move(Point cursor) const
{
    if (!m_active)
        return std::nullopt;
    // Cursor (300, 200) with grab (10, 5) puts the meter's corner at (290, 195).
    Step step{cursor - m_grab, std::nullopt};
    if (m_hostAtPress)
        step.host = m_hostAtPress->translated(step.meterTopLeft);
    return step;
}

bool GaugeDrag::Release()
{
    const bool wasActive = m_active;
    m_active = false;
    return wasActive;
}

void HostFollow::Press(Point cursor, Point meterTopLeft, Point hostTopLeft)
{
    m_active = true;
    m_grab = cursor - meterTopLeft;
    m_hostStart = hostTopLeft;
}

std::optional<Point> HostFollow::Move(Point cursor, Point hostTopLeft) const
{
    // Both coordinates must differ from the press, so a host moved only sideways leaves the meter
    // where it is.
    if (!m_active || hostTopLeft.x == m_hostStart.x || hostTopLeft.y == m_hostStart.y)
        return std::nullopt;
    return cursor - m_grab;
}

bool HostFollow::Release()
{
    const bool wasActive = m_active;
    m_active = false;
    return wasActive;
}

} // namespace dialora::meter
