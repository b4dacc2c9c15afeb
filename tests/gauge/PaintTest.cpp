// The gauge painted for real: one repaint per burst of changes, the S-meter face's colours at
// points computed from its geometry, and property values that must not break a paint.
#include "Pictures.h"

#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"
#include "platform/qt/QPainterGdip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace dialora {
namespace {

using test::closestAround;
using test::colourDistance;
using test::hasColourAround;
using test::paintGauge;
using test::qPoint;

// Quiet NaN fed to the float setters in the bad-input cases; it compares false with every value,
// itself included.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Antialiased strokes may leave no pixel fully covered; this still tells the face's colours
// (white, red, green, grey, nearly black) apart.
constexpr int kStrokeTolerance = 60;

// The face's colours as QColor, for colourDistance against painted pixels; kPanel is expected
// wherever the face leaves its background showing, and kEdge on the frame.
const QColor kWhite = toQColor(clWhite);
const QColor kRed = toQColor(clRed);
const QColor kGreen = toQColor(clGreen);
const QColor kPanel = toQColor(clBackground);
const QColor kEdge = toQColor(0x353535);

// Runs the event loop long enough for pending repaints to be delivered.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    // Runs for a fixed 150 ms instead of stopping at the first idle moment, so paints posted while
    // the previous steps ran are delivered before the count is read; each pass handles events for
    // at most 20 ms, then sleeps 5 ms.
    while (clock.elapsed() < 150) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Counts the paint events that reach whatever object it is installed on as an event filter.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on to the gauge, so counting does not stop it painting.
        return false;
    }
};

class ShownGauge : public ::testing::Test
{
protected:
    ShownGauge()
    {
        // The window is shown so that real paint events reach the gauge; FacePicture paints
        // offscreen instead.
        window.resize(400, 200);
        gauge = new TKemSMeter(&window);
        ApplySMeterFace(*gauge);
        gauge->ComputesXFactors();
        window.show();
        // The filter is installed only after settling, so the paints that follow show() are not
        // counted.
        settle();
        gauge->installEventFilter(&counter);
    }

    int paintsAfter(const std::function<void()> &changes)
    {
        // Drains pending events first, then zeroes the count, applies the changes and settles
        // again; the result is the number of paint events the changes caused, e.g. 1 when a burst
        // of setters is merged into a single repaint.
        settle();
        counter.paints = 0;
        changes();
        settle();
        return counter.paints;
    }

    QWidget window;
    TKemSMeter *gauge = nullptr;
    PaintCounter counter;
};

// Eight setters across needles, labels, a band, the base settings and the size, all made in one
// go, must yield one paint event, not one per setter.
TEST_F(ShownGauge, BurstOfChangesPaintsOnce)
{
    EXPECT_EQ(paintsAfter([this] {
                  // What one reply from the host and one size step change together.
                  gauge->Neddle1()->SetValue(30);
                  gauge->Neddle2()->SetValue(42);
                  gauge->Scale()->Text3()->SetValue("S5 -91,00 dBm");
                  gauge->Scale()->Text3()->SetColor(clYellow);
                  gauge->Scale()->Text5()->SetValue("000145500000Hz");
                  gauge->Scale()->Alert1()->SetSize(5);
                  gauge->BaseSettings()->SetEdgePenLineJoin(false);
                  gauge->ResizeWin(1);
              }),
              1);
}

TEST_F(ShownGauge, EachKindOfChangeRepaints)
{
    // One change per setting group: a needle, the base settings, the scale, a band, a label, and a
    // whole needle assigned through SetNeddle1.
    const std::function<void()> changes[] = {
        [this] { gauge->Neddle3()->SetColor(clAqua); },
        [this] { gauge->BaseSettings()->SetGradientAngle(45); },
        [this] { gauge->Scale()->SetArcWidth(4); },
        [this] { gauge->Scale()->Alert2()->SetRadius(200); },
        [this] { gauge->Scale()->Text1()->SetPosX(16); },
        [this] { gauge->SetNeddle1(*gauge->Neddle2()); },
    };
    // paintsAfter settles before and after each change, so each entry is counted on its own; one
    // that paints twice or not at all fails alone.
    for (const auto &change : changes)
        EXPECT_EQ(paintsAfter(change), 1);
}

