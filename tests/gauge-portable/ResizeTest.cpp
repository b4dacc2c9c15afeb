// Stepped resizing from the S-meter face's design size: size, centre, label positions, font
// sizes and arc angles after each sequence of steps, in 32-bit float arithmetic.
#include "gauge/SMeterFace.h"

#include "TestGauge.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace dialora {
namespace {

// Holds everything ResizeWin changes, compared field by field. Positions and arc angles are floats
// as the gauge stores them; fonts are whole points.
struct Layout {
    int width;
    int height;
    float centerX;
    float pos[5][2]; // Text1 ... Text5: PosX, PosY
    int scaleFont;
    int fonts[5]; // Text1 ... Text5, whole points
    float arcStart;
    float arcSweep;
};

// The steps go to ResizeWin in order, after ComputesXFactors, and expected is the layout after the
// last one.
struct ResizeCase {
    const char *name;
    std::vector<int> steps;
    Layout expected;
};

// The face as applied; ResizeWin has not run yet.
constexpr Layout kDesign{
    264, 105, 132, {{15, 65}, {225, 94}, {137, 60}, {22, 93}, {135, 78}}, 10, {12, 8, 13, 12, 13},
    245, 50};

// Reads Text1 to Text5 in the same order as the rows of kDesign and of each case.
Layout layoutOf(const TSMeterGauge &gauge)
{
    const TScale &scale = *gauge.Scale();
    const TText *texts[] = {scale.Text1(), scale.Text2(), scale.Text3(), scale.Text4(),
                            scale.Text5()};
    const Size size = gauge.GaugeSize();
    Layout layout{size.width, size.height,      scale.CenterX(), {}, scale.scFont().points,
                  {},         scale.ArcStart(), scale.ArcSweep()};
    for (int i = 0; i < 5; ++i) {
        layout.pos[i][0] = texts[i]->PosX();
        layout.pos[i][1] = texts[i]->PosY();
        layout.fonts[i] = texts[i]->scFont().points;
    }
    return layout;
}

// Exact comparisons: the values are what 32-bit float arithmetic gives, not approximations.
void expectLayout(const Layout &got, const Layout &want, const char *name)
{
    // Puts the case name into every failure message below.
    SCOPED_TRACE(name);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.centerX, want.centerX);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got.pos[i][0], want.pos[i][0]) << "Text" << i + 1 << ".PosX";
        EXPECT_EQ(got.pos[i][1], want.pos[i][1]) << "Text" << i + 1 << ".PosY";
        EXPECT_EQ(got.fonts[i], want.fonts[i]) << "Text" << i + 1 << " font";
    }
    EXPECT_EQ(got.scaleFont, want.scaleFont);
    EXPECT_EQ(got.arcStart, want.arcStart);
    EXPECT_EQ(got.arcSweep, want.arcSweep);
}

// Applying the face sets the design size and the quoted menu hint. The layout still equals kDesign
// because ResizeWin has not run.
TEST(SMeterFace, SizesTheGaugeAndTellsOfTheMenu)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    EXPECT_EQ(gauge.GaugeSize(), kSMeterFaceSize);
    EXPECT_EQ(gauge.hint, "\"Right Click for Menu\"");
    expectLayout(layoutOf(gauge), kDesign, "design");
}

TEST(ResizeWin, StepsFromTheDesignSize)
{
    // clang-format off
    const std::vector<ResizeCase> cases = {
        // 105 x 2.5142858 is 264.0000093: the width stays. Text3 and Text5 move onto the
        // centre line even so.
        {"step 0", {0},
         {264, 105, 132, {{15, 65}, {225, 94}, {132, 60}, {22, 93}, {132, 78}}, 10,
          {12, 8, 13, 12, 13}, 245, 50}},
        // Five single steps leave Text1's running size at 12.999999: still 12 points.
        {"five steps of +1", {1, 1, 1, 1, 1},
         {276, 110, 138,
          {{15.999999f, 67.775f}, {235, 99}, {138, 61.499996f}, {23.000004f, 98}, {138, 80.5f}},
          10, {12, 8, 13, 12, 13}, 243.97499f, 52.199993f}},
        {"six steps of +1", {1, 1, 1, 1, 1, 1},
         {279, 111, 139,
          {{16.199999f, 68.33f}, {237, 100}, {139, 61.799995f}, {23.200005f, 99}, {139, 81}},
          10, {13, 8, 13, 12, 13}, 243.76999f, 52.639992f}},
        // One step of +5 reaches exactly 13.
        {"one step of +5", {5},
         {276, 110, 138, {{16, 67.775f}, {235, 99}, {138, 61.5f}, {23, 98}, {138, 80.5f}}, 10,
          {13, 8, 13, 12, 13}, 243.975f, 52.2f}},
        {"step +25 to the largest size", {25},
         {326, 130, 163, {{20, 78.875f}, {275, 119}, {163, 67.5f}, {27, 118}, {163, 90.5f}}, 13,
          {17, 10, 16, 15, 16}, 239.875f, 61}},
        {"step -25 to the smallest size", {-25},
         {201, 80, 100, {{10, 51.125f}, {175, 69}, {100, 52.5f}, {17, 68}, {100, 65.5f}}, 7,
          {7, 5, 9, 8, 9}, 250.125f, 39}},
        {"+25 then -25 comes back", {25, -25},
         {264, 105, 132, {{15, 65}, {225, 94}, {132, 60}, {22, 93}, {132, 78}}, 10,
          {12, 8, 13, 12, 13}, 245, 50}},
    };
    // clang-format on
    for (const ResizeCase &c : cases) {
        // A fresh gauge for each case, so no rounding carries over from an earlier case.
        test::TestGauge gauge;
        ApplySMeterFace(gauge);
        expectLayout(layoutOf(gauge), kDesign, "the face before any step");
        // Takes the applied face as the base that each later step scales from; without it the
        // width ratio is 0.
        gauge.ComputesXFactors();
        for (int step : c.steps)
            gauge.ResizeWin(step);
        expectLayout(layoutOf(gauge), c.expected, c.name);
    }
}

