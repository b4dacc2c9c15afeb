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

void TText::Draw(GpGraphics *graphics) const
{
    const GdipPtr<GpFont> font = CreateGaugeFont(m_font);
    GdipPtr<GpBrush> brush;
    GdipCreateSolidFill(ArgbFromColor(m_color), brush);
    GdipPtr<GpStringFormat> format;
    GdipCreateStringFormat(0, 0, format);
    const QRectF box = CenteredTextBox(graphics, m_value, font.get(), QPointF(m_posX, m_posY));
    GdipDrawString(graphics, m_value, font.get(), box, format.get(), brush.get());
}

} // namespace dialora