TEST_F(ShownGauge, UnchangedValuesAndTheReceiverNumberDoNotRepaint)
{
    EXPECT_EQ(paintsAfter([this] {
                  // Writing back each current value must count as no change.
                  gauge->Scale()->Text4()->SetValue(gauge->Scale()->Text4()->Value());
                  gauge->Neddle1()->SetValue(gauge->Neddle1()->Value());
                  gauge->Scale()->SetMinValue(200); // refused
                  // SetIdx does change the stored number (the widget tests show 9 stored as 4) but
                  // takes no part in the picture.
                  gauge->SetIdx(3);
                  gauge->SetIdx(9);
              }),
              0);
}

// A reply empties the status line and fills it again; only a refill that differs from what is
// shown repaints, also right after a paint of part of the gauge.
TEST_F(ShownGauge, StatusLineRefilledAsShownDoesNotRepaint)
{
    TText *status = gauge->Scale()->Text3();
    // Set outside paintsAfter; the settle at its start delivers this paint before counting begins.
    status->SetValue("S7 -85,0 dBm");
    const auto refill = [status](const std::string &text) {
        status->SetValue({});
        status->SetValue(text);
    };
    // The empty value in between is never shown, so the same text again counts 0.
    EXPECT_EQ(paintsAfter([&] { refill("S7 -85,0 dBm"); }), 0);
    EXPECT_EQ(paintsAfter([&] { refill("S7 -84,0 dBm"); }), 1);

    // repaint() paints the 10 x 10 corner at once, and the changed text still brings its own
    // paint: 2 in all.
    EXPECT_EQ(paintsAfter([&] {
                  refill("S7 -83,0 dBm");
                  gauge->repaint(0, 0, 10, 10);
              }),
              2);
    // Refilling with the text just shown counts 0 again, so the partial paint did not make the
    // gauge forget what it shows.
    EXPECT_EQ(paintsAfter([&] { refill("S7 -83,0 dBm"); }), 0);
}

// The S-meter face, painted offscreen at its design size.
class FacePicture : public ::testing::Test
{
protected:
    // Never shown: each test paints this gauge through paintGauge.
    FacePicture() { ApplySMeterFace(gauge); }

    const TScale &scale() const { return *gauge.Scale(); }
    // Turns a scale value into a point: ValueAngle gives its angle, and DialPoint gives the point
    // at `radius` along that angle.
    QPointF onDial(double radius, float value) const
    {
        return dialPoint(radius, scale().ValueAngle(value));
    }
    QPointF dialPoint(double radius, double angle) const
    {
        return qPoint(scale().DialPoint(radius, angle));
    }
    // Finds a point on a needle at a given radius by linear interpolation along needle.Line.
    // Radius 1 maps to the line's start and needle.Radius() to its end, so radius 230 on a needle
    // of Radius 241 lies 229/240 of the way along.
    static QPointF alongNeedle(const TNeedle &needle, const TScale &scale, double radius)
    {
        const QLineF line(qPoint(needle.Line(scale).from), qPoint(needle.Line(scale).to));
        return line.p1() + (line.p2() - line.p1()) * ((radius - 1) / (needle.Radius() - 1));
    }

    TKemSMeter gauge;
};

TEST_F(FacePicture, ArcTopIsWhiteAndTheSpaceAboveIsPanel)
{
    const QImage image = paintGauge(gauge);
    const QPointF top = dialPoint(246, 270);
    // Pins the geometry every probe relies on; if DialPoint moves, this fails before the colour
    // checks look at the wrong pixels.
    ASSERT_EQ(top, QPointF(132, 39));
    EXPECT_TRUE(hasColourAround(image, top, kWhite, 2)) << "a 3-pixel arc covers its centre";
    EXPECT_TRUE(hasColourAround(image, dialPoint(252, 270.9), kPanel, 2));
}

