#include "gauge/SMeterGauge.h"

#include "gauge/GaugeText.h"
#include "numeric/Truncate.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace dialora {

namespace {

// A rectangle the drawing layer can take, or nothing when a huge or negative frame size puts
// its edges beyond what integer rectangles hold (that element is then left undrawn).
std::optional<Rect> drawableRect(std::int64_t x, std::int64_t y, std::int64_t width,
                                 std::int64_t height)
{
    constexpr std::int64_t kLimit = std::int64_t(1) << 30;
    for (std::int64_t v : {x, y, width, height, x + width, y + height}) {
        if (v < -kLimit || v > kLimit)
            return std::nullopt;
    }
    return Rect{int(x), int(y), int(width), int(height)};
}

// The background's rectangle, which the frame's pen is centred on.
std::optional<Rect> innerRect(const TBaseSettings &base, Size size)
{
    const std::int64_t pen = base.EdgePenSize();
    const std::int64_t half = pen / 2;
    return drawableRect(half, half, size.width - pen, size.height - pen);
}

// The running sizes and positions grow by a per-step amount held as a 32-bit float; the
// result is stored as a 32-bit float again, so single steps and one large step may differ.
float grow(float value, int steps, float perStep)
{
    return float(double(value) + steps * double(perStep));
}

float offsetBy(float value, double amount)
{
    return float(double(value) + amount);
}

} // namespace

TSMeterGauge::TSMeterGauge()
{
    m_baseSettings = std::make_unique<TBaseSettings>();
    m_scale = std::make_unique<TScale>();
    for (auto &neddle : m_neddles)
        neddle = std::make_unique<TNeedle>();
    const auto styleChanged = [this](TNotifier *sender) { StyleChanged(sender); };
    m_baseSettings->OnChange = styleChanged;
    m_scale->OnChange = styleChanged;
    for (auto &neddle : m_neddles)
        neddle->OnChange = styleChanged;
}

TSMeterGauge::~TSMeterGauge() = default;

void TSMeterGauge::SetIdx(int value)
{
    if (value == m_idx)
        return;
    m_idx = std::clamp(value, 1, 4);
    IdxChanged();
}

void TSMeterGauge::StyleChanged(TNotifier *sender)
{
    if (sender != m_scale.get()) {
        Invalidate();
        return;
    }
    // A reply empties and refills the status line; most replies leave it as it was painted,
    // and then there is nothing to repaint. That is settled once the reply has been handled.
    if (m_lookCheckQueued)
        return;
    m_lookCheckQueued = true;
    QueueLookCheck();
}

void TSMeterGauge::CheckPaintedLook()
{
    m_lookCheckQueued = false;
    if (m_paintedLook != CurrentScaleLook(*m_scale))
        Invalidate();
}

void TSMeterGauge::AssignOwned(TNotifier &owned, const TNotifier &source)
{
    owned.Assign(source);
    Invalidate();
}

void TSMeterGauge::PaintWindow(GpGraphics *graphics, bool whole)
{
    const ScaleLook look = CurrentScaleLook(*m_scale);
    PaintLook(graphics, look);
    // A partial paint leaves the rest of the window as it was, so it settles nothing.
    if (whole)
        m_paintedLook = look;
    else if (m_paintedLook != look)
        m_paintedLook.reset();
}

void TSMeterGauge::Paint(GpGraphics *graphics)
{
    PaintLook(graphics, CurrentScaleLook(*m_scale));
}

void TSMeterGauge::PaintLook(GpGraphics *graphics, const ScaleLook &look)
{
    if (!graphics)
        return;
    const Size size = GaugeSize();
    const FaceKey key = CurrentFaceKey(*m_baseSettings, look, size, graphics);
    const TFaceCache::Stages stages{
        [this](GpGraphics *g) { DrawBackground(g); },
        [this, size](GpGraphics *g) { m_scale->DrawDial(g, size); },
        [this](GpGraphics *g) { DrawFrame(g); },
    };
    m_paintedFromFace = m_faceCached && m_face.Prepare(key, stages);
    if (m_paintedFromFace)
        DrawFromFace(graphics, ReadoutsOf(look));
    else
        DrawEdge(graphics);
}

// The paint of DrawEdge with its still parts taken from the composed face and frame.
void TSMeterGauge::DrawFromFace(GpGraphics *graphics, const FaceKey::Readouts &readouts)
{
    m_face.DrawFace(graphics);
    m_face.DrawReadouts(graphics, readouts,
                        [this](GpGraphics *g) { m_scale->DrawReadouts(g, TText::Layout::Kept); });
    DrawNeedles(graphics);
    m_face.DrawFrame(graphics, [this](GpGraphics *g) { DrawFrame(g); });
}

void TSMeterGauge::DrawEdge(GpGraphics *graphics) const
{
    DrawBackground(graphics);
    DrawMeters(graphics);
    DrawFrame(graphics);
}

void TSMeterGauge::DrawBackground(GpGraphics *graphics) const
{
    const TBaseSettings &base = *m_baseSettings;
    const std::optional<Rect> inner = innerRect(base, GaugeSize());
    if (!base.GradientFill() || !inner)
        return;
    GdipPtr<GpBrush> brush;
    GdipCreateLineBrushFromRectWithAngleI(*inner, ArgbFromColor(base.GradientColor1()),
                                          ArgbFromColor(base.GradientColor2()),
                                          REAL(base.GradientAngle()), true, WrapModeTile, brush);
    GdipFillRectangleI(graphics, brush.get(), inner->x, inner->y, inner->width, inner->height);
}

