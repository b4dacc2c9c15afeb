// The readout of the meter window: level and frequency replies as the user sees them.

#include "FakeDesktopServices.h"

#include "controls/KemSMeter.h"
#include "frmMain/MainForm.h"
#include "numeric/Convert.h"
#include "platform/qt/ErrorReport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>

namespace dialora {
namespace {

using test::FakeDesktopServices;

// The fixture builds a desktop with the host's process and window and a meter form that has no
// link; tests feed replies straight to its controller.
class ReadoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        desktop.addProcess(100, "ObrinRGX");
        desktop.addProcess(200, "Dialora");
        desktop.addWindow({10, 100, "Obrin RGX", true, {100, 50, 600, 400}});
        meter = std::make_unique<TMainForm>(desktop);
    }
    // Restores the locale captured when the fixture was built, since restartUnder and some tests
    // change the default.
    void TearDown() override { QLocale::setDefault(savedLocale); }

    TText *status() const { return meter->gauge().Scale()->Text3(); }
    TText *frequencyLine() const { return meter->gauge().Scale()->Text5(); }

    // A meter started under `locale` (the decimal mark is taken at start-up).
    void restartUnder(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        meter = std::make_unique<TMainForm>(desktop);
    }

    const QLocale savedLocale;
    FakeDesktopServices desktop;
    std::unique_ptr<TMainForm> meter;
};

// value is the level field of a reply; pointText and commaText are the status texts expected under
// a '.' locale and a ',' locale; colour is expected under both.
struct LevelCase {
    const char *value;
    bool bicolor;
    const char *pointText;
    const char *commaText;
    TColor colour;
};

class LevelTextTest : public ReadoutTest, public ::testing::WithParamInterface<LevelCase>
{ };

TEST_P(LevelTextTest, StatusLineUnderBothDecimalMarks)
{
    const LevelCase &c = GetParam();
    const struct {
        QLocale locale;
        const char *text;
    } locales[] = {{QLocale(QLocale::English, QLocale::UnitedStates), c.pointText},
                   {QLocale(QLocale::German, QLocale::Germany), c.commaText}};
    // The meter is restarted for each locale so the same reply is checked under both marks.
    for (const auto &l : locales) {
        restartUnder(l.locale);
        // Set after each restart because the new form comes with its own controller and settings.
        meter->controller().settings().dBmTextBicolor = c.bicolor;
        meter->controller().handleLevel(c.value);
        EXPECT_EQ(status()->Value(), l.text) << c.value;
        EXPECT_EQ(status()->Color(), c.colour) << c.value;
    }
}

// -130.0 shows as -121.1, the floor of the readout. -73.0 is S9 and green, while -72.9 just above
// it turns red when bicolor is on. A reply written with ',' parses too. With bicolor off the text
// is white.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTextTest,
    ::testing::Values(LevelCase{"-00000130.0", true, "S0 -121.1 dBm", "S0 -121,1 dBm", clGreen},
                      LevelCase{"-00000073.0", true, "S9 -73.0 dBm", "S9 -73,0 dBm", clGreen},
                      LevelCase{"-00000072.9", true, "S9 -72.9 dBm", "S9 -72,9 dBm", clRed},
                      LevelCase{"-00000073.1", true, "S8 -73.1 dBm", "S8 -73,1 dBm", clGreen},
                      LevelCase{"-00000073,1", true, "S8 -73.1 dBm", "S8 -73,1 dBm", clGreen},
                      LevelCase{"-00000023.0", false, "S9+60 -23.0 dBm", "S9+60 -23,0 dBm",
                                clWhite},
                      LevelCase{"+00000000.0", false, "S9+60 0.0 dBm", "S9+60 0,0 dBm", clWhite}));

