// The drawing layer on a plain image: angles, pens, smoothing, gradients, transforms, clip,
// fonts, and refusal of arguments it cannot draw.
#include "Pictures.h"

#include "gauge/GaugeText.h"
#include "platform/qt/QPainterGdip.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace dialora {
namespace {

using test::colourDistance;
using test::hasColourAround;

// The black backdrop and white ink lie far apart, so a pixel within 8 of one cannot be within 8 of
// the other, and a pixel matching neither counts as partly covered.
const QColor kBackdrop(0, 0, 0);
const QColor kInk(255, 255, 255);
constexpr ARGB kInkArgb = 0xFFFFFFFF;

// Each test gets a 200 x 100 image filled with the backdrop, a QPainter begun on it and a graphics
// object made from that painter. finish closes these in order before any pixels are read.
class GdipTest : public ::testing::Test
{
protected:
    GdipTest()
        : image(200, 100, QImage::Format_ARGB32)
    {
        image.fill(kBackdrop);
        painter.begin(&image);
        GdipCreateFromHDC(&painter, graphics);
    }

    QImage finish()
    {
        // The graphics object is released while the painter is still active, because releasing it
        // puts the painter's own state back.
        graphics.reset();
        // This check lets finish run twice, as happens when restart follows a test that already
        // finished.
        if (painter.isActive())
            painter.end();
        return image;
    }

    // A clean image and a new graphics object on it.
    void restart()
    {
        // The old graphics and painter must be closed first, since a painter still active on the
        // image cannot begin on it again.
        finish();
        image.fill(kBackdrop);
        painter.begin(&image);
        GdipCreateFromHDC(&painter, graphics);
    }

    // Width is in world units. A failed creation marks the test failed but still returns the empty
    // pointer.
    GdipPtr<GpPen> pen(REAL width, ARGB color = kInkArgb)
    {
        GdipPtr<GpPen> made;
        EXPECT_EQ(GdipCreatePen1(color, width, UnitWorld, made), Ok);
        return made;
    }