void TSMeterGauge::DrawFrame(GpGraphics *graphics) const
{
    const TBaseSettings &base = *m_baseSettings;
    const std::int64_t pen = base.EdgePenSize();
    const std::int64_t half = pen / 2;
    const Size size = GaugeSize();
    const std::optional<Rect> inner = innerRect(base, size);
    // The frame's gradient spans the outline grown by the pen width on every side.
    const std::optional<Rect> outer =
        drawableRect(half - pen, half - pen, size.width + pen, size.height + pen);
    if (!inner || !outer)
        return;
    GdipPtr<GpBrush> edgeBrush;
    GdipCreateLineBrushFromRectWithAngleI(
        *outer, ArgbFromColor(base.EdgeGradientColor1()), ArgbFromColor(base.EdgeGradientColor2()),
        REAL(base.EdgeGradientAngle()), true, WrapModeTile, edgeBrush);
    GdipPtr<GpPen> edgePen;
    GdipCreatePen2(edgeBrush.get(), REAL(pen), UnitWorld, edgePen);
    if (base.EdgePenLineJoin())
        GdipSetPenLineJoin(edgePen.get(), LineJoinRound);
    GdipDrawRectangleI(graphics, edgePen.get(), inner->x, inner->y, inner->width, inner->height);
}

void TSMeterGauge::DrawMeters(GpGraphics *graphics) const
{
    m_scale->Draw(graphics, GaugeSize());
    DrawNeedles(graphics);
}

void TSMeterGauge::DrawNeedles(GpGraphics *graphics) const
{
    // The level needle lies over the peak needle.
    for (TNeedle *neddle : {Neddle2(), Neddle1(), Neddle3()}) {
        if (neddle->Enabled())
            neddle->Draw(*m_scale, graphics);
    }
}

void TSMeterGauge::ComputesXFactors()
{
    const Size size = GaugeSize();
    m_widthFactor = float(double(size.width) / size.height);
    TScale &scale = *m_scale;
    m_text1Size = float(scale.Text1()->scFont().points);
    m_text2Size = float(scale.Text2()->scFont().points);
    m_text3Size = float(scale.Text3()->scFont().points);
    m_text4Size = float(scale.Text4()->scFont().points);
    m_text5Size = float(scale.Text5()->scFont().points);
    m_scaleFontSize = float(scale.scFont().points);
}

void TSMeterGauge::ResizeWin(int steps)
{
    const Size size = GaugeSize();
    const std::int64_t newHeight = std::int64_t(size.height) + steps;
    if (newHeight < kMinHeight || newHeight > kMaxHeight) {
        ResizeGauge({size.width, newHeight < kMinHeight ? kMinHeight : kMaxHeight});
        return;
    }
    const int newWidth = TruncateToInt(double(newHeight) * m_widthFactor);
    ResizeGauge({newWidth, int(newHeight)});
    m_scale->SetCenterX(float(GaugeSize().width / 2));
    ScaleTexts(steps);
    m_scale->SetArcStart(float(double(m_scale->ArcStart()) - steps * double(0.205f)));
    m_scale->SetArcSweep(grow(m_scale->ArcSweep(), steps, 0.44f));
}

// The labels move and grow in this order; every position goes through its setter.
void TSMeterGauge::ScaleTexts(int steps)
{
    TScale &scale = *m_scale;
    TText &text1 = *scale.Text1();
    TText &text2 = *scale.Text2();
    TText &text3 = *scale.Text3();
    TText &text4 = *scale.Text4();
    TText &text5 = *scale.Text5();

    m_scaleFontSize = grow(m_scaleFontSize, steps, 0.12f);
    SetFontPoints(scale.scFont(), TruncateToInt(m_scaleFontSize));
    text1.SetPosX(grow(text1.PosX(), steps, 0.2f));
    text1.SetPosY(grow(text1.PosY(), steps, 0.555f));
    m_text1Size = grow(m_text1Size, steps, 0.2f);
    SetFontPoints(text1.scFont(), TruncateToInt(m_text1Size));
    m_text2Size = grow(m_text2Size, steps, 0.1f);
    SetFontPoints(text2.scFont(), TruncateToInt(m_text2Size));
    text2.SetPosX(offsetBy(text2.PosX(), 2.0 * steps));
    text2.SetPosY(offsetBy(text2.PosY(), double(steps)));
    m_text3Size = grow(m_text3Size, steps, 0.15f);
    text3.SetPosX(scale.CenterX());
    text3.SetPosY(grow(text3.PosY(), steps, 0.3f));
    SetFontPoints(text3.scFont(), TruncateToInt(m_text3Size));
    m_text4Size = grow(m_text4Size, steps, 0.15f);
    SetFontPoints(text4.scFont(), TruncateToInt(m_text4Size));
    text4.SetPosX(grow(text4.PosX(), steps, 0.2f));
    text4.SetPosY(offsetBy(text4.PosY(), double(steps)));
    m_text5Size = grow(m_text5Size, steps, 0.15f);
    text5.SetPosY(grow(text5.PosY(), steps, 0.5f));
    text5.SetPosX(scale.CenterX());
    SetFontPoints(text5.scFont(), TruncateToInt(m_text5Size));
}

} // namespace dialora
