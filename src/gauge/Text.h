#pragma once

#include "gauge/Color.h"
#include "gauge/GaugeText.h"
#include "gauge/Gdip.h"
#include "gauge/KeptObject.h"
#include "gauge/Notifier.h"
#include "gauge/RecentFirst.h"

#include <string>

namespace dialora {

// A text label of the dial, centred on (PosX, PosY). Only the font's family and whole points
// take part in drawing; `Radius` and `Size` are kept for the face but draw nothing.
class TText : public TNotifier
{
public:
    TText();

    std::string Version() const { return "1.0.0"; }

    // Labels copy nothing from another object.
    void Assign(const TNotifier &) override { }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { Store(m_enabled, value); }
    float PosX() const { return m_posX; }
    void SetPosX(float value) { Store(m_posX, value); }
    float PosY() const { return m_posY; }
    void SetPosY(float value) { Store(m_posY, value); }
    int Radius() const { return m_radius; }
    void SetRadius(int value) { Store(m_radius, value); }
    int Size() const { return m_size; }
    void SetSize(int value) { Store(m_size, value); }
    TColor Color() const { return m_color; }
    void SetColor(TColor value) { Store(m_color, value); }
    const std::string &Value() const { return m_value; }
    void SetValue(const std::string &value) { Store(m_value, value); }

    // The font object itself: changing its size directly notifies nobody.
    TGaugeFont &scFont() { return m_font; }
    const TGaugeFont &scFont() const { return m_font; }
    void SetFont(const TGaugeFont &font);

    // Where a draw gets its shaped text from: made for that draw, or kept from an earlier one
    // with the same text, font family and points and surface resolution. The last few texts
    // are kept, as a level hovering about a value shows a few texts in turn. Both give the
    // same pixels.
    enum class Layout { Anew, Kept };
    // Draws `Value` centred on (PosX, PosY) in `Color`, with whatever smoothing, transform and
    // clip the graphics object has.
    void Draw(GpGraphics *graphics, Layout layout = Layout::Anew) const;

private:
    struct KeptLayout {
        std::string value;
        std::string family;
        int points;
        REAL dpi;
        GdipPtr<GpStringLayout> layout;
    };
    GdipPtr<GpStringLayout> MakeLayout(GpGraphics *graphics) const;
    const GpStringLayout *KeptLayoutFor(GpGraphics *graphics) const;

    bool m_enabled = false;
    float m_posX = 0;
    float m_posY = 0;
    int m_radius = 0;
    int m_size = 0;
    TColor m_color = 0;
    TGaugeFont m_font;
    std::string m_value;
    mutable TRecentFirst<KeptLayout> m_kept{8};
    mutable TKeptObject<TColor, GpBrush> m_brush;
};

} // namespace dialora