    QImage image;
    QPainter painter;
    GdipPtr<GpGraphics> graphics;
};

bool isInk(const QImage &image, int x, int y)
{
    // Only pixels within 8 of pure white count as ink, so grey edge pixels are excluded.
    return colourDistance(image.pixelColor(x, y), kInk) <= 8;
}

bool isBackdrop(const QImage &image, int x, int y)
{
    return colourDistance(image.pixelColor(x, y), kBackdrop) <= 8;
}

// Angles grow clockwise from three o'clock because image y runs downward. For example, centre
// (100, 50), radius 40 and 90 degrees give (100, 90), straight below.
QPointF onCircle(QPointF centre, double radius, double degrees)
{
    const double radians = degrees * M_PI / 180;
    return centre + radius * QPointF(std::cos(radians), std::sin(radians));
}

// The same colour as the drawing layer and as Qt take it.
TEST(GdipColour, TColorBecomesOpaqueArgbFromItsLowBytes)
{
    struct Case {
        TColor color;
        ARGB argb;
    };
    // TColor keeps red in its lowest byte and blue in its third. So 0x00123456 splits into red
    // 0x56, green 0x34 and blue 0x12, becoming 0xFF563412. The top byte is dropped, which turns
    // 0x7F0000FF into opaque red 0xFFFF0000.
    const Case cases[] = {
        {clRed, 0xFFFF0000},      {clLime, 0xFF00FF00},       {clAqua, 0xFF00FFFF},
        {0x00123456, 0xFF563412}, {clBackground, 0xFF010000}, {clWindowText, 0xFF080000},
        {0x7F0000FF, 0xFFFF0000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ArgbFromColor(c.color), c.argb) << std::hex << c.color;
        // toQColor must split each value into the same three bytes, so both conversions agree on
        // every case, the system colour constants included.
        EXPECT_EQ(
            toQColor(c.color),
            QColor(int(c.color & 0xFF), int((c.color >> 8) & 0xFF), int((c.color >> 16) & 0xFF)))
            << std::hex << c.color;
    }
    EXPECT_EQ(kOpaqueRed, 0xFFFF0000u);
    // Unlike ArgbFromColor, which forces the alpha to 0xFF, QColorFromArgb keeps the alpha byte it
    // is given.
    EXPECT_EQ(QColorFromArgb(0x80123456), QColor(0x12, 0x34, 0x56, 0x80)) << "alpha is kept";
}

TEST_F(GdipTest, ArcRunsClockwiseFromThreeOClock)
{
    struct Case {
        REAL start;
        REAL sweep;
        double inside;
        double outside;
    };
    // The bounds 60, 10, 80, 80 make a circle of radius 40 about (100, 50). Each case names one
    // angle the arc must cover and one it must miss, where -1 skips the miss check. In the dial
    // case, 245 + 50 ends at 295, so 270 is inked while 240 and 300 stay clear.
    const Case cases[] = {
        {0, 90, 45, 315},                       // clockwise: 3 o'clock down to 6 o'clock
        {245, 50, 270, 240},                    // over the top, as the dial runs
        {245, 50, 270, 300}, {0, -90, 315, 45}, // a negative sweep turns anticlockwise
        {90, 360, 200, -1},                     // a full turn
    };
    const QPointF centre(100, 50);
    for (const Case &c : cases) {
        // Every case starts on a fresh image, so ink left by an earlier arc cannot pass the check.
        restart();
        auto arcPen = pen(4);
        GdipDrawArc(graphics.get(), arcPen.get(), 60, 10, 80, 80, c.start, c.sweep);
        const QImage drawn = finish();
        EXPECT_TRUE(hasColourAround(drawn, onCircle(centre, 40, c.inside), kInk))
            << c.start << "+" << c.sweep << " at " << c.inside;
        if (c.outside >= 0) {
            EXPECT_FALSE(hasColourAround(drawn, onCircle(centre, 40, c.outside), kInk, 200))
                << c.start << "+" << c.sweep << " at " << c.outside;
        }
    }
}

TEST_F(GdipTest, PenEndsAreFlat)
{
    auto linePen = pen(6);
    GdipDrawLine(graphics.get(), linePen.get(), 20, 50, 80, 50);
    const QImage drawn = finish();
    // With flat caps the stroke ends exactly at x = 20 and x = 80, whereas a square cap would add
    // half the width and reach 17 and 83. A 6-wide line on y = 50 covers rows 47 to 52, so row 46
    // must stay clear.
    EXPECT_TRUE(isInk(drawn, 20, 50));
    EXPECT_TRUE(isInk(drawn, 79, 50));
    EXPECT_TRUE(isBackdrop(drawn, 18, 50)) << "a square cap would reach here";
    EXPECT_TRUE(isBackdrop(drawn, 81, 50));
    EXPECT_TRUE(isInk(drawn, 50, 47));
    EXPECT_TRUE(isBackdrop(drawn, 50, 46)) << "the width is centred on the line";
}

TEST_F(GdipTest, RectangleCornersAreMitredUnlessRoundJoinIsSet)
{
    auto mitred = pen(6);
    // The 6-wide edges are centred on the outline, putting the outer edge 3 pixels outside at 17.
    // A mitred join fills the corner pixel (17, 17). A round join leaves (117, 17) about 3.5 from
    // the corner at (120, 20), which is beyond the half-width of 3.
    GdipDrawRectangleI(graphics.get(), mitred.get(), 20, 20, 40, 40);
    auto rounded = pen(6);
    EXPECT_EQ(GdipSetPenLineJoin(rounded.get(), LineJoinRound), Ok);
    GdipDrawRectangleI(graphics.get(), rounded.get(), 120, 20, 40, 40);
    const QImage drawn = finish();
    EXPECT_TRUE(isInk(drawn, 17, 17)) << "mitred corner";
    EXPECT_TRUE(isBackdrop(drawn, 117, 17)) << "round corner";
    EXPECT_TRUE(isInk(drawn, 117, 40)) << "the round-joined side is still there";
}

TEST_F(GdipTest, SmoothingIsOffUntilModeTwoOrFourIsSet)
{
    struct Case {
        const char *name;
        int mode; // -1: never set
        bool smooth;
    };
    // A mode of -1 leaves the graphics object as it was made, which checks that a new one draws
    // unsmoothed.
    const Case cases[] = {
        {"default", -1, false},
        {"high quality", SmoothingModeHighQuality, true},
        {"antialias", SmoothingModeAntiAlias, true},
        {"none", SmoothingModeNone, false},
        {"high speed", SmoothingModeHighSpeed, false},
    };
    for (const Case &c : cases) {
        restart();
        if (c.mode >= 0)
            GdipSetSmoothingMode(graphics.get(), SmoothingMode(c.mode));
        auto thin = pen(1);
        // A shallow slanted line cannot fall on whole pixels. With smoothing on, some pixels come
        // out grey; without it, every pixel is full ink or backdrop.
        GdipDrawLine(graphics.get(), thin.get(), 10, 10, 150, 57);
        const QImage drawn = finish();
        bool partial = false;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                partial |= !isInk(drawn, x, y) && !isBackdrop(drawn, x, y);
        }
        EXPECT_EQ(partial, c.smooth) << c.name;
    }
}

