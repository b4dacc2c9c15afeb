#include "gauge/Alert.h"

namespace dialora {

TAlert::TAlert()
{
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
    if (value != m_minValue && value < m_maxValue)
        m_minValue = value;
}

void TAlert::SetMaxValue(float value)
{
    if (value != m_maxValue && value > m_minValue)
        m_maxValue = value;
}

std::optional<TAlert::Geometry> TAlert::ArcGeometry() const
{
    if (m_maxValue == 0)
        return std::nullopt;
    const float startOffset = float(double(m_startValue) / m_maxValue * m_arcSweep);
    const float sweep = float(double(m_endValue) / m_maxValue * m_arcSweep - startOffset);
    // Whole pixels: the centre and radius are integers, widened so that no sum overflows.
    const double radius = m_radius;
    const QRectF square(double(m_center.x()) - radius, double(m_center.y()) - radius, 2 * radius,
                        2 * radius);
    return Geometry{square, float(double(m_arcStart) + startOffset), sweep};
}

void TAlert::Draw(GpGraphics *graphics) const
{
    const std::optional<Geometry> arc = ArcGeometry();
    if (!arc)
        return;
    GdipPtr<GpPen> pen;
    GdipCreatePen1(ArgbFromColor(m_color), REAL(m_size), UnitWorld, pen);
    GdipSetSmoothingMode(graphics, SmoothingModeHighQuality);
    const QRectF &square = arc->square;
    GdipDrawArc(graphics, pen.get(), REAL(square.x()), REAL(square.y()), REAL(square.width()),
                REAL(square.height()), arc->startAngle, arc->sweepAngle);
}

} // namespace dialora
