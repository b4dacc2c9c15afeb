// What a paint draws and in which order, and when the gauge asks its front end for a paint:
// recorded on a drawing layer that draws nothing.
#include "gauge/SMeterFace.h"

#include "RecordingGdip.h"
#include "TestGauge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dialora {
namespace {

std::string lineIn(ARGB color)
{
    char text[32];
    std::snprintf(text, sizeof text, "DrawLine %08X", unsigned(color));
    return text;
}

TEST(PaintOrder, BackgroundDialLabelsNeedlesThenFrame)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.Neddle3()->SetColor(clAqua);
    gauge.Neddle3()->SetEnabled(true);
    test::TakeRecordedDrawing();

    gauge.Paint(test::RecordingGraphics().get());

    std::vector<std::string> expected{"FillRectangleI", "DrawArc", "DrawArc", "DrawArc"};
    for (const TScale::Tick &tick : gauge.Scale()->Ticks()) {
        expected.push_back(lineIn(tick.lineColor));
        expected.push_back("DrawString " + tick.text);
    }
    for (const char *label : {"S", "Dialora", "S0 -120,10 dBm", "RX1", "000000000000Hz"})
        expected.push_back(std::string("DrawString ") + label);
    // The level needle lies over the peak needle.
    for (TColor needle : {clWhite, clRed, clAqua})
        expected.push_back(lineIn(ArgbFromColor(needle)));
    expected.push_back("DrawRectangleI");
    EXPECT_EQ(test::TakeRecordedDrawing(), expected);
    EXPECT_FALSE(gauge.PaintedFromFace()) << "no bitmaps on this layer: drawn anew";
}

TEST(PaintOrder, DisabledPartsAreLeftOut)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.BaseSettings()->SetGradientFill(false);
    gauge.Scale()->SetArcRadius(0);
    gauge.Scale()->SetMultip(0);
    for (TText *label : {gauge.Scale()->Text1(), gauge.Scale()->Text2(), gauge.Scale()->Text3(),
                         gauge.Scale()->Text4(), gauge.Scale()->Text5()})
        label->SetEnabled(false);
    gauge.Neddle1()->SetEnabled(false);
    test::TakeRecordedDrawing();

    gauge.Paint(test::RecordingGraphics().get());

    const std::vector<std::string> expected{lineIn(ArgbFromColor(clWhite)), "DrawRectangleI"};
    EXPECT_EQ(test::TakeRecordedDrawing(), expected);
}

// A change of a needle or the base settings repaints at once; a change of the scale is checked
// once the changes being handled are complete, against what the window shows.
TEST(GaugeRepaints, ScaleChangesAreCheckedAgainstThePaintedLook)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.CheckPaintedLook(); // as the event loop does once the face is applied
    gauge.PaintWindow(test::RecordingGraphics().get(), true);
    gauge.invalidations = gauge.lookChecksQueued = 0;

    gauge.Neddle1()->SetValue(40);
    gauge.BaseSettings()->SetEdgePenSize(4);
    EXPECT_EQ(gauge.invalidations, 2);

    TText &status = *gauge.Scale()->Text3();
    const std::string shown = status.Value();
    status.SetValue({});
    status.SetValue(shown);
    EXPECT_EQ(gauge.lookChecksQueued, 1) << "one check for a burst of changes";
    gauge.CheckPaintedLook();
    EXPECT_EQ(gauge.invalidations, 2) << "the status line is back as painted";

    status.SetValue("S7 -84.6 dBm");
    EXPECT_EQ(gauge.lookChecksQueued, 2);
    gauge.CheckPaintedLook();
    EXPECT_EQ(gauge.invalidations, 3);
}

TEST(GaugeRepaints, PartialPaintSettlesNothing)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.CheckPaintedLook(); // as the event loop does once the face is applied
    gauge.PaintWindow(test::RecordingGraphics().get(), true);
    TText &status = *gauge.Scale()->Text3();
    const std::string shown = status.Value();
    status.SetValue("S7 -84.6 dBm");
    gauge.PaintWindow(test::RecordingGraphics().get(), false);
    gauge.invalidations = 0;

    status.SetValue(shown);
    gauge.CheckPaintedLook();
    EXPECT_EQ(gauge.invalidations, 1) << "part of the window may still show the other text";
}

} // namespace
} // namespace dialora