TEST_F(GdipTest, SmoothingModeStaysUntilSetAgain)
{
    GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
    auto thin = pen(1);
    GdipDrawLine(graphics.get(), thin.get(), 0, 0, 10, 10); // another drawing in between
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    GdipSetSmoothingMode(graphics.get(), SmoothingModeNone);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}

TEST_F(GdipTest, ReleasingTheGraphicsRestoresThePainter)
{
    // The fixture's graphics is released first, so the painter's own state can be set before a new
    // graphics object is made over it.
    graphics.reset();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(5, 7);
    painter.setClipRect(QRect(0, 0, 30, 30));
    // The new graphics object turns smoothing off and lifts the clip, while keeping the
    // translation as the base for its transforms.
    GdipCreateFromHDC(&painter, graphics);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing))
        << "a new graphics starts unsmoothed";
    EXPECT_FALSE(painter.hasClipping());
    GdipRotateWorldTransform(graphics.get(), 30, MatrixOrderPrepend);
    GdipSetClipRectI(graphics.get(), 0, 0, 10, 10, CombineModeReplace);
    GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
    EXPECT_EQ(GdipResetWorldTransform(graphics.get()), Ok);
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(5, 7))
        << "reset returns to the transform the graphics was made with";
    GdipRotateWorldTransform(graphics.get(), 30, MatrixOrderPrepend);
    // Releasing the graphics while a rotation, clip and smoothing are still set gives back the
    // painter's hint, its translation and its 30 x 30 clip.
    graphics.reset();
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(5, 7));
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 30, 30));
}

TEST_F(GdipTest, PrependedTransformsRotateAboutAPoint)
{
    // As the numbers turn about their centre: translate to it, rotate, translate back.
    GdipTranslateWorldTransform(graphics.get(), 50, 50, MatrixOrderPrepend);
    // Each prepend acts before those already set. A point is first moved by (-50, -50), then
    // turned 90 degrees, then moved back, so the line from (50, 50) to (90, 50) turns about (50,
    // 50) and runs down to (50, 90).
    GdipRotateWorldTransform(graphics.get(), 90, MatrixOrderPrepend);
    GdipTranslateWorldTransform(graphics.get(), -50, -50, MatrixOrderPrepend);
    auto linePen = pen(3);
    GdipDrawLine(graphics.get(), linePen.get(), 50, 50, 90, 50);
    GdipResetWorldTransform(graphics.get());
    GdipDrawLine(graphics.get(), linePen.get(), 120, 20, 160, 20);
    const QImage drawn = finish();
    EXPECT_TRUE(isInk(drawn, 50, 80)) << "positive angles turn clockwise: right becomes down";
    EXPECT_TRUE(isBackdrop(drawn, 80, 50));
    EXPECT_TRUE(isInk(drawn, 140, 20)) << "after the reset lines are where they are given";
}

TEST_F(GdipTest, ClipRectangleReplacesTheEarlierClip)
{
    auto linePen = pen(3);
    GdipSetClipRectI(graphics.get(), 0, 0, 100, 100, CombineModeReplace);
    GdipDrawLine(graphics.get(), linePen.get(), 0, 30, 200, 30);
    // The second clip covers x 100 to 200 and the first covered 0 to 100. Only replacing the clip,
    // not intersecting it, lets the second line show on the right.
    GdipSetClipRectI(graphics.get(), 100, 0, 100, 100, CombineModeReplace);
    GdipDrawLine(graphics.get(), linePen.get(), 0, 60, 200, 60);
    const QImage drawn = finish();
    EXPECT_TRUE(isInk(drawn, 50, 30));
    EXPECT_TRUE(isBackdrop(drawn, 150, 30));
    EXPECT_TRUE(isBackdrop(drawn, 50, 60));
    EXPECT_TRUE(isInk(drawn, 150, 60)) << "an intersection with the first clip would be empty";
}

