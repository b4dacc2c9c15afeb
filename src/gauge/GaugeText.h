#pragma once

#include "gauge/Gdip.h"

#include <string>

namespace dialora {

// A font as the gauge's settings name it: a family and a size in whole points. Only the
// family and the points take part in drawing; bold and italic are kept for the face's design.
// A family that cannot be found is drawn in the platform's sans-serif family.
struct TGaugeFont {
    std::string family;
    int points = 9;
    bool bold = false;
    bool italic = false;

    bool operator==(const TGaugeFont &) const = default;
};

// Makes the fonts the gauge's faces name available where the system lacks them ("Tahoma" from
// Wine's font folder). The program calls it once at start, before any gauge paints. Returns
// whether every such font was found and registered.
bool RegisterGaugeFonts();

// Sets a font's size in whole points; sizes below one point become one point.
void SetFontPoints(TGaugeFont &font, int points);

// The drawing font for a label or the scale's numbers: the family and whole points of `font`,
// regular style. A family that cannot be found, or a font that cannot be made in it, falls back
// to the generic sans-serif family. Null when no font can be made at that size.
GdipPtr<GpFont> CreateGaugeFont(const TGaugeFont &font);

// The measured box of `text` in `font`, centred on `centre`.
RectF CenteredTextBox(GpGraphics *graphics, const std::string &text, const GpFont *font,
                      PointF centre);

} // namespace dialora