TEST_F(FacePicture, TicksAreWhiteUpToS9AndRedAbove)
{
    const QImage image = paintGauge(gauge);
    const std::vector<TScale::Tick> ticks = scale().Ticks();
    // The colour split below assumes exactly 16 ticks.
    ASSERT_EQ(ticks.size(), 16u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const TScale::Tick &tick = ticks[i];
        // Ticks 0 to 9 must be white and ticks 10 to 15 red.
        const QColor colour = i < 10 ? kWhite : kRed;
        // Between the bands' outer edge (251) and the ticks' ends (257).
        const QPointF onTick = dialPoint(254, tick.angle);
        EXPECT_LE(closestAround(image, onTick, colour), kStrokeTolerance) << tick.text;
        if (i + 1 < ticks.size()) {
            // Halfway in angle between neighbouring ticks the panel must show, so the ticks are
            // separate strokes; the last tick has no neighbour and is skipped.
            const QPointF between = dialPoint(254, (tick.angle + ticks[i + 1].angle) / 2);
            EXPECT_TRUE(hasColourAround(image, between, kPanel, 2)) << "after " << tick.text;
        }
    }
}

TEST_F(FacePicture, BandsLieUnderTheTicksGreenThenRed)
{
    const QImage image = paintGauge(gauge);
    struct Probe {
        float value;
        QColor colour;
    };
    // Three green probes up to 51 and three red ones from 57, spread over each band; the tolerance
    // of 8 asks for a fully covered band pixel, not only an antialiased edge.
    const Probe probes[] = {{3, kGreen}, {27, kGreen}, {51, kGreen},
                            {57, kRed},  {79, kRed},   {109, kRed}};
    for (const Probe &p : probes)
        EXPECT_LE(closestAround(image, onDial(249, p.value), p.colour), 8) << p.value;
    // Alert2 (radius 245, 0 to 100) is configured but disabled.
    for (float value : {3.f, 40.f, 90.f})
        EXPECT_GT(closestAround(image, onDial(243, value), kGreen), kStrokeTolerance) << value;
}

TEST_F(FacePicture, NeedlesAtKnownValues)
{
    // The two values lie far apart, so neither needle's probe can land on the other needle.
    gauge.Neddle1()->SetValue(4);
    gauge.Neddle2()->SetValue(110);
    const QImage image = paintGauge(gauge);
    // The level needle (Neddle1) must show red and the peak needle (Neddle2) white at radius 230.
    const QPointF level = alongNeedle(*gauge.Neddle1(), scale(), 230);
    const QPointF peak = alongNeedle(*gauge.Neddle2(), scale(), 230);
    EXPECT_LE(closestAround(image, level, kRed), kStrokeTolerance);
    EXPECT_LE(closestAround(image, peak, kWhite), kStrokeTolerance);
    EXPECT_LE(closestAround(image, alongNeedle(*gauge.Neddle1(), scale(), 215), kRed),
              kStrokeTolerance);
    // Away from either needle the panel shows.
    EXPECT_TRUE(hasColourAround(image, onDial(230, 57), kPanel, 2));
}

TEST_F(FacePicture, LevelNeedleLiesOverThePeakNeedleAndNeedleThreeOverBoth)
{
    gauge.Neddle1()->SetValue(57);
    gauge.Neddle2()->SetValue(57);
    // Both needles lie on one line at 57, so the colour at this point shows which was painted
    // last.
    const QPointF probe = alongNeedle(*gauge.Neddle1(), scale(), 230);
    EXPECT_LE(closestAround(paintGauge(gauge), probe, kRed), kStrokeTolerance);

    TNeedle &third = *gauge.Neddle3();
    // Longer than the probe's radius and 2 wide, so it fully covers a pixel at the probe.
    third.SetRadius(255);
    third.SetWidth(2);
    third.SetColor(clAqua);
    third.SetValue(57);
    third.SetEnabled(true);
    EXPECT_LE(closestAround(paintGauge(gauge), probe, toQColor(clAqua)), kStrokeTolerance);
}

TEST_F(FacePicture, DisabledNeedleLeavesNoTrace)
{
    gauge.Neddle2()->SetValue(110);
    // Taken while the needle is enabled at 110, so it marks where the peak needle would be.
    const QPointF peak = alongNeedle(*gauge.Neddle2(), scale(), 230);
    gauge.Neddle2()->SetEnabled(false);
    const QImage withoutPeak = paintGauge(gauge);
    EXPECT_TRUE(hasColourAround(withoutPeak, peak, kPanel, 2));

    // Whatever a disabled needle holds, the picture is the same.
    gauge.Neddle2()->SetValue(20);
    gauge.Neddle2()->SetColor(clYellow);
    gauge.Neddle2()->SetWidth(9);
    EXPECT_EQ(paintGauge(gauge), withoutPeak);

    // All three disabled: only the face.
    gauge.Neddle1()->SetValue(4);
    const QPointF level = alongNeedle(*gauge.Neddle1(), scale(), 230);
    // First proves that the level needle shows at this point, so finding the panel after disabling
    // it means the needle is gone.
    EXPECT_LE(closestAround(paintGauge(gauge), level, kRed), kStrokeTolerance);
    gauge.Neddle1()->SetEnabled(false);
    EXPECT_TRUE(hasColourAround(paintGauge(gauge), level, kPanel, 2));
}

