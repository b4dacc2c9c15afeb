// The composed face: a paint that reuses it gives the same pixels as drawing everything anew,
// through the replies a running meter sees and after any change of what the face is drawn
// from; and the gauge's texts do not take the style of the widget it sits in.
#include "Pictures.h"

#include "controls/KemSMeter.h"
#include "gauge/GaugeText.h"
#include "gauge/SMeterFace.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace dialora {
namespace {

using test::paintGauge;

// The image holds the gauge's size times the ratio in pixels; rendering is then done in logical
// coordinates onto that denser surface.
QImage paintOnPremultiplied(TKemSMeter &gauge, qreal pixelRatio)
{
    QImage image(gauge.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // Both paints of a pair start from the same opaque fill, so any difference comes from the
    // gauge, including pixels it covers only partly.
    image.fill(QColor(40, 90, 160));
    // An empty QRegion renders the whole widget, here at the image's origin, together with its
    // children.
    gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The first pixel where two pictures differ, for the failure message.
std::string firstDifference(const QImage &a, const QImage &b)
{
    // Sizes are compared first, so pixel() is never read outside the smaller image.
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Row-major scan; the message gives x, y and both ARGB values in hex, padded to 8
            // characters.
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
        }
    }
    return "none";
}

// The main window's gauge as it runs: the face, the size step, mitred frame corners.
void startRunning(TKemSMeter &gauge, int sizeStep)
{
    // Every running gauge in these tests goes through the same four steps; turning EdgePenLineJoin
    // off gives the mitred corners, and one test below turns it back on to get rounded ones.
    ApplySMeterFace(gauge);
    gauge.ComputesXFactors();
    gauge.ResizeWin(sizeStep);
    gauge.BaseSettings()->SetEdgePenLineJoin(false);
}

// Built on the heap and returned as a unique_ptr, so each test owns a fully set-up gauge.
std::unique_ptr<TKemSMeter> runningGauge(int sizeStep)
{
    auto gauge = std::make_unique<TKemSMeter>();
    startRunning(*gauge, sizeStep);
    return gauge;
}

struct Paints {
    QImage cached;
    bool fromFace;          // the cached paint drew from the composed face
    bool readoutsFromPatch; // and its readouts from a patch of it
    QImage anew;
};

// The gauge painted from its composed face, then drawn anew, on the same kind of surface.
Paints paintBothWays(TKemSMeter &gauge, qreal pixelRatio = 0)
{
    // A pixelRatio of 0, the default, selects paintGauge's usual surface; any positive ratio
    // selects the premultiplied one.
    const auto paint = [&] {
        return pixelRatio > 0 ? paintOnPremultiplied(gauge, pixelRatio) : paintGauge(gauge);
    };
    // The two flags are read right after the cached paint, before the second paint can touch them.
    gauge.SetFaceCached(true);
    Paints paints;
    paints.cached = paint();
    paints.fromFace = gauge.PaintedFromFace();
    paints.readoutsFromPatch = gauge.PaintedReadoutsFromPatch();
    // Same gauge in the same state, drawn without the face, so the two images differ only in how
    // they were drawn.
    gauge.SetFaceCached(false);
    paints.anew = paint();
    // The cache is left on, so later replies and changes still meet a caching gauge and
    // FaceCompositions keeps counting.
    gauge.SetFaceCached(true);
    return paints;
}

// What replies from the host change between paints: the needles, the two readout lines and
// their colours, the receiver label.
struct Reply {
    const char *name;
    std::function<void(TKemSMeter &)> apply;
};

// Sets the level needle, raises the peak needle only when the level passes it, and sets the status
// line's text and colour. With the peak at 90 and a level of 20, the peak stays at 90.
void level(TKemSMeter &g, float value, const char *text, TColor colour)
{
    g.Neddle1()->SetValue(value);
    if (g.Neddle2()->Value() < value)
        g.Neddle2()->SetValue(value);
    g.Scale()->Text3()->SetValue(text);
    g.Scale()->Text3()->SetColor(colour);
}

// Replies run in order on one gauge, each building on the last: "beyond the top" lifts the peak to
// 132, and the -12 that follows leaves it there.
const Reply kReplies[] = {
    {"bottom of the scale", [](TKemSMeter &g) { level(g, 0, "S0 -121.1 dBm", clWhite); }},
    {"S5", [](TKemSMeter &g) { level(g, 27, "S5 -95.0 dBm", clWhite); }},
    {"S9 two-colour", [](TKemSMeter &g) { level(g, 55, "S9 -73.0 dBm", clGreen); }},
    {"top of the scale two-colour", [](TKemSMeter &g) { level(g, 114, "S9+60 -23.0 dBm", clRed); }},
    {"beyond the top", [](TKemSMeter &g) { level(g, 132, "S9+60 -7.0 dBm", clRed); }},
    {"below the bottom with the peak held",
     [](TKemSMeter &g) { level(g, -12, "S0 -121.1 dBm", clWhite); }},
    {"peak needle off",
     [](TKemSMeter &g) {
         g.Neddle2()->SetEnabled(false);
         level(g, 40, "S7 -84.6 dBm", clWhite);
     }},
    {"peak needle on again, holding above the level",
     [](TKemSMeter &g) {
         g.Neddle2()->SetEnabled(true);
         g.Neddle2()->SetValue(90);
         level(g, 20, "S4 -99.5 dBm", clGreen);
     }},
    {"frequency and receiver label",
     [](TKemSMeter &g) {
         g.Scale()->Text5()->SetValue("000145500000Hz");
         g.Scale()->Text4()->SetValue("RX2");
         g.Scale()->Text4()->SetColor(clYellow);
     }},
    {"link message over the whole width",
     [](TKemSMeter &g) {
         g.Scale()->Text3()->SetValue("Connection refused by 127.0.0.1:6970");
         g.Scale()->Text3()->SetColor(clRed);
         g.Scale()->Text5()->SetValue("Check the host's TCP server");
     }},
    {"status line emptied", [](TKemSMeter &g) { g.Scale()->Text3()->SetValue({}); }},
    // Texts shown before come back from the kept layouts, which must not outlive their font.
    {"an earlier level back in another colour",
     [](TKemSMeter &g) { level(g, 27, "S5 -95.0 dBm", clRed); }},
    {"the same level after the status font grew",
     [](TKemSMeter &g) {
         // The status font grows in place while the text and colour match the reply before, so a
         // kept layout for that text would still carry the old size.
         SetFontPoints(g.Scale()->Text3()->scFont(), 12);
         level(g, 27, "S5 -95.0 dBm", clRed);
     }},
};

struct SurfaceCase {
    const char *name;
    int sizeStep;
    qreal pixelRatio; // 0: the pictures' usual ARGB32 surface
};

// An empty fixture; each instance takes only its SurfaceCase.
class FaceCacheThroughReplies : public ::testing::TestWithParam<SurfaceCase>
{ };

TEST_P(FaceCacheThroughReplies, SamePixelsAsDrawingAnewAndComposedOnce)
{
    const SurfaceCase &surface = GetParam();
    // One gauge serves every reply, so FaceCompositions counts across the whole sequence.
    const auto gauge = runningGauge(surface.sizeStep);
    for (const Reply &reply : kReplies) {
        SCOPED_TRACE(reply.name);
        reply.apply(*gauge);
        // Readouts not shown lately are drawn directly, then into a patch of the face, then
        // from the patch.
        for (int paint = 0; paint < 3; ++paint) {
            SCOPED_TRACE(paint);
            const Paints paints = paintBothWays(*gauge, surface.pixelRatio);
            EXPECT_TRUE(paints.fromFace);
            // The first paint after a reply may draw the readouts directly, so the patch is
            // expected only from the second paint on.
            if (paint > 0) {
                EXPECT_TRUE(paints.readoutsFromPatch);
            }
            // Compared with == plus a message instead of EXPECT_EQ, so a failure prints the first
            // differing pixel rather than two images.
            EXPECT_TRUE(paints.cached == paints.anew)
                << "first difference " << firstDifference(paints.cached, paints.anew);
        }
    }
    // Thirteen replies, three paint pairs each, yet a single composition.
    EXPECT_EQ(gauge->FaceCompositions(), 1) << "replies change nothing of the face";
}

// Size steps from -25 to 40 at the usual surface, then ratios 1 and 2 on the premultiplied one;
// spaces become underscores because gtest accepts only letters, digits and underscores in
// parameter names.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FaceCacheThroughReplies,
    ::testing::Values(SurfaceCase{"smallest", -25, 0}, SurfaceCase{"design", 0, 0},
                      SurfaceCase{"largest", 25, 0}, SurfaceCase{"past the largest", 40, 0},
                      SurfaceCase{"premultiplied", 0, 1}, SurfaceCase{"double density", 0, 2},
                      SurfaceCase{"largest at double density", 25, 2}),
    [](const auto &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// A change of what the face is drawn from, made after a first paint.
struct FaceChange {
    const char *name;
    std::function<void(TKemSMeter &)> apply;
    // Only "no gradient fill" sets this to false, matching FaceOverTheParentIsDrawnAnew.
    bool fromFace = true; // whether the face can stand in after the change
};

TGaugeFont pointsFont(const char *family, int points)
{
    return {family, points};
}

// Each change runs on a fresh gauge, must alter the picture, and must cost exactly one more
// composition; the two "in place" rows raise no notification, yet the face must still pick them
// up.
const FaceChange kFaceChanges[] = {
    {"gradient colour 1", [](TKemSMeter &g) { g.BaseSettings()->SetGradientColor1(0x602000); }},
    {"gradient colour 2", [](TKemSMeter &g) { g.BaseSettings()->SetGradientColor2(0x004060); }},
    {"gradient angle",
     [](TKemSMeter &g) {
         g.BaseSettings()->SetGradientColor2(0x004060);
         g.BaseSettings()->SetGradientAngle(90);
     }},
    {"no gradient fill", [](TKemSMeter &g) { g.BaseSettings()->SetGradientFill(false); }, false},
    {"edge colour 1", [](TKemSMeter &g) { g.BaseSettings()->SetEdgeGradientColor1(clSilver); }},
    {"edge colour 2", [](TKemSMeter &g) { g.BaseSettings()->SetEdgeGradientColor2(clRed); }},
    {"edge angle",
     [](TKemSMeter &g) {
         g.BaseSettings()->SetEdgeGradientColor2(clRed);
         g.BaseSettings()->SetEdgeGradientAngle(90);
     }},
    {"round frame corners", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenLineJoin(true); }},
    {"odd frame width", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(3); }},
    {"wide frame", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(16); }},
    {"tick colour", [](TKemSMeter &g) { g.Scale()->SetLinesMajorColor(clYellow); }},
    {"tick inner radius", [](TKemSMeter &g) { g.Scale()->SetLinesMajorInnerRadius(238); }},
    {"tick outer radius", [](TKemSMeter &g) { g.Scale()->SetLinesMajorOuterRadius(262); }},
    {"tick width", [](TKemSMeter &g) { g.Scale()->SetLinesMajorWidth(4); }},
    {"number colour", [](TKemSMeter &g) { g.Scale()->SetNumbersColor(clAqua); }},
    {"number radius", [](TKemSMeter &g) { g.Scale()->SetNumbersRadius(262); }},
    {"number rotation", [](TKemSMeter &g) { g.Scale()->SetNumbersRotation(90); }},
    {"minimum", [](TKemSMeter &g) { g.Scale()->SetMinValue(-12); }},
    {"maximum", [](TKemSMeter &g) { g.Scale()->SetMaxValue(130); }},
    {"arc start", [](TKemSMeter &g) { g.Scale()->SetArcStart(250); }},
    {"arc sweep", [](TKemSMeter &g) { g.Scale()->SetArcSweep(40); }},
    {"arc radius", [](TKemSMeter &g) { g.Scale()->SetArcRadius(236); }},
    {"arc width", [](TKemSMeter &g) { g.Scale()->SetArcWidth(6); }},
    {"arc colour", [](TKemSMeter &g) { g.Scale()->SetArcColor(clYellow); }},
    {"centre x", [](TKemSMeter &g) { g.Scale()->SetCenterX(150); }},
    {"centre y", [](TKemSMeter &g) { g.Scale()->SetCenterY(275); }},
    {"multiplier", [](TKemSMeter &g) { g.Scale()->SetMultip(2); }},
    {"number font", [](TKemSMeter &g) { g.Scale()->SetFont(pointsFont("Times New Roman", 11)); }},
    // Font objects changed in place notify nobody; the face still follows them.
    {"number font size in place", [](TKemSMeter &g) { g.Scale()->scFont().points = 13; }},
    {"first band off", [](TKemSMeter &g) { g.Scale()->Alert1()->SetEnabled(false); }},
    {"second band on", [](TKemSMeter &g) { g.Scale()->Alert2()->SetEnabled(true); }},
    {"band start", [](TKemSMeter &g) { g.Scale()->Alert3()->SetStartValue(80); }},
    {"band end", [](TKemSMeter &g) { g.Scale()->Alert1()->SetEndValue(30); }},
    {"band radius", [](TKemSMeter &g) { g.Scale()->Alert3()->SetRadius(240); }},
    {"band size", [](TKemSMeter &g) { g.Scale()->Alert1()->SetSize(8); }},
    {"band colour", [](TKemSMeter &g) { g.Scale()->Alert3()->SetColor(clYellow); }},
    {"S sign off", [](TKemSMeter &g) { g.Scale()->Text1()->SetEnabled(false); }},
    {"S sign x", [](TKemSMeter &g) { g.Scale()->Text1()->SetPosX(30); }},
    {"S sign y", [](TKemSMeter &g) { g.Scale()->Text1()->SetPosY(50); }},
    {"S sign colour", [](TKemSMeter &g) { g.Scale()->Text1()->SetColor(clLime); }},
    {"S sign text", [](TKemSMeter &g) { g.Scale()->Text1()->SetValue("dB"); }},
    {"S sign font", [](TKemSMeter &g) { g.Scale()->Text1()->SetFont(pointsFont("Tahoma", 14)); }},
    {"product name size in place", [](TKemSMeter &g) { g.Scale()->Text2()->scFont().points = 11; }},
    {"product name text", [](TKemSMeter &g) { g.Scale()->Text2()->SetValue("Meter"); }},
    {"size step", [](TKemSMeter &g) { g.ResizeWin(7); }},
    {"size step past the smallest", [](TKemSMeter &g) { g.ResizeWin(-60); }},
    {"width alone", [](TKemSMeter &g) { g.resize(g.width() - 20, g.height()); }},
};

