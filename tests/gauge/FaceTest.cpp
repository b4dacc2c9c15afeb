// The S-meter face as the main window shows it before any run-time change.

#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"

#include <gtest/gtest.h>

namespace dialora {
namespace {

// Checks the S-meter face that ApplySMeterFace puts on a fresh TKemSMeter: the ticks, the coloured
// bands, the five text labels, and the two needles along with the control's size. Each test reads
// that state back through the gauge's Scale, needle and settings accessors. Tick and band checks
// share one mapping, where offsets 0 to 114 spread linearly over angles 245 to 295 degrees, so
// offset v sits at 245 + v / 114 * 50.
class FaceTest : public ::testing::Test
{
protected:
    // The face is applied to a freshly built gauge before each test, so every expectation reads it
    // exactly as applied, with nothing changed first.
    void SetUp() override { ApplySMeterFace(gauge); }
    TKemSMeter gauge;
};

TEST_F(FaceTest, SixteenTicksWhiteToS9AndRedAbove)
{
    const std::vector<TScale::Tick> ticks = gauge.Scale()->Ticks();
    const std::vector<std::string> texts{"0", "1", "2",   "3",   "4",   "5",   "6",   "7",
                                         "8", "9", "+10", "+20", "+30", "+40", "+50", "+60"};
    ASSERT_EQ(ticks.size(), texts.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Ticks 0 to 9 sit 6 apart, putting S9 at 54. The ticks above it step by 10, so i = 10
        // gives 64 for "+10" and i = 15 gives 114 for "+60", the end of the scale.
        const float value = i < 10 ? 6.0f * float(i) : 54.0f + 10.0f * float(i - 9);
        const ARGB colour = i < 10 ? 0xFFFFFFFFu : 0xFFFF0000u;
        EXPECT_EQ(ticks[i].text, texts[i]);
        EXPECT_FLOAT_EQ(ticks[i].offset, value) << texts[i];
        // S9 at 54 lands at 245 + 54 / 114 * 50 = 268.684, and +60 at 114 lands at 295.
        EXPECT_NEAR(ticks[i].angle, 245.0 + value / 114.0 * 50.0, 1e-4) << texts[i];
        EXPECT_EQ(ticks[i].lineColor, colour) << texts[i];
        EXPECT_EQ(ticks[i].numberColor, colour) << texts[i];
    }
}

TEST_F(FaceTest, GreenBandToS9AndRedBandAboveTheSecondStaysHidden)
{
    struct BandCase {
        TAlert *band;
        bool enabled;
        float start;
        float sweep;
        TColor colour;
    };
    // The green band runs from offset 0 to S9, a sweep of 54 / 114 * 50 = 23.684. The red band
    // runs from S9 to the end, 60 / 114 * 50 = 26.316, ending at 295. The middle band covers
    // offsets 0 to 100, which is 43.86 degrees, and must stay disabled.
    const BandCase bands[] = {
        {gauge.Scale()->Alert1(), true, 245.0f, 23.684f, clGreen},
        {gauge.Scale()->Alert3(), true, 268.684f, 26.316f, clRed},
        {gauge.Scale()->Alert2(), false, 245.0f, 43.86f, clGreen},
    };
    for (const BandCase &c : bands) {
        const auto geometry = gauge.Scale()->BandGeometry(*c.band);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(c.band->Enabled(), c.enabled);
        EXPECT_NEAR(geometry->startAngle, c.start, 1e-3);
        EXPECT_NEAR(geometry->sweepAngle, c.sweep, 1e-3);
        EXPECT_EQ(c.band->Color(), c.colour);
    }
    EXPECT_EQ(gauge.Scale()->Alert1()->Radius(), 249);
    EXPECT_EQ(gauge.Scale()->Alert1()->Size(), 4);
}

TEST_F(FaceTest, FiveLabels)
{
    struct LabelCase {
        TText *label;
        float x;
        float y;
        TColor colour;
        const char *value;
        const char *family;
        int points;
    };
    TScale *scale = gauge.Scale();
    const LabelCase labels[] = {
        {scale->Text1(), 15, 65, clRed, "S", "Arial", 12},
        {scale->Text2(), 225, 94, clWhite, "Dialora", "Arial", 8},
        {scale->Text3(), 137, 60, clWhite, "S0 -120,10 dBm", "Arial", 13},
        {scale->Text4(), 22, 93, clLime, "RX1", "Arial", 12},
        {scale->Text5(), 135, 78, clWhite, "000000000000Hz", "Tahoma", 13},
    };
    for (const LabelCase &c : labels) {
        EXPECT_TRUE(c.label->Enabled()) << c.value;
        EXPECT_EQ(c.label->PosX(), c.x) << c.value;
        EXPECT_EQ(c.label->PosY(), c.y) << c.value;
        EXPECT_EQ(c.label->Color(), c.colour) << c.value;
        EXPECT_EQ(c.label->Value(), c.value);
        EXPECT_EQ(c.label->scFont().family, c.family) << c.value;
        EXPECT_EQ(c.label->scFont().points, c.points) << c.value;
    }
    EXPECT_EQ(scale->scFont().points, 10);
}

TEST_F(FaceTest, RedLevelNeedleOverWhitePeakNeedle)
{
    EXPECT_EQ(gauge.Neddle1()->Color(), clRed);
    EXPECT_EQ(gauge.Neddle2()->Color(), clWhite);
    for (TNeedle *needle : {gauge.Neddle1(), gauge.Neddle2()}) {
        EXPECT_TRUE(needle->Enabled());
        EXPECT_EQ(needle->Width(), 2);
        EXPECT_EQ(needle->Radius(), 255);
    }
    EXPECT_EQ(gauge.geometry(), QRect(0, 0, 264, 105));
    EXPECT_TRUE(gauge.BaseSettings()->EdgePenLineJoin());
}

} // namespace
} // namespace dialora
