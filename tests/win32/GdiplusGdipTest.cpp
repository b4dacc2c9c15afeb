// The drawing layer on GDI+, drawn into its own bitmaps: the primitives land where the gauge
// expects them, texts are measured and drawn in their boxes, bitmaps keep and place their
// pixels, and arguments it cannot draw are refused.
#include "GdiplusPictures.h"

#include "gauge/GaugeText.h"
#include "win32/GdiplusGdip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace dialora {
namespace {

using test::Canvas;
using test::IsNear;
using test::MakeCanvas;
using test::Picture;

// Opaque black backdrop and white ink. untouched() compares exactly with the backdrop, so even a
// faint smoothed edge makes a pixel count as touched.
constexpr ARGB kBackdrop = 0xFF000000;
constexpr ARGB kInk = 0xFFFFFFFF;
constexpr Size kCanvasSize{200, 100};

// A failed creation is recorded as a test failure, but the pointer is still returned as the call
// left it. The case goes on and its pixel checks report as well.
GdipPtr<GpPen> makePen(REAL width, ARGB color = kInk)
{
    GdipPtr<GpPen> pen;
    EXPECT_EQ(GdipCreatePen1(color, width, UnitWorld, pen), Ok);
    return pen;
}

GdipPtr<GpBrush> makeFill(ARGB color)
{
    GdipPtr<GpBrush> brush;
    EXPECT_EQ(GdipCreateSolidFill(color, brush), Ok);
    return brush;
}

// Angles grow clockwise on screen because y points down, as GDI+ arc angles do. For example, 90
// degrees about (100, 50) at radius 40 gives cos 0 and sin 1, so the result is (100, 90), the
// bottom of the circle. Each coordinate is rounded to the nearest pixel.
Point onCircle(PointF centre, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {int(std::lround(centre.x + radius * std::cos(radians))),
            int(std::lround(centre.y + radius * std::sin(radians)))};
}

// Whether some pixel of the 3 x 3 around `p` is ink: smoothed or not, a stroke 2 or more
// pixels wide covers one of them.
bool inkAround(const Picture &picture, Point p)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (IsNear(picture.at(p.x + dx, p.y + dy), kInk))
                return true;
        }
    }
    return false;
}

bool untouched(const Picture &picture, Point p)
{
    // Exact equality, unlike inkAround: a clear point must hold the backdrop with no blending at
    // all.
    return picture.at(p.x, p.y) == kBackdrop;
}

// Each case draws on a fresh canvas. Its ink points allow one pixel of displacement, while its
// clear points demand the exact backdrop.
struct PrimitiveCase {
    const char *name;
    std::function<void(GpGraphics *)> draw;
    std::vector<Point> ink;   // with ink at or right beside them
    std::vector<Point> clear; // left as the backdrop
};