TEST_F(ReadoutTest, LevelIsParsedWithEitherMarkUnderEitherLocale)
{
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        restartUnder(locale);
        // parseLevel takes both marks whatever the locale, so only the displayed mark depends on
        // it.
        EXPECT_FLOAT_EQ(meter->controller().parseLevel("-73.5"), -73.5f);
        EXPECT_FLOAT_EQ(meter->controller().parseLevel("-73,5"), -73.5f);
    }
}

TEST_F(ReadoutTest, LevelThatDoesNotConvertLeavesTheTargetAndAnEmptyStatus)
{
    // A good level first sets the target to -80, so the test can show that each failed conversion
    // leaves it there.
    meter->controller().handleLevel("-00000080.0");
    for (const char *bad :
         {"-000000x0.0", "          -", "1e999999999", "        nan", "-0000-080.0"}) {
        EXPECT_THROW(meter->controller().handleLevel(bad), ConvertError) << bad;
        EXPECT_EQ(meter->controller().needles().LevelTarget, -80.0f) << bad;
        EXPECT_TRUE(status()->Value().empty()) << bad;
    }
}

TEST_F(ReadoutTest, WithTheDbmTextOffEveryLevelEmptiesTheStatus)
{
    // With the dBm text off, any earlier status text is cleared, while the needle target still
    // follows the level.
    meter->controller().settings().dBmTextOn = false;
    status()->SetValue("RGX connected!");
    meter->controller().handleLevel("-00000073.5");
    EXPECT_TRUE(status()->Value().empty());
    EXPECT_EQ(meter->controller().needles().LevelTarget, -73.5f);
}

struct FrequencyCase {
    const char *value;
    // offset is added to the parsed frequency only when offsetOn is set; visible false empties the
    // line.
    bool offsetOn;
    quint64 offset;
    bool visible;
    const char *line;
};

class FrequencyLineTest : public ReadoutTest, public ::testing::WithParamInterface<FrequencyCase>
{ };

TEST_P(FrequencyLineTest, GroupedWithOffsetAndVisibility)
{
    const FrequencyCase &c = GetParam();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // points whatever the locale
    meter->controller().settings().QrgOffsetOn = c.offsetOn;
    meter->controller().settings().QrgOffset = c.offset;
    meter->controller().settings().QrgVisible = c.visible;
    // The preset text shows that the line is overwritten, or cleared when it is not visible.
    frequencyLine()->SetValue("Click Right Mouse button!");
    meter->controller().handleFrequency(c.value);
    EXPECT_EQ(frequencyLine()->Value(), c.line);
}

constexpr quint64 kMax = std::numeric_limits<quint64>::max();

// 7074000 + 100000000 shows as 107.074.000Hz, in groups of three joined by '.'. In the wrap case,
// 2 + 18446744073709551615 = 2^64 + 1, which is 1.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, FrequencyLineTest,
    ::testing::Values(FrequencyCase{"00007074000", false, 100000000, true, "7.074.000Hz"},
                      FrequencyCase{"00007074000", true, 100000000, true, "107.074.000Hz"},
                      FrequencyCase{"00000000000", true, 0, true, "0Hz"},
                      FrequencyCase{"00000000999", true, 0, true, "999Hz"},
                      FrequencyCase{"00000001000", true, 0, true, "1.000Hz"},
                      FrequencyCase{"99999999999", true, 0, true, "99.999.999.999Hz"},
                      FrequencyCase{"00000000000", true, kMax, true,
                                    "18.446.744.073.709.551.615Hz"},
                      // The offset wraps modulo 2^64.
                      FrequencyCase{"00000000002", true, kMax, true, "1Hz"},
                      FrequencyCase{"00007074000", true, 100000000, false, ""}));

TEST_F(ReadoutTest, FrequencyThatDoesNotConvertKeepsTheLine)
{
    frequencyLine()->SetValue("7.074.000Hz");
    // A sign and a trailing letter both throw before the line is touched.
    EXPECT_THROW(meter->controller().handleFrequency("-0000707400"), ConvertError);
    EXPECT_THROW(meter->controller().handleFrequency("0000707400x"), ConvertError);
    EXPECT_EQ(frequencyLine()->Value(), "7.074.000Hz");
}

