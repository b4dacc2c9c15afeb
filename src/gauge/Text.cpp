#include "gauge/Text.h"

#include "gauge/GaugeText.h"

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

void TText::SetFont(const QFont &font)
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
    const QString family = m_font.family();
    const int points = FontPoints(m_font);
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
    QRectF box;
    GdipMeasureStringLayout(shaped, QRectF(QPointF(m_posX, m_posY), QSizeF()), &box);
    box.translate(-box.width() / 2, -box.height() / 2);
    GdipDrawStringLayout(graphics, shaped, box, brush);
}

} // namespace dialora
