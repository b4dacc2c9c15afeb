/*
 * Sets a band's defaults, guards its value range, and turns band values into the angles and
 * bounding square of its arc in the scale's frame, which Draw then strokes.
 */
#include "gauge/Alert.h"

namespace dialora {

TAlert::TAlert()
{
    // The defaults are stored while notifying is switched off, and notifying is switched back on
    // at the end.
    SetNotifying(false);
    SetColor(clGreen);
    SetRadius(70);
    SetSize(4);
    SetStartValue(0);
    SetEndValue(100);
    SetEnabled(false);
    SetNotifying(true);
}

void TAlert::SetMinValue(float value)
{
    // MinValue and MaxValue both start at 0, so MinValue takes a positive value only after
    // MaxValue has been raised above it.
    if (value != m_minValue && value < m_maxValue)
        m_minValue = value;
}

void TAlert::SetMaxValue(float value)
{
    if (value != m_maxValue && value > m_minValue)
        m_maxValue = value;
}

std::optional<TAlert::Geometry> TAlert::ArcGeometry(const Frame &frame) const
{
    if (frame.maxValue == 0)
        return std::nullopt;
    // With maxValue 100, arcSweep 270, StartValue 20 and EndValue 60: startOffset is 54, sweep is
    // 162 - 54 = 108, and the arc starts at arcStart + 54.
    const float startOffset = float(double(m_startValue) / frame.maxValue * frame.arcSweep);
    const float sweep = float(double(m_endValue) / frame.maxValue * frame.arcSweep - startOffset);
    // Whole pixels: the centre and radius are integers, widened so that no sum overflows.
    const double radius = m_radius;
    // With centre (100,100) and radius 70, the square is (30, 30, 140, 140).
    const RectF square{double(frame.center.x) - radius, double(frame.center.y) - radius, 2 * radius,
                       2 * radius};
    return Geometry{square, float(double(frame.arcStart) + startOffset), sweep};
}

void TAlert::Draw(GpGraphics *graphics, const Geometry &arc) const
{
    GdipPtr<GpPen> pen;
    // The pen's width is Size in world units.
    GdipCreatePen1(ArgbFromColor(m_color), REAL(m_size), UnitWorld, pen);
    GdipSetSmoothingMode(graphics, SmoothingModeHighQuality);
    const RectF &square = arc.square;
    GdipDrawArc(graphics, pen.get(), REAL(square.x), REAL(square.y), REAL(square.width),
                REAL(square.height), arc.startAngle, arc.sweepAngle);
}

} // namespace dialora
