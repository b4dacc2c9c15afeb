#pragma once

// Helpers for the gauge's picture tests: paint offscreen, then look for a colour near a point
// computed from the geometry. Strokes are antialiased, so a probe looks at the 3 x 3 pixels
// around the point: a stroke at least 2 pixels wide fully covers one of them.

#include "geometry/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPointF>

namespace dialora {
class TKemSMeter;
}

namespace dialora::test {

inline QPointF qPoint(PointF point)
{
    return {point.x, point.y};
}

// The gauge as it paints itself over a surface of colour `underneath`.
QImage paintGauge(TKemSMeter &gauge, QColor underneath = Qt::magenta);

// The largest per-channel difference between two colours.
int colourDistance(QColor a, QColor b);

// The smallest colourDistance to `expected` among the pixels around `point`.
int closestAround(const QImage &image, QPointF point, QColor expected);

// True when some pixel around `point` is within `tolerance` of `expected`.
bool hasColourAround(const QImage &image, QPointF point, QColor expected, int tolerance = 8);

} // namespace dialora::test
