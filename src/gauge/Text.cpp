#include "gauge/Text.h"

namespace dialora {

TText::TText()
{
    SetNotifying(false);
    SetColor(clGreen);
    SetRadius(70);
    SetSize(4);
    SetEnabled(false);
    SetNotifying(true);
}

void TText::SetFont(const TGaugeFont &font)
{
    m_font = font;
    Changed();
}

GdipPtr<GpStringLayout> TText::MakeLayout(GpGraphics *graphics) const
{
    GdipPtr<GpStringLayout> layout;
    const GdipPtr<GpFont> font = CreateGaugeFont(m_font);
    GdipCreateStringLayout(graphics, m_value, font.get(), layout);
    return layout;
}

const GpStringLayout *TText::KeptLayoutFor(GpGraphics *graphics) const
{
    REAL dpi = 0;
    GdipGetDpiY(graphics, &dpi);
    const std::string &family = m_font.family;
    const int points = m_font.points;
    const KeptLayout *kept = m_kept.Find([&](const KeptLayout &layout) {
        return layout.value == m_value && layout.family == family && layout.points == points
            && layout.dpi == dpi;
    });
    if (!kept)
        kept = &m_kept.Add(KeptLayout{m_value, family, points, dpi, MakeLayout(graphics)});
    return kept->layout.get();
}

void TText::Draw(GpGraphics *graphics, Layout layout) const
{
    GdipPtr<GpStringLayout> made;
    const GpStringLayout *shaped =
        layout == Layout::Kept ? KeptLayoutFor(graphics) : (made = MakeLayout(graphics)).get();
    GpBrush *brush = m_brush.Get(m_color, [this] {
        GdipPtr<GpBrush> made;
        GdipCreateSolidFill(ArgbFromColor(m_color), made);
        return made;
    });
    RectF box;
    GdipMeasureStringLayout(shaped, RectF{m_posX, m_posY, 0, 0}, &box);
    GdipDrawStringLayout(graphics, shaped, box.translated({-box.width / 2, -box.height / 2}),
                         brush);
}

} // namespace dialora
