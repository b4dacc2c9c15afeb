// Where things lie on the dial: the scale angle, dial points, the tick grid, band angles and
// the needle's line. Pure arithmetic; nothing is painted.
#include "gauge/Alert.h"
#include "gauge/Angle.h"
#include "gauge/Gdip.h"
#include "gauge/Needle.h"
#include "gauge/Scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace dialora {
namespace {

// The dial of the S-meter face: 0 to 114 over 245 to 295 degrees, centre (132, 285).
void useMeterDial(TScale &scale)
{
    scale.SetMaxValue(114);
    scale.SetArcStart(245);
    scale.SetArcSweep(50);
    scale.SetCenterX(132);
    scale.SetCenterY(285);
}

// 720 degrees gives 4π, so the conversion does not wrap angles into one turn.
TEST(Angle, DegreesBecomeRadians)
{
    struct Case {
        double degrees;
        double radians;
    };
    using std::numbers::pi;
    const Case cases[] = {{0, 0},         {90, pi / 2},      {180, pi},
                          {-45, -pi / 4}, {270, 3 * pi / 2}, {720, 4 * pi}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(DegreesToRadians(c.degrees), c.radians) << c.degrees;
}

// Each angle is ArcStart + (value − MinValue) × ArcSweep / range. For example, 54 gives 245 + 54 ×
// 50 / 114 = 268.684. A value a fifth of the range below 0 gives 245 − 10 = 235.
TEST(ScaleAngle, MapsTheRangeOntoTheSweep)
{
    TScale scale;
    useMeterDial(scale);
    struct Case {
        float value;
        float angle;
    };
    const Case cases[] = {
        {0, 245},  {54, 268.684f}, {64, 273.070f}, {114, 295},
        {57, 270}, {-22.8f, 235},  {136.8f, 305}, // values beyond the range are not clamped
    };
    for (const Case &c : cases)
        EXPECT_NEAR(scale.ValueAngle(c.value), c.angle, 1e-3) << c.value;
}

// No dial is set, so the default arc of 245 plus 50 degrees applies. 67 lies midway in 10..124 and
// lands on 270.
TEST(ScaleAngle, CountsFromMinValue)
{
    TScale scale;
    scale.SetMaxValue(124);
    scale.SetMinValue(10);
    EXPECT_FLOAT_EQ(scale.ValueAngle(10), 245);
    EXPECT_FLOAT_EQ(scale.ValueAngle(124), 295);
    EXPECT_FLOAT_EQ(scale.ValueAngle(67), 270);
}

// Each point is (CenterX + r·cos a, CenterY + r·sin a) with a in degrees. Screen y grows downward,
// so 270 at radius 246 gives y = 285 − 246 = 39, above the centre.
TEST(DialPoint, AnglesRunClockwiseFromThreeOClock)
{
    TScale scale;
    useMeterDial(scale);
    struct Case {
        double radius;
        double angle;
        PointF point;
    };
    const Case cases[] = {
        {246, 270, {132, 39}},                               // the arc's highest point
        {100, 0, {232, 285}},                                // 3 o'clock
        {100, 90, {132, 385}},                               // 6 o'clock: y grows downward
        {100, 180, {32, 285}},         {0, 123, {132, 285}}, // the centre itself
        {266, 245, {19.583, 43.923}},                        // where "0" sits
        {266, 295, {244.417, 43.923}},
    };
    for (const Case &c : cases) {
        const PointF p = scale.DialPoint(c.radius, c.angle);
        EXPECT_NEAR(p.x, c.point.x, 1e-3) << c.radius << "@" << c.angle;
        EXPECT_NEAR(p.y, c.point.y, 1e-3) << c.radius << "@" << c.angle;
    }
}

// offset is the tick's distance from MinValue in scale units; red marks a tick drawn in
// kOpaqueRed.
struct ExpectedTick {
    float offset;
    const char *text;
    bool red;
};

// setUp changes a default TScale before Ticks is read; the arc stays at 245 plus 50 degrees.
struct GridCase {
    const char *name;
    std::function<void(TScale &)> setUp;
    std::vector<ExpectedTick> ticks;
};

// The default grid has 16 ticks: steps of 6 labelled 0 to 9 up to 54, then steps of 10 labelled
// +10 to +60 in red up to 114.
std::vector<ExpectedTick> meterTicks()
{
    return {{0, "0", false},   {6, "1", false},   {12, "2", false},   {18, "3", false},
            {24, "4", false},  {30, "5", false},  {36, "6", false},   {42, "7", false},
            {48, "8", false},  {54, "9", false},  {64, "+10", true},  {74, "+20", true},
            {84, "+30", true}, {94, "+40", true}, {104, "+50", true}, {114, "+60", true}};
}

TEST(TickGrid, FollowsTheSMeterSteps)
{
    // With a range of 120 the next red step would reach 124, so the grid still ends at 114. Multip
    // 2 doubles each step to 12 and 20. MinValue 10 keeps the labels because offsets count from
    // MinValue.
    const std::vector<GridCase> cases = {
        {"default range", [](TScale &) {}, meterTicks()},
        {"range of 120: 124 lies beyond it", [](TScale &s) { s.SetMaxValue(120); }, meterTicks()},
        {"range of 30: no red tick",
         [](TScale &s) { s.SetMaxValue(30); },
         {{0, "0", false},
          {6, "1", false},
          {12, "2", false},
          {18, "3", false},
          {24, "4", false},
          {30, "5", false}}},
        {"Multip 2",
         [](TScale &s) {
             s.SetMaxValue(228);
             s.SetMultip(2);
         },
         {{0, "0", false},
          {12, "1", false},
          {24, "2", false},
          {36, "3", false},
          {48, "4", false},
          {60, "5", false},
          {72, "6", false},
          {84, "7", false},
          {96, "8", false},
          {108, "9", false},
          {128, "+10", true},
          {148, "+20", true},
          {168, "+30", true},
          {188, "+40", true},
          {208, "+50", true},
          {228, "+60", true}}},
        {"MinValue 10: numbers count from it",
         [](TScale &s) {
             s.SetMaxValue(124);
             s.SetMinValue(10);
         },
         meterTicks()},
    };
    const ARGB lineColour = ArgbFromColor(clWhite);
    const ARGB numberColour = ArgbFromColor(clYellow);
    for (const GridCase &c : cases) {
        TScale scale;
        scale.SetLinesMajorColor(clWhite);
        scale.SetNumbersColor(clYellow);
        c.setUp(scale);
        const std::vector<TScale::Tick> ticks = scale.Ticks();
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.name;
        // The expected angle is worked in double. For example, Multip 2's +10 tick is 245 + 128 ×
        // 50 / 228.
        const double range = double(scale.MaxValue()) - scale.MinValue();
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const ExpectedTick &want = c.ticks[i];
            const TScale::Tick &got = ticks[i];
            SCOPED_TRACE(std::string(c.name) + ", tick " + want.text);
            EXPECT_EQ(got.offset, want.offset);
            EXPECT_NEAR(got.angle, 245 + want.offset * 50 / range, 1e-4);
            EXPECT_EQ(got.text, want.text);
            // Red ticks ignore the set colours for both their line and their number.
            EXPECT_EQ(got.lineColor, want.red ? kOpaqueRed : lineColour);
            EXPECT_EQ(got.numberColor, want.red ? kOpaqueRed : numberColour);
        }
    }
}

// A default TScale already has the meter grid. S9 at 54 lies at 268.684 degrees and +10 at 64 at
// 273.070.
TEST(TickGrid, DocumentedAnglesOfTheMeterDial)
{
    TScale scale;
    const std::vector<TScale::Tick> ticks = scale.Ticks();
    ASSERT_EQ(ticks.size(), 16u);
    EXPECT_NEAR(ticks[0].angle, 245, 1e-4);
    EXPECT_NEAR(ticks[9].angle, 268.684, 1e-3);
    EXPECT_NEAR(ticks[10].angle, 273.070, 1e-3);
    EXPECT_NEAR(ticks[15].angle, 295, 1e-4);
}

// Any Multip below 1, down to the smallest int, gives an empty grid.
TEST(TickGrid, MultipBelowOneHasNoGrid)
{
    for (int multip : {0, -1, -6, std::numeric_limits<int>::min()}) {
        TScale scale;
        scale.SetMultip(multip);
        EXPECT_TRUE(scale.Ticks().empty()) << multip;
    }
}

// The grid stops at TScale::kMaxTicks however large the range is. The last case, with huge bounds
// and the largest Multip, only asks for no more than the limit.
TEST(TickGrid, EnormousRangesStopAtTheTickLimit)
{
    for (float max : {1e6f, 1e12f, 3e38f}) {
        TScale scale;
        scale.SetMaxValue(max);
        EXPECT_EQ(scale.Ticks().size(), std::size_t(TScale::kMaxTicks)) << max;
    }
    TScale huge;
    huge.SetMaxValue(3e38f);
    huge.SetMinValue(-3e38f);
    huge.SetMultip(std::numeric_limits<int>::max());
    EXPECT_LE(huge.Ticks().size(), std::size_t(TScale::kMaxTicks));
}

// Band values count from 0 in units of Multip. The angle is ArcStart + v × ArcSweep / (MaxValue /
// Multip), whatever MinValue is. For example, the last case gives 15 × 50 / (60 / 2) = 25. A band
// from 0 to 54 under MinValue 10 gives 54 × 50 / 124 = 21.774.
TEST(BandAngles, FollowTheScaleWithBandsCountingFromZero)
{
    struct Case {
        const char *name;
        int multip;
        float scaleMin;
        float scaleMax;
        float start;
        float end;
        float startAngle;
        float sweep;
    };
    const Case cases[] = {
        {"green band S0 to S9", 1, 0, 114, 0, 54, 245, 23.684f},
        {"red band S9 to the end", 1, 0, 114, 54, 114, 268.684f, 26.316f},
        {"reversed band sweeps back", 1, 0, 114, 54, 0, 268.684f, -23.684f},
        {"band past the end of the scale", 1, 0, 114, 54, 140, 268.684f, 37.719f},
        {"Multip 2 counts in halved units", 2, 0, 228, 0, 54, 245, 23.684f},
        {"MinValue 10 does not move a band's 0", 1, 10, 124, 0, 54, 245, 21.774f},
        {"band units ending below MinValue still lay a band out", 2, 50, 60, 0, 15, 245, 25},
    };
    for (const Case &c : cases) {
        TScale scale;
        useMeterDial(scale);
        scale.SetMaxValue(c.scaleMax);
        scale.SetMinValue(c.scaleMin);
        scale.SetMultip(c.multip);
        TAlert band;
        band.SetStartValue(c.start);
        band.SetEndValue(c.end);
        band.SetRadius(249);
        const auto geometry = scale.BandGeometry(band);
        ASSERT_TRUE(geometry) << c.name;
        EXPECT_NEAR(geometry->startAngle, c.startAngle, 1e-3) << c.name;
        EXPECT_NEAR(geometry->sweepAngle, c.sweep, 1e-3) << c.name;
        // The square bounds a circle of the band's radius around the centre: (132 − 249, 285 −
        // 249) with side 2 × 249 = 498.
        EXPECT_EQ(geometry->square, (RectF{-117, 36, 498, 498})) << c.name;
    }
}

// The float centre becomes an int by truncation toward zero. 1e30 saturates to INT_MAX and NaN
// gives 0, and BandFrame and PassGeometry agree on each result.
TEST(BandAngles, CentreIsTruncatedTowardZero)
{
    struct Case {
        float centreX;
        int bandX;
    };
    const Case cases[] = {{132.9f, 132},
                          {-0.5f, 0},
                          {-7.9f, -7},
                          {1e30f, INT_MAX},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case &c : cases) {
        TScale scale;
        scale.SetCenterX(c.centreX);
        EXPECT_EQ(scale.BandFrame().center.x, c.bandX) << c.centreX;
        TAlert band;
        scale.PassGeometry(band);
        EXPECT_EQ(band.Center().x, c.bandX) << c.centreX;
    }
}

TEST(BandAngles, BandWithoutAGridOrARangeHasNoGeometry)
{
    TAlert band;
    EXPECT_FALSE(band.ArcGeometry(TAlert::Frame{0, 245, 50, {}})) << "a frame ending at 0";

    struct Case {
        const char *name;
        int multip;
        float scaleMin;
        float scaleMax;
    };
    // Each case has no geometry both for the scale's own Alert1 and for a band given no frame.
    const Case cases[] = {
        {"a scale ending at 0", 1, -114, 0},
        {"Multip 0", 0, 0, 114},
        {"Multip -3", -3, 0, 114},
    };
    for (const Case &c : cases) {
        TScale scale;
        scale.SetMinValue(c.scaleMin);
        scale.SetMaxValue(c.scaleMax);
        scale.SetMultip(c.multip);
        EXPECT_FALSE(scale.BandGeometry(*scale.Alert1())) << c.name;
        EXPECT_FALSE(scale.BandGeometry(band)) << c.name;
    }

    // A scale ending at 0 hands over a MaxValue of 0, which a band refuses as unchanged.
    TScale scale;
    scale.SetMinValue(-114);
    scale.SetMaxValue(0);
    scale.PassGeometry(band);
    EXPECT_EQ(band.MinValue(), -114);
    EXPECT_EQ(band.MaxValue(), 0);
}

// The bands' drawing parameters follow the scale's geometry setters; a scale without a grid
// hands nothing over.
TEST(BandAngles, ScaleHandsItsFrameToItsBandsWhenItChanges)
{
    // The setters hand the frame to all three bands at once, so no explicit PassGeometry is needed
    // here.
    TScale scale;
    useMeterDial(scale);
    scale.SetMinValue(-10);
    for (TAlert *band : {scale.Alert1(), scale.Alert2(), scale.Alert3()}) {
        EXPECT_EQ(band->MinValue(), -10);
        EXPECT_EQ(band->MaxValue(), 114);
        EXPECT_EQ(band->ArcStart(), 245);
        EXPECT_EQ(band->ArcSweep(), 50);
        EXPECT_EQ(band->Center(), (Point{132, 285}));
    }
    scale.SetMultip(2);
    // In band units the scale's 114 becomes 114 / 2 = 57.
    EXPECT_EQ(scale.Alert2()->MaxValue(), 57);
    // Multip 0 leaves no grid, so the sweep and centre changes below reach no band.
    scale.SetMultip(0);
    scale.SetArcSweep(60);
    scale.SetCenterY(300.7f);
    EXPECT_EQ(scale.Alert3()->ArcSweep(), 50);
    EXPECT_EQ(scale.Alert3()->Center(), (Point{132, 285}));
    // Restoring Multip 1 hands over the whole current frame: sweep 60, centre y 300.7 truncated to
    // 300, and a maximum of 114 again.
    scale.SetMultip(1);
    EXPECT_EQ(scale.Alert3()->ArcSweep(), 60);
    EXPECT_EQ(scale.Alert3()->Center(), (Point{132, 300}));
    EXPECT_EQ(scale.Alert3()->MaxValue(), 114);
}

// The line starts one pixel from the centre along the value's angle and ends at the needle's
// radius. Values beyond the range extrapolate just as ValueAngle does.
TEST(NeedleLine, RunsFromOnePixelOffCentreToItsRadiusAtTheValuesAngle)
{
    TScale scale;
    useMeterDial(scale);
    TNeedle needle;
    needle.SetRadius(255);
    struct Case {
        float value;
        double angle;
    };
    const Case cases[] = {{0, 245}, {57, 270}, {114, 295}, {-22.8f, 235}, {136.8f, 305}};
    for (const Case &c : cases) {
        needle.SetValue(c.value);
        const TNeedle::Segment line = needle.Line(scale);
        // The expected ends are worked independently in double; the tolerance is wider at the far
        // end because the radius multiplies any angle error.
        const double radians = c.angle * std::numbers::pi / 180;
        EXPECT_NEAR(line.from.x, 132 + std::cos(radians), 1e-4) << c.value;
        EXPECT_NEAR(line.from.y, 285 + std::sin(radians), 1e-4) << c.value;
        EXPECT_NEAR(line.to.x, 132 + 255 * std::cos(radians), 1e-3) << c.value;
        EXPECT_NEAR(line.to.y, 285 + 255 * std::sin(radians), 1e-3) << c.value;
    }
}

} // namespace
} // namespace dialora
