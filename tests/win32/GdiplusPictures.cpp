/*
 * Shared helpers for the GDI+ tests. A global gtest environment keeps one GDI+ session open for
 * the whole program. Canvases are bitmaps filled with a backdrop, and pictures are their pixels
 * read back as premultiplied ARGB rows. A canvas must be finished, which releases its graphics,
 * before its pixels are read. Colours are compared by their largest difference over the four
 * channels.
 */
#include "GdiplusPictures.h"

#include "win32/GdiplusGdip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

namespace dialora::test {

namespace {

// GDI+ for the whole test program, as a front end holds it for its whole run.
class GdiplusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The session starts before any test runs. If it fails to start, the environment's setup
        // fails.
        m_session.emplace();
        ASSERT_TRUE(m_session->Started());
    }
    void TearDown() override { m_session.reset(); }

private:
    std::optional<win32::GdiplusSession> m_session;
};

// Registration happens during static initialisation, and gtest takes ownership of the environment.
[[maybe_unused]] const ::testing::Environment *const kGdiplus =
    ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

int channel(ARGB colour, int shift)
{
    return int(colour >> shift & 0xFF);
}

} // namespace

Picture ReadPixels(GpBitmap *bitmap)
{
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    Picture picture{data.width, data.height, {}};
    for (int y = 0; y < data.height; ++y) {
        // Rows are found through stride, since a row's memory may be longer than its width of
        // pixels.
        const auto *row = reinterpret_cast<const ARGB *>(
            static_cast<const unsigned char *>(data.scan0) + std::ptrdiff_t(y) * data.stride);
        picture.pixels.insert(picture.pixels.end(), row, row + data.width);
    }
    GdipBitmapUnlockBits(bitmap, &data);
    return picture;
}

Picture Canvas::Finish()
{
    graphics.reset();
    return ReadPixels(bitmap.get());
}

Canvas MakeCanvas(Size size, ARGB backdrop, double pixelRatio)
{
    Canvas canvas;
    // The bitmap is sized in device pixels, while the backdrop fill below is in surface units. A 4
    // x 1 canvas at ratio 2 is therefore 8 x 2 pixels and fully filled.
    EXPECT_EQ(GdipCreateBitmap(int(size.width * pixelRatio), int(size.height * pixelRatio),
                               pixelRatio, canvas.bitmap),
              Ok);
    EXPECT_EQ(GdipGetImageGraphicsContext(canvas.bitmap.get(), canvas.graphics), Ok);
    GdipPtr<GpBrush> fill;
    GdipCreateSolidFill(backdrop, fill);
    GdipFillRectangleI(canvas.graphics.get(), fill.get(), 0, 0, size.width, size.height);
    return canvas;
}

int ColourDistance(ARGB a, ARGB b)
{
    int distance = 0;
    // The largest per-channel difference, alpha included, so a single channel that is far off
    // rules out a match.
    for (int shift : {0, 8, 16, 24})
        distance = std::max(distance, std::abs(channel(a, shift) - channel(b, shift)));
    return distance;
}

bool IsNear(ARGB pixel, ARGB colour, int tolerance)
{
    return ColourDistance(pixel, colour) <= tolerance;
}

std::string FirstDifference(const Picture &a, const Picture &b)
{
    if (a.width != b.width || a.height != b.height)
        return "sizes differ";
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                std::ostringstream text;
                text << "(" << x << ", " << y << "): " << std::hex << a.at(x, y) << " vs "
                     << b.at(x, y);
                return text.str();
            }
        }
    }
    return "none";
}

} // namespace dialora::test