class GdipGradientTest : public GdipTest
{
protected:
    // Fills `filled` with a red-to-blue tiled line brush laid over brushRect at the given angle,
    // then ends drawing and returns the image. scalable decides whether the angle is stretched
    // along with the rectangle.
    QImage fill(const Rect &brushRect, const Rect &filled, REAL angle, bool scalable)
    {
        GdipPtr<GpBrush> brush;
        EXPECT_EQ(GdipCreateLineBrushFromRectWithAngleI(brushRect, 0xFFFF0000, 0xFF0000FF, angle,
                                                        scalable, WrapModeTile, brush),
                  Ok);
        GdipFillRectangleI(graphics.get(), brush.get(), filled.x, filled.y, filled.width,
                           filled.height);
        return finish();
    }

    // Red falls from 255 at the start colour to 0 at the end colour, so it tracks the position
    // along the gradient.
    static int redness(const QImage &image, int x, int y) { return image.pixelColor(x, y).red(); }
};

TEST_F(GdipGradientTest, AngleZeroRunsLeftToRight)
{
    const QImage drawn = fill({0, 0, 200, 20}, {0, 0, 200, 20}, 0, true);
    EXPECT_GT(redness(drawn, 1, 10), 245);
    EXPECT_LT(redness(drawn, 198, 10), 10);
    // Halfway along 200 pixels the blend is half red, which is 128 within 6.
    EXPECT_NEAR(redness(drawn, 100, 10), 128, 6);
    EXPECT_EQ(drawn.pixelColor(100, 0), drawn.pixelColor(100, 19)) << "colour lines are vertical";
}

TEST_F(GdipGradientTest, AngleNinetyRunsTopToBottom)
{
    const QImage drawn = fill({0, 0, 20, 100}, {0, 0, 20, 100}, 90, true);
    EXPECT_GT(redness(drawn, 10, 1), 245);
    EXPECT_LT(redness(drawn, 10, 98), 10);
}

TEST_F(GdipGradientTest, ScalableAngleRunsCornerToCornerOnAWideRectangle)
{
    // With a scalable angle, the 45 degrees are stretched onto the 200 x 20 rectangle's diagonal.
    // That puts red at (0, 0) and blue at (199, 19), and the other two corners share a colour.
    const QImage drawn = fill({0, 0, 200, 20}, {0, 0, 200, 20}, 45, true);
    EXPECT_GT(redness(drawn, 0, 0), 240);
    EXPECT_LT(redness(drawn, 199, 19), 15);
    EXPECT_NEAR(redness(drawn, 199, 0), redness(drawn, 0, 19), 6)
        << "the other two corners lie on one colour line";
}

TEST_F(GdipGradientTest, FixedAngleKeepsItsDirectionOnAWideRectangle)
{
    // A fixed 45 degrees measures progress along x + y. Corner (0, 19) gives 19 and corner (199,
    // 0) gives 199, so the lower-left corner stays far redder.
    const QImage drawn = fill({0, 0, 200, 20}, {0, 0, 200, 20}, 45, false);
    EXPECT_GT(redness(drawn, 0, 19) - redness(drawn, 199, 0), 100);
}

TEST_F(GdipGradientTest, PatternRepeatsBeyondItsRectangle)
{
    // A 50-wide brush tiles across a 200-wide fill. x = 48 is near the end of the first tile and x
    // = 51 is just into the second, while x = 10 and x = 60 sit at the same place in their tiles.
    const QImage drawn = fill({0, 0, 50, 10}, {0, 0, 200, 10}, 0, true);
    EXPECT_LT(redness(drawn, 48, 5), 20);
    EXPECT_GT(redness(drawn, 51, 5), 235) << "the next tile starts with the first colour again";
    EXPECT_LE(colourDistance(drawn.pixelColor(10, 5), drawn.pixelColor(60, 5)), 2);
}

TEST_F(GdipTest, PenPaintsWithItsBrush)
{
    GdipPtr<GpBrush> brush;
    GdipCreateLineBrushFromRectWithAngleI({0, 0, 200, 100}, 0xFFFF0000, 0xFF0000FF, 0, true,
                                          WrapModeTile, brush);
    GdipPtr<GpPen> brushPen;
    // The pen takes the brush instead of a solid colour, so the line shows the gradient running
    // from red at the left to blue at the right.
    ASSERT_EQ(GdipCreatePen2(brush.get(), 4, UnitWorld, brushPen), Ok);
    GdipDrawLine(graphics.get(), brushPen.get(), 0, 50, 200, 50);
    const QImage drawn = finish();
    EXPECT_GT(drawn.pixelColor(2, 50).red(), 240);
    EXPECT_GT(drawn.pixelColor(197, 50).blue(), 240);
}