// A step that would put the height outside 80 to 130 sets the height to the nearer limit and
// changes nothing else. For example, 105 + 26 = 131 becomes 130 while the width stays 264. This
// holds even for INT_MAX and INT_MIN.
TEST(ResizeWin, StepPastALimitOnlySetsTheHeight)
{
    struct LimitCase {
        const char *name;
        std::vector<int> steps;
        int height;
        // The width just before the last step: 264 for a single step, or the size reached by the
        // first of two.
        int widthAfterFirst;
    };
    // clang-format off
    const LimitCase cases[] = {
        {"+26 from the design size", {26}, 130, 264},
        {"-26 from the design size", {-26}, 80, 264},
        {"+1 at the largest size", {25, 1}, 130, 326},
        {"-1 at the smallest size", {-25, -1}, 80, 201},
        {"an enormous step", {INT_MAX}, 130, 264},
        {"an enormous negative step", {INT_MIN}, 80, 264},
    };
    // clang-format on
    for (const LimitCase &c : cases) {
        test::TestGauge gauge;
        ApplySMeterFace(gauge);
        gauge.ComputesXFactors();
        // Every step except the last builds the starting state.
        for (size_t i = 0; i + 1 < c.steps.size(); ++i)
            gauge.ResizeWin(c.steps[i]);
        Layout before = layoutOf(gauge);
        gauge.ResizeWin(c.steps.back());
        // The snapshot with only its height changed is what the last step must leave.
        before.height = c.height;
        EXPECT_EQ(before.width, c.widthAfterFirst) << c.name;
        expectLayout(layoutOf(gauge), before, c.name);
    }
}

// After five +1 steps Text1's running size is 12.999999, shown as 12 points. Rebasing drops the
// fraction and takes 276 / 110 as the new ratio. The next step then gives 12 points and width 278,
// which is 278.5 truncated.
TEST(ResizeWin, ComputesXFactorsTakesTheCurrentStateAsTheNewBase)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.ComputesXFactors();
    for (int i = 0; i < 5; ++i)
        gauge.ResizeWin(1);
    EXPECT_EQ(gauge.Scale()->Text1()->scFont().points, 12) << "running size 12.999999";
    gauge.ComputesXFactors(); // forgets the fraction: the base is now 12 points
    gauge.ResizeWin(1);
    EXPECT_EQ(gauge.Scale()->Text1()->scFont().points, 12);
    EXPECT_EQ(gauge.GaugeSize().width, 278) << "111 x (276 / 110) = 278.5";
}

// No face is applied and no factors are computed, so a step multiplies by a ratio of 0: width and
// centre become 0 and the height becomes 106.
TEST(ResizeWin, WithoutFactorsTheWidthCollapsesSafely)
{
    test::TestGauge gauge;
    gauge.ResizeGauge({264, 105});
    gauge.ResizeWin(1); // ComputesXFactors never ran: the ratio is 0
    EXPECT_EQ(gauge.GaugeSize(), (Size{0, 106}));
    EXPECT_EQ(gauge.Scale()->CenterX(), 0);
}

// A two-point font scaled by the -25 step would fall below zero; it is held at 1 point.
TEST(ResizeWin, SizesNeverGoBelowOnePoint)
{
    test::TestGauge gauge;
    ApplySMeterFace(gauge);
    gauge.Scale()->Text2()->scFont().points = 2;
    gauge.ComputesXFactors();
    gauge.ResizeWin(-25); // 2 - 2.5 = -0.5 points
    EXPECT_EQ(gauge.Scale()->Text2()->scFont().points, 1);
}

// Only asks that the next step gives height 100 and a width that is not negative, despite the
// infinite ratio.
TEST(ComputesXFactors, ZeroHeightDoesNotBreakTheNextStep)
{
    test::TestGauge gauge;
    gauge.ResizeGauge({264, 0});
    gauge.ComputesXFactors(); // 264 / 0: an infinite ratio
    gauge.ResizeWin(100);
    EXPECT_EQ(gauge.GaugeSize().height, 100);
    EXPECT_GE(gauge.GaugeSize().width, 0);
}

} // namespace
} // namespace dialora