// clang-format off
const PrimitiveCase kPrimitives[] = {
    {"filled rectangle",
     [](GpGraphics *g) { GdipFillRectangleI(g, makeFill(kInk).get(), 20, 20, 40, 30); },
     {{21, 21}, {58, 48}}, {{18, 30}, {61, 30}, {30, 51}, {30, 18}}},
    {"line with flat ends, its width centred on it",
     [](GpGraphics *g) { GdipDrawLine(g, makePen(6).get(), 20, 50, 80, 50); },
     {{22, 50}, {78, 50}, {50, 48}, {50, 52}}, {{18, 50}, {82, 50}, {50, 45}, {50, 55}}},
    {"arc clockwise from three o'clock",
     [](GpGraphics *g) { GdipDrawArc(g, makePen(4).get(), 60, 10, 80, 80, 0, 90); },
     {onCircle({100, 50}, 40, 45)}, {onCircle({100, 50}, 40, 315), onCircle({100, 50}, 40, 135)}},
    {"arc over the top, as the dial runs",
     [](GpGraphics *g) { GdipDrawArc(g, makePen(4).get(), 60, 10, 80, 80, 245, 50); },
     {onCircle({100, 50}, 40, 270)}, {onCircle({100, 50}, 40, 230), onCircle({100, 50}, 40, 310)}},
    {"prepended transforms turn about a point, clockwise",
     [](GpGraphics *g) {
         // Prepended transforms act on drawn points in the reverse of the call order. A point is
         // moved by (-50, -50), turned 90 degrees and moved back, so it turns about (50, 50). The
         // line's end (90, 50) becomes (40, 0), turns to (0, 40) and lands at (50, 90). The
         // checked ink point (50, 80) lies on the turned line, and (80, 50) on the unturned one
         // stays clear.
         GdipTranslateWorldTransform(g, 50, 50, MatrixOrderPrepend);
         GdipRotateWorldTransform(g, 90, MatrixOrderPrepend);
         GdipTranslateWorldTransform(g, -50, -50, MatrixOrderPrepend);
         GdipDrawLine(g, makePen(3).get(), 50, 50, 90, 50);
     },
     {{50, 80}}, {{80, 50}}},
    {"reset returns to the transform the graphics was made with",
     [](GpGraphics *g) {
         // After the reset the 100-pixel shift no longer applies, so the square lands at (0, 0).
         // Had the shift stayed, (105, 5) would be ink instead of (5, 5).
         GdipTranslateWorldTransform(g, 100, 0, MatrixOrderPrepend);
         GdipResetWorldTransform(g);
         GdipFillRectangleI(g, makeFill(kInk).get(), 0, 0, 10, 10);
     },
     {{5, 5}}, {{105, 5}}},
    {"a clip replaces the one before",
     [](GpGraphics *g) {
         // Replace mode drops the earlier clip instead of combining with it. The first line shows
         // only on the left half and the second only on the right. If the clips were intersected,
         // the halves would share no pixels and the second line would not show at all.
         GdipSetClipRectI(g, 0, 0, 100, 100, CombineModeReplace);
         GdipDrawLine(g, makePen(3).get(), 0, 30, 200, 30);
         GdipSetClipRectI(g, 100, 0, 100, 100, CombineModeReplace);
         GdipDrawLine(g, makePen(3).get(), 0, 60, 200, 60);
     },
     {{50, 30}, {150, 60}}, {{150, 30}, {50, 60}}},
    {"rectangle corners mitred, or round when asked",
     [](GpGraphics *g) {
         // A 6-wide pen centred on the edge reaches 3 pixels outside it. The mitred corner at (20,
         // 20) therefore inks (18, 18). At the round corner (120, 20), the point (117, 17) lies
         // about 4.2 pixels away, beyond the join's radius of 3, so it stays clear. Meanwhile
         // (118, 40) on the straight edge proves that the stroke is drawn.
         GdipDrawRectangleI(g, makePen(6).get(), 20, 20, 40, 40);
         auto round = makePen(6);
         GdipSetPenLineJoin(round.get(), LineJoinRound);
         GdipDrawRectangleI(g, round.get(), 120, 20, 40, 40);
     },
     {{18, 18}, {118, 40}}, {{117, 17}}},
    {"a pen wider than GDI+ holds still draws",
     [](GpGraphics *g) { GdipDrawLine(g, makePen(1e9f).get(), 0, -16000, 200, -16000); },
     {{100, 50}}, {}},
};
// clang-format on

TEST(GdiplusGdip, PrimitivesLandWhereTheGaugeExpects)
{
    // Each case gets its own canvas, so transforms and clips set by one case cannot reach the
    // next.
    for (const PrimitiveCase &c : kPrimitives) {
        SCOPED_TRACE(c.name);
        Canvas canvas = MakeCanvas(kCanvasSize, kBackdrop);
        c.draw(canvas.graphics.get());
        // Finish releases the graphics before reading, so everything drawn is in the bitmap.
        const Picture drawn = canvas.Finish();
        for (Point p : c.ink)
            EXPECT_TRUE(inkAround(drawn, p)) << "ink expected at " << p.x << "," << p.y;
        for (Point p : c.clear)
            EXPECT_TRUE(untouched(drawn, p)) << "backdrop expected at " << p.x << "," << p.y;
    }
}

// An opaque colour reads back unchanged from premultiplied pixels. Only pixels at least two inside
// each edge are checked, so any smoothing of the border does not matter.
TEST(GdiplusGdip, FilledRectangleHasExactlyItsColour)
{
    Canvas canvas = MakeCanvas(kCanvasSize, kBackdrop);
    constexpr ARGB kColour = 0xFF3366CC;
    GdipFillRectangleI(canvas.graphics.get(), makeFill(kColour).get(), 10, 10, 30, 20);
    const Picture drawn = canvas.Finish();
    for (int y = 12; y < 28; ++y) {
        for (int x = 12; x < 38; ++x)
            ASSERT_EQ(drawn.at(x, y), kColour) << x << "," << y;
    }
}