TEST_F(FacePicture, FrameIsDrawnLastAroundTheEdge)
{
    // A needle reaching into the frame is covered by it.
    gauge.Neddle1()->SetValue(0);
    // Radius 400 reaches past the control's edge, so the needle crosses the frame; frame pixels
    // still matching kEdge show that the frame is painted after the needle.
    gauge.Neddle1()->SetRadius(400);
    const QImage image = paintGauge(gauge);
    const int w = gauge.width();
    const int h = gauge.height();
    // Two pixels in from each edge at its middle, plus 0 and 5 in from the left at row 40 and from
    // the right at row 60: all inside a frame 6 pixels wide.
    const QPoint onFrame[] = {{2, h / 2}, {w - 3, h / 2}, {w / 2, 2},  {w / 2, h - 3},
                              {0, 40},    {5, 40},        {w - 1, 60}, {w - 6, 60}};
    for (const QPoint &p : onFrame)
        EXPECT_LE(colourDistance(image.pixelColor(p), kEdge), 1) << p.x() << "," << p.y();
    // Column 6 lies just past the frame, so it must differ from kEdge.
    EXPECT_EQ(colourDistance(image.pixelColor(6, 40), kEdge) > 1, true) << "6 pixels wide";
}

TEST_F(FacePicture, FrameCornersFollowTheLineJoin)
{
    const QColor underneath(Qt::magenta);
    ASSERT_TRUE(gauge.BaseSettings()->EdgePenLineJoin());
    // Painted over magenta so a pixel the gauge leaves unpainted is easy to recognise; with the
    // round join the outermost corner pixel stays uncovered.
    const QImage round = paintGauge(gauge, underneath);
    EXPECT_LE(colourDistance(round.pixelColor(0, 0), underneath), 8) << "round join";
    EXPECT_LE(colourDistance(round.pixelColor(2, 2), kEdge), 8);

    gauge.BaseSettings()->SetEdgePenLineJoin(false); // as the program starts
    const QImage mitred = paintGauge(gauge, underneath);
    // With the mitred join the frame reaches the very corner pixels, top-left and bottom-right.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(gauge.width() - 1, gauge.height() - 1)})
        EXPECT_LE(colourDistance(mitred.pixelColor(corner), kEdge), 1) << "mitred join";
}

TEST_F(FacePicture, WithoutGradientFillTheParentShowsThrough)
{
    QWidget parent;
    QPalette palette = parent.palette();
    const QColor parentColour(0, 128, 128);
    palette.setColor(QPalette::Window, parentColour);
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    parent.resize(gauge.size());
    // The parent paints its own Window colour, so wherever the gauge does not fill, the parent's
    // colour shows.
    gauge.setParent(&parent);
    // Just below the arc top at (132, 39).
    const QPointF belowArc(132, 45);

    QImage filled(parent.size(), QImage::Format_ARGB32);
    parent.render(&filled);
    EXPECT_EQ(colourDistance(filled.pixelColor(belowArc.toPoint()), kPanel), 0);

    // With the gradient fill off, that pixel must be left to the parent while the frame still
    // paints.
    gauge.BaseSettings()->SetGradientFill(false);
    QImage open(parent.size(), QImage::Format_ARGB32);
    parent.render(&open);
    EXPECT_EQ(colourDistance(open.pixelColor(belowArc.toPoint()), parentColour), 0);
    EXPECT_LE(colourDistance(open.pixelColor(2, 50), kEdge), 1) << "the frame is still drawn";
    // Detached before the test ends: parent is destroyed first and would otherwise delete the
    // gauge, which the fixture holds as a member.
    gauge.setParent(nullptr);
}

