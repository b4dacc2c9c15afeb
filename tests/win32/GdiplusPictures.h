#pragma once

// Helpers for the GDI+ drawing layer's picture tests: draw into a bitmap over a backdrop, read
// its pixels back, compare colours with a tolerance (real Windows smooths edges and text, Wine
// does not).

#include "gauge/Color.h"
#include "gauge/Gdip.h"
#include "geometry/Geometry.h"

#include <string>
#include <vector>

namespace dialora::test {

// A bitmap's pixels as they were read: premultiplied ARGB, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<ARGB> pixels;

    ARGB at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
    bool operator==(const Picture &) const = default;
};

Picture ReadPixels(GpBitmap *bitmap);

// A bitmap filled with `backdrop` and a graphics object on it.
struct Canvas {
    GdipPtr<GpBitmap> bitmap;
    GdipPtr<GpGraphics> graphics;

    // Ends the drawing and reads the pixels.
    Picture Finish();
};

Canvas MakeCanvas(Size size, ARGB backdrop, double pixelRatio = 1);

// The largest per-channel difference between two colours, alpha included.
int ColourDistance(ARGB a, ARGB b);
bool IsNear(ARGB pixel, ARGB colour, int tolerance = 8);

// The first pixel where two pictures differ, for a failure message.
std::string FirstDifference(const Picture &a, const Picture &b);

} // namespace dialora::test