TEST_F(ReadoutTest, PeakNeedleFollowsHoldsThenSinks)
{
    TNeedle *level = meter->gauge().Neddle1();
    TNeedle *peak = meter->gauge().Neddle2();
    peak->SetEnabled(true);
    // The timer is stopped so that only the calls below move the needles and count the hold.
    meter->timer(MeterTimer::Tick).stop();
    meter->controller().needles().PeakResetDue = false;
    // The peak state is cleared so the hold starts from zero.
    meter->controller().needles().PeakHeldMs = 0;

    // Following: the level rises and the peak rises with it.
    meter->controller().needles().LevelTarget = -73.0f;
    while (meter->controller().needles().LevelShown != meter->controller().needles().LevelTarget)
        meter->controller().moveNeedles();
    // -73 dBm (S9) sits at 55 on the needle scale.
    EXPECT_EQ(level->Value(), 55.0f);
    EXPECT_EQ(peak->Value(), 55.0f);

    // Holding: the level falls, the peak stays for the hold time of 1000 ms.
    meter->controller().needles().LevelTarget = -121.0f;
    int ticks = 0;
    while (!meter->controller().needles().PeakResetDue) {
        // tick both counts hold time and moves the needles, since the level sinks to 0 during the
        // hold; 100 ticks for the 1000 ms hold.
        meter->controller().tick();
        ++ticks;
        if (!meter->controller().needles().PeakResetDue) {
            ASSERT_EQ(peak->Value(), 55.0f) << "after " << ticks << " ticks";
        }
        ASSERT_LE(ticks, 200);
    }
    EXPECT_EQ(ticks, 100);
    // -121 dBm is the bottom of the scale, 0.
    EXPECT_EQ(level->Value(), 0.0f);

    // Sinking: one scale unit per needle step until it meets the level.
    float before = peak->Value();
    for (int step = 0; step < 5; ++step) {
        meter->controller().moveNeedles();
        EXPECT_EQ(peak->Value(), before - 1);
        before = peak->Value();
    }
    while (peak->Value() > level->Value())
        meter->controller().moveNeedles();
    EXPECT_EQ(peak->Value(), level->Value());

    // A new rise lifts it again and restarts the hold.
    meter->controller().needles().PeakHeldMs = 500;
    meter->controller().needles().LevelTarget = -100.0f;
    // -100 dBm is above the current level, so a single step lifts the peak together with it.
    meter->controller().moveNeedles();
    EXPECT_EQ(peak->Value(), level->Value());
    EXPECT_EQ(meter->controller().needles().PeakHeldMs, 0u);
}

TEST_F(ReadoutTest, DisabledPeakNeedleStaysPut)
{
    TNeedle *peak = meter->gauge().Neddle2();
    peak->SetEnabled(false);
    peak->SetValue(10);
    meter->controller().needles().LevelTarget = -73.0f;
    // However the level needle moves, a disabled peak keeps the value set above.
    for (int i = 0; i < 20; ++i)
        meter->controller().moveNeedles();
    EXPECT_EQ(peak->Value(), 10.0f);
}

// The meter started under a locale from its environment, as the user's session sets it:
// digits and sign stay ASCII everywhere, only the decimal mark is the locale's, '.' where the
// locale's mark is neither '.' nor ','.
struct LocaleCase {
    const char *locale;
    char mark;
};

class ReadoutLocaleTest : public ::testing::TestWithParam<LocaleCase>
{ };