TEST_F(FacePicture, WithoutAFrameTheBackgroundFillsTheControl)
{
    gauge.BaseSettings()->SetEdgePenSize(0);
    // The edge colours are white, so any trace of an edge near the border would differ from
    // kPanel.
    gauge.BaseSettings()->SetEdgeGradientColor1(clWhite);
    gauge.BaseSettings()->SetEdgeGradientColor2(clWhite);
    const QImage image = paintGauge(gauge);
    for (const QPoint &p : {QPoint(2, 50), QPoint(gauge.width() - 3, 50), QPoint(100, 2),
                            QPoint(100, gauge.height() - 3)})
        EXPECT_EQ(colourDistance(image.pixelColor(p), kPanel), 0) << p.x() << "," << p.y();
}

// The ink a label adds to the picture: the bounds of the pixels that change when it is shown.
QRect labelInk(TKemSMeter &gauge, TText &label)
{
    // Leaves the label enabled whatever it was before; the two paints differ only in that label.
    label.SetEnabled(false);
    const QImage without = paintGauge(gauge);
    label.SetEnabled(true);
    const QImage with = paintGauge(gauge);
    // An empty QRect united with a pixel gives that pixel, so ink stays empty when the label
    // changes nothing.
    QRect ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST_F(FacePicture, LabelsAreCentredOnTheirPositions)
{
    // Needles are disabled so that none can cover a label's pixels in either paint.
    gauge.Neddle1()->SetEnabled(false);
    gauge.Neddle2()->SetEnabled(false);
    TScale &s = *gauge.Scale();
    for (TText *label : {s.Text1(), s.Text2(), s.Text3(), s.Text4(), s.Text5()}) {
        const QRect ink = labelInk(gauge, *label);
        ASSERT_FALSE(ink.isEmpty()) << label->Value();
        const QPointF centre = QRectF(ink).center();
        // The horizontal centre must be within 2.5 pixels of PosX; the vertical check below is
        // looser, at 4 pixels.
        EXPECT_NEAR(centre.x(), label->PosX(), 2.5) << label->Value();
        // The measured box holds the descent too, so the ink of most texts sits a little high.
        EXPECT_NEAR(centre.y(), label->PosY(), 4) << label->Value();
    }
}

TEST_F(FacePicture, LabelStyleTakesNoPart)
{
    TText &status = *gauge.Scale()->Text3();
    ASSERT_TRUE(status.scFont().bold && status.scFont().italic);
    const QImage styled = paintGauge(gauge);
    TGaugeFont plain = status.scFont();
    plain.bold = false;
    plain.italic = false;
    // Only bold and italic are cleared, so an identical picture proves the paint ignores both
    // flags.
    status.SetFont(plain);
    EXPECT_EQ(paintGauge(gauge), styled) << "bold italic is drawn upright and regular";
}

TEST_F(FacePicture, EmptyLabelDrawsNothing)
{
    TText &label = *gauge.Scale()->Text2();
    // After emptying the value, the with/without diff must find no changed pixel.
    label.SetValue({});
    EXPECT_TRUE(labelInk(gauge, label).isEmpty());
}

// The bounds of pixels near `point` within `tolerance` of `colour`.
QRect inkNear(const QImage &image, QPointF point, QColor colour, int reach = 10)
{
    QRect ink;
    const QPoint centre = point.toPoint();
    // Scans a square 2 * reach + 1 pixels wide, 21 x 21 by default, and skips pixels outside the
    // image; the threshold of 100 lets antialiased glyph edges count as ink.
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y) {
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x) {
            if (image.valid(x, y) && colourDistance(image.pixelColor(x, y), colour) <= 100)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST_F(FacePicture, NumbersTurnByRotationPlusTheirAngle)
{
    TScale &s = *gauge.Scale();
    s.SetArcStart(270); // "0" points straight up
    s.SetArcSweep(100); // numbers far enough apart to tell them apart
    s.SetNumbersColor(clYellow);
    const QColor yellow = toQColor(clYellow);
    // Value 0 sits at ArcStart, so its number is expected on the numbers radius at angle 270.
    const QPointF zero = qPoint(s.DialPoint(s.NumbersRadius(), 270));

    const QRect upright = inkNear(paintGauge(gauge), zero, yellow);
    ASSERT_FALSE(upright.isEmpty());
    EXPECT_GT(upright.height(), upright.width()) << "a digit is taller than wide";
    EXPECT_NEAR(QRectF(upright).center().x(), zero.x(), 1.5);

    s.SetNumbersRotation(90); // 90 + 270: upright again
    const QRect turnedRound = inkNear(paintGauge(gauge), zero, yellow);
    // The same box within 1 pixel: a total turn of 360 draws the digit as it was at 0.
    EXPECT_NEAR(turnedRound.width(), upright.width(), 1);
    EXPECT_NEAR(turnedRound.height(), upright.height(), 1);

    s.SetNumbersRotation(180); // 180 + 270: lying on its side, about its own centre
    const QImage sideways = paintGauge(gauge);
    const QRect lying = inkNear(sideways, zero, yellow);
    // A total of 450 is a quarter turn past upright: the box becomes wider than tall while its
    // centre stays within 2 pixels, so the number turns about its own centre.
    EXPECT_GT(lying.width(), lying.height());
    EXPECT_NEAR(QRectF(lying).center().x(), zero.x(), 2);
    EXPECT_NEAR(QRectF(lying).center().y(), QRectF(upright).center().y(), 2);

    // The world transform is reset after each number: the needles are where they belong.
    gauge.Neddle1()->SetValue(5);
    // A needle at 5 on this changed arc must still be where alongNeedle puts it; a rotation left
    // on the painter would move it.
    const QPointF needle = alongNeedle(*gauge.Neddle1(), s, 230);
    EXPECT_LE(closestAround(paintGauge(gauge), needle, kRed), kStrokeTolerance);
}

TEST_F(FacePicture, MultipBelowOneDrawsNoGridAndNoBands)
{
    const QImage normal = paintGauge(gauge);
    // Index 12 is one of the red ticks checked above; both points are taken before Multip changes.
    const QPointF redTick = dialPoint(254, scale().Ticks()[12].angle);
    const QPointF greenBand = onDial(249, 27);
    ASSERT_LE(closestAround(normal, redTick, kRed), kStrokeTolerance);
    for (int multip : {0, -2}) {
        gauge.Scale()->SetMultip(multip);
        const QImage image = paintGauge(gauge);
        EXPECT_TRUE(hasColourAround(image, redTick, kPanel, 2)) << multip;
        EXPECT_TRUE(hasColourAround(image, greenBand, kPanel, 2)) << multip;
        // (132, 39) is the arc top pinned in the first FacePicture test.
        EXPECT_TRUE(hasColourAround(image, QPointF(132, 39), kWhite, 2)) << "the arc stays";
        EXPECT_LE(colourDistance(image.pixelColor(2, 50), kEdge), 1) << "the frame stays";
    }
}

TEST_F(FacePicture, BandWithoutARangeDrawsNothing)
{
    // A scale from -114 to 0 hands its bands a MaxValue of 0: they have no range to draw in.
    TScale &s = *gauge.Scale();
    s.SetMinValue(-114);
    s.SetMaxValue(0);
    const QImage image = paintGauge(gauge);
    // The bands get a MaxValue of 0 and BandGeometry gives nothing for Alert1, so no band is
    // drawn.
    EXPECT_EQ(s.Alert1()->MaxValue(), 0);
    EXPECT_FALSE(s.BandGeometry(*s.Alert1()));
    // Between the ticks, where the bands would lie if they counted from the scale's start.
    for (float value : {-111.f, -87.f, -63.f})
        EXPECT_GT(closestAround(image, onDial(249, value), kGreen), kStrokeTolerance) << value;
    // These are the places where the red bands would lie if they counted from -114.
    for (float value : {-45.f, -25.f, -5.f})
        EXPECT_GT(closestAround(image, onDial(249, value), kRed), kStrokeTolerance) << value;
    EXPECT_TRUE(hasColourAround(image, QPointF(132, 39), kWhite, 2)) << "the arc stays";
}

// Painting reads the settings objects and writes nothing into them, on either paint path:
// the scale's look, what its bands were handed and its kept clip size stay as they were, and
// the scale tells nobody of a change.
TEST_F(FacePicture, PaintLeavesTheModelAsItWas)
{
    TScale &s = *gauge.Scale();
    // Band units that end below MinValue: a band handed its frame by each paint kept an older
    // range than this one.
    s.SetMaxValue(60);
    s.SetMinValue(50);
    s.SetMultip(2);
    // Each band's range, arc and centre as one vector of tuples, so a single == compares all of
    // them.
    const auto bandParameters = [&s] {
        std::vector<std::tuple<float, float, float, float, int, int>> parameters;
        for (const TAlert *band : {s.Alert1(), s.Alert2(), s.Alert3()})
            parameters.emplace_back(band->MinValue(), band->MaxValue(), band->ArcStart(),
                                    band->ArcSweep(), band->Center().x, band->Center().y);
        return parameters;
    };
    int notifications = 0;
    // The previous handler is kept and called from the wrapper, so counting leaves the rest of the
    // scale's change handling as it was.
    const TNotifier::TNotifyEvent forward = s.OnChange;
    s.OnChange = [&](TNotifier *sender) {
        ++notifications;
        forward(sender);
    };
    // Snapshots are retaken for each pass, so the cached pass is compared with the state after the
    // uncached one; the notification count adds up over both passes and is checked after each.
    for (bool cached : {false, true}) {
        gauge.SetFaceCached(cached);
        const ScaleLook look = CurrentScaleLook(s);
        const auto parameters = bandParameters();
        const Size clip = s.ClRectSize();
        paintGauge(gauge);
        EXPECT_TRUE(CurrentScaleLook(s) == look) << cached;
        EXPECT_EQ(bandParameters(), parameters) << cached;
        EXPECT_EQ(s.ClRectSize(), clip) << cached;
        EXPECT_EQ(notifications, 0) << cached;
    }
}

// Where a band lies follows from the scale as it is now, whatever was painted before.
TEST_F(FacePicture, BandsDoNotDependOnEarlierPaints)
{
    // Set up like gauge, but not painted before the range changes.
    TKemSMeter fresh;
    ApplySMeterFace(fresh);
    for (TKemSMeter *g : {&gauge, &fresh})
        g->Scale()->SetMultip(2);
    // Only gauge is painted under the first range; equal pictures afterwards show that nothing of
    // that paint is carried over.
    paintGauge(gauge); // bands 0 to 57
    for (TKemSMeter *g : {&gauge, &fresh}) {
        g->Scale()->SetMinValue(50);
        g->Scale()->SetMaxValue(60); // bands 0 to 30, which ends below MinValue
    }
    EXPECT_TRUE(paintGauge(gauge) == paintGauge(fresh));
}

TEST(PaintBadInput, NoPropertyValueBreaksThePaint)
{
    struct Case {
        const char *name;
        std::function<void(TKemSMeter &)> change;
        // False where the change itself may reach the frame pixel at (2, 50): the frame size
        // cases, and strokes or bands made huge.
        bool frameStays;
    };
    // 100000 characters, captured by reference by the one case that uses it.
    const std::string longText(100000, 'W');
    const Case cases[] = {
        {"Multip 0", [](TKemSMeter &g) { g.Scale()->SetMultip(0); }, true},
        {"Multip most negative", [](TKemSMeter &g) { g.Scale()->SetMultip(INT_MIN); }, true},
        {"Multip largest", [](TKemSMeter &g) { g.Scale()->SetMultip(INT_MAX); }, true},
        {"enormous range", [](TKemSMeter &g) { g.Scale()->SetMaxValue(3e38f); }, true},
        {"enormous negative range",
         [](TKemSMeter &g) {
             g.Scale()->SetMinValue(-3e38f);
             g.Scale()->SetMaxValue(3e38f);
         },
         true},
        {"tiny range", [](TKemSMeter &g) { g.Scale()->SetMaxValue(1e-30f); }, true},
        {"arc radius negative", [](TKemSMeter &g) { g.Scale()->SetArcRadius(-5); }, true},
        {"arc radius huge", [](TKemSMeter &g) { g.Scale()->SetArcRadius(1e30f); }, true},
        {"arc radius NaN", [](TKemSMeter &g) { g.Scale()->SetArcRadius(kNaN); }, true},
        {"arc width huge", [](TKemSMeter &g) { g.Scale()->SetArcWidth(1e9f); }, false},
        {"arc width negative", [](TKemSMeter &g) { g.Scale()->SetArcWidth(-3); }, true},
        {"arc sweep huge", [](TKemSMeter &g) { g.Scale()->SetArcSweep(1e10f); }, true},
        {"centre NaN", [](TKemSMeter &g) { g.Scale()->SetCenterX(kNaN); }, true},
        {"centre far away", [](TKemSMeter &g) { g.Scale()->SetCenterY(-1e30f); }, true},
        {"tick radii huge", [](TKemSMeter &g) { g.Scale()->SetLinesMajorOuterRadius(1e30f); },
         true},
        {"tick width NaN", [](TKemSMeter &g) { g.Scale()->SetLinesMajorWidth(kNaN); }, true},
        {"numbers radius NaN", [](TKemSMeter &g) { g.Scale()->SetNumbersRadius(kNaN); }, true},
        {"numbers rotation huge", [](TKemSMeter &g) { g.Scale()->SetNumbersRotation(1e30f); },
         true},
        {"numbers rotation NaN", [](TKemSMeter &g) { g.Scale()->SetNumbersRotation(kNaN); }, true},
        {"numbers font missing",
         [](TKemSMeter &g) {
             g.Scale()->SetFont({"No Such Family Anywhere", 10});
         },
         true},
        {"numbers font enormous", [](TKemSMeter &g) { g.Scale()->scFont().points = 5000; }, true},
        {"band radius negative", [](TKemSMeter &g) { g.Scale()->Alert1()->SetRadius(-300); }, true},
        {"band radius largest", [](TKemSMeter &g) { g.Scale()->Alert1()->SetRadius(INT_MAX); },
         true},
        {"band radius most negative",
         [](TKemSMeter &g) { g.Scale()->Alert3()->SetRadius(INT_MIN); }, true},
        {"band size negative", [](TKemSMeter &g) { g.Scale()->Alert1()->SetSize(-4); }, true},
        {"band size largest", [](TKemSMeter &g) { g.Scale()->Alert3()->SetSize(INT_MAX); }, false},
        {"band values NaN", [](TKemSMeter &g) { g.Scale()->Alert1()->SetEndValue(kNaN); }, true},
        {"needle radius huge", [](TKemSMeter &g) { g.Neddle1()->SetRadius(1e30f); }, true},
        {"needle radius NaN", [](TKemSMeter &g) { g.Neddle1()->SetRadius(kNaN); }, true},
        {"needle width huge", [](TKemSMeter &g) { g.Neddle2()->SetWidth(1e9f); }, false},
        {"needle width NaN", [](TKemSMeter &g) { g.Neddle2()->SetWidth(kNaN); }, true},
        {"needle value NaN", [](TKemSMeter &g) { g.Neddle1()->SetValue(kNaN); }, true},
        {"needle value huge", [](TKemSMeter &g) { g.Neddle1()->SetValue(3e38f); }, true},
        {"label empty", [](TKemSMeter &g) { g.Scale()->Text3()->SetValue({}); }, true},
        {"label very long", [&](TKemSMeter &g) { g.Scale()->Text5()->SetValue(longText); }, true},
        {"label with line breaks",
         [](TKemSMeter &g) { g.Scale()->Text5()->SetValue("a\nb\r\nc\t&d"); }, true},
        {"label position NaN", [](TKemSMeter &g) { g.Scale()->Text2()->SetPosX(kNaN); }, true},
        {"label position huge", [](TKemSMeter &g) { g.Scale()->Text2()->SetPosY(-1e30f); }, true},
        {"label font family empty",
         [](TKemSMeter &g) {
             TGaugeFont font;
             font.family.clear();
             g.Scale()->Text1()->SetFont(font);
         },
         true},
        {"label font of no size", [](TKemSMeter &g) { g.Scale()->Text4()->scFont().points = -1; },
         true},
        {"frame most negative", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(INT_MIN); },
         false},
        {"frame largest", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(INT_MAX); }, false},
        {"frame negative", [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(-6); }, false},
        {"frame wider than the control",
         [](TKemSMeter &g) { g.BaseSettings()->SetEdgePenSize(1000); }, false},
    };
    // Each case gets a fresh gauge, so no change carries into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKemSMeter gauge;
        ApplySMeterFace(gauge);
        c.change(gauge);
        const QImage image = paintGauge(gauge);
        // ASSERT returns from the whole test, so a case that changes the picture size also stops
        // every case after it.
        ASSERT_EQ(image.size(), QSize(264, 105));
        if (c.frameStays) {
            EXPECT_LE(colourDistance(image.pixelColor(2, 50), kEdge), 1) << "the paint went on";
        }
    }
}

} // namespace
} // namespace dialora