TEST_F(GdipTest, PensWiderThanThePainterHoldsStillDraw)
{
    // Each width, including the two above 32767, must still give a stroke broad enough to cover
    // the middle of the image.
    for (REAL width : {32767.f, 32768.f, 1e9f}) {
        restart();
        auto wide = pen(width);
        GdipDrawLine(graphics.get(), wide.get(), 0, -16000, 200, -16000); // reaches y = 383
        const QImage drawn = finish();
        EXPECT_TRUE(isInk(drawn, 100, 50)) << width;
    }
}

TEST_F(GdipTest, InvalidArgumentsDrawNothing)
{
    constexpr REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();
    constexpr REAL kInf = std::numeric_limits<REAL>::infinity();
    auto good = pen(3);
    GpGraphics *g = graphics.get();
    struct Case {
        const char *name;
        GpStatus status;
    };
    // Every call runs while the table is built, so all of them act on the image before any status
    // is checked. The full scan after finish then shows that none of them left a pixel.
    const Case cases[] = {
        {"arc with empty bounds", GdipDrawArc(g, good.get(), 10, 10, 0, 50, 0, 90)},
        {"arc with negative bounds", GdipDrawArc(g, good.get(), 10, 10, -50, -50, 0, 90)},
        {"arc with NaN sweep", GdipDrawArc(g, good.get(), 10, 10, 50, 50, 0, kNaN)},
        {"line to infinity", GdipDrawLine(g, good.get(), 0, 0, kInf, 50)},
        {"line without pen", GdipDrawLine(g, nullptr, 0, 0, 100, 50)},
        {"rectangle of negative width", GdipDrawRectangleI(g, good.get(), 10, 10, -5, 20)},
        {"fill without brush", GdipFillRectangleI(g, nullptr, 0, 0, 100, 100)},
        {"clip of negative height", GdipSetClipRectI(g, 0, 0, 10, -1, CombineModeReplace)},
        {"rotation by NaN", GdipRotateWorldTransform(g, kNaN, MatrixOrderPrepend)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, InvalidParameter) << c.name;

    GdipPtr<GpPen> bad;
    EXPECT_EQ(GdipCreatePen1(kInkArgb, -1, UnitWorld, bad), InvalidParameter);
    EXPECT_EQ(GdipCreatePen1(kInkArgb, kNaN, UnitWorld, bad), InvalidParameter);
    EXPECT_EQ(GdipSetPenWidth(good.get(), kInf), InvalidParameter);
    // Neither failed pen creation may fill in the pointer.
    EXPECT_EQ(bad, nullptr);
    GdipPtr<GpBrush> brush;
    // A brush rectangle of zero width is refused as well.
    EXPECT_EQ(
        GdipCreateLineBrushFromRectWithAngleI({0, 0, 0, 10}, 0, 0, 0, true, WrapModeTile, brush),
        InvalidParameter);
    const QImage drawn = finish();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            ASSERT_TRUE(isBackdrop(drawn, x, y)) << x << "," << y;
    }
}

class GdipFontTest : public GdipTest
{
protected:
    // Creates the family and a regular font at the given points, then measures text from the
    // layout corner (10, 20) with a zero-size layout rectangle and no string format.
    RectF measure(const std::string &family, REAL points, const std::string &text)
    {
        GdipPtr<GpFontFamily> fontFamily;
        EXPECT_EQ(GdipCreateFontFamilyFromName(family, fontFamily), Ok);
        GdipPtr<GpFont> font;
        EXPECT_EQ(GdipCreateFont(fontFamily.get(), points, FontStyleRegular, UnitPoint, font), Ok);
        RectF box;
        EXPECT_EQ(
            GdipMeasureString(graphics.get(), text, font.get(), {10, 20, 0, 0}, nullptr, &box), Ok);
        return box;
    }
};

// 12 points at 96 per inch is 12 * 96 / 72 = 16 pixels. The box must therefore match Qt's metrics
// for a 16-pixel font of the same family.
TEST_F(GdipFontTest, PointsAreConvertedAtNinetySixPerInch)
{
    const std::string text = "Dialora 123";
    QFont sixteenPixels(QStringLiteral("Liberation Sans"));
    sixteenPixels.setPixelSize(16);
    const QFontMetricsF metrics(sixteenPixels);
    const RectF box = measure("Liberation Sans", 12, text);
    EXPECT_EQ(box.topLeft(), (PointF{10, 20})) << "the box starts at the layout corner";
    EXPECT_NEAR(box.width, metrics.horizontalAdvance(QString::fromStdString(text)), 0.01);
    EXPECT_NEAR(box.height, metrics.height(), 0.01);
}