// The gradient's angle is honoured (GDI+'s whole-pixel variant of the call ignores it on
// Wine) and spans the rectangle corner to corner when scalable.
TEST(GdiplusGdip, GradientRunsAlongItsAngle)
{
    // red and blue are pixels that must lie near the gradient's start and end colours.
    struct Case {
        const char *name;
        Rect rect;
        REAL angle;
        Point red;
        Point blue;
    };
    const Case cases[] = {
        {"zero: left to right", {0, 0, 200, 20}, 0, {1, 10}, {198, 10}},
        {"ninety: top to bottom", {0, 0, 20, 100}, 90, {10, 1}, {10, 98}},
        {"forty-five on a wide rectangle: corner to corner",
         {0, 0, 200, 20},
         45,
         {0, 0},
         {199, 19}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas = MakeCanvas(kCanvasSize, kBackdrop);
        GdipPtr<GpBrush> brush;
        // Passing true makes the angle scalable. The third case depends on this: at 45 degrees on
        // a 200 x 20 rectangle, the gradient runs corner to corner, so (0, 0) is red and (199, 19)
        // is blue.
        ASSERT_EQ(GdipCreateLineBrushFromRectWithAngleI(c.rect, 0xFFFF0000, 0xFF0000FF, c.angle,
                                                        true, WrapModeTile, brush),
                  Ok);
        GdipFillRectangleI(canvas.graphics.get(), brush.get(), c.rect.x, c.rect.y, c.rect.width,
                           c.rect.height);
        const Picture drawn = canvas.Finish();
        // A tolerance of 20 per channel allows for the blend a pixel's centre gets one step in
        // from the end.
        EXPECT_TRUE(IsNear(drawn.at(c.red.x, c.red.y), 0xFFFF0000, 20));
        EXPECT_TRUE(IsNear(drawn.at(c.blue.x, c.blue.y), 0xFF0000FF, 20));
    }
}

TEST(GdiplusGdip, InvalidArgumentsDrawNothing)
{
    // Every call below runs while the table is built, all on one canvas. The final scan proves
    // that none of them left a pixel.
    constexpr REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();
    constexpr REAL kInf = std::numeric_limits<REAL>::infinity();
    Canvas canvas = MakeCanvas(kCanvasSize, kBackdrop);
    auto good = makePen(3);
    GpGraphics *g = canvas.graphics.get();
    struct Case {
        const char *name;
        GpStatus status;
    };
    const Case cases[] = {
        {"arc with empty bounds", GdipDrawArc(g, good.get(), 10, 10, 0, 50, 0, 90)},
        {"arc with NaN sweep", GdipDrawArc(g, good.get(), 10, 10, 50, 50, 0, kNaN)},
        {"line to infinity", GdipDrawLine(g, good.get(), 0, 0, kInf, 50)},
        {"line without pen", GdipDrawLine(g, nullptr, 0, 0, 100, 50)},
        {"rectangle of negative width", GdipDrawRectangleI(g, good.get(), 10, 10, -5, 20)},
        {"fill without brush", GdipFillRectangleI(g, nullptr, 0, 0, 100, 100)},
        {"clip of negative height", GdipSetClipRectI(g, 0, 0, 10, -1, CombineModeReplace)},
        {"rotation by NaN", GdipRotateWorldTransform(g, kNaN, MatrixOrderPrepend)},
        {"drawing without graphics", GdipDrawLine(nullptr, good.get(), 0, 0, 100, 50)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, InvalidParameter) << c.name;

    // bad receives both failed creations, and the check after them requires it still to be null.
    GdipPtr<GpPen> bad;
    EXPECT_EQ(GdipCreatePen1(kInk, -1, UnitWorld, bad), InvalidParameter);
    EXPECT_EQ(GdipCreatePen1(kInk, kNaN, UnitWorld, bad), InvalidParameter);
    // Setting a width on a good pen is refused just as creating one with that width is.
    EXPECT_EQ(GdipSetPenWidth(good.get(), kInf), InvalidParameter);
    EXPECT_EQ(bad, nullptr);
    GdipPtr<GpBrush> brush;
    // A rectangle of zero width gives the gradient no extent, so the brush is refused.
    EXPECT_EQ(
        GdipCreateLineBrushFromRectWithAngleI({0, 0, 0, 10}, 0, 0, 0, true, WrapModeTile, brush),
        InvalidParameter);
    const Picture drawn = canvas.Finish();
    // Any pixel other than the backdrop means some refused call drew anyway.
    for (ARGB pixel : drawn.pixels)
        ASSERT_EQ(pixel, kBackdrop);
}

class GdiplusText : public ::testing::Test
{
protected:
    // The box is measured at the corner (10, 20) with a zero layout size, so it depends only on
    // the text and the font.
    RectF measure(const std::string &text, int points = 12)
    {
        const GdipPtr<GpFont> font = CreateGaugeFont({"Arial", points});
        RectF box;
        EXPECT_EQ(GdipMeasureString(canvas.graphics.get(), text, font.get(), {10, 20, 0, 0},
                                    nullptr, &box),
                  Ok);
        return box;
    }

    // The canvas is made before any test body runs, and measure draws on its graphics.
    Canvas canvas = MakeCanvas(kCanvasSize, kBackdrop);
};

// Without a font mapping Wine finds no Arial and draws no text; scripts/test.sh maps it.
// Tahoma comes from the font file the program registers at start where GDI+ lacks it.
TEST_F(GdiplusText, TheFaceFamiliesAreFound)
{
    // Tahoma is registered first, because the family lookup below needs it to be present.
    EXPECT_TRUE(RegisterGaugeFonts());
    for (const char *name : {"Arial", "Tahoma"}) {
        GdipPtr<GpFontFamily> family;
        EXPECT_EQ(GdipCreateFontFamilyFromName(name, family), Ok)
            << name << ": under Wine, HKCU\\Software\\Wine\\Fonts\\Replacements must map it";
    }
    GdipPtr<GpFontFamily> sans;
    EXPECT_EQ(GdipGetGenericFontFamilySansSerif(sans), Ok);
}

TEST_F(GdiplusText, MeasuredBoxStartsAtTheCornerAndGrowsWithTheText)
{
    const std::vector<std::string> texts = {"R", "RX", "RX1", "RX1 RX1", "RX1 RX1 "};
    double lastWidth = 0;
    // Every text is measured at the height of "R", so adding characters or spaces must widen the
    // box without changing its height.
    const double height = measure("R").height;
    EXPECT_GT(height, 10) << "12 points are 16 pixels";
    EXPECT_LT(height, 25);
    for (const std::string &text : texts) {
        const RectF box = measure(text);
        EXPECT_EQ(box.topLeft(), (PointF{10, 20})) << text;
        EXPECT_GT(box.width, lastWidth) << "'" << text << "': trailing spaces count too";
        EXPECT_EQ(box.height, height) << text;
        lastWidth = box.width;
    }
    // Doubling the point size must more than nearly double the width, which rules out measurement
    // that ignores the font size.
    EXPECT_GT(measure("RX1", 24).width, 1.8 * measure("RX1", 12).width);
}

TEST_F(GdiplusText, StringIsDrawnInsideItsMeasuredBox)
{
    const GdipPtr<GpFont> font = CreateGaugeFont({"Arial", 20});
    const std::string text = "HHH";
    const RectF box = CenteredTextBox(canvas.graphics.get(), text, font.get(), {100, 50});
    ASSERT_EQ(
        GdipDrawString(canvas.graphics.get(), text, font.get(), box, nullptr, makeFill(kInk).get()),
        Ok);
    const Picture drawn = canvas.Finish();
    // The bounds start inverted, so the first drawn pixel sets all four. If nothing is drawn,
    // right stays -1, below left, and the assertion after the scan fails.
    int left = drawn.width, right = -1, top = drawn.height, bottom = -1;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (drawn.at(x, y) == kBackdrop)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, left) << "no text was drawn";
    EXPECT_GE(left, box.x - 1);
    // right and bottom are the last drawn pixels, so adding 1 gives the exclusive edge that is
    // compared with the box's edge.
    EXPECT_LE(right + 1, box.right() + 1);
    EXPECT_GE(top, box.y - 1);
    EXPECT_LE(bottom + 1, box.bottom() + 1);
    // The centre of the drawn columns is (left + right + 1) / 2. For example, left 80 and right
    // 119 give exactly 100, the point the box was centred on.
    EXPECT_NEAR((left + right + 1) / 2.0, 100, 2) << "capitals without side bearings centre well";
}

TEST_F(GdiplusText, KeptLayoutMeasuresAndDrawsAsTheOneOffCalls)
{
    const GdipPtr<GpFont> font = CreateGaugeFont({"Tahoma", 13});
    const std::string text = "000145500000Hz";
    GdipPtr<GpStringLayout> layout;
    // The layout is built once and then used both to measure and to draw. Both must match the
    // one-off calls exactly.
    ASSERT_EQ(GdipCreateStringLayout(canvas.graphics.get(), text, font.get(), layout), Ok);
    RectF kept;
    GdipMeasureStringLayout(layout.get(), {5, 10, 0, 0}, &kept);
    RectF once;
    GdipMeasureString(canvas.graphics.get(), text, font.get(), {5, 10, 0, 0}, nullptr, &once);
    // Exact equality: a kept layout may not shift the box even by a fraction of a pixel.
    EXPECT_EQ(kept, once);

    GdipDrawStringLayout(canvas.graphics.get(), layout.get(), {5, 10, 0, 0}, makeFill(kInk).get());
    const Picture fromLayout = canvas.Finish();
    Canvas other = MakeCanvas(kCanvasSize, kBackdrop);
    GdipDrawString(other.graphics.get(), text, font.get(), {5, 10, 0, 0}, nullptr,
                   makeFill(kInk).get());
    const Picture fromCall = other.Finish();
    EXPECT_EQ(fromLayout, fromCall) << test::FirstDifference(fromLayout, fromCall);
    // A blank canvas guards against both pictures being empty and therefore equal.
    EXPECT_NE(fromLayout, MakeCanvas(kCanvasSize, kBackdrop).Finish()) << "text was drawn";
}

TEST(GdiplusFonts, FamiliesAreFoundByTheirOwnNamesOnly)
{
    EXPECT_TRUE(RegisterGaugeFonts()) << "Windows has Tahoma; Wine's GDI+ takes it from its file";
    // A second registration must also succeed, so calling it at each start is allowed.
    EXPECT_TRUE(RegisterGaugeFonts()) << "registering again is harmless";
    bool installed = false;
    EXPECT_EQ(GdipIsFontFamilyInstalled("Tahoma", &installed), Ok);
    EXPECT_TRUE(installed) << "an added font counts";
    EXPECT_EQ(GdipIsFontFamilyInstalled("No Such Family Anywhere", &installed), Ok);
    EXPECT_FALSE(installed) << "a substitute does not count";

    GdipPtr<GpFontFamily> family;
    // Empty and blank names must not resolve to any fallback family.
    EXPECT_EQ(GdipCreateFontFamilyFromName("", family), FontFamilyNotFound);
    EXPECT_EQ(GdipCreateFontFamilyFromName("  ", family), FontFamilyNotFound);
    EXPECT_EQ(family, nullptr);
    EXPECT_EQ(GdipAddFontFile("C:\\nonexistent\\font.ttf"), FileNotFound);

    GdipPtr<GpFont> font;
    // family is reused here. Its failed lookups above left it null, and this lookup fills it for
    // the font.
    GdipCreateFontFamilyFromName("Tahoma", family);
    // A size of zero points is refused, and the font stays null.
    EXPECT_EQ(GdipCreateFont(family.get(), 0, FontStyleRegular, UnitPoint, font), InvalidParameter);
    EXPECT_EQ(font, nullptr);
}

// Bitmaps: made transparent at a pixel ratio, drawn into in the surface's pixels, read back in
// device pixels, copied in parts and drawn back pixel for pixel.
class GdiplusBitmap : public ::testing::Test
{
protected:
    // 4 x 2 device pixels at ratio 2 with its top-left surface pixel filled.
    GdiplusBitmap()
    {
        // At ratio 2 the bitmap is 4 x 2 device pixels but 2 x 1 surface pixels. The 1 x 1 fill
        // therefore covers device columns 0 and 1 in both rows.
        EXPECT_EQ(GdipCreateBitmap(4, 2, 2.0, bitmap), Ok);
        GdipPtr<GpGraphics> graphics;
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap.get(), graphics), Ok);
        GdipFillRectangleI(graphics.get(), makeFill(kInk).get(), 0, 0, 1, 1);
    }

    // Only the alpha byte is kept, in row-major order, because the backdrop is transparent and the
    // fill opaque.
    static std::vector<int> alphas(GpBitmap *bitmap)
    {
        std::vector<int> values;
        for (ARGB pixel : test::ReadPixels(bitmap).pixels)
            values.push_back(int(pixel >> 24));
        return values;
    }

    GdipPtr<GpBitmap> bitmap;
};

