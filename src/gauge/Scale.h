#pragma once

#include "gauge/Alert.h"
#include "gauge/Color.h"
#include "gauge/GaugeText.h"
#include "gauge/Gdip.h"
#include "gauge/Notifier.h"
#include "gauge/Text.h"
#include "geometry/Geometry.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dialora {

// The dial of the gauge: its geometry (centre, arc, value range, start and sweep angles), the
// arc and an S-meter tick grid with numbers. It owns three bands and five labels and passes
// their changes on as its own.
//
// Angles are degrees clockwise from 3 o'clock; `MinValue` lies at `ArcStart` and `MaxValue`
// at `ArcStart` + `ArcSweep`. The grid has a tick every 6 × `Multip` units up to S9 (54 ×
// `Multip`), numbered "0" to "9", then one every 10 × `Multip`, numbered "+10", "+20", ... in
// red. A `Multip` below 1 has no grid: no ticks, numbers or bands are drawn.
//
// Drawing reads the scale and writes nothing: what the bands need is computed from the scale
// and the band, and the gauge passes its size for the clip of the numbers.
class TScale : public TNotifier
{
public:
    TScale();
    ~TScale() override;

    std::string Version() const { return "1.0.0"; }

    // The scale copies nothing from another object.
    void Assign(const TNotifier &) override { }

    TAlert *Alert1() const { return m_alerts[0].get(); }
    TAlert *Alert2() const { return m_alerts[1].get(); }
    TAlert *Alert3() const { return m_alerts[2].get(); }
    TText *Text1() const { return m_texts[0].get(); }
    TText *Text2() const { return m_texts[1].get(); }
    TText *Text3() const { return m_texts[2].get(); }
    TText *Text4() const { return m_texts[3].get(); }
    TText *Text5() const { return m_texts[4].get(); }
    // The owned bands and labels stay in place: these assign into them and notify.
    void SetAlert1(const TAlert &value) { AssignOwned(*m_alerts[0], value); }
    void SetAlert2(const TAlert &value) { AssignOwned(*m_alerts[1], value); }
    void SetAlert3(const TAlert &value) { AssignOwned(*m_alerts[2], value); }
    void SetText1(const TText &value) { AssignOwned(*m_texts[0], value); }
    void SetText2(const TText &value) { AssignOwned(*m_texts[1], value); }
    void SetText3(const TText &value) { AssignOwned(*m_texts[2], value); }
    void SetText4(const TText &value) { AssignOwned(*m_texts[3], value); }
    void SetText5(const TText &value) { AssignOwned(*m_texts[4], value); }

    // Kept and stored; drawing consults neither.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { Store(m_enabled, value); }
    const std::string &NumbersFormat() const { return m_numbersFormat; }
    void SetNumbersFormat(const std::string &value) { Store(m_numbersFormat, value); }

    TColor LinesMajorColor() const { return m_linesMajorColor; }
    void SetLinesMajorColor(TColor value) { Store(m_linesMajorColor, value); }
    float LinesMajorInnerRadius() const { return m_linesMajorInnerRadius; }
    void SetLinesMajorInnerRadius(float value) { Store(m_linesMajorInnerRadius, value); }
    float LinesMajorOuterRadius() const { return m_linesMajorOuterRadius; }
    void SetLinesMajorOuterRadius(float value) { Store(m_linesMajorOuterRadius, value); }
    float LinesMajorWidth() const { return m_linesMajorWidth; }
    void SetLinesMajorWidth(float value) { Store(m_linesMajorWidth, value); }
    TColor NumbersColor() const { return m_numbersColor; }
    void SetNumbersColor(TColor value) { Store(m_numbersColor, value); }
    float NumbersRadius() const { return m_numbersRadius; }
    void SetNumbersRadius(float value) { Store(m_numbersRadius, value); }
    // 0 keeps the numbers upright; any other value turns each about its centre by this plus
    // its tick's angle.
    float NumbersRotation() const { return m_numbersRotation; }
    void SetNumbersRotation(float value) { Store(m_numbersRotation, value); }
    // MinValue stays below MaxValue: a value that would break that is ignored silently.
    float MinValue() const { return m_minValue; }
    void SetMinValue(float value);
    float MaxValue() const { return m_maxValue; }
    void SetMaxValue(float value);
    float ArcStart() const { return m_arcStart; }
    void SetArcStart(float value) { StoreGeometry(m_arcStart, value); }
    float ArcSweep() const { return m_arcSweep; }
    void SetArcSweep(float value) { StoreGeometry(m_arcSweep, value); }
    // 0 or less hides the arc.
    float ArcRadius() const { return m_arcRadius; }
    void SetArcRadius(float value) { Store(m_arcRadius, value); }
    float ArcWidth() const { return m_arcWidth; }
    void SetArcWidth(float value) { Store(m_arcWidth, value); }
    TColor ArcColor() const { return m_arcColor; }
    void SetArcColor(TColor value) { Store(m_arcColor, value); }
    float CenterX() const { return m_centerX; }
    void SetCenterX(float value) { StoreGeometry(m_centerX, value); }
    float CenterY() const { return m_centerY; }
    void SetCenterY(float value) { StoreGeometry(m_centerY, value); }
    int Multip() const { return m_multip; }
    void SetMultip(int value) { StoreGeometry(m_multip, value); }

