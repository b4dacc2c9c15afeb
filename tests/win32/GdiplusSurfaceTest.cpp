// What a front end hands the drawing layer: a device context (the window's double buffer) or a
// GDI+ bitmap of its own, and the surface's pixel ratio and rendering hints the face cache
// composes its layers for.
#include "GdiplusPictures.h"

#include "win32/GdiplusGdip.h"

// After gauge/Gdip.h: GDI+ defines some of its names as macros.
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dialora {
namespace {

// Opaque, so its premultiplied value equals its plain one: the filled pixels of a DIB and of a
// PARGB bitmap can both be compared with it directly.
constexpr ARGB kGreen = 0xFF00FF00;

// The brush belongs to the returned GdipPtr, so in a call such as makeFill(kGreen).get() it lives
// to the end of that full expression, which is long enough for one fill.
GdipPtr<GpBrush> makeFill(ARGB color)
{
    GdipPtr<GpBrush> brush;
    GdipCreateSolidFill(color, brush);
    return brush;
}

// A memory device context with a top-down 32-bit DIB section selected, as a window's double
// buffer is made.
class DoubleBuffer
{
public:
    // The members are initialised in declaration order (m_width, then m_dc), so the DC exists
    // before the body makes the DIB section on it.
    DoubleBuffer(int width, int height)
        : m_width(width)
        , m_dc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down: row y starts y * width pixels into m_bits,
        // which rgbAt relies on. A 32-bit row needs no padding, so a row is always width * 4
        // bytes.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        // The bitmap that was selected before is kept so the destructor can put it back. A bitmap
        // still selected into a DC cannot be deleted.
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~DoubleBuffer()
    {
        // The order matters: deselect, then delete the bitmap, then delete the DC.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // Each buffer owns its handles and its destructor frees them, so a copy would free them twice.
    DoubleBuffer(const DoubleBuffer &) = delete;
    DoubleBuffer &operator=(const DoubleBuffer &) = delete;

    HDC dc() const { return m_dc; }
    // The colour at a pixel, without the byte GDI leaves undefined.
    ARGB rgbAt(int x, int y) const
    {
        // GDI may batch drawing. The flush makes it reach m_bits before they are read.
        GdiFlush();
        // The mask keeps the low three bytes. For example, kGreen 0xFF00FF00 becomes 0x00FF00.
        return static_cast<const ARGB *>(m_bits)[y * m_width + x] & 0xFFFFFF;
    }

private:
    int m_width;
    HDC m_dc;
    void *m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST(GdiplusSurface, DrawsOnADeviceContext)
{
    DoubleBuffer buffer(40, 20);
    GdipPtr<GpGraphics> graphics;
    ASSERT_EQ(GdipCreateFromHDC(buffer.dc(), graphics), Ok);
    // The rectangle at 5,5 with size 10x10 covers x and y from 5 to 14. So (6,6) and (14,14) are
    // inside corners, and (20,6) lies to its right, where the test expects 0.
    GdipFillRectangleI(graphics.get(), makeFill(kGreen).get(), 5, 5, 10, 10);
    // Ending the graphics before reading makes its drawing reach the DC.
    graphics.reset();
    EXPECT_EQ(buffer.rgbAt(6, 6), kGreen & 0xFFFFFF);
    EXPECT_EQ(buffer.rgbAt(14, 14), kGreen & 0xFFFFFF);
    EXPECT_EQ(buffer.rgbAt(20, 6), 0u);
    EXPECT_EQ(GdipCreateFromHDC(nullptr, graphics), InvalidParameter);
}

TEST(GdiplusSurface, DrawsOnTheFrontEndsOwnBitmap)
{
    // This is an 8x4 picture with a stride of 8 * 4 = 32 bytes. The vector is the bitmap's own
    // memory, so the test reads the fill straight from it.
    std::vector<ARGB> pixels(8 * 4, 0);
    Gdiplus::GpBitmap *native = nullptr;
    ASSERT_EQ(
        Gdiplus::DllExports::GdipCreateBitmapFromScan0(
            8, 4, 8 * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE *>(pixels.data()), &native),
        Gdiplus::Ok);
    GdipPtr<GpGraphics> graphics;
    ASSERT_EQ(GdipCreateFromGdiplusBitmap(native, graphics), Ok);
    GdipFillRectangleI(graphics.get(), makeFill(kGreen).get(), 2, 1, 3, 2);
    // The wrapping graphics goes before the native image it draws on is disposed.
    graphics.reset();
    Gdiplus::DllExports::GdipDisposeImage(native);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The fill at 2,1 with size 3x2 covers columns 2 to 4 and rows 1 to 2, hence the
            // half-open bounds.
            const bool filled = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixels[y * 8 + x], filled ? kGreen : 0u) << x << "," << y;
        }
    }
}

// The face cache composes its layers only for a surface that takes the gauge's pixels plainly.
TEST(GdiplusSurface, PlainPixelRatioFollowsTheWorldTransform)
{
    DoubleBuffer buffer(20, 10);
    // Each call makes a fresh graphics on the same DC, so one case's transform never carries into
    // the next.
    const auto ratioAfter = [&](const std::function<void(GpGraphics *)> &change) {
        GdipPtr<GpGraphics> graphics;
        GdipCreateFromHDC(buffer.dc(), graphics);
        change(graphics.get());
        // The start value -1 is neither expected answer, so a call that writes nothing shows up.
        double ratio = -1;
        EXPECT_EQ(GdipGetPlainPixelRatio(graphics.get(), &ratio), Ok);
        return ratio;
    };
    // A whole-pixel translation such as 3,-2 keeps the device grid and gives 1. A quarter-pixel
    // shift or a 10-degree rotation gives 0. Resetting after the rotation gives 1 again.
    EXPECT_EQ(ratioAfter([](GpGraphics *) {}), 1);
    EXPECT_EQ(ratioAfter(
                  [](GpGraphics *g) { GdipTranslateWorldTransform(g, 3, -2, MatrixOrderPrepend); }),
              1);
    EXPECT_EQ(ratioAfter([](GpGraphics *g) {
                  GdipTranslateWorldTransform(g, 0.25f, 0, MatrixOrderPrepend);
              }),
              0)
        << "off the device grid";
    EXPECT_EQ(
        ratioAfter([](GpGraphics *g) { GdipRotateWorldTransform(g, 10, MatrixOrderPrepend); }), 0);
    EXPECT_EQ(ratioAfter([](GpGraphics *g) {
                  GdipRotateWorldTransform(g, 10, MatrixOrderPrepend);
                  GdipResetWorldTransform(g);
              }),
              1);

    GdipPtr<GpBitmap> bitmap;
    // A bitmap made with a pixel ratio of 2.0 reports 2 when its transform is untouched.
    GdipCreateBitmap(40, 20, 2.0, bitmap);
    GdipPtr<GpGraphics> onBitmap;
    GdipGetImageGraphicsContext(bitmap.get(), onBitmap);
    double ratio = 0;
    GdipGetPlainPixelRatio(onBitmap.get(), &ratio);
    EXPECT_EQ(ratio, 2);
}

// A layer composed on a bitmap draws with the surface's settings; smoothing is set apart.
TEST(GdiplusSurface, RenderingHintsPassToABitmapAndLeaveSmoothingAlone)
{
    DoubleBuffer buffer(20, 10);
    GdipPtr<GpGraphics> surface;
    GdipCreateFromHDC(buffer.dc(), surface);
    unsigned hints = 0;
    ASSERT_EQ(GdipGetRenderingHints(surface.get(), &hints), Ok);
    // The low byte of the packed hints is the text rendering hint.
    EXPECT_EQ(hints & 0xFF, unsigned(Gdiplus::TextRenderingHintAntiAliasGridFit))
        << "text is antialiased on the window";

    GdipPtr<GpBitmap> bitmap;
    GdipCreateBitmap(10, 10, 1.0, bitmap);
    GdipPtr<GpGraphics> onBitmap;
    GdipGetImageGraphicsContext(bitmap.get(), onBitmap);
    // This packs another text hint in the low byte and a pixel offset mode in the next byte. Each
    // set is read back unchanged.
    const unsigned other = unsigned(Gdiplus::TextRenderingHintSingleBitPerPixel)
        | unsigned(Gdiplus::PixelOffsetModeHalf) << 8;
    ASSERT_EQ(GdipSetRenderingHints(onBitmap.get(), other), Ok);
    unsigned taken = 0;
    GdipGetRenderingHints(onBitmap.get(), &taken);
    EXPECT_EQ(taken, other);
    // Setting the window's hints back shows that a bitmap layer can take the surface's settings
    // whole.
    EXPECT_EQ(GdipSetRenderingHints(onBitmap.get(), hints), Ok);
    GdipGetRenderingHints(onBitmap.get(), &taken);
    EXPECT_EQ(taken, hints);

    // The start value AntiAlias differs from the expected one, so the read has to overwrite it.
    SmoothingMode mode = SmoothingModeAntiAlias;
    GdipGetSmoothingMode(onBitmap.get(), &mode);
    EXPECT_EQ(mode, SmoothingModeDefault) << "a new graphics starts unsmoothed";
    GdipSetSmoothingMode(onBitmap.get(), SmoothingModeHighQuality);
    // Setting the hints after the smoothing mode leaves that mode as it was.
    GdipSetRenderingHints(onBitmap.get(), other);
    GdipGetSmoothingMode(onBitmap.get(), &mode);
    EXPECT_EQ(mode, SmoothingModeHighQuality);
}

TEST(GdiplusSurface, ClipIsKnownUntilTheGraphicsGoes)
{
    DoubleBuffer buffer(20, 10);
    GdipPtr<GpGraphics> graphics;
    GdipCreateFromHDC(buffer.dc(), graphics);
    // Starting at false shows that the call writes true.
    bool infinite = false;
    GdipIsInfiniteClip(graphics.get(), &infinite);
    EXPECT_TRUE(infinite);
    Rect bounds;
    // An infinite clip has no bounds to give, so the call is refused.
    EXPECT_EQ(GdipGetClipBoundsI(graphics.get(), &bounds), InvalidParameter);
    // The clip is given as x, y, width, height, and the bounds come back the same.
    GdipSetClipRectI(graphics.get(), 2, 3, 4, 5, CombineModeReplace);
    GdipIsInfiniteClip(graphics.get(), &infinite);
    EXPECT_FALSE(infinite);
    EXPECT_EQ(GdipGetClipBoundsI(graphics.get(), &bounds), Ok);
    EXPECT_EQ(bounds, (Rect{2, 3, 4, 5}));
}

} // namespace
} // namespace dialora
