#pragma once

// The gauge's drawing layer (gauge/Gdip.h) on QPainter: what only a Qt front end can hand it.

#include "gauge/Color.h"
#include "gauge/Gdip.h"

#include <QColor>

class QPainter;

namespace dialora {

// A graphics object on an active painter, which it restores when released. The painter's
// render hints at this moment are the surface's rendering hints (GdipGetRenderingHints).
GpStatus GdipCreateFromHDC(QPainter *hdc, GdipPtr<GpGraphics> &graphics);

inline QColor QColorFromArgb(ARGB argb)
{
    return QColor::fromRgba(argb);
}

inline QColor toQColor(TColor color)
{
    return QColorFromArgb(ArgbFromColor(color));
}

} // namespace dialora
