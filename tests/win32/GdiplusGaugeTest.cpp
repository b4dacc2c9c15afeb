// The real S-meter face drawn through GDI+: the level needle lies on its ray from the pivot,
// the status line and the receiver label put their colour in their boxes, and a paint from the
// composed face gives the pixels of drawing everything anew.
#include "GdiplusPictures.h"
#include "TestGauge.h"

#include "gauge/GaugeText.h"
#include "gauge/SMeterFace.h"
#include "win32/GdiplusGdip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace dialora {
namespace {

using test::IsNear;
using test::Picture;

// Whatever lies under the gauge: a colour none of its parts has.
constexpr ARGB kUnderneath = 0xFF285AA0;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kLime = 0xFF00FF00;
// Smoothed edges and text on Windows blend towards the panel; their cores keep the colour.
constexpr int kTolerance = 40;

// The main window's gauge as it runs: the face at a size step, mitred frame corners.
void startRunning(test::TestGauge &gauge, int sizeStep)
{
    ApplySMeterFace(gauge);
    gauge.ComputesXFactors();
    gauge.ResizeWin(sizeStep);
    gauge.BaseSettings()->SetEdgePenLineJoin(false);
}

Picture paint(test::TestGauge &gauge)
{
    test::Canvas canvas = test::MakeCanvas(gauge.GaugeSize(), kUnderneath);
    gauge.Paint(canvas.graphics.get());
    return canvas.Finish();
}

// A label's box as the gauge lays it out: its measured text centred on its position.
RectF labelBox(const TText &label)
{
    test::Canvas canvas = test::MakeCanvas({10, 10}, kUnderneath);
    const GdipPtr<GpFont> font = CreateGaugeFont(label.scFont());
    return CenteredTextBox(canvas.graphics.get(), label.Value(), font.get(),
                           {label.PosX(), label.PosY()});
}

bool inBox(const RectF &box, int x, int y, double margin = 0)
{
    return x + 1 > box.x - margin && x < box.right() + margin && y + 1 > box.y - margin
        && y < box.bottom() + margin;
}

int countInBox(const Picture &picture, const RectF &box, ARGB colour)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            count += inBox(box, x, y) && IsNear(picture.at(x, y), colour, kTolerance);
    }
    return count;
}

// The distance of a pixel's centre from the line through the needle.
double distanceFromRay(const TNeedle::Segment &ray, int x, int y)
{
    const PointF along = ray.to - ray.from;
    const PointF to = PointF{x + 0.5, y + 0.5} - ray.from;
    return std::abs(along.x * to.y - along.y * to.x) / std::hypot(along.x, along.y);
}

class GdiplusGauge : public ::testing::Test
{
protected:
    GdiplusGauge()
    {
        RegisterGaugeFonts(); // as the program does at start
        startRunning(gauge, 0);
        gauge.Neddle2()->SetEnabled(false); // the peak needle would hide under the level one
    }

    test::TestGauge gauge;
};

// Below the red band's lowest point, above the frame and right of the red "S": only the level
// needle is red there.
TEST_F(GdiplusGauge, LevelNeedleLiesOnItsRayFromThePivot)
{
    constexpr int kFirstRow = 62;
    const int endRow = gauge.GaugeSize().height - gauge.BaseSettings()->EdgePenSize();
    constexpr int kFirstColumn = 60;
    for (float value : {20.0f, 57.0f, 80.0f}) {
        SCOPED_TRACE(value);
        gauge.Neddle1()->SetValue(value);
        const Picture drawn = paint(gauge);
        const TNeedle::Segment ray = gauge.Neddle1()->Line(*gauge.Scale());
        for (int y = kFirstRow; y < endRow; ++y) {
            int redInRow = 0;
            for (int x = kFirstColumn; x < drawn.width; ++x) {
                if (!IsNear(drawn.at(x, y), kRed, kTolerance))
                    continue;
                ++redInRow;
                EXPECT_LE(distanceFromRay(ray, x, y), 2.0)
                    << "red off the ray at " << x << "," << y;
            }
            EXPECT_GT(redInRow, 0) << "the needle crosses row " << y;
        }
    }
}