TEST_P(ReadoutLocaleTest, OnlyTheDecimalMarkFollowsTheLocale)
{
    const LocaleCase &c = GetParam();
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables are removed so that only LC_ALL and LANG set the probe's locale.
    for (const char *name : {"LANGUAGE", "LC_NUMERIC", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
    probe.setProcessEnvironment(environment);
    // The probe runs as its own process because the meter takes the locale from its environment at
    // start-up; READOUT_LOCALE_PROBE is a macro holding its path.
    probe.start(QStringLiteral(READOUT_LOCALE_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000)) << c.locale;
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    const QString mark = QString(QChar::fromLatin1(c.mark));
    // Only the two status lines carry the locale's mark; the parsed levels and the frequency line
    // stay ASCII with '.'.
    const QStringList expected{
        QStringLiteral("-73.5"),
        QStringLiteral("-73.5"),
        QStringLiteral("S8 -73") + mark + QStringLiteral("5 dBm"),
        QStringLiteral("S0 -121") + mark + QStringLiteral("1 dBm"),
        QStringLiteral("7.074.000Hz"),
    };
    // SkipEmptyParts drops the empty piece after the final newline.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              expected)
        << c.locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ReadoutLocaleTest,
    ::testing::Values(
        // Marks and digits of their own: the mark becomes '.'.
        LocaleCase{"ar_EG.UTF-8", '.'}, LocaleCase{"ar_SA.UTF-8", '.'},
        LocaleCase{"fa_IR.UTF-8", '.'}, LocaleCase{"ps_AF.UTF-8", '.'},
        LocaleCase{"ckb_IQ.UTF-8", '.'},
        // Digits of their own.
        LocaleCase{"mr_IN.UTF-8", '.'}, LocaleCase{"ne_NP.UTF-8", '.'},
        LocaleCase{"bn_IN.UTF-8", '.'}, LocaleCase{"my_MM.UTF-8", '.'},
        // A minus sign of their own.
        LocaleCase{"sv_SE.UTF-8", ','}, LocaleCase{"nb_NO.UTF-8", ','},
        LocaleCase{"fi_FI.UTF-8", ','}, LocaleCase{"lt_LT.UTF-8", ','},
        LocaleCase{"sl_SI.UTF-8", ','}, LocaleCase{"eu_ES.UTF-8", ','},
        LocaleCase{"hr_HR.UTF-8", ','},
        // A direction mark before the sign.
        LocaleCase{"ur_PK.UTF-8", '.'}, LocaleCase{"he_IL.UTF-8", '.'},
        LocaleCase{"ar_AE.UTF-8", '.'},
        // Plain ones.
        LocaleCase{"en_US.UTF-8", '.'}, LocaleCase{"de_DE.UTF-8", ','},
        LocaleCase{"de_CH.UTF-8", '.'}, LocaleCase{"C", '.'}),
    [](const ::testing::TestParamInfo<LocaleCase> &info) {
        // Test names use the part before the '.', for example ar_EG, because gtest accepts only
        // letters, digits and '_' in parameter names.
        return QString::fromLatin1(info.param.locale).section(u'.', 0, 0).toStdString();
    });

// ShowException defers the display to the event loop and allows one box at a time: repeats queued
// before the box opens and errors raised while it is open are dropped.
TEST(ErrorReportTest, OneBoxAtATime)
{
    QStringList shown;
    int open = 0;
    SetErrorDisplay([&](const QString &message) {
        ++open;
        shown.append(message);
        // While the box is open the meter keeps running and may fail again.
        ShowException(std::make_exception_ptr(ConvertError("again")));
        // Running events inside the display gives a reentrant display the chance to run, so the
        // test proves there is none.
        QCoreApplication::processEvents();
        --open;
    });
    for (int i = 0; i < 3; ++i)
        ShowException(std::make_exception_ptr(ConvertError("bad value")));
    QCoreApplication::processEvents();
    // A second round lets any display posted during the first one run as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("bad value")});

    // An exception that is not a ConvertError is shown with an empty message.
    ShowException(std::make_exception_ptr(std::runtime_error("not ours")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("bad value"), QString()}))
        << "a later error shows again; a foreign one without a text";
    // The display is reset because the lambda refers to this test's locals.
    SetErrorDisplay({});
}

} // namespace
} // namespace dialora