TEST_F(GdiplusBitmap, DrawsInSurfacePixelsAndReadsInDevicePixels)
{
    // Row 0 and row 1 both read 255, 255, 0, 0: the one surface pixel covers two device pixels
    // across and two down.
    EXPECT_EQ(alphas(bitmap.get()), (std::vector<int>{255, 255, 0, 0, 255, 255, 0, 0}));
    BitmapData first{};
    BitmapData second{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), ImageLockModeRead, PixelFormat32bppPARGB, &first),
              Ok);
    EXPECT_EQ(GdipBitmapLockBits(bitmap.get(), ImageLockModeRead, PixelFormat32bppPARGB, &second),
              Ok)
        << "the face cache reads one bitmap twice at once";
    // Both locks see the same pixel memory. They are released in the reverse of the order they
    // were taken.
    EXPECT_EQ(first.scan0, second.scan0);
    GdipBitmapUnlockBits(bitmap.get(), &second);
    GdipBitmapUnlockBits(bitmap.get(), &first);
}

TEST_F(GdiplusBitmap, ClonedAreasKeepTheirPixels)
{
    GdipPtr<GpBitmap> part;
    // The clone's rectangle is in device pixels: columns 1 and 2 of both rows, which gives 255, 0
    // and 255, 0.
    ASSERT_EQ(GdipCloneBitmapAreaI({1, 0, 2, 2}, bitmap.get(), part), Ok);
    EXPECT_EQ(alphas(part.get()), (std::vector<int>{255, 0, 255, 0}));
    // Columns 3 and 4 are asked for, but the bitmap has only columns 0 to 3.
    EXPECT_EQ(GdipCloneBitmapAreaI({3, 0, 2, 1}, bitmap.get(), part), InvalidParameter)
        << "beyond the bitmap";
    // A zero width and a zero ratio are each refused.
    EXPECT_EQ(GdipCreateBitmap(0, 2, 1.0, part), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmap(2, 2, 0.0, part), InvalidParameter);
}

