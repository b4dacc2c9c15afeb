/*
 * Helpers that paint the gauge offscreen and then read its pixels. paintGauge renders only what
 * the gauge paints itself, over an image filled beforehand with a chosen colour. The probes
 * compare colours by their largest per-channel difference, taking the best match in the 3 x 3
 * block around a point. Tests paint once, then probe at points computed from the scale's geometry.
 */
#include "Pictures.h"

#include "controls/KemSMeter.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dialora::test {

QImage paintGauge(TKemSMeter &gauge, QColor underneath)
{
    QImage image(gauge.size(), QImage::Format_ARGB32);
    image.fill(underneath);
    // No window background: the gauge draws only what it paints itself.
    gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int colourDistance(QColor a, QColor b)
{
    // E.g. (255, 0, 0) against (250, 10, 0) gives 10.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

int closestAround(const QImage &image, QPointF point, QColor expected)
{
    // floor picks the pixel that contains the point: 131.5 and 131.9 both give 131.
    const int cx = int(std::floor(point.x()));
    const int cy = int(std::floor(point.y()));
    // Stays INT_MAX when the whole 3 x 3 block lies outside the image, which fails every
    // tolerance.
    int best = INT_MAX;
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (image.valid(x, y))
                best = std::min(best, colourDistance(image.pixelColor(x, y), expected));
        }
    }
    return best;
}

bool hasColourAround(const QImage &image, QPointF point, QColor expected, int tolerance)
{
    return closestAround(image, point, expected) <= tolerance;
}

} // namespace dialora::test
