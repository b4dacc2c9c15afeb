/*
 * Maps values to angles on an arc around the centre point, builds the S-meter tick list and draws
 * the dial in layers: arc, bands, tick lines with numbers, then labels. Labels before
 * kFirstReadout are drawn with the dial, and later ones are drawn apart as readouts. Each owned
 * band and label reports a change through StyleChanged, which raises the scale's own Changed. Band
 * geometry comes from BandFrame, which both BandGeometry and PassGeometry use.
 */
#include "gauge/Scale.h"

#include "gauge/Angle.h"
#include "numeric/Truncate.h"

#include <cmath>

namespace dialora {

namespace {

// The S-meter grid: S-unit ticks 6 units apart up to S9, then ticks 10 units apart, counted
// in "+10" steps; both scaled by Multip.
constexpr int kSUnitStep = 6;
// Nine S-units of 6 each: 9 × 6 = 54.
constexpr int kS9 = 54;
constexpr int kOverS9Step = 10;
// Text3, the status line, is the first label that changes with every reply.
constexpr std::size_t kFirstReadout = 2;

} // namespace

TScale::TScale()
{
    for (auto &alert : m_alerts) {
        alert = std::make_unique<TAlert>();
        alert->OnChange = [this](TNotifier *sender) { StyleChanged(sender); };
    }
    for (auto &text : m_texts) {
        text = std::make_unique<TText>();
        text->OnChange = [this](TNotifier *sender) { StyleChanged(sender); };
    }
    // Notices stay off while the defaults are set, so building a scale raises no OnChange from
    // these setters.
    SetNotifying(false);
    SetArcColor(clBlack);
    SetArcRadius(290);
    SetArcStart(245);
    SetArcSweep(50);
    SetArcWidth(2);
    SetLinesMajorColor(clRed);
    SetLinesMajorOuterRadius(80);
    SetLinesMajorWidth(2);
    SetNumbersColor(clBlack);
    SetNumbersFormat({});
    SetNumbersRadius(310);
    SetNumbersRotation(0);
    SetEnabled(true);
    SetMinValue(0);
    SetMaxValue(114);
    SetNotifying(true);
    // The grid comes last: from here on the bands receive the scale's frame.
    SetMultip(1);
}

TScale::~TScale() = default;

void TScale::StyleChanged(TNotifier *)
{
    Changed();
}

void TScale::AssignOwned(TNotifier &owned, const TNotifier &source)
{
    owned.Assign(source);
    Changed();
}

void TScale::SetMinValue(float value)
{
    // A minimum that is not below the maximum is dropped without notice; to move the whole range
    // above the old maximum, set the maximum first.
    if (value < m_maxValue)
        StoreGeometry(m_minValue, value);
}

void TScale::SetMaxValue(float value)
{
    if (value > m_minValue)
        StoreGeometry(m_maxValue, value);
}

void TScale::SetFont(const TGaugeFont &font)
{
    // Stored and announced with no equality check, so setting the same font again still notifies.
    m_font = font;
    Changed();
}

void TScale::SetClRectSize(Size value)
{
    m_clRectSize = value;
    Changed();
}

float TScale::ValueAngle(float value) const
{
    // With the face's range of 0 to 114, start 245 and sweep 50, value 54 maps to 54 × 50 / 114 +
    // 245 ≈ 268.7 degrees; values outside the range extrapolate past the arc's ends.
    return float((double(value) - m_minValue) * m_arcSweep / (double(m_maxValue) - m_minValue)
                 + m_arcStart);
}

PointF TScale::DialPoint(double radius, double angle) const
{
    const double radians = DegreesToRadians(angle);
    // Angles are degrees measured with y growing downwards, so 270 points straight up and larger
    // angles turn clockwise on screen.
    return {m_centerX + radius * std::cos(radians), m_centerY + radius * std::sin(radians)};
}

std::vector<TScale::Tick> TScale::Ticks() const
{
    std::vector<Tick> ticks;
    if (!HasGrid())
        return ticks;
    const double multip = m_multip;
    const double s9 = kS9 * multip;
    const double range = double(m_maxValue) - m_minValue;
    int overS9 = 0;
    float q = 0;
    // q is the offset from the minimum; the loop stops once q passes the range or once there are
    // kMaxTicks ticks.
    while (q <= range && ticks.size() < std::size_t(kMaxTicks)) {
        Tick tick{q,
                  ValueAngle(m_minValue + q),
                  {},
                  ArgbFromColor(m_linesMajorColor),
                  ArgbFromColor(m_numbersColor)};
        if (q <= s9) {
            // With Multip 1, ticks at 0, 6, …, 54 are labelled 0 to 9; the quotient is truncated,
            // so a q that falls off the grid rounds down.
            tick.text = std::to_string(TruncateToInt(q / (kSUnitStep * multip)));
        } else {
            // Each tick past S9 adds 10 to its label: with a range of 114, q = 64, 74, …, 114
            // gives +10 to +60, drawn in red.
            overS9 += kOverS9Step;
            tick.text = '+' + std::to_string(overS9);
            tick.lineColor = tick.numberColor = kOpaqueRed;
        }
        ticks.push_back(tick);
        // At q = 54 the test q < s9 fails, so the step is already 10 and the next tick is 64.
        const float next = float(q + (q < s9 ? kSUnitStep : kOverS9Step) * multip);
        if (next <= q)
            break; // the step no longer moves a float this large
        q = next;
    }
    return ticks;
}

void TScale::Draw(GpGraphics *graphics, Size size) const
{
    DrawDial(graphics, size);
    DrawReadouts(graphics);
}

void TScale::DrawDial(GpGraphics *graphics, Size size) const
{
    DrawArc(graphics);
    DrawBands(graphics);
    DrawLines(graphics, size);
    // Only Text1 and Text2 belong to the dial, and they are always laid out anew.
    DrawLabels(0, kFirstReadout, graphics, TText::Layout::Anew);
}

void TScale::DrawReadouts(GpGraphics *graphics, TText::Layout layout) const
{
    DrawLabels(kFirstReadout, m_texts.size(), graphics, layout);
}

void TScale::DrawLabels(std::size_t first, std::size_t end, GpGraphics *graphics,
                        TText::Layout layout) const
{
    for (std::size_t i = first; i < end; ++i) {
        if (m_texts[i]->Enabled())
            DrawTextA(*m_texts[i], graphics, layout);
    }
}

void TScale::DrawArc(GpGraphics *graphics) const
{
    if (!(m_arcRadius > 0))
        return;
    GdipPtr<GpPen> pen;
    GdipCreatePen1(ArgbFromColor(m_arcColor), m_arcWidth, UnitWorld, pen);
    GdipSetSmoothingMode(graphics, SmoothingModeHighQuality);
    GdipDrawArc(graphics, pen.get(), m_centerX - m_arcRadius, m_centerY - m_arcRadius,
                2 * m_arcRadius, 2 * m_arcRadius, m_arcStart, m_arcSweep);
}

TAlert::Frame TScale::BandFrame() const
{
    // The band's maximum is in units before Multip, so 114 with Multip 2 gives 57; the centre is
    // truncated, with 132.7 becoming 132.
    return {float(double(m_maxValue) / m_multip), m_arcStart, m_arcSweep,
            Point{TruncateToInt(m_centerX), TruncateToInt(m_centerY)}};
}

std::optional<TAlert::Geometry> TScale::BandGeometry(const TAlert &band) const
{
    if (!HasGrid())
        return std::nullopt;
    return band.ArcGeometry(BandFrame());
}

void TScale::PassGeometry(TAlert &alert) const
{
    const TAlert::Frame frame = BandFrame();
    alert.SetMinValue(m_minValue);
    alert.SetMaxValue(frame.maxValue);
    alert.SetArcSweep(frame.arcSweep);
    alert.SetArcStart(frame.arcStart);
    alert.Center() = frame.center;
}

// A scale without a grid has no band units to hand over.
void TScale::PassGeometryToBands()
{
    if (!HasGrid())
        return;
    for (const auto &alert : m_alerts)
        PassGeometry(*alert);
}

void TScale::DrawBands(GpGraphics *graphics) const
{
    for (const auto &alert : m_alerts) {
        if (!alert->Enabled())
            continue;
        if (const std::optional<TAlert::Geometry> arc = BandGeometry(*alert))
            alert->Draw(graphics, *arc);
    }
}

void TScale::DrawLines(GpGraphics *graphics, Size size) const
{
    GdipPtr<GpPen> pen;
    GdipCreatePen1(ArgbFromColor(m_linesMajorColor), m_linesMajorWidth, UnitWorld, pen);
    ARGB brushColor = ArgbFromColor(m_numbersColor);
    GdipPtr<GpBrush> brush;
    GdipCreateSolidFill(brushColor, brush);
    for (const Tick &tick : Ticks()) {
        // A brush is made again only when the number colour changes; on the face that happens
        // once, at the first red tick.
        if (tick.numberColor != brushColor) {
            brushColor = tick.numberColor;
            GdipCreateSolidFill(brushColor, brush);
        }
        GdipSetPenColor(pen.get(), tick.lineColor);
        const PointF inner = DialPoint(m_linesMajorInnerRadius, tick.angle);
        const PointF outer = DialPoint(m_linesMajorOuterRadius, tick.angle);
        GdipDrawLine(graphics, pen.get(), REAL(inner.x), REAL(inner.y), REAL(outer.x),
                     REAL(outer.y));

        GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
        GdipSetClipRectI(graphics, 0, 0, size.width, size.height, CombineModeReplace);
        const PointF centre = DialPoint(m_numbersRadius, tick.angle);
        GdipPtr<GpStringFormat> format;
        GdipCreateStringFormat(0, 0, format);
        const GdipPtr<GpFont> font = CreateGaugeFont(m_font);
        const RectF box = CenteredTextBox(graphics, tick.text, font.get(), centre);
        if (m_numbersRotation != 0) {
            const REAL x = REAL(centre.x);
            const REAL y = REAL(centre.y);
            // Because each step is prepended, the number is rotated by m_numbersRotation plus the
            // tick's angle about its own centre.
            GdipTranslateWorldTransform(graphics, x, y, MatrixOrderPrepend);
            GdipRotateWorldTransform(graphics, m_numbersRotation + tick.angle, MatrixOrderPrepend);
            GdipTranslateWorldTransform(graphics, -x, -y, MatrixOrderPrepend);
        }
        GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
        GdipDrawString(graphics, tick.text, font.get(), box, format.get(), brush.get());
        GdipResetWorldTransform(graphics);
    }
}

void TScale::DrawTextA(const TText &text, GpGraphics *graphics, TText::Layout layout) const
{
    text.Draw(graphics, layout);
}

} // namespace dialora
