// The settings objects' setters: limits, the compare-store-notify rule, the notification
// switch, Assign, and the change chain up to the gauge.
#include "gauge/Alert.h"
#include "gauge/BaseSetting.h"
#include "gauge/Needle.h"
#include "gauge/Scale.h"
#include "gauge/Text.h"

#include "TestGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>
#include <vector>

namespace dialora {
namespace {

// A quiet NaN compares unequal to everything, itself included, so one value tests both the range
// refusals and the equality step of the setters.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One setter call on a fresh object: after `prepare` (which may notify), `act` must leave
// `holds` true and raise OnChange exactly `notifications` times.
template <typename T>
struct SetterCase {
    // Streamed into every failure message, so a failing row of a table can be found by its text.
    const char *name;
    // Optional setup, run before OnChange is attached, so its own notifications are never counted;
    // an empty std::function tests false and is skipped.
    std::function<void(T &)> prepare;
    // The one step under test; each OnChange it raises is counted.
    std::function<void(T &)> act;
    // Reads the object after act through its const getters only.
    std::function<bool(const T &)> holds;
    // Exact count expected from act alone; 0 means the stored value already compared equal, or the
    // input was refused.
    int notifications;
};

// Each row gets its own freshly constructed object, so no row sees state left by another.
template <typename T>
void runSetterCases(const std::vector<SetterCase<T>> &cases)
{
    for (const SetterCase<T> &c : cases) {
        // Default construction gives the values the "defaults" rows check, and prepare builds on
        // them.
        T object;
        if (c.prepare)
            c.prepare(object);
        int raised = 0;
        // The handler is attached only after prepare, so prepare's notifications are not counted;
        // it captures object and raised by reference, and both live until the row ends.
        object.OnChange = [&](TNotifier *sender) {
            // The sender must be the object itself; the band and label rows depend on this,
            // because their nested changes must arrive with the scale as sender.
            EXPECT_EQ(sender, &object) << c.name;
            ++raised;
        };
        c.act(object);
        // holds runs after act, so it sees the value as clamped or refused, not as passed.
        EXPECT_TRUE(c.holds(object)) << c.name;
        // Checked per row, so one wrong count names its row through c.name.
        EXPECT_EQ(raised, c.notifications) << c.name;
    }
}

// Needle rows: SetIdx raises values below 1 to 1 (-5 gives 1), SetWidth raises values below 1 to 1
// (0.5 gives 1), and Value and Radius are stored as given, even 500 and -9; a value that clamps to
// what is already stored raises nothing, as with Width 0.5 while 1.
TEST(NeedleSetters, LimitsAndNotifications)
{
    using C = SetterCase<TNeedle>;
    // clang-format off
    runSetterCases<TNeedle>({
        C{"fields start at zero", {}, [](TNeedle &) {},
          [](const TNeedle &n) {
              // The starting Idx of 0 lies below the limit SetIdx applies, so that limit holds
              // only for values passed through the setter.
              return n.Idx() == 0 && n.Width() == 0 && n.Radius() == 0 && n.Value() == 0
                  && n.Color() == 0 && !n.Enabled();
          },
          0},
        C{"Idx 2 is stored", {}, [](TNeedle &n) { n.SetIdx(2); },
          [](const TNeedle &n) { return n.Idx() == 2; }, 1},
        C{"Idx 0 while 0 does nothing", {}, [](TNeedle &n) { n.SetIdx(0); },
          [](const TNeedle &n) { return n.Idx() == 0; }, 0},
        C{"Idx below 1 becomes 1", {}, [](TNeedle &n) { n.SetIdx(-5); },
          [](const TNeedle &n) { return n.Idx() == 1; }, 1},
        C{"Idx 7 while 3 stores 3 and still notifies", [](TNeedle &n) { n.SetIdx(3); },
          [](TNeedle &n) { n.SetIdx(7); }, [](const TNeedle &n) { return n.Idx() == 3; }, 1},
        C{"Idx 3 while 3 does nothing", [](TNeedle &n) { n.SetIdx(3); },
          [](TNeedle &n) { n.SetIdx(3); }, [](const TNeedle &n) { return n.Idx() == 3; }, 0},
        C{"Width 0.5 becomes 1", {}, [](TNeedle &n) { n.SetWidth(0.5f); },
          [](const TNeedle &n) { return n.Width() == 1.0f; }, 1},
        C{"Width 1 while 1 notifies nobody", [](TNeedle &n) { n.SetWidth(1); },
          [](TNeedle &n) { n.SetWidth(1.0f); }, [](const TNeedle &n) { return n.Width() == 1; },
          0},
        C{"Width 0.5 while 1 clamps to the same and notifies nobody",
          [](TNeedle &n) { n.SetWidth(1); }, [](TNeedle &n) { n.SetWidth(0.5f); },
          [](const TNeedle &n) { return n.Width() == 1; }, 0},
        C{"Width 2.5 is stored", {}, [](TNeedle &n) { n.SetWidth(2.5f); },
          [](const TNeedle &n) { return n.Width() == 2.5f; }, 1},
        C{"Value is not clamped to a scale", {}, [](TNeedle &n) { n.SetValue(500); },
          [](const TNeedle &n) { return n.Value() == 500; }, 1},
        C{"Value equal notifies nobody", [](TNeedle &n) { n.SetValue(30); },
          [](TNeedle &n) { n.SetValue(30); }, [](const TNeedle &n) { return n.Value() == 30; },
          0},
        C{"Radius negative is kept", {}, [](TNeedle &n) { n.SetRadius(-9); },
          [](const TNeedle &n) { return n.Radius() == -9; }, 1},
        C{"Color", {}, [](TNeedle &n) { n.SetColor(clRed); },
          [](const TNeedle &n) { return n.Color() == clRed; }, 1},
        C{"Enabled", {}, [](TNeedle &n) { n.SetEnabled(true); },
          [](const TNeedle &n) { return n.Enabled(); }, 1},
        C{"Enabled equal", {}, [](TNeedle &n) { n.SetEnabled(false); },
          [](const TNeedle &n) { return !n.Enabled(); }, 0},
    });
    // clang-format on
}

// Base settings rows: the cases map -10, -1, 181 and 200 for either gradient angle to 180, keep 0
// and 90, and let EdgePenSize take even -40.
TEST(BaseSettingsSetters, LimitsAndNotifications)
{
    using C = SetterCase<TBaseSettings>;
    // clang-format off
    runSetterCases<TBaseSettings>({
        C{"defaults", {}, [](TBaseSettings &) {},
          [](const TBaseSettings &b) {
              // Defaults: all four colours clBackground, fill and line join on, pen size 3, both
              // angles 0; the "equal" rows below repeat these values and expect no notification.
              return b.GradientColor1() == clBackground && b.GradientColor2() == clBackground
                  && b.EdgeGradientColor1() == clBackground
                  && b.EdgeGradientColor2() == clBackground && b.GradientFill()
                  && !b.ImageActiveIs() && b.EdgePenLineJoin() && b.EdgePenSize() == 3
                  && b.EdgeGradientAngle() == 0 && b.GradientAngle() == 0;
          },
          0},
        C{"GradientAngle -10 becomes 180", {}, [](TBaseSettings &b) { b.SetGradientAngle(-10); },
          [](const TBaseSettings &b) { return b.GradientAngle() == 180; }, 1},
        C{"GradientAngle 200 becomes 180", {}, [](TBaseSettings &b) { b.SetGradientAngle(200); },
          [](const TBaseSettings &b) { return b.GradientAngle() == 180; }, 1},
        C{"GradientAngle 90 is stored", {}, [](TBaseSettings &b) { b.SetGradientAngle(90); },
          [](const TBaseSettings &b) { return b.GradientAngle() == 90; }, 1},
        C{"GradientAngle 0 while 0 does nothing", {},
          [](TBaseSettings &b) { b.SetGradientAngle(0); },
          [](const TBaseSettings &b) { return b.GradientAngle() == 0; }, 0},
        C{"GradientAngle -1 while 180 clamps to the same and notifies nobody",
          [](TBaseSettings &b) { b.SetGradientAngle(180); },
          [](TBaseSettings &b) { b.SetGradientAngle(-1); },
          [](const TBaseSettings &b) { return b.GradientAngle() == 180; }, 0},
        C{"EdgeGradientAngle -10 becomes 180", {},
          [](TBaseSettings &b) { b.SetEdgeGradientAngle(-10); },
          [](const TBaseSettings &b) { return b.EdgeGradientAngle() == 180; }, 1},
        C{"EdgeGradientAngle 181 becomes 180", {},
          [](TBaseSettings &b) { b.SetEdgeGradientAngle(181); },
          [](const TBaseSettings &b) { return b.EdgeGradientAngle() == 180; }, 1},
        C{"EdgePenSize has no limit", {}, [](TBaseSettings &b) { b.SetEdgePenSize(-40); },
          [](const TBaseSettings &b) { return b.EdgePenSize() == -40; }, 1},
        C{"EdgePenSize equal", {}, [](TBaseSettings &b) { b.SetEdgePenSize(3); },
          [](const TBaseSettings &b) { return b.EdgePenSize() == 3; }, 0},
        C{"GradientFill off", {}, [](TBaseSettings &b) { b.SetGradientFill(false); },
          [](const TBaseSettings &b) { return !b.GradientFill(); }, 1},
        C{"EdgePenLineJoin off", {}, [](TBaseSettings &b) { b.SetEdgePenLineJoin(false); },
          [](const TBaseSettings &b) { return !b.EdgePenLineJoin(); }, 1},
        C{"ImageActiveIs notifies", {}, [](TBaseSettings &b) { b.SetImageActiveIs(true); },
          [](const TBaseSettings &b) { return b.ImageActiveIs(); }, 1},
        C{"colours", {},
          [](TBaseSettings &b) {
              // Three of these four calls differ from the clBackground default, so the row expects
              // 3 notifications, not 4.
              b.SetGradientColor1(clRed);
              b.SetGradientColor2(clRed);
              b.SetEdgeGradientColor1(clBackground); // equal: nothing
              b.SetEdgeGradientColor2(clWhite);
          },
          [](const TBaseSettings &b) {
              return b.GradientColor1() == clRed && b.GradientColor2() == clRed
                  && b.EdgeGradientColor2() == clWhite;
          },
          3},
    });
    // clang-format on
}

// Scale rows: SetMinValue must land strictly below MaxValue and SetMaxValue strictly above
// MinValue; a refused value changes nothing and raises nothing. Most other numbers are stored as
// given, and changes inside bands and labels arrive with the scale as sender.
TEST(ScaleSetters, LimitsAndNotifications)
{
    using C = SetterCase<TScale>;
    // clang-format off
    runSetterCases<TScale>({
        C{"defaults", {}, [](TScale &) {},
          [](const TScale &s) {
              // The range rows below measure against these defaults: with 0..114, MinValue 200 and
              // 114 are refused and 10 is taken, while MaxValue 0 and -5 are refused and 0.5 is
              // taken.
              return s.Enabled() && s.LinesMajorColor() == clRed
                  && s.LinesMajorInnerRadius() == 0 && s.LinesMajorOuterRadius() == 80
                  && s.LinesMajorWidth() == 2 && s.NumbersColor() == clBlack
                  && s.NumbersFormat().empty() && s.NumbersRadius() == 310
                  && s.NumbersRotation() == 0 && s.MinValue() == 0 && s.MaxValue() == 114
                  && s.ArcStart() == 245 && s.ArcSweep() == 50 && s.ArcRadius() == 290
                  && s.ArcWidth() == 2 && s.ArcColor() == clBlack && s.CenterX() == 0
                  && s.CenterY() == 0 && s.Multip() == 1 && s.ClRectSize() == Size{0, 0}
                  && s.Version() == "1.0.0";
          },
          0},
        C{"MinValue 200 above MaxValue 114 is refused", {},
          [](TScale &s) { s.SetMinValue(200); }, [](const TScale &s) { return s.MinValue() == 0; },
          0},
        C{"MinValue equal to MaxValue is refused", {}, [](TScale &s) { s.SetMinValue(114); },
          [](const TScale &s) { return s.MinValue() == 0; }, 0},
        C{"MinValue NaN is refused", {}, [](TScale &s) { s.SetMinValue(kNaN); },
          [](const TScale &s) { return s.MinValue() == 0; }, 0},
        C{"MinValue 10 is taken", {}, [](TScale &s) { s.SetMinValue(10); },
          [](const TScale &s) { return s.MinValue() == 10; }, 1},
        C{"MaxValue 0 while MinValue 0 is refused", {}, [](TScale &s) { s.SetMaxValue(0); },
          [](const TScale &s) { return s.MaxValue() == 114; }, 0},
        C{"MaxValue below MinValue is refused", {}, [](TScale &s) { s.SetMaxValue(-5); },
          [](const TScale &s) { return s.MaxValue() == 114; }, 0},
        C{"MaxValue 0.5 is taken", {}, [](TScale &s) { s.SetMaxValue(0.5f); },
          [](const TScale &s) { return s.MaxValue() == 0.5f; }, 1},
        C{"MaxValue equal notifies nobody", {}, [](TScale &s) { s.SetMaxValue(114); },
          [](const TScale &s) { return s.MaxValue() == 114; }, 0},
        C{"ArcStart", {}, [](TScale &s) { s.SetArcStart(250.5f); },
          [](const TScale &s) { return s.ArcStart() == 250.5f; }, 1},
        C{"ArcSweep equal", {}, [](TScale &s) { s.SetArcSweep(50); },
          [](const TScale &s) { return s.ArcSweep() == 50; }, 0},
        C{"ArcRadius negative is kept", {}, [](TScale &s) { s.SetArcRadius(-1); },
          [](const TScale &s) { return s.ArcRadius() == -1; }, 1},
        C{"a NaN always counts as a change", [](TScale &s) { s.SetCenterX(kNaN); },
          [](TScale &s) { s.SetCenterX(kNaN); },
          [](const TScale &s) { return std::isnan(s.CenterX()); }, 1},
        C{"Multip accepts any value", {}, [](TScale &s) { s.SetMultip(-3); },
          [](const TScale &s) { return s.Multip() == -3; }, 1},
        C{"Multip 1 while 1", {}, [](TScale &s) { s.SetMultip(1); },
          [](const TScale &s) { return s.Multip() == 1; }, 0},
        C{"NumbersFormat compares whole texts", [](TScale &s) { s.SetNumbersFormat("%d"); },
          [](TScale &s) { s.SetNumbersFormat("%d"); },
          [](const TScale &s) { return s.NumbersFormat() == "%d"; }, 0},
        C{"the other values", {},
          [](TScale &s) {
              // Eleven setters, each given a value that differs from its default, hence the 11
              // notifications; CenterX is left out because the NaN row already covers it.
              s.SetEnabled(false);
              s.SetLinesMajorColor(clWhite);
              s.SetLinesMajorInnerRadius(247);
              s.SetLinesMajorOuterRadius(257);
              s.SetLinesMajorWidth(3);
              s.SetNumbersColor(clWhite);
              s.SetNumbersRadius(266);
              s.SetNumbersRotation(90);
              s.SetArcWidth(3);
              s.SetArcColor(clWhite);
              s.SetCenterY(285);
          },
          [](const TScale &s) {
              return !s.Enabled() && s.LinesMajorColor() == clWhite
                  && s.LinesMajorInnerRadius() == 247 && s.LinesMajorOuterRadius() == 257
                  && s.LinesMajorWidth() == 3 && s.NumbersColor() == clWhite
                  && s.NumbersRadius() == 266 && s.NumbersRotation() == 90
                  && s.ArcWidth() == 3 && s.ArcColor() == clWhite && s.CenterY() == 285;
          },
          11},
        C{"a whole font always notifies", {}, [](TScale &s) { s.SetFont(s.scFont()); },
          [](const TScale &) { return true; }, 1},
        C{"a font's own size notifies nobody", {}, [](TScale &s) { s.scFont().points = 31; },
          [](const TScale &s) { return s.scFont().points == 31; }, 0},
        C{"ClRectSize through its setter notifies", {},
          [](TScale &s) { s.SetClRectSize({264, 105}); },
          [](const TScale &s) { return s.ClRectSize() == Size{264, 105}; }, 1},
        C{"a band's change arrives as the scale's", {},
          [](TScale &s) { s.Alert2()->SetRadius(10); },
          [](const TScale &s) { return s.Alert2()->Radius() == 10; }, 1},
        C{"a label's change arrives as the scale's", {},
          [](TScale &s) { s.Text5()->SetValue("145000000Hz"); },
          [](const TScale &) { return true; }, 1},
        C{"a disabled label still notifies", {},
          [](TScale &s) { s.Text1()->SetColor(clWhite); },
          [](const TScale &s) { return !s.Text1()->Enabled(); }, 1},
        C{"band and label setters copy nothing and notify", {},
          [](TScale &s) {
              // Both sources differ from the scale's own band and label, yet the scale keeps
              // Alert3 radius 70 and an empty Text4 value: these setters copy nothing and still
              // notify once each, so 2 in all.
              TAlert otherBand;
              otherBand.SetRadius(1);
              s.SetAlert3(otherBand);
              TText otherText;
              otherText.SetValue("other");
              s.SetText4(otherText);
          },
          [](const TScale &s) {
              return s.Alert3()->Radius() == 70 && s.Text4()->Value().empty();
          },
          2},
    });
    // clang-format on
}

// Band rows: the six published setters notify on change, while the range, arc and centre values
// are stored without notifying; the range still refuses a MinValue not below MaxValue.
TEST(AlertSetters, LimitsAndNotifications)
{
    using C = SetterCase<TAlert>;
    // clang-format off
    runSetterCases<TAlert>({
        C{"defaults", {}, [](TAlert &) {},
          [](const TAlert &a) {
              // The drawing range starts empty at 0..0, so SetMinValue(5) below finds no MaxValue
              // above it and is refused.
              return !a.Enabled() && a.StartValue() == 0 && a.EndValue() == 100
                  && a.Radius() == 70 && a.Size() == 4 && a.Color() == clGreen
                  && a.MinValue() == 0 && a.MaxValue() == 0 && a.ArcStart() == 0
                  && a.ArcSweep() == 0 && a.Center() == Point{0, 0};
          },
          0},
        C{"published values notify",
          {},
          [](TAlert &a) {
              // Six setters, each given a non-default value, so one notification apiece.
              a.SetEnabled(true);
              a.SetStartValue(54);
              a.SetEndValue(114);
              a.SetRadius(249);
              a.SetSize(5);
              a.SetColor(clRed);
          },
          [](const TAlert &a) {
              return a.Enabled() && a.StartValue() == 54 && a.EndValue() == 114
                  && a.Radius() == 249 && a.Size() == 5 && a.Color() == clRed;
          },
          6},
        C{"equal values notify nobody", {},
          [](TAlert &a) {
              // Each call repeats its default (end 100, radius 70, green), so nothing is raised.
              a.SetEndValue(100);
              a.SetRadius(70);
              a.SetColor(clGreen);
          },
          [](const TAlert &) { return true; }, 0},
        C{"drawing parameters never notify", {},
          [](TAlert &a) {
              // MaxValue is set first: against the empty 0..0 range, MinValue 10 would be refused
              // unless MaxValue already stood at 114. Assigning through Center() bypasses the
              // setters entirely.
              a.SetMaxValue(114);
              a.SetMinValue(10);
              a.SetArcStart(245);
              a.SetArcSweep(50);
              a.Center() = {132, 285};
          },
          [](const TAlert &a) {
              return a.MaxValue() == 114 && a.MinValue() == 10 && a.ArcStart() == 245
                  && a.ArcSweep() == 50 && a.Center() == Point{132, 285};
          },
          0},
        C{"MinValue not below MaxValue is refused", {}, [](TAlert &a) { a.SetMinValue(5); },
          [](const TAlert &a) { return a.MinValue() == 0; }, 0},
        C{"MaxValue not above MinValue is refused", {}, [](TAlert &a) { a.SetMaxValue(-1); },
          [](const TAlert &a) { return a.MaxValue() == 0; }, 0},
    });
    // clang-format on
}

// Label rows: seven published setters notify on change; text is compared in full, so a trailing
// space counts as a change; SetFont always notifies, while editing the returned font in place does
// not.
TEST(TextSetters, LimitsAndNotifications)
{
    using C = SetterCase<TText>;
    // clang-format off
    runSetterCases<TText>({
        C{"defaults", {}, [](TText &) {},
          [](const TText &t) {
              return !t.Enabled() && t.PosX() == 0 && t.PosY() == 0 && t.Radius() == 70
                  && t.Size() == 4 && t.Color() == clGreen && t.Value().empty();
          },
          0},
        C{"published values notify", {},
          [](TText &t) {
              // Seven setters, all given non-default values, hence seven notifications.
              t.SetEnabled(true);
              t.SetPosX(22);
              t.SetPosY(93);
              t.SetRadius(65);
              t.SetSize(3);
              t.SetColor(clLime);
              t.SetValue("RX1");
          },
          [](const TText &t) {
              return t.Enabled() && t.PosX() == 22 && t.PosY() == 93 && t.Radius() == 65
                  && t.Size() == 3 && t.Color() == clLime && t.Value() == "RX1";
          },
          7},
        C{"the text it already holds raises nothing", [](TText &t) { t.SetValue("S9+10 -63 dBm"); },
          [](TText &t) { t.SetValue("S9+10 -63 dBm"); },
          [](const TText &) { return true; }, 0},
        C{"a text differing only at its end is a change", [](TText &t) { t.SetValue("RX1"); },
          [](TText &t) { t.SetValue("RX1 "); },
          [](const TText &t) { return t.Value() == "RX1 "; }, 1},
        C{"a whole font always notifies", {}, [](TText &t) { t.SetFont(t.scFont()); },
          [](const TText &) { return true; }, 1},
        C{"a font's own size notifies nobody", {}, [](TText &t) { t.scFont().points = 20; },
          [](const TText &t) { return t.scFont().points == 20; }, 0},
    });
    // clang-format on
}

// A settings object whose switch the test works directly.
class SwitchedObject : public TNotifier
{
public:
    // Empty override; this test never copies the object.
    void Assign(const TNotifier &) override { }
    using TNotifier::SetNotifying;
    // Writes through the base class's Store, the path the switch controls, into a plain int field.
    void Set(int value) { Store(m_value, value); }
    int Value() const { return m_value; }

private:
    // Starts at 0, so Set(5) is a real change.
    int m_value = 0;
};

TEST(NotificationSwitch, OffStoresWithoutRaising)
{
    SwitchedObject object;
    int raised = 0;
    object.OnChange = [&](TNotifier *) { ++raised; };
    // With the switch off, Store still writes the value but raises nothing.
    object.SetNotifying(false);
    object.Set(5);
    EXPECT_EQ(object.Value(), 5);
    EXPECT_EQ(raised, 0);
    // Turning the switch on raises nothing by itself, and 5 now compares equal to the stored 5.
    object.SetNotifying(true);
    object.Set(5);
    EXPECT_EQ(raised, 0) << "equal after the switch goes on: still nothing";
    object.Set(6);
    EXPECT_EQ(raised, 1);
}

TEST(NotificationSwitch, IsOnOnceConstructionHasSetTheDefaults)
{
    // The constructors set their defaults with the switch off; afterwards the first real
    // change is raised.
    struct Case {
        const char *name;
        std::function<int()> raisedByFirstChange;
    };
    // Generic lambda: attaches a counter, applies the change, and returns how many notifications
    // it raised.
    const auto counting = [](TNotifier &object, auto change) {
        int raised = 0;
        object.OnChange = [&](TNotifier *) { ++raised; };
        change();
        return raised;
    };
    // Each change differs from its default (arc radius 290 to 1, band and label size 4 to 1,
    // needle radius 0 to 1, pen size 3 to 1), so a count of 1 shows the switch is on; had a
    // constructor left it off, the count would be 0.
    const Case cases[] = {
        {"scale",
         [&] {
             TScale s;
             return counting(s, [&] { s.SetArcRadius(1); });
         }},
        {"band",
         [&] {
             TAlert a;
             return counting(a, [&] { a.SetSize(1); });
         }},
        {"label",
         [&] {
             TText t;
             return counting(t, [&] { t.SetSize(1); });
         }},
        {"needle",
         [&] {
             TNeedle n;
             return counting(n, [&] { n.SetRadius(1); });
         }},
        {"base",
         [&] {
             TBaseSettings b;
             return counting(b, [&] { b.SetEdgePenSize(1); });
         }},
    };
    // Each object is built inside its lambda, so construction finishes before any handler is
    // attached.
    for (const Case &c : cases)
        EXPECT_EQ(c.raisedByFirstChange(), 1) << c.name;
}

TEST(Assign, WhatEachClassCopies)
{
    TBaseSettings base;
    TBaseSettings other;
    other.SetImageActiveIs(true);
    other.SetEdgePenSize(9);
    int raised = 0;
    base.OnChange = [&](TNotifier *) { ++raised; };
    // Base settings Assign copies only ImageActiveIs and raises nothing, so EdgePenSize stays at
    // its default 3 despite the source's 9.
    base.Assign(other);
    EXPECT_TRUE(base.ImageActiveIs()) << "only ImageActiveIs is copied";
    EXPECT_EQ(base.EdgePenSize(), 3);
    EXPECT_EQ(raised, 0) << "and nothing is notified";

    TNeedle needle;
    TNeedle source;
    source.SetIdx(2);
    source.SetWidth(3);
    source.SetRadius(255);
    source.SetValue(42);
    source.SetColor(clWhite);
    source.SetEnabled(true);
    raised = 0;
    needle.OnChange = [&](TNotifier *) { ++raised; };
    // A needle's Assign copies all six fields but raises one notification for the whole copy, not
    // one per field.
    needle.Assign(source);
    EXPECT_EQ(needle.Idx(), 2);
    EXPECT_EQ(needle.Width(), 3);
    EXPECT_EQ(needle.Radius(), 255);
    EXPECT_EQ(needle.Value(), 42);
    EXPECT_EQ(needle.Color(), clWhite);
    EXPECT_TRUE(needle.Enabled());
    EXPECT_EQ(raised, 1) << "a needle notifies once for the whole copy";
    // The second copy finds every field already equal.
    needle.Assign(source);
    EXPECT_EQ(raised, 1) << "copying equal values notifies nobody";
}

TEST(Assign, BaseSettingsRefuseAnotherClass)
{
    TBaseSettings base;
    TNeedle needle;
    // Both directions throw std::bad_cast, the exception a failed dynamic_cast to a reference
    // throws.
    EXPECT_THROW(base.Assign(needle), std::bad_cast);
    EXPECT_THROW(needle.Assign(base), std::bad_cast);
}

// The gauge's setters take an object by value-like reference but keep their own owned objects at
// the same addresses; what each setter copies differs by class.
TEST(GaugeOwnership, OwnedObjectsStayInPlace)
{
    test::TestGauge gauge;
    // The TestGauge starts at Idx 1 and version "1.0.0".
    EXPECT_EQ(gauge.Idx(), 1);
    EXPECT_EQ(gauge.Version(), "1.0.0");
    // Pointers are taken before the setters run, to show afterwards that the gauge still owns the
    // same objects.
    TScale *scale = gauge.Scale();
    TNeedle *needle = gauge.Neddle2();
    TBaseSettings *base = gauge.BaseSettings();
    TScale otherScale;
    otherScale.SetArcRadius(5);
    gauge.SetScale(otherScale);
    TNeedle otherNeedle;
    otherNeedle.SetValue(80);
    gauge.SetNeddle2(otherNeedle);
    gauge.SetBaseSettings(TBaseSettings());
    EXPECT_EQ(gauge.Scale(), scale);
    EXPECT_EQ(gauge.Neddle2(), needle);
    EXPECT_EQ(gauge.BaseSettings(), base);
    // 290 is the scale's default ArcRadius; otherScale's 5 never arrives.
    EXPECT_EQ(scale->ArcRadius(), 290) << "the scale copies nothing";
    EXPECT_EQ(needle->Value(), 80) << "a needle copies its values";
    // The three needles are distinct objects, so setting Neddle2 cannot reach the other two.
    EXPECT_NE(gauge.Neddle1(), gauge.Neddle2());
    EXPECT_NE(gauge.Neddle2(), gauge.Neddle3());
}

} // namespace
} // namespace dialora
