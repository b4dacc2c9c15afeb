/*
 * Turns a needle's value into a line on the dial and draws it, and copies or changes its settings
 * with change notices. Line asks the scale for the value's angle and runs a ray from the scale's
 * centre along it. Draw takes that segment and a pen from m_pen, keyed by colour and width.
 */
#include "gauge/Needle.h"

#include "gauge/Angle.h"
#include "gauge/Scale.h"

#include <algorithm>
#include <cmath>

namespace dialora {

void TNeedle::Assign(const TNotifier &source)
{
    // A source that is not a TNeedle throws std::bad_cast here, before anything is copied.
    const auto &other = dynamic_cast<const TNeedle &>(source);
    // All six are compared before any is overwritten, so Changed fires once, after the whole new
    // state is stored.
    const bool differs = m_idx != other.m_idx || m_width != other.m_width
        || m_radius != other.m_radius || m_value != other.m_value || m_color != other.m_color
        || m_enabled != other.m_enabled;
    m_idx = other.m_idx;
    m_width = other.m_width;
    m_radius = other.m_radius;
    m_value = other.m_value;
    m_color = other.m_color;
    m_enabled = other.m_enabled;
    if (differs)
        Changed();
}

void TNeedle::SetIdx(int value)
{
    if (value == m_idx)
        return;
    m_idx = std::clamp(value, 1, 3);
    Changed();
}

void TNeedle::SetWidth(float value)
{
    // A width of 0.5 is stored as 1, and Store notifies only when the result differs from the
    // stored width.
    Store(m_width, std::max(value, 1.0f));
}

TNeedle::Segment TNeedle::Line(const TScale &scale) const
{
    // The needle's direction is worked out at float precision.
    const double radians = float(DegreesToRadians(scale.ValueAngle(m_value)));
    const PointF centre{scale.CenterX(), scale.CenterY()};
    const PointF direction{std::cos(radians), std::sin(radians)};
    const PointF tip{double(m_radius) * direction.x, double(m_radius) * direction.y};
    return {centre + direction, centre + tip};
}

void TNeedle::Draw(const TScale &scale, GpGraphics *graphics) const
{
    const Segment line = Line(scale);
    GpPen *pen = m_pen.Get({m_color, m_width}, [this] {
        GdipPtr<GpPen> made;
        GdipCreatePen1(kOpaqueRed, 1.0f, UnitWorld, made);
        GdipSetPenColor(made.get(), ArgbFromColor(m_color));
        GdipSetPenWidth(made.get(), m_width);
        return made;
    });
    GdipDrawLine(graphics, pen, REAL(line.from.x), REAL(line.from.y), REAL(line.to.x),
                 REAL(line.to.y));
}

} // namespace dialora