TEST_F(GdiplusBitmap, LandsPixelForPixelOnASurfaceOfItsRatio)
{
    // A 4 x 1 surface at ratio 2 is 8 x 2 device pixels, with a transparent backdrop.
    Canvas surface = MakeCanvas({4, 1}, 0x00000000, 2);
    // Surface point (1, 0) is device column 2. The 2 x 2 device source lands one to one on columns
    // 2 and 3 of both rows, as the expected alphas show.
    EXPECT_EQ(GdipDrawImagePointRectI(surface.graphics.get(), bitmap.get(), 1, 0, {0, 0, 2, 2}),
              Ok);
    surface.Finish();
    EXPECT_EQ(alphas(surface.bitmap.get()),
              (std::vector<int>{0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}));
}

// The part drawn lands where it lies in the bitmap, the bitmap's corner at the point given.
TEST(GdiplusImage, PartOfABitmapLandsWhereItLiesInIt)
{
    GdipPtr<GpBitmap> pattern;
    ASSERT_EQ(GdipCreateBitmap(10, 10, 1.0, pattern), Ok);
    {
        // The graphics lives in this block, so it is released at the block's end, before the
        // pattern is drawn from.
        GdipPtr<GpGraphics> graphics;
        GdipGetImageGraphicsContext(pattern.get(), graphics);
        GdipFillRectangleI(graphics.get(), makeFill(0xFF00FF00).get(), 0, 0, 10, 10);
        GdipFillRectangleI(graphics.get(), makeFill(0xFFFF0000).get(), 3, 4, 2, 2);
    }
    Canvas canvas = MakeCanvas({30, 30}, kBackdrop);
    // The source part starts at (2, 3), so it lands at (12, 13), not at (10, 10). The red square
    // at (3, 4) lands at (13, 14), and the part's 4 x 3 size ends it at column 15 and row 15.
    ASSERT_EQ(GdipDrawImagePointRectI(canvas.graphics.get(), pattern.get(), 10, 10, {2, 3, 4, 3}),
              Ok);
    const Picture drawn = canvas.Finish();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inPart = x >= 12 && x < 16 && y >= 13 && y < 16;
            const bool red = x >= 13 && x < 15 && y >= 14 && y < 16;
            const ARGB expected = red ? 0xFFFF0000 : inPart ? 0xFF00FF00 : kBackdrop;
            ASSERT_EQ(drawn.at(x, y), expected) << x << "," << y;
        }
    }
}

} // namespace
} // namespace dialora
