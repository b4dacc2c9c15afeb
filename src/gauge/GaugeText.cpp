#include "gauge/GaugeText.h"

#include <QFile>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace dialora {

namespace {

constexpr auto kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

GdipPtr<GpFont> fontInFamily(const GpFontFamily *family, REAL points)
{
    GdipPtr<GpFont> font;
    GdipCreateFont(family, points, FontStyleRegular, UnitPoint, font);
    return font;
}

} // namespace

bool RegisterGaugeFonts()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return true;
    const QString file = QString::fromLatin1(kTahomaFile);
    return QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0;
}

int FontPoints(const QFont &font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return int(std::lround(font.pixelSize() * 72.0 / 96.0));
}

void SetFontPoints(QFont &font, int points)
{
    font.setPointSize(std::max(points, 1));
}

GdipPtr<GpFont> CreateGaugeFont(const QFont &font)
{
    const REAL points = REAL(FontPoints(font));
    GdipPtr<GpFontFamily> family;
    GdipPtr<GpFont> made;
    if (GdipCreateFontFamilyFromName(font.family(), family) == Ok)
        made = fontInFamily(family.get(), points);
    if (!made) {
        GdipGetGenericFontFamilySansSerif(family);
        made = fontInFamily(family.get(), points);
    }
    return made;
}

QRectF CenteredTextBox(GpGraphics *graphics, const QString &text, const GpFont *font,
                       QPointF centre)
{
    QRectF box;
    GdipMeasureString(graphics, text, font, QRectF(centre, QSizeF()), nullptr, &box);
    box.translate(-box.width() / 2, -box.height() / 2);
    return box;
}

} // namespace dialora