TEST_F(GdipFontTest, ClassicFamilyNamesFindTheirMetricTwins)
{
    const std::string text = "The quick brown fox 0123456789";
    // Each classic name must measure exactly like its Liberation twin. The last check shows that
    // the measurement does tell different families apart.
    EXPECT_EQ(measure("Arial", 10, text), measure("Liberation Sans", 10, text));
    EXPECT_EQ(measure("Times New Roman", 10, text), measure("Liberation Serif", 10, text));
    EXPECT_NE(measure("Arial", 10, text), measure("Liberation Serif", 10, text));
}

TEST(GaugeFonts, TahomaIsAvailableOnceRegistered)
{
    // A repeated registration must still report success, and Qt's font database must then know the
    // family.
    EXPECT_TRUE(RegisterGaugeFonts()) << "fonts-wine provides tahoma.ttf";
    EXPECT_TRUE(RegisterGaugeFonts()) << "registering again is harmless";
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Tahoma")));
}

TEST(GaugeFonts, FontFilesAreAddedOnlyWhereTheyExist)
{
    EXPECT_EQ(GdipAddFontFile("/nonexistent/font.ttf"), FileNotFound);
    // Starting from true proves that the call writes its result rather than leaving the variable
    // as it was.
    bool installed = true;
    EXPECT_EQ(GdipIsFontFamilyInstalled("No Such Family Anywhere", &installed), Ok);
    EXPECT_FALSE(installed) << "a substitute does not count";
}

TEST_F(GdipFontTest, BlankFamilyIsNotFoundAndFallsBackToSansSerif)
{
    GdipPtr<GpFontFamily> family;
    // An empty name and a name of spaces only are both refused, and the family pointer stays
    // empty.
    EXPECT_EQ(GdipCreateFontFamilyFromName("", family), FontFamilyNotFound);
    EXPECT_EQ(GdipCreateFontFamilyFromName("  ", family), FontFamilyNotFound);
    EXPECT_EQ(family, nullptr);

    // CreateGaugeFont does not fail on a blank family. Its font measures exactly like a 10-point
    // generic sans serif.
    const TGaugeFont blank{"", 10};
    const GdipPtr<GpFont> fallback = CreateGaugeFont(blank);
    ASSERT_NE(fallback, nullptr);
    GdipPtr<GpFontFamily> sans;
    GdipGetGenericFontFamilySansSerif(sans);
    GdipPtr<GpFont> sansFont;
    GdipCreateFont(sans.get(), 10, FontStyleRegular, UnitPoint, sansFont);
    const std::string text = "fallback";
    RectF fromBlank;
    RectF fromSans;
    GdipMeasureString(graphics.get(), text, fallback.get(), RectF{}, nullptr, &fromBlank);
    GdipMeasureString(graphics.get(), text, sansFont.get(), RectF{}, nullptr, &fromSans);
    EXPECT_EQ(fromBlank, fromSans);
}

