/*
 * Tests with GoogleTest how LoadSettings, SaveSettings and SettingsPath find, read, write and
 * refuse the per-receiver settings file. Each SettingsTest fixture makes a temporary folder and
 * points APPDATA at it. It hands its ReportRecorder's function to every load and save, so each
 * message box shown is collected as a Report. Tests then compare the returned TMeterSettings, the
 * bytes on disk and the reports. The three helpers documentedDefaults, unusualSettings and
 * extremeSettings supply the reference values used throughout. Parameterised suites cover path
 * resolution, parsing rules, unreadable or garbage files, failed saves and the owner and
 * permission checks that decide whether a file may be read or written.
 */
#include "SettingsTestSupport.h"

#include "numeric/Convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <random>

using namespace dialora;
using namespace settings_test;

namespace {

// The defaults as documented, spelled out here rather than taken from the code under test.
TMeterSettings documentedDefaults()
{
    // Fields not set here (PeakActive, HostOffset, WindowLocked, Xfactor, QrgOffset) keep
    // TMeterSettings' own initial values. Loads of an empty or missing file are compared with this
    // result, so those initial values count as defaults too.
    TMeterSettings s;
    s.RxCount = 1;
    s.TickReadFromRgx = 20;
    s.TickRefreshNeedle = 50;
    s.TickResetPeak = 1000;
    s.StayOnTop = true;
    s.HostAddress = "255.255.255.255";
    s.HostPort = 6969;
    s.dBmTextOn = true;
    s.dBmTextBicolor = true;
    s.QrgOffsetOn = true;
    s.QrgVisible = true;
    return s;
}

// Every setting away from its default, and the booleans the other way round from there.
TMeterSettings unusualSettings()
{
    TMeterSettings s;
    s.RxCount = 3;
    s.TickReadFromRgx = 40;
    s.TickRefreshNeedle = 25;
    // Set to the largest 32-bit value. The load case "TickResetPeak=-1" reads back 4294967295, the
    // form the save writes for such large intervals.
    s.TickResetPeak = std::numeric_limits<std::uint32_t>::max();
    s.PeakActive = true;
    s.HostOffset = Point{-120, 35};
    s.StayOnTop = false;
    s.WindowLocked = true;
    s.HostAddress = "127.0.0.1";
    s.HostPort = 65535;
    s.Xfactor = -2;
    s.dBmTextOn = false;
    s.dBmTextBicolor = false;
    // The largest value a load accepts. The BadQrgOffsetTest case one above it,
    // 18446744073709551616, is reported and taken as 0.
    s.QrgOffset = std::numeric_limits<std::uint64_t>::max();
    s.QrgOffsetOn = false;
    s.QrgVisible = false;
    return s;
}

// Boundary values for each field: zero counts, an interval of 2147483648, the int extremes as host
// offset, an empty address and port 0. RoundTripTest saves these for Rx12 with gauge height 0 and
// compares the text with extreme.ini.
TMeterSettings extremeSettings()
{
    TMeterSettings s;
    s.RxCount = 0;
    // 2147483648 is 2^31, one above the largest signed 32-bit value, so it must survive as
    // unsigned through save and load.
    s.TickReadFromRgx = 2147483648u;
    s.TickRefreshNeedle = 0;
    s.TickResetPeak = 1;
    s.HostOffset = Point{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    s.StayOnTop = true;
    // An empty address must come back empty: the malformed-value case "empty IpAddress is taken as
    // it is" shows an empty value replaces the default rather than being ignored.
    s.HostAddress = std::string();
    s.HostPort = 0;
    s.Xfactor = 60;
    s.dBmTextOn = true;
    s.dBmTextBicolor = true;
    s.QrgOffset = 0;
    s.QrgOffsetOn = true;
    s.QrgVisible = true;
    return s;
}

// The sections a save writes after [Needles] when they hold the defaults, with the gauge 105
// pixels high.
QByteArray defaultSectionsAfterNeedles()
{
    // Height=105 comes from the fixture's save(), which always passes 105 as the gauge height; a
    // load never reads Height back. Each section is followed by two blank lines, the "\n\n" before
    // the next header.
    return "[Form]\n"
           "RGX_SM_offset_X=0\n"
           "RGX_SM_offset_Y=0\n"
           "StayOnTop=1\n"
           "WindowLocked=0\n"
           "Height=105\n"
           "Xfactor=0\n"
           "\n\n"
           "[RGXIpData]\n"
           "IpAddress=255.255.255.255\n"
           "IpPort=6969\n"
           "\n\n"
           "[dBmText]\n"
           "State=1\n"
           "Color=1\n"
           "\n\n"
           "[Qrg]\n"
           "QrgOffset=0\n"
           "Offset=1\n"
           "Visible=1\n";
}

// What a first save of the defaults writes for a receiver.
QByteArray firstFile(const QByteArray &rxName)
{
    // The first section is named after the receiver and holds Idx=1, the default RxCount. Keys
    // appear in exactly this order, so any change to the save's key order breaks
    // FirstSaveCreatesTheFolderAndWritesEveryKeyInOrder.
    return "[" + rxName
        + "]\n"
          "Idx=1\n"
          "\n\n"
          "[Needles]\n"
          "TickReadFromRgx=20\n"
          "TickRefreshNeedle=50\n"
          "TickResetPeak=1000\n"
          "PeakActive=0\n"
          "\n\n"
        + defaultSectionsAfterNeedles();
}

// Appended to the application-data folder; with "/Dialora_Rx1.ini" it makes the 31-character tail
// that appDataForPathLength subtracts.
const QString kSettingsFolder = QStringLiteral("/Tarvik/Dialora");

// Members are built in declaration order, so the temporary folder exists before APPDATA is set to
// its path; they are destroyed in reverse, the recorder and guard before the folder.
class SettingsTest : public ::testing::Test
{
protected:
    // Matches where SettingsPath resolves when APPDATA is set and not empty, per the first
    // SettingsPathTest case.
    QString settingsFolder() const { return m_appData.path() + kSettingsFolder; }

    QString settingsFile(const QString &rxName = QStringLiteral("Rx1")) const
    {
        // For example, an application-data folder /tmp/a and receiver Rx1 give
        // /tmp/a/Tarvik/Dialora/Dialora_Rx1.ini.
        return settingsFolder() + QStringLiteral("/Dialora_") + rxName + QStringLiteral(".ini");
    }

    TMeterSettings load(const QString &rxName = QStringLiteral("Rx1"))
    {
        TMeterSettings settings;
        // The result of LoadSettings is dropped here; tests that check whether a load succeeded
        // call LoadSettings themselves.
        LoadSettings(settingsStore(), rxName.toStdString(), settings, m_recorder.function());
        return settings;
    }

    void save(const TMeterSettings &settings, const QString &rxName = QStringLiteral("Rx1"))
    {
        // The gauge height is fixed at 105; RoundTripTest calls SaveSettings directly when it
        // needs another height.
        SaveSettings(settingsStore(), rxName.toStdString(), settings, 105, m_recorder.function());
    }

    const QList<Report> &reports() const { return m_recorder.reports(); }

    // One message box, captioned "Error", whose text holds all the given parts.
    void expectOneError(const QStringList &parts) const
    {
        // An ASSERT ends this helper on a wrong count, so first() below is never called on an
        // empty list.
        ASSERT_EQ(reports().size(), 1);
        EXPECT_EQ(reports().first().caption, QStringLiteral("Error"));
        for (const QString &part : parts)
            EXPECT_TRUE(reports().first().text.contains(part))
                << reports().first().text.toStdString() << "\nlacks " << part.toStdString();
    }

    QTemporaryDir m_appData;
    EnvironmentGuard m_appDataVariable{"APPDATA", QFile::encodeName(m_appData.path())};
    ReportRecorder m_recorder;
};

// ---- where the file is --------------------------------------------------------------------

struct PathCase {
    // std::nullopt leaves the variable unset, while an empty QByteArray sets it to an empty value;
    // the cases show both fall through to the next variable.
    const char *name;
    std::optional<QByteArray> appData;
    std::optional<QByteArray> configHome;
    QString expected;
};

// Lets GoogleTest name each case by its label in test names and failure output instead of dumping
// the struct's bytes.
void PrintTo(const PathCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class SettingsPathTest : public ::testing::TestWithParam<PathCase>
{ };

TEST_P(SettingsPathTest, UsesTheApplicationDataFolder)
{
    // This suite does not use SettingsTest, so it sets all three variables itself. HOME is fixed
    // so the ~/.config fallback in the last two cases is predictable.
    const EnvironmentGuard appData("APPDATA", GetParam().appData);
    const EnvironmentGuard configHome("XDG_CONFIG_HOME", GetParam().configHome);
    const EnvironmentGuard home("HOME", QByteArray("/home/user"));
    EXPECT_EQ(QString::fromStdString(SettingsPath(settingsStore(), "Rx2")), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Environments, SettingsPathTest, ::testing::Values(
    PathCase{"APPDATA", "/data/roaming", "/xdg",
             QStringLiteral("/data/roaming/Tarvik/Dialora/Dialora_Rx2.ini")},
    PathCase{"empty APPDATA", "", "/xdg", QStringLiteral("/xdg/Tarvik/Dialora/Dialora_Rx2.ini")},
    PathCase{"no APPDATA", std::nullopt, "/xdg",
             QStringLiteral("/xdg/Tarvik/Dialora/Dialora_Rx2.ini")},
    PathCase{"neither", std::nullopt, std::nullopt,
             QStringLiteral("/home/user/.config/Tarvik/Dialora/Dialora_Rx2.ini")},
    PathCase{"empty XDG_CONFIG_HOME", std::nullopt, "",
             QStringLiteral("/home/user/.config/Tarvik/Dialora/Dialora_Rx2.ini")}));
// clang-format on

struct NoHomeCase {
    const char *name;
    std::optional<QByteArray> value; // of APPDATA, XDG_CONFIG_HOME and HOME alike
};

void PrintTo(const NoHomeCase &c, std::ostream *stream)
{
    *stream << c.name;
}

// Derives from SettingsTest for its recorder; the guards in the test body override the APPDATA the
// fixture set.
class NoHomeTest : public SettingsTest, public ::testing::WithParamInterface<NoHomeCase>
{ };

// Without a folder of the user's the settings would go to the root of the file system.
TEST_P(NoHomeTest, IsReportedAndNothingIsWritten)
{
    // All three variables get the same value, so no folder of the user's can be found from any of
    // them.
    const EnvironmentGuard appData("APPDATA", GetParam().value);
    const EnvironmentGuard configHome("XDG_CONFIG_HOME", GetParam().value);
    const EnvironmentGuard home("HOME", GetParam().value);
    // Noted beforehand so the last check only proves this save created nothing at the file
    // system's root, whatever the machine already had there.
    const bool rootConfigExisted = QFileInfo::exists(QStringLiteral("/.config/Tarvik"));

    TMeterSettings loaded;
    // A failed load still leaves the documented defaults in loaded, and its one report names all
    // three variables.
    EXPECT_FALSE(LoadSettings(settingsStore(), "Rx1", loaded, m_recorder.function()));
    EXPECT_EQ(loaded, documentedDefaults());
    expectOneError({QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                    QStringLiteral("APPDATA"), QStringLiteral("default settings")});

    // The save after the failed load adds exactly one more report, saying the settings were not
    // saved.
    save(unusualSettings());
    ASSERT_EQ(reports().size(), 2);
    EXPECT_TRUE(reports().last().text.contains(QStringLiteral("not saved")))
        << reports().last().text.toStdString();
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/.config/Tarvik")), rootConfigExisted);
}

// The same test runs with the variables unset and with them set but empty.
INSTANTIATE_TEST_SUITE_P(Environments, NoHomeTest,
                         ::testing::Values(NoHomeCase{"unset", std::nullopt},
                                           NoHomeCase{"empty", QByteArray()}));

// An application-data folder below base, made of folders whose names are at most 100
// characters long, such that the settings file path of Rx1 has `length` characters.
QString appDataForPathLength(const QString &base, int length, QChar filler = u'p')
{
    // The tail is 31 characters for Rx1. With a 20-character base and length 511, missing starts
    // at 460. The loop adds four "/"+99-character folders (100 each), leaving 60, then a final
    // "/"+59 characters: 20+400+60+31 = 511.
    const qsizetype suffix = (kSettingsFolder + QStringLiteral("/Dialora_Rx1.ini")).size();
    QString folder = base;
    qsizetype missing = length - suffix - base.size();
    // Looping while more than 101 remain keeps the last folder at most 100 characters and, after a
    // pass, at least one.
    for (; missing > 101; missing -= 100)
        folder += u'/' + QString(99, filler);
    return folder + u'/' + QString(missing - 1, filler);
}

TEST_F(SettingsTest, PathOfAtMost511CharactersIsAccepted)
{
    // 511 and 512 sit on either side of the limit; the report texts elsewhere mention 511, and
    // kMaxSettingsPathLength decides which branch is expected.
    for (int length : {511, 512}) {
        SCOPED_TRACE(length);
        const QString appData = appDataForPathLength(m_appData.path(), length);
        const EnvironmentGuard variable("APPDATA", QFile::encodeName(appData));
        if (length <= kMaxSettingsPathLength) {
            EXPECT_EQ(int(SettingsPath(settingsStore(), "Rx1").size()), length);
        } else {
            EXPECT_THROW(SettingsPath(settingsStore(), "Rx1"), PlatformError);
        }
    }
}

// The limit is on the path's 8-bit form, as the file system sees it.
TEST_F(SettingsTest, PathLengthCountsBytes)
{
    // 500 characters of é: under UTF-8 file-name encoding each takes two bytes, so the 8-bit path
    // exceeds the limit although the string does not.
    const QString appData = appDataForPathLength(m_appData.path(), 500, u'\u00E9');
    const EnvironmentGuard variable("APPDATA", QFile::encodeName(appData));
    EXPECT_THROW(SettingsPath(settingsStore(), "Rx1"), PlatformError);
}

// ---- loading ------------------------------------------------------------------------------

TEST_F(SettingsTest, NothingStoredGivesTheDefaults)
{
    EXPECT_EQ(load(), documentedDefaults());
    EXPECT_TRUE(reports().isEmpty());
    // A load with nothing stored creates no folders on its way.
    EXPECT_FALSE(QFileInfo::exists(m_appData.path() + QStringLiteral("/Tarvik")));
}

struct LoadCase {
    const char *name;
    QByteArray text;
    // Turns documentedDefaults into the expected result; an empty body means the file's value must
    // be ignored.
    void (*change)(TMeterSettings &expected);
};

void PrintTo(const LoadCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class LoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase>
{ };

// Together the cases give the reading rules. Integers take 0x hex. Any nonzero integer switch is
// true, but words and fractions keep the default. Values too large for their field keep the
// default. The first of duplicate keys wins. Idx is read only from the receiver's own section, and
// names match regardless of case.
TEST_P(LoadTest, ReadsTheFileOverTheDefaults)
{
    writeFile(settingsFile(), GetParam().text);
    TMeterSettings expected = documentedDefaults();
    GetParam().change(expected);
    EXPECT_EQ(load(), expected);
    EXPECT_TRUE(reports().isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, LoadTest, ::testing::Values(
    LoadCase{"PeakActive 7 is true", "[Needles]\nPeakActive=7\n",
             [](TMeterSettings &s) { s.PeakActive = true; }},
    LoadCase{"StayOnTop yes keeps the default", "[Form]\nStayOnTop=yes\n",
             [](TMeterSettings &) {}},
    LoadCase{"StayOnTop 0", "[Form]\nStayOnTop=0\n",
             [](TMeterSettings &s) { s.StayOnTop = false; }},
    LoadCase{"TickReadFromRgx in hex", "[Needles]\nTickReadFromRgx=0x1E\n",
             [](TMeterSettings &s) { s.TickReadFromRgx = 30; }},
    LoadCase{"Xfactor 60 as stored", "[Form]\nXfactor=60\n",
             [](TMeterSettings &s) { s.Xfactor = 60; }},
    LoadCase{"negative Xfactor", "[Form]\nXfactor=-3\n",
             [](TMeterSettings &s) { s.Xfactor = -3; }},
    LoadCase{"IpPort 0 as stored", "[RGXIpData]\nIpPort=0\n",
             [](TMeterSettings &s) { s.HostPort = 0; }},
    LoadCase{"Idx from the receiver's own section", "[Rx2]\nIdx=2\n[Rx1]\nIdx=3\n",
             [](TMeterSettings &s) { s.RxCount = 3; }},
    LoadCase{"negative host offset", "[Form]\nRGX_SM_offset_X=-40\nRGX_SM_offset_Y=-7\n",
             [](TMeterSettings &s) { s.HostOffset = Point{-40, -7}; }},
    LoadCase{"negative interval as the save writes large ones", "[Needles]\nTickResetPeak=-1\n",
             [](TMeterSettings &s) { s.TickResetPeak = 4294967295u; }},
    LoadCase{"interval beyond 32 bits", "[Needles]\nTickRefreshNeedle=4294967296\n",
             [](TMeterSettings &) {}},
    LoadCase{"huge Xfactor", "[Form]\nXfactor=99999999999\n", [](TMeterSettings &) {}},
    LoadCase{"names in other case",
             "[needles]\ntickreadfromrgx=33\n[RX1]\nidx=4\n[QRG]\nVISIBLE=0\n",
             [](TMeterSettings &s) {
                 // Section and key names such as [needles], tickreadfromrgx and VISIBLE match
                 // without regard to case.
                 s.TickReadFromRgx = 33;
                 s.RxCount = 4;
                 s.QrgVisible = false;
             }},
    LoadCase{"blanks and quotes", "[RGXIpData]\nIpAddress = \"127.0.0.1\" \nIpPort =  7000 \n",
             [](TMeterSettings &s) {
                 // Blanks around the equals sign and the value are dropped, and a pair of double
                 // quotes around the address is removed.
                 s.HostAddress = "127.0.0.1";
                 s.HostPort = 7000;
             }},
    LoadCase{"Height is not read", "[Form]\nHeight=500\n", [](TMeterSettings &) {}},
    LoadCase{"largest QrgOffset", "[Qrg]\nQrgOffset=18446744073709551615\n",
             [](TMeterSettings &s) { s.QrgOffset = 18446744073709551615u; }},
    LoadCase{"QrgOffset in hex", "[Qrg]\nQrgOffset=0x10\n",
             [](TMeterSettings &s) { s.QrgOffset = 16; }},
    LoadCase{"switches the other way",
             "[Form]\nWindowLocked=1\n[dBmText]\nState=0\nColor=0\n[Qrg]\nOffset=0\nVisible=0\n",
             [](TMeterSettings &s) {
                 // Each switch stored as 0 or 1 flips its default.
                 s.WindowLocked = true;
                 s.dBmTextOn = false;
                 s.dBmTextBicolor = false;
                 s.QrgOffsetOn = false;
                 s.QrgVisible = false;
             }},
    LoadCase{"first of duplicate keys", "[Form]\nXfactor=2\nXfactor=5\n",
             [](TMeterSettings &s) { s.Xfactor = 2; }},
    LoadCase{"huge Idx", "[Rx1]\nIdx=" + QByteArray(1024 * 1024, '9') + "\n",
             [](TMeterSettings &) {}}));
// clang-format on

// A value that is not what its key holds keeps the default, whatever a lenient reading would
// make of it; one case for each way a key is read.
// clang-format off
INSTANTIATE_TEST_SUITE_P(MalformedValues, LoadTest, ::testing::Values(
    LoadCase{"Idx only in another receiver's section", "[Rx2]\nIdx=5\n",
             [](TMeterSettings &) {}},
    LoadCase{"Idx with a unit", "[Rx1]\nIdx=5th\n", [](TMeterSettings &) {}},
    LoadCase{"interval with a unit", "[Needles]\nTickReadFromRgx=12ms\n",
             [](TMeterSettings &) {}},
    LoadCase{"empty interval", "[Needles]\nTickResetPeak=\n", [](TMeterSettings &) {}},
    LoadCase{"switch as a word", "[dBmText]\nState=off\n[Form]\nWindowLocked=true\n",
             [](TMeterSettings &) {}},
    LoadCase{"switch as a fraction", "[Needles]\nPeakActive=1.0\n", [](TMeterSettings &) {}},
    LoadCase{"empty switch", "[Qrg]\nVisible=\n", [](TMeterSettings &) {}},
    LoadCase{"host offset with a unit", "[Form]\nRGX_SM_offset_X=7px\nRGX_SM_offset_Y=-\n",
             [](TMeterSettings &) {}},
    LoadCase{"Xfactor as a fraction", "[Form]\nXfactor=2.5\n", [](TMeterSettings &) {}},
    LoadCase{"IpPort of two numbers", "[RGXIpData]\nIpPort=69 69\n", [](TMeterSettings &) {}},
    LoadCase{"empty IpAddress is taken as it is", "[RGXIpData]\nIpAddress=\n",
             [](TMeterSettings &s) { s.HostAddress.clear(); }},
    LoadCase{"Height that is no number is not read either", "[Form]\nHeight=tall\n",
             [](TMeterSettings &) {}}));
// clang-format on

struct BadOffsetCase {
    // The raw text written after "QrgOffset=" in the file.
    const char *name;
    QByteArray value;
};

void PrintTo(const BadOffsetCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class BadQrgOffsetTest : public SettingsTest, public ::testing::WithParamInterface<BadOffsetCase>
{ };

// One bad value is reported, counts as 0 and does not stop the keys read after it.
TEST_P(BadQrgOffsetTest, IsReportedAndTheRestIsRead)
{
    // QrgOffset is written before Offset and Visible, so the test shows a bad value does not stop
    // the keys read after it.
    writeFile(settingsFile(), "[Qrg]\nQrgOffset=" + GetParam().value + "\nOffset=1\nVisible=0\n");
    TMeterSettings settings;
    // Start values opposite to the file's, and a nonzero offset, so each expectation below can
    // only hold if the key was actually read or reset.
    settings.QrgOffset = 5;
    settings.QrgOffsetOn = false;
    settings.QrgVisible = true;

    LoadSettings(settingsStore(), "Rx1", settings, m_recorder.function());

    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports().first().caption, QStringLiteral("Error"));
    // The message quotes the bad value as written and names the full file path.
    EXPECT_EQ(reports().first().text,
              QStringLiteral("'%1' is not a valid integer value\nThe frequency offset "
                             "\"QrgOffset\" in %2 is taken as 0.")
                  .arg(QString::fromLatin1(GetParam().value), settingsFile()));
    // The bad value becomes 0 rather than keeping the 5 the settings held.
    EXPECT_EQ(settings.QrgOffset, 0u);
    EXPECT_TRUE(settings.QrgOffsetOn);
    EXPECT_FALSE(settings.QrgVisible);

    // The save writes the 0 back in place; the file's own [Qrg] section stays first and the other
    // sections come after it.
    save(settings);
    EXPECT_TRUE(readFile(settingsFile()).startsWith("[Qrg]\nQrgOffset=0\nOffset=1\nVisible=0\n"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, BadQrgOffsetTest, ::testing::Values(
    BadOffsetCase{"letters", "abc"},
    BadOffsetCase{"empty", ""},
    BadOffsetCase{"negative", "-1"},
    BadOffsetCase{"one above 64 bits", "18446744073709551616"},
    BadOffsetCase{"two numbers", "12 34"}));
// clang-format on

TEST_F(SettingsTest, TooLongPathIsReportedAndTheDefaultsApply)
{
    // A 512-character path is one over the limit, so the load gives the defaults and one report
    // naming 511.
    const EnvironmentGuard variable("APPDATA",
                                    QFile::encodeName(appDataForPathLength(m_appData.path(), 512)));
    EXPECT_EQ(load(), documentedDefaults());
    expectOneError({QStringLiteral("511")});
}

TEST_F(SettingsTest, FileThatCannotBeReadIsReportedAndTheDefaultsApply)
{
    // Writing a file inside the settings path turns that path into a folder, which the load cannot
    // read as a file.
    writeFile(settingsFile() + QStringLiteral("/inside"), "a folder in the file's place");
    EXPECT_EQ(load(), documentedDefaults());
    expectOneError({settingsFile()});
}

// A file as Notepad saves it as "Unicode": UTF-16LE with a byte-order mark, CRLF line ends.
QByteArray asNotepadUnicode(QString text)
{
    // CRLF line ends are added before encoding, and WriteBom puts the UTF-16LE byte-order mark
    // first.
    text.replace(u'\n', QStringLiteral("\r\n"));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QString fromNotepadUnicode(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf16LE);
    // The default decoder flags drop the byte-order mark, so asNotepadUnicode of the result can
    // add it back and reproduce the bytes exactly.
    return QString(decoder.decode(bytes)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TEST_F(SettingsTest, FileSavedAsUnicodeOnWindowsIsReadAndKeepsItsForm)
{
    const QString address = QStringLiteral("[RGXIpData]\n"
                                           "IpAddress=192.168.1.20\n"
                                           "IpPort=7000\n");
    // A leading comment line that the save must keep.
    writeFile(settingsFile(), asNotepadUnicode(QStringLiteral("; my meter\n") + address));
    TMeterSettings expected = documentedDefaults();
    expected.HostAddress = "192.168.1.20";
    expected.HostPort = 7000;
    EXPECT_EQ(load(), expected);

    // Saving over a UTF-16LE file must keep the encoding, the mark, the CRLF line ends and the
    // comment, then load to the same settings again.
    save(expected);
    EXPECT_TRUE(reports().isEmpty()) << reports().first().text.toStdString();
    const QByteArray saved = readFile(settingsFile());
    const QString text = fromNotepadUnicode(saved);
    // Re-encoding the decoded text must give the saved bytes, which holds only if the save kept
    // the encoding, mark and line ends.
    EXPECT_EQ(asNotepadUnicode(text), saved) << "the same encoding, mark and line ends";
    EXPECT_TRUE(text.startsWith(QStringLiteral("; my meter\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(address)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("[Qrg]\nQrgOffset=0\nOffset=1\nVisible=1\n")))
        << text.toStdString();
    EXPECT_EQ(load(), expected);
}

struct GarbageCase {
    const char *name;
    // Made lazily, so a case's large content is built only when its test runs.
    QByteArray (*content)();
};

void PrintTo(const GarbageCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class GarbageFileTest : public SettingsTest, public ::testing::WithParamInterface<GarbageCase>
{ };

// Unlike the unreadable cases below, these files load silently as the defaults, and the save
// replaces them without any report.
TEST_P(GarbageFileTest, LoadsTheDefaultsAndSavesOverIt)
{
    writeFile(settingsFile(), GetParam().content());
    EXPECT_EQ(load(), documentedDefaults());
    save(unusualSettings());
    EXPECT_EQ(load(), unusualSettings());
    EXPECT_TRUE(reports().isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Contents, GarbageFileTest, ::testing::Values(
    GarbageCase{"random bytes", [] {
        // A fixed seed gives the same 64 KiB every run.
        std::mt19937 generator(7);
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(generator() & 0xFF);
        return bytes;
    }},
    GarbageCase{"NUL bytes", [] { return QByteArray(4096, '\0'); }},
    GarbageCase{"NUL inside the keys", [] {
        // QByteArrayLiteral keeps the embedded NUL bytes in the array, so the key and section
        // names are split by them.
        return QByteArrayLiteral("[Form]\nXfac\0tor=9\n[Need\0les]\nPeakActive=1\n");
    }},
    GarbageCase{"1 MiB line", [] { return QByteArray(1024 * 1024, 'x'); }},
    GarbageCase{"sections without brackets", [] {
        // Lines lacking either bracket are not section headers, so none of these keys is taken.
        return QByteArray("Needles\nPeakActive=1\nForm]\nXfactor=9\n[Qrg\nVisible=0\n");
    }}));
// clang-format on

class UnreadableFileTest : public SettingsTest, public ::testing::WithParamInterface<GarbageCase>
{ };

// Text in an encoding the meter cannot read would be saved back as junk.
TEST_P(UnreadableFileTest, IsReportedAndNotSavedOver)
{
    // Both cases start with the same bytes as a UTF-16LE byte-order mark but cannot be decoded as
    // UTF-16LE text.
    const QByteArray content = GetParam().content();
    writeFile(settingsFile(), content);
    TMeterSettings loaded;
    EXPECT_FALSE(LoadSettings(settingsStore(), "Rx1", loaded, m_recorder.function()));
    EXPECT_EQ(loaded, documentedDefaults());
    // The one report names the file and says the defaults are used.
    expectOneError({settingsFile(), QStringLiteral("default settings")});

    // A save after such a load is refused with a second report, and the file's bytes stay exactly
    // as they were.
    save(extremeSettings());
    ASSERT_EQ(reports().size(), 2);
    EXPECT_TRUE(reports().last().text.contains(QStringLiteral("not saved")));
    EXPECT_EQ(readFile(settingsFile()), content);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Contents, UnreadableFileTest, ::testing::Values(
    GarbageCase{"UTF-32LE", [] {
        QStringEncoder encoder(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(QStringLiteral("[RGXIpData]\r\nIpPort=7000\r\n")));
    }},
    GarbageCase{"UTF-16LE cut in a character", [] {
        // One extra byte leaves half a UTF-16 code unit at the end.
        return asNotepadUnicode(QStringLiteral("[RGXIpData]\nIpPort=7000\n")) + 'x';
    }}));
// clang-format on

// ---- saving -------------------------------------------------------------------------------

TEST_F(SettingsTest, FirstSaveCreatesTheFolderAndWritesEveryKeyInOrder)
{
    // Two receivers show the first section's name follows the receiver name.
    for (const QString &rxName : {QStringLiteral("Rx1"), QStringLiteral("Rx3")}) {
        SCOPED_TRACE(rxName.toStdString());
        // Loading first, with no file, then saving gives the complete default file.
        save(load(rxName), rxName);
        EXPECT_EQ(readFile(settingsFile(rxName)), firstFile(rxName.toLatin1()));
    }
    EXPECT_TRUE(reports().isEmpty());
}

// Whatever the umask, a save makes a file that the next start accepts.
TEST_F(SettingsTest, FileSavedUnderAnOpenUmaskIsReadAtTheNextStart)
{
    {
        // Umask 0002 would leave group write on a new file; the check below shows the save sets
        // 0600 whatever the umask.
        const UmaskGuard mask(0002);
        save(unusualSettings());
    }
    EXPECT_EQ(permissionsOf(settingsFile()), 0600u);
    TMeterSettings loaded;
    // The next load accepts the file and reports nothing.
    EXPECT_TRUE(LoadSettings(settingsStore(), "Rx1", loaded, m_recorder.function()));
    EXPECT_EQ(loaded, unusualSettings());
    EXPECT_TRUE(reports().isEmpty()) << reports().first().text.toStdString();
}

// A set of settings saved under a receiver name and gauge height, with the known text it must
// produce.
struct RoundTripCase {
    const char *name;
    TMeterSettings (*settings)();
    const char *rxName;
    int gaugeHeight;
    // In tests/settings/saved: the text the meter wrote for these settings before this test
    // was written, kept so that files in use go on being written as they always were.
    const char *savedFile;
};

void PrintTo(const RoundTripCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class RoundTripTest : public SettingsTest, public ::testing::WithParamInterface<RoundTripCase>
{ };

TEST_P(RoundTripTest, WritesTheKnownTextAndGivesBackEverySetting)
{
    const QString rxName = QString::fromLatin1(GetParam().rxName);
    const TMeterSettings saved = GetParam().settings();
    // Called directly so each case can pass its own gauge height, which the save writes as Height.
    SaveSettings(settingsStore(), rxName.toStdString(), saved, GetParam().gaugeHeight,
                 m_recorder.function());
    // The saved text must match the kept file byte for byte, and a load must then give back every
    // field.
    EXPECT_EQ(readFile(settingsFile(rxName)),
              readFile(QStringLiteral(SETTINGS_SAVED_DIR "/") + GetParam().savedFile));
    EXPECT_EQ(load(rxName), saved);
    EXPECT_TRUE(reports().isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Settings, RoundTripTest, ::testing::Values(
    RoundTripCase{"unusual", unusualSettings, "Rx1", 210, "unusual.ini"},
    RoundTripCase{"extreme", extremeSettings, "Rx12", 0, "extreme.ini"}));
// clang-format on

TEST_F(SettingsTest, EachReceiverHasItsOwnFile)
{
    // Two receivers saved in turn must not overwrite each other.
    save(unusualSettings(), QStringLiteral("Rx1"));
    save(extremeSettings(), QStringLiteral("Rx2"));
    EXPECT_EQ(load(QStringLiteral("Rx1")), unusualSettings());
    EXPECT_EQ(load(QStringLiteral("Rx2")), extremeSettings());
    // Rx2's file opens with its own section holding extremeSettings' RxCount of 0.
    EXPECT_TRUE(readFile(settingsFile(QStringLiteral("Rx2"))).startsWith("[Rx2]\nIdx=0\n"));
}

TEST_F(SettingsTest, SaveKeepsEverythingElseInTheFile)
{
    writeFile(settingsFile(),
              "; my meter\n"
              "[Rx1]\n"
              "Idx=2\n"
              "Comment=first copy\n"
              "\n"
              "[Needles]\n"
              "TickReadFromRgx=33\n"
              "; how long the peak stays\n"
              "TickResetPeak=2000\n"
              "\n"
              "[Rx2]\n"
              "Idx=2\n"
              "\n"
              "[Mine]\n"
              "colour=blue\n"
              "; the end\n");
    // A load then save with no changes keeps the file's content in place.
    save(load());
    // From the expected bytes: comments, unknown keys and other sections stay in order. Each
    // section header and the trailing comment get two blank lines before them, and a comment
    // inside a section gets one. Keys the file lacked go after that section's existing keys, and
    // sections it lacked are appended at the end.
    EXPECT_EQ(readFile(settingsFile()),
              QByteArray("; my meter\n"
                         "\n\n"
                         "[Rx1]\n"
                         "Idx=2\n"
                         "Comment=first copy\n"
                         "\n\n"
                         "[Needles]\n"
                         "TickReadFromRgx=33\n"
                         "\n"
                         "; how long the peak stays\n"
                         "TickResetPeak=2000\n"
                         "TickRefreshNeedle=50\n"
                         "PeakActive=0\n"
                         "\n\n"
                         "[Rx2]\n"
                         "Idx=2\n"
                         "\n\n"
                         "[Mine]\n"
                         "colour=blue\n"
                         "\n\n"
                         "; the end\n"
                         "\n\n")
                  + defaultSectionsAfterNeedles());
    EXPECT_TRUE(reports().isEmpty());
}

// A disk that fills up during the save: the old file must survive whole.
TEST_F(SettingsTest, SaveFailingMidwayKeepsTheOldFile)
{
    // A first good save gives the content that must survive the failing one.
    save(unusualSettings());
    const QByteArray before = readFile(settingsFile());
    {
        // Inside this scope the process may only write files of up to 64 bytes, far less than a
        // full settings file.
        const FileSizeLimit fullDisk(64);
        save(extremeSettings());
    }
    expectOneError({settingsFile(), QStringLiteral("not saved")});
    EXPECT_EQ(readFile(settingsFile()), before);
    // Only the settings file remains in the folder, so the failed save left no other file behind.
    EXPECT_EQ(folderEntries(settingsFolder()), QStringList{QStringLiteral("Dialora_Rx1.ini")});
    EXPECT_EQ(load(), unusualSettings());
}

TEST_F(SettingsTest, FolderThatCannotBeCreatedIsReported)
{
    // A file named like the first folder to be created makes creating the settings folder fail.
    const QString blocker = m_appData.path() + QStringLiteral("/Tarvik");
    writeFile(blocker, "a file where the folder belongs");
    save(unusualSettings());
    expectOneError({settingsFolder(), QStringLiteral("not saved")});
    EXPECT_EQ(readFile(blocker), QByteArray("a file where the folder belongs"));
}

TEST_F(SettingsTest, FolderInTheFilesPlaceIsReportedAndKept)
{
    // A folder in the file's place must be neither removed nor written into.
    const QString inside = settingsFile() + QStringLiteral("/inside");
    writeFile(inside, "kept");
    save(unusualSettings());
    expectOneError({settingsFile(), QStringLiteral("not saved")});
    EXPECT_EQ(readFile(inside), QByteArray("kept"));
}

TEST_F(SettingsTest, TooLongPathIsReportedAndTheOldFileKept)
{
    // The old file sits at a 512-character path, one over the limit.
    const QString appData = appDataForPathLength(m_appData.path(), 512);
    const QString oldFile = appData + kSettingsFolder + QStringLiteral("/Dialora_Rx1.ini");
    writeFile(oldFile, "[Rx1]\nIdx=4\n");
    const EnvironmentGuard variable("APPDATA", QFile::encodeName(appData));
    save(unusualSettings());
    expectOneError({QStringLiteral("511"), QStringLiteral("not saved")});
    // The save refuses before touching the existing file.
    EXPECT_EQ(readFile(oldFile), QByteArray("[Rx1]\nIdx=4\n"));
}

TEST_F(SettingsTest, PathOf511CharactersIsSaved)
{
    // At exactly 511 characters both the save and the load work without a report.
    const QString appData = appDataForPathLength(m_appData.path(), 511);
    const EnvironmentGuard variable("APPDATA", QFile::encodeName(appData));
    save(unusualSettings());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(load(), unusualSettings());
}

// ---- who may change the settings ----------------------------------------------------------

// Another account's user id; root may hand files to it.
constexpr uid_t kOtherUser = 4321;

// The places a test spoils or arranges: the settings folder and file, and a private folder
// of the user's elsewhere, for link targets.
struct Places {
    // appData is the temporary application-data folder, folder and file the settings folder and
    // file, and elsewhere a second temporary folder.
    QString appData, folder, file, elsewhere;
};

// lchown changes a symbolic link itself rather than its target; a gid of -1 leaves the group as it
// is.
void changeOwner(const QString &path, uid_t owner)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, gid_t(-1)), 0)
        << path.toStdString();
}

// chmod follows symbolic links, so on a link it changes the target's mode.
void changeMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Puts the settings file elsewhere and a symbolic link to it in its place; the target's name.
QString linkFileElsewhere(const Places &places)
{
    // The file moves to the other folder and a link takes its name, so the meter reaches it only
    // through the link.
    const QString target = places.elsewhere + QStringLiteral("/meter.ini");
    EXPECT_TRUE(QFile::rename(places.file, target));
    EXPECT_TRUE(QFile::link(target, places.file));
    return target;
}

// Lets everyone into the folders from the application-data folder down to the settings, so
// that none of them keeps others away from the file.
void openTheWay(const Places &places)
{
    // Opens the application-data folder, its parent of the settings folder and the settings folder
    // itself to 0755, so none of them is private and the file's own mode decides.
    for (const QString &folder : {places.appData, QFileInfo(places.folder).path(), places.folder})
        changeMode(folder, 0755);
}

class SettingsPlacesTest : public SettingsTest
{
protected:
    // m_elsewhere is a temporary folder QTemporaryDir makes open to the owner alone.
    Places places() const
    {
        return {m_appData.path(), settingsFolder(), settingsFile(), m_elsewhere.path()};
    }

    QTemporaryDir m_elsewhere;
};

// One way of making the settings changeable by another account, with the path and advice the
// report must contain.
struct UnsafeCase {
    const char *name;
    // Makes the settings changeable by someone else; returns the path the report must name.
    QString (*spoil)(const Places &);
    // What the report tells the user to do, or why.
    const char *advice;
};

void PrintTo(const UnsafeCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class UnsafeSettingsTest : public SettingsPlacesTest,
                           public ::testing::WithParamInterface<UnsafeCase>
{ };

// Settings someone else could have planted are reported and not read, and nothing is
// written there: not at the save after such a load, nor at a save on its own.
TEST_P(UnsafeSettingsTest, AreReportedAndNeitherReadNorWritten)
{
    // The first save makes the folders and file as the meter does; spoil then changes one place.
    save(unusualSettings());
    ASSERT_TRUE(reports().isEmpty());
    const QString named = GetParam().spoil(places());
    // Snapshots taken after spoiling, so the checks below prove the later save changed nothing.
    const QByteArray before = readFile(settingsFile());
    const QStringList entries = folderEntries(settingsFolder());

    TMeterSettings loaded;
    // The load fails, gives the defaults and reports once, naming the spoiled path, the advice and
    // the defaults.
    EXPECT_FALSE(LoadSettings(settingsStore(), "Rx1", loaded, m_recorder.function()));
    EXPECT_EQ(loaded, documentedDefaults());
    expectOneError(
        {named, QString::fromLatin1(GetParam().advice), QStringLiteral("default settings")});

    // The save after that load is refused with a second report naming the same path, and neither
    // the file nor the folder's entries change.
    save(extremeSettings());
    ASSERT_EQ(reports().size(), 2);
    EXPECT_TRUE(reports().last().text.contains(named)) << reports().last().text.toStdString();
    EXPECT_TRUE(reports().last().text.contains(QStringLiteral("not saved")));
    EXPECT_EQ(readFile(settingsFile()), before);
    EXPECT_EQ(folderEntries(settingsFolder()), entries);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, UnsafeSettingsTest, ::testing::Values(
    UnsafeCase{"folder of another user", [](const Places &p) {
                   // The settings folder handed to another account.
                   changeOwner(p.folder, kOtherUser);
                   return p.folder;
               }, "belongs to"},
    UnsafeCase{"folder writable by the group", [](const Places &p) {
                   // Group write on the settings folder; the advice tells the user to remove it
                   // with chmod go-w.
                   changeMode(p.folder, 0770);
                   return p.folder;
               }, "chmod go-w"},
    UnsafeCase{"folder writable by all", [](const Places &p) {
                   // Write for others alone, without the group, is refused as well.
                   changeMode(p.folder, 0707);
                   return p.folder;
               }, "chmod go-w"},
    UnsafeCase{"file of another user", [](const Places &p) {
                   changeOwner(p.file, kOtherUser);
                   return p.file;
               }, "belongs to"},
    UnsafeCase{"file writable by the group, no private folder above", [](const Places &p) {
                   // The same group-writable file is accepted in SafeSettingsTest while its folder
                   // stays private, so openTheWay is what makes it refused here.
                   openTheWay(p);
                   changeMode(p.file, 0664);
                   return p.file;
               }, "chmod go-w"},
    UnsafeCase{"file writable by all, no private folder above", [](const Places &p) {
                   openTheWay(p);
                   changeMode(p.file, 0606);
                   return p.file;
               }, "chmod go-w"},
    UnsafeCase{"file writable by the group, with a second name in an open folder",
               [](const Places &p) {
                   changeMode(p.elsewhere, 0755);
                   const QString second = p.elsewhere + QStringLiteral("/second.ini");
                   // A hard link gives the file a second name in a folder open to others, so a
                   // private settings folder no longer keeps them from it.
                   EXPECT_EQ(::link(QFile::encodeName(p.file).constData(),
                                    QFile::encodeName(second).constData()), 0);
                   changeMode(p.file, 0664);
                   return p.file;
               }, "chmod go-w"},
    UnsafeCase{"folder above of another user", [](const Places &p) {
                   // The report for a folder above of another account points the user to APPDATA.
                   const QString above = QFileInfo(p.folder).path();
                   changeOwner(above, kOtherUser);
                   return above;
               }, "APPDATA"},
    UnsafeCase{"folder above writable by all", [](const Places &p) {
                   // World write without the sticky bit; SafeSettingsTest shows 01777 on the same
                   // folder is accepted.
                   changeMode(p.appData, 0777);
                   return p.appData;
               }, "chmod go-w"},
    UnsafeCase{"link to a file of another user", [](const Places &p) {
                   // The report names the link's target, not the link.
                   const QString target = linkFileElsewhere(p);
                   changeOwner(target, kOtherUser);
                   return target;
               }, "belongs to"},
    UnsafeCase{"link to a file writable by all, no private folder above", [](const Places &p) {
                   // Both the target and its folder are open, so nothing private lies above the
                   // file.
                   const QString target = linkFileElsewhere(p);
                   changeMode(p.elsewhere, 0755);
                   changeMode(target, 0666);
                   return target;
               }, "chmod go-w"},
    UnsafeCase{"link into a folder writable by all", [](const Places &p) {
                   // A folder anyone may write into holds the link's target, so that folder is
                   // reported.
                   linkFileElsewhere(p);
                   changeMode(p.elsewhere, 0777);
                   return p.elsewhere;
               }, "chmod go-w"}));
// clang-format on

struct SafeCase {
    // One arrangement the meter must accept, returning the path the save actually writes.
    const char *name;
    // Arranges the settings; returns the file a save writes, which may be a link's target.
    QString (*arrange)(const Places &);
};

void PrintTo(const SafeCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class SafeSettingsTest : public SettingsPlacesTest, public ::testing::WithParamInterface<SafeCase>
{ };

TEST_P(SafeSettingsTest, AreReadAndWritten)
{
    save(unusualSettings());
    const QString written = GetParam().arrange(places());
    // Whether the settings path was a link before the save, compared after it.
    const bool fileIsLink = QFileInfo(settingsFile()).isSymLink();

    TMeterSettings loaded;
    EXPECT_TRUE(LoadSettings(settingsStore(), "Rx1", loaded, m_recorder.function()));
    EXPECT_EQ(loaded, unusualSettings());
    save(extremeSettings());
    EXPECT_TRUE(reports().isEmpty()) << reports().first().text.toStdString();
    EXPECT_EQ(load(), extremeSettings());
    // Idx=0 comes from extremeSettings, showing this save reached the returned path.
    EXPECT_TRUE(readFile(written).startsWith("[Rx1]\nIdx=0\n"));
    // A save through a link must keep the link rather than replace it with a plain file.
    EXPECT_EQ(QFileInfo(settingsFile()).isSymLink(), fileIsLink) << "a link stays a link";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, SafeSettingsTest, ::testing::Values(
    SafeCase{"as the meter made them", [](const Places &p) { return p.file; }},
    SafeCase{"folder above writable by all, with the sticky bit", [](const Places &p) {
                 // With the sticky bit, world write on the folder above is accepted.
                 changeMode(p.appData, 01777);
                 return p.file;
             }},
    SafeCase{"file readable by all", [](const Places &p) {
                 changeMode(p.file, 0644);
                 return p.file;
             }},
    SafeCase{"file writable by the group in the meter's private folder", [](const Places &p) {
                 // The settings folder is still 0700 as the meter made it, so group write on the
                 // file is accepted.
                 changeMode(p.file, 0664);
                 return p.file;
             }},
    SafeCase{"file writable by all below a private folder further up", [](const Places &p) {
                 // The settings folder is opened, but the folders above it stay private.
                 changeMode(p.folder, 0755);
                 changeMode(p.file, 0666);
                 return p.file;
             }},
    SafeCase{"link to a file writable by the group in a private folder", [](const Places &p) {
                 // The target lies in the other private folder, so group write on it is accepted.
                 const QString target = linkFileElsewhere(p);
                 changeMode(target, 0664);
                 return target;
             }},
    SafeCase{"file a link to a private file", linkFileElsewhere},
    SafeCase{"folder a link to a private folder", [](const Places &p) {
                 // The settings folder moves into the private folder and a link takes its place;
                 // the save must write through it.
                 const QString target = p.elsewhere + QStringLiteral("/settings");
                 EXPECT_TRUE(QFile::rename(p.folder, target));
                                    // clang-format on
                                    EXPECT_TRUE(QFile::link(target, p.folder));
                                    return target + QStringLiteral("/Dialora_Rx1.ini");
                                }}));

TEST_F(SettingsTest, FoldersTheMeterMakesAreOpenToTheUserAlone)
{
    // The application-data folder does not exist yet, so the save creates it as well.
    const QString appData = m_appData.path() + QStringLiteral("/roaming");
    const EnvironmentGuard variable("APPDATA", QFile::encodeName(appData));
    save(unusualSettings());
    ASSERT_TRUE(reports().isEmpty()) << reports().first().text.toStdString();
    for (const QString &folder :
         {appData, appData + QStringLiteral("/Tarvik"), appData + kSettingsFolder}) {
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        // Masking with 07777 also takes in the setuid, setgid and sticky bits, so each created
        // folder must be exactly 0700.
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder.toStdString();
    }
}

// A folder the user already has keeps its permissions.
TEST_F(SettingsTest, ExistingFoldersKeepTheirPermissions)
{
    // A folder made before the save, then set to 0755.
    ASSERT_TRUE(QDir().mkpath(settingsFolder()));
    changeMode(settingsFolder(), 0755);
    save(unusualSettings());
    ASSERT_TRUE(reports().isEmpty()) << reports().first().text.toStdString();
    // Qt reports the User bits along with the Owner bits for a file the current user owns, so this
    // set is 0755.
    EXPECT_EQ(QFileInfo(settingsFolder()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                  | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup
                  | QFile::ReadOther | QFile::ExeOther);
}

// As a read-only file on Windows: the save fails and says so, and the file stays as it is.
TEST_F(SettingsTest, ReadOnlyFileIsReportedAndKept)
{
    save(unusualSettings());
    // A read-only file makes the save fail; the report says read-only and not saved, and neither
    // content nor mode changes.
    changeMode(settingsFile(), 0400);
    const QByteArray before = readFile(settingsFile());
    save(extremeSettings());
    expectOneError({settingsFile(), QStringLiteral("read-only"), QStringLiteral("not saved")});
    EXPECT_EQ(readFile(settingsFile()), before);
    EXPECT_EQ(permissionsOf(settingsFile()), 0400u);
}

} // namespace