TEST_F(GdiplusGauge, StatusTextLeavesItsColourInItsBox)
{
    TText &status = *gauge.Scale()->Text3();
    status.SetValue("S5 -95.0 dBm");
    const RectF box = labelBox(status);
    ASSERT_GT(box.width, 40);
    const int withText = countInBox(paint(gauge), box, kWhite);
    status.SetValue({});
    const int without = countInBox(paint(gauge), box, kWhite);
    EXPECT_GT(withText, 30);
    EXPECT_EQ(without, 0) << "nothing else white lies in the status box";
}

TEST_F(GdiplusGauge, ReceiverLabelIsDrawnInItsBoxAlone)
{
    const TText &label = *gauge.Scale()->Text4();
    ASSERT_EQ(label.Value(), "RX1");
    const RectF box = labelBox(label);
    const Picture drawn = paint(gauge);
    int inside = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (!IsNear(drawn.at(x, y), kLime, kTolerance))
                continue;
            ++inside;
            EXPECT_TRUE(inBox(box, x, y, 1)) << "label colour outside its box at " << x << "," << y;
        }
    }
    EXPECT_GT(inside, 15);
}

// What replies change between paints: the needles, the status line and its colour, the
// frequency and the receiver label.
struct Reply {
    const char *name;
    std::function<void(test::TestGauge &)> apply;
};

void level(test::TestGauge &g, float value, const char *text, TColor colour)
{
    g.Neddle1()->SetValue(value);
    g.Neddle2()->SetValue(std::max(g.Neddle2()->Value(), value));
    g.Scale()->Text3()->SetValue(text);
    g.Scale()->Text3()->SetColor(colour);
}

const Reply kReplies[] = {
    {"bottom of the scale", [](test::TestGauge &g) { level(g, 0, "S0 -121.1 dBm", clWhite); }},
    {"S9 in another colour", [](test::TestGauge &g) { level(g, 55, "S9 -73.0 dBm", clGreen); }},
    {"beyond the top", [](test::TestGauge &g) { level(g, 132, "S9+60 -7.0 dBm", clRed); }},
    {"frequency and receiver label",
     [](test::TestGauge &g) {
         g.Scale()->Text5()->SetValue("000145500000Hz");
         g.Scale()->Text4()->SetValue("RX2");
         g.Scale()->Text4()->SetColor(clYellow);
     }},
    {"status line emptied", [](test::TestGauge &g) { g.Scale()->Text3()->SetValue({}); }},
    {"an earlier level back", [](test::TestGauge &g) { level(g, 55, "S9 -73.0 dBm", clGreen); }},
};

class GdiplusFaceCache : public ::testing::TestWithParam<int>
{ };

// Readouts not shown lately are drawn directly, then into a patch of the face, then from it.
TEST_P(GdiplusFaceCache, SamePixelsAsDrawingAnewAndComposedOnce)
{
    test::TestGauge gauge;
    startRunning(gauge, GetParam());
    for (const Reply &reply : kReplies) {
        SCOPED_TRACE(reply.name);
        reply.apply(gauge);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            gauge.SetFaceCached(true);
            const Picture cached = paint(gauge);
            EXPECT_TRUE(gauge.PaintedFromFace());
            if (round > 0) {
                EXPECT_TRUE(gauge.PaintedReadoutsFromPatch());
            }
            gauge.SetFaceCached(false);
            const Picture anew = paint(gauge);
            EXPECT_TRUE(cached == anew)
                << "first difference " << test::FirstDifference(cached, anew);
        }
    }
    EXPECT_EQ(gauge.FaceCompositions(), 1) << "replies change nothing of the face";
}

INSTANTIATE_TEST_SUITE_P(SizeSteps, GdiplusFaceCache, ::testing::Values(-25, 0, 25),
                         [](const auto &info) {
                             return info.param < 0 ? "smallest"
                                 : info.param > 0  ? "largest"
                                                   : "design";
                         });

} // namespace
} // namespace dialora