TEST_F(GdipFontTest, FontOfNoSizeCannotBeMade)
{
    GdipPtr<GpFontFamily> family;
    GdipCreateFontFamilyFromName("Arial", family);
    GdipPtr<GpFont> font;
    // Sizes of zero and below are refused, and the font pointer stays empty.
    EXPECT_EQ(GdipCreateFont(family.get(), 0, FontStyleRegular, UnitPoint, font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(family.get(), -3, FontStyleRegular, UnitPoint, font),
              InvalidParameter);
    EXPECT_EQ(font, nullptr);
}

TEST_F(GdipFontTest, CentredBoxHasItsCentreOnThePoint)
{
    const GdipPtr<GpFont> font = CreateGaugeFont({"Arial", 12});
    // The box is placed so its centre falls on the given point, here the RX1 label's position. The
    // tiny tolerance requires the halving to be exact, and a width over 20 shows that real text
    // was measured.
    const RectF box = CenteredTextBox(graphics.get(), "RX1", font.get(), {22, 93});
    EXPECT_NEAR(box.x + box.width / 2, 22, 1e-9);
    EXPECT_NEAR(box.y + box.height / 2, 93, 1e-9);
    EXPECT_GT(box.width, 20);
}

TEST_F(GdipFontTest, StringIsDrawnInsideItsMeasuredBox)
{
    const GdipPtr<GpFont> font = CreateGaugeFont({"Arial", 20});
    GdipPtr<GpBrush> brush;
    GdipCreateSolidFill(kInkArgb, brush);
    const std::string text = "HHH";
    const RectF box = CenteredTextBox(graphics.get(), text, font.get(), {100, 50});
    GdipDrawString(graphics.get(), text, font.get(), box, nullptr, brush.get());
    const QImage drawn = finish();
    QRect ink;
    // ink grows as the union of every non-backdrop pixel, giving the bounding box of all drawn
    // glyph pixels.
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!isBackdrop(drawn, x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(
        QRectF(box.x, box.y, box.width, box.height).adjusted(-1, -1, 1, 1).contains(QRectF(ink)));
    EXPECT_NEAR(ink.center().x(), 100, 2) << "capitals without side bearings centre well";
}

// Bitmaps: made transparent at a pixel ratio, drawn into in the surface's pixels, read back
// in device pixels, and copied in parts.
class GdipBitmapTest : public ::testing::Test
{
protected:
    // A bitmap of 4 x 2 device pixels at ratio 2 with its top-left surface pixel filled.
    GdipBitmapTest()
    {
        // At ratio 2, the 4 x 2 device pixels make a 2 x 1 surface. Filling surface pixel (0, 0)
        // therefore covers device pixels x 0 to 1 in both rows.
        EXPECT_EQ(GdipCreateBitmap(4, 2, 2.0, bitmap), Ok);
        GdipPtr<GpGraphics> graphics;
        // The graphics object is local, so it is released when the constructor ends, before any
        // test reads the pixels.
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap.get(), graphics), Ok);
        GdipPtr<GpBrush> brush;
        GdipCreateSolidFill(kInkArgb, brush);
        GdipFillRectangleI(graphics.get(), brush.get(), 0, 0, 1, 1);
    }

    // Locks the bitmap as premultiplied ARGB and returns each pixel's alpha byte, row by row. Rows
    // are stepped by stride, and the lock is released before returning.
    static std::vector<int> alphas(GpBitmap *bitmap)
    {
        BitmapData data{};
        EXPECT_EQ(GdipBitmapLockBits(bitmap, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
        std::vector<int> values;
        for (int y = 0; y < data.height; ++y) {
            const auto *row = reinterpret_cast<const ARGB *>(
                static_cast<const unsigned char *>(data.scan0) + y * data.stride);
            for (int x = 0; x < data.width; ++x)
                values.push_back(int(row[x] >> 24));
        }
        GdipBitmapUnlockBits(bitmap, &data);
        return values;
    }

    GdipPtr<GpBitmap> bitmap;
};

TEST_F(GdipBitmapTest, DrawsInSurfacePixelsAndReadsInDevicePixels)
{
    // Rows 0 and 1 each read 255, 255 for the two filled device pixels on the left and 0, 0 for
    // the rest.
    EXPECT_EQ(alphas(bitmap.get()), (std::vector<int>{255, 255, 0, 0, 255, 255, 0, 0}));
}

TEST_F(GdipBitmapTest, ClonedAreasKeepTheirPixels)
{
    GdipPtr<GpBitmap> part;
    // The area is given in device pixels, so x 1 to 2 of row 0 yields one filled pixel and one
    // empty one. An area starting at x 3 with width 2 would need x 4, past the bitmap's width of
    // 4.
    ASSERT_EQ(GdipCloneBitmapAreaI({1, 0, 2, 1}, bitmap.get(), part), Ok);
    EXPECT_EQ(alphas(part.get()), (std::vector<int>{255, 0}));
    EXPECT_EQ(GdipCloneBitmapAreaI({3, 0, 2, 1}, bitmap.get(), part), InvalidParameter)
        << "beyond the bitmap";
    EXPECT_EQ(GdipCreateBitmap(0, 2, 1.0, part), InvalidParameter);
    EXPECT_EQ(GdipCreateBitmap(2, 2, 0.0, part), InvalidParameter);
}

TEST_F(GdipBitmapTest, LandsPixelForPixelOnASurfaceOfItsRatio)
{
    QImage surface(4, 2, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2);
    surface.fill(Qt::transparent);
    {
        // The painter and the graphics object both end with this block, before the surface pixels
        // are read.
        QPainter painter(&surface);
        GdipPtr<GpGraphics> graphics;
        GdipCreateFromHDC(&painter, graphics);
        // The point (1, 0) is in surface coordinates, which is device x 2. The source rectangle is
        // in device pixels and holds the filled 2 x 2 block. It lands on device x 2 to 3 in both
        // rows, leaving x 1 clear.
        EXPECT_EQ(GdipDrawImagePointRectI(graphics.get(), bitmap.get(), 1, 0, {0, 0, 2, 2}), Ok);
    }
    EXPECT_EQ(qAlpha(surface.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(surface.pixel(2, 0)), 255);
    EXPECT_EQ(qAlpha(surface.pixel(3, 1)), 255);
}

// What a composed layer must match: the surface's pixel ratio where it maps the gauge plainly,
// and its render hints as they were before the graphics object turned smoothing off.
TEST(GdipSurface, PlainPixelRatioAndRenderingHints)
{
    QImage surface(20, 10, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2);
    QPainter painter(&surface);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Applies one change inside save and restore, makes a graphics object and reads its plain
    // pixel ratio. The graphics is released before restore, so its own restoring of the painter
    // happens inside the saved state.
    const auto ratioAfter = [&](const std::function<void()> &change) {
        painter.save();
        change();
        GdipPtr<GpGraphics> graphics;
        GdipCreateFromHDC(&painter, graphics);
        double ratio = -1;
        GdipGetPlainPixelRatio(graphics.get(), &ratio);
        graphics.reset();
        painter.restore();
        return ratio;
    };
    EXPECT_EQ(ratioAfter([] {}), 2);
    // A whole-pixel translation keeps the gauge on the device grid. 0.25 surface pixels is half a
    // device pixel at ratio 2, so the ratio drops to 0, as it does for rotation, opacity and a
    // changed composition mode.
    EXPECT_EQ(ratioAfter([&] { painter.translate(3, 0); }), 2);
    EXPECT_EQ(ratioAfter([&] { painter.translate(0.25, 0); }), 0) << "off the device grid";
    EXPECT_EQ(ratioAfter([&] { painter.rotate(10); }), 0);
    EXPECT_EQ(ratioAfter([&] { painter.setOpacity(0.5); }), 0);
    EXPECT_EQ(ratioAfter([&] { painter.setCompositionMode(QPainter::CompositionMode_Plus); }), 0);

    // The hints are read from the painter before the graphics object is made and turns smoothing
    // off, so found still holds Antialiasing and SmoothPixmapTransform.
    const QPainter::RenderHints found = painter.renderHints();
    GdipPtr<GpGraphics> graphics;
    GdipCreateFromHDC(&painter, graphics);
    unsigned hints = 0;
    GdipGetRenderingHints(graphics.get(), &hints);
    EXPECT_EQ(QPainter::RenderHints::fromInt(int(hints)), found);
    EXPECT_TRUE(found.testFlag(QPainter::Antialiasing)) << "taken before smoothing went off";

    GdipPtr<GpBitmap> bitmap;
    GdipCreateBitmap(10, 10, 1.0, bitmap);
    GdipPtr<GpGraphics> onBitmap;
    GdipGetImageGraphicsContext(bitmap.get(), onBitmap);
    // The hints reported for the surface are handed to a bitmap's graphics and must read back
    // unchanged.
    EXPECT_EQ(GdipSetRenderingHints(onBitmap.get(), hints), Ok);
    unsigned taken = 0;
    GdipGetRenderingHints(onBitmap.get(), &taken);
    EXPECT_EQ(taken, hints);
    GdipPtr<GpPen> pen;
    GdipCreatePen1(kInkArgb, 1, UnitWorld, pen);
    GdipDrawLine(onBitmap.get(), pen.get(), 0, 0, 10, 7);
    onBitmap.reset();
    BitmapData data{};
    GdipBitmapLockBits(bitmap.get(), ImageLockModeRead, PixelFormat32bppPARGB, &data);
    const auto *pixels = static_cast<const ARGB *>(data.scan0);
    // Copying stride / 4 ARGB words per row for every row takes all rows exactly as locked.
    const std::vector<ARGB> drawn(pixels, pixels + data.stride / 4 * data.height);
    GdipBitmapUnlockBits(bitmap.get(), &data);
    // Even with those hints set, the line is drawn without smoothing, so each pixel is either
    // fully clear or fully opaque. The any_of check shows that the line was drawn at all.
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](ARGB p) {
        return p >> 24 == 0 || p >> 24 == 255;
    })) << "smoothing stays off until a smoothing mode is set";
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](ARGB p) { return p >> 24 == 255; }));
}

} // namespace
} // namespace dialora