TEST(FaceCacheAfterAChange, EveryFacePropertyShowsAtOnce)
{
    for (const FaceChange &change : kFaceChanges) {
        SCOPED_TRACE(change.name);
        // A fresh gauge per change, so no change can be masked by an earlier one.
        const auto gauge = runningGauge(0);
        level(*gauge, 30, "S6 -90.0 dBm", clWhite);
        // This first paint composes the face, which the count of 1 below confirms.
        const QImage before = paintBothWays(*gauge).cached;
        ASSERT_EQ(gauge->FaceCompositions(), 1);

        change.apply(*gauge);
        const Paints after = paintBothWays(*gauge);
        // The drawn-anew picture must differ from before, so a change that showed nothing could
        // not pass by matching a stale face.
        EXPECT_NE(after.anew, before) << "the change shows";
        EXPECT_EQ(after.fromFace, change.fromFace);
        EXPECT_TRUE(after.cached == after.anew)
            << "first difference " << firstDifference(after.cached, after.anew);
        // Exactly one new composition, even for the in-place font edits that notified nobody.
        EXPECT_EQ(gauge->FaceCompositions(), 2);
    }
}

TEST(FaceCacheAfterAChange, FaceOverTheParentIsDrawnAnew)
{
    // Without a background the face's antialiased edges blend with whatever lies under the
    // gauge, which a composed image cannot know.
    const auto gauge = runningGauge(0);
    // The one case the table marks as not drawn from the face: nothing is composed from it, and
    // both paints must still agree.
    gauge->BaseSettings()->SetGradientFill(false);
    const Paints paints = paintBothWays(*gauge);
    EXPECT_FALSE(paints.fromFace);
    EXPECT_EQ(paints.cached, paints.anew);
}

