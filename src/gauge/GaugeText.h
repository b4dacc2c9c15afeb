#pragma once

#include "gauge/Gdip.h"

#include <QFont>
#include <QPointF>

namespace dialora {

// Makes the fonts the gauge's faces name available where the system lacks them ("Tahoma" from
// Wine's font folder). The program calls it once at start, before any gauge paints. Returns
// whether every such font was found and registered.
bool RegisterGaugeFonts();

// A font object's size in whole points, as a settings font reports it; a font sized in
// pixels counts at 96 pixels per inch.
int FontPoints(const QFont &font);
// Sets a font object's size in whole points; sizes below one point become one point.
void SetFontPoints(QFont &font, int points);

// The drawing font for a label or the scale's numbers: the family and whole points of `font`,
// regular style. A family that cannot be found, or a font that cannot be made in it, falls back
// to the generic sans-serif family. Null when no font can be made at that size.
GdipPtr<GpFont> CreateGaugeFont(const QFont &font);

// The measured box of `text` in `font`, centred on `centre`.
QRectF CenteredTextBox(GpGraphics *graphics, const QString &text, const GpFont *font,
                       QPointF centre);

} // namespace dialora
