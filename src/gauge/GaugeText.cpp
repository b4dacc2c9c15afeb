/*
 * Turns the gauge's font settings into drawing fonts, falling back to sans-serif, registers a
 * bundled Tahoma when the system lacks it, and centres measured text on a point.
 */
#include "gauge/GaugeText.h"

#include <algorithm>

namespace dialora {

namespace {

// Where Debian's fonts-wine puts Tahoma; Windows has the family installed.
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
    bool installed = false;
    if (GdipIsFontFamilyInstalled("Tahoma", &installed) == Ok && installed)
        return true;
    return GdipAddFontFile(kTahomaFile) == Ok;
}

void SetFontPoints(TGaugeFont &font, int points)
{
    font.points = std::max(points, 1);
}

GdipPtr<GpFont> CreateGaugeFont(const TGaugeFont &font)
{
    const REAL points = REAL(font.points);
    GdipPtr<GpFontFamily> family;
    GdipPtr<GpFont> made;
    if (GdipCreateFontFamilyFromName(font.family, family) == Ok)
        made = fontInFamily(family.get(), points);
    // Reached for a blank name or a failed font; the sans-serif try can still give null at the
    // same size.
    if (!made) {
        GdipGetGenericFontFamilySansSerif(family);
        made = fontInFamily(family.get(), points);
    }
    return made;
}

RectF CenteredTextBox(GpGraphics *graphics, const std::string &text, const GpFont *font,
                      PointF centre)
{
    RectF box;
    GdipMeasureString(graphics, text, font, RectF{centre.x, centre.y, 0, 0}, nullptr, &box);
    // A 40×12 box measured at (100, 50) moves to (80, 44), centred on the point.
    return box.translated({-box.width / 2, -box.height / 2});
}

} // namespace dialora