    // The numbers' font object: changing its size directly notifies nobody.
    TGaugeFont &scFont() { return m_font; }
    const TGaugeFont &scFont() const { return m_font; }
    void SetFont(const TGaugeFont &font);

    // Kept and stored; drawing clips the numbers to the size it is given instead.
    Size ClRectSize() const { return m_clRectSize; }
    void SetClRectSize(Size value);

    // The scale angle of a value, and the point at `radius` from the centre at `angle`.
    float ValueAngle(float value) const;
    PointF DialPoint(double radius, double angle) const;

    struct Tick {
        float offset; // from MinValue, in scale units
        float angle;
        std::string text;
        ARGB lineColor;
        ARGB numberColor;
    };
    // The tick grid as it is drawn. Stops after kMaxTicks ticks, so that an enormous range
    // still paints in bounded time.
    static constexpr int kMaxTicks = 1000;
    std::vector<Tick> Ticks() const;

    // The frame bands are laid out in: they count their values in units of MaxValue / Multip
    // from ArcStart, around the centre cut to whole pixels.
    TAlert::Frame BandFrame() const;
    // Where `band` lies on this scale, or nothing without a grid or a range to lay it out in.
    std::optional<TAlert::Geometry> BandGeometry(const TAlert &band) const;
    // Hands MinValue and the band frame to a band's drawing parameters, through their setters.
    // The scale does it for its own bands whenever its geometry changes, never while drawing.
    void PassGeometry(TAlert &alert) const;

    // Arc, enabled bands, ticks and numbers, enabled labels, on a gauge of `size`. Leaves the
    // smoothing on and the clip set to `size` for whatever the gauge draws next.
    void Draw(GpGraphics *graphics, Size size) const;
    // Draw in two parts: the dial up to the first readout line (arc, bands, ticks, numbers and
    // the labels before Text3), then the labels from Text3 on. Text4 lies between the two
    // readout lines, so it belongs to the second part.
    void DrawDial(GpGraphics *graphics, Size size) const;
    void DrawReadouts(GpGraphics *graphics, TText::Layout layout = TText::Layout::Anew) const;

private:
    void StyleChanged(TNotifier *sender);
    void AssignOwned(TNotifier &owned, const TNotifier &source);
    // Stores a value the band frame depends on, hands the new frame to the bands and notifies.
    template <typename T>
    void StoreGeometry(T &field, const T &value)
    {
        if (!Replace(field, value))
            return;
        PassGeometryToBands();
        Changed();
    }
    void PassGeometryToBands();
    void DrawArc(GpGraphics *graphics) const;
    void DrawBands(GpGraphics *graphics) const;
    void DrawLines(GpGraphics *graphics, Size size) const;
    void DrawTextA(const TText &text, GpGraphics *graphics, TText::Layout layout) const;
    void DrawLabels(std::size_t first, std::size_t end, GpGraphics *graphics,
                    TText::Layout layout) const;
    bool HasGrid() const { return m_multip >= 1; }

    std::array<std::unique_ptr<TAlert>, 3> m_alerts;
    std::array<std::unique_ptr<TText>, 5> m_texts;
    bool m_enabled = false;
    TColor m_linesMajorColor = 0;
    float m_linesMajorInnerRadius = 0;
    float m_linesMajorOuterRadius = 0;
    float m_linesMajorWidth = 0;
    TColor m_numbersColor = 0;
    std::string m_numbersFormat;
    float m_numbersRadius = 0;
    float m_numbersRotation = 0;
    float m_minValue = 0;
    float m_maxValue = 0;
    float m_arcStart = 0;
    float m_arcSweep = 0;
    float m_arcRadius = 0;
    float m_arcWidth = 0;
    TColor m_arcColor = 0;
    float m_centerX = 0;
    float m_centerY = 0;
    TGaugeFont m_font;
    int m_multip = 0;
    Size m_clRectSize;
};

} // namespace dialora