TEST(ReadoutPatches, ComposedWhenReadoutsComeBackAndKeptForTheLastFew)
{
    const auto gauge = runningGauge(0);
    // Each call sets the level with the given text and paints once with the cache on.
    const auto show = [&](const char *text) {
        level(*gauge, 30, text, clWhite);
        paintGauge(*gauge);
    };
    show("S6 -90.0 dBm");
    // A text seen only once leaves no patch.
    EXPECT_EQ(gauge->ReadoutCompositions(), 0) << "readouts seen once are drawn directly";
    show("S6 -90.0 dBm");
    show("S6 -89.9 dBm");
    show("S6 -89.9 dBm");
    // Each of the two texts was seen a second time and composed once: 2.
    EXPECT_EQ(gauge->ReadoutCompositions(), 2);
    show("S6 -90.0 dBm");
    show("S6 -89.9 dBm");
    // Repeating either text reuses its patch, so the count stays at 2.
    EXPECT_EQ(gauge->ReadoutCompositions(), 2) << "a level hovering between two texts";

    // Eight new texts, "S6 -80.0 dBm" through "S6 -87.0 dBm", each shown once.
    for (int i = 0; i < 8; ++i)
        show(("S6 -8" + std::to_string(i) + ".0 dBm").c_str());
    show("S6 -90.0 dBm");
    show("S6 -90.0 dBm");
    // After eight other texts, "-90.0" has no patch left, so its return composes a third.
    EXPECT_EQ(gauge->ReadoutCompositions(), 3) << "pushed out by eight other texts";

    // A face change forces a new composition, and that text then composes a fourth patch.
    gauge->BaseSettings()->SetGradientColor1(0x602000);
    show("S6 -90.0 dBm");
    show("S6 -90.0 dBm");
    EXPECT_EQ(gauge->ReadoutCompositions(), 4) << "a new face drops its patches";
}

TEST(ReadoutPatches, ReadoutsOverThePartlyCoveredCornerAreDrawnAnew)
{
    // The rounded frame leaves its corners' pixels partly covered, where a readout blends
    // with whatever lies under the gauge.
    const auto gauge = runningGauge(0);
    // Rounded corners with the status line at 0, 0 and a wide text, so the readout crosses the
    // corner's partly covered pixels.
    gauge->BaseSettings()->SetEdgePenLineJoin(true);
    gauge->Scale()->Text3()->SetPosX(0);
    gauge->Scale()->Text3()->SetPosY(0);
    level(*gauge, 30, "MMMMMMMM", clYellow);
    // On every paint the face is used but the readouts never come from a patch, and the pixels
    // still match drawing anew.
    for (int paint = 0; paint < 3; ++paint) {
        const Paints paints = paintBothWays(*gauge);
        EXPECT_TRUE(paints.fromFace);
        EXPECT_FALSE(paints.readoutsFromPatch);
        EXPECT_TRUE(paints.cached == paints.anew)
            << "first difference " << firstDifference(paints.cached, paints.anew);
    }
}

// The main window's font is bold; the gauge inside it must still draw its texts regular, as
// it measures them.
TEST(GaugeInsideAStyledWidget, TextsTakeNothingFromTheWidgetFont)
{
    QWidget parent;
    QFont styled = parent.font();
    styled.setBold(true);
    styled.setItalic(true);
    styled.setUnderline(true);
    styled.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    parent.setFont(styled);
    parent.resize(400, 200);

    // The comparison runs both without and with the cache.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "face cached" : "drawn anew");
        const auto alone = runningGauge(0);
        // Owned by parent and deleted at the end of each pass, so the second pass gets a fresh
        // child; deleting a QObject also removes it from its parent's children.
        auto *inside = new TKemSMeter(&parent);
        startRunning(*inside, 0);
        ASSERT_TRUE(inside->font().bold());
        for (TKemSMeter *gauge : {alone.get(), inside}) {
            gauge->SetFaceCached(cached);
            level(*gauge, 40, "S7 -84.6 dBm", clWhite);
        }
        const QImage aloneImage = paintGauge(*alone);
        const QImage insideImage = paintGauge(*inside);
        // The gauge inside the styled parent must match the one standing alone, pixel for pixel.
        EXPECT_TRUE(insideImage == aloneImage)
            << "first difference " << firstDifference(insideImage, aloneImage);
        delete inside;
    }
}

} // namespace
} // namespace dialora
