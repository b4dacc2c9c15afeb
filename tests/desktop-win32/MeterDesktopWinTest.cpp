// Dialora.exe as a user runs it on Windows: the real program beside the Windows stand-in host,
// with settings under a private APPDATA, looked at through the screen's pixels and driven
// with the system's mouse input. Under Wine this needs its virtual desktop, through which
// synthesised input reaches the meter's low-level mouse hook as real input would.

#include "MeterDesktopWin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace dialora {
namespace {

using test::waitUntil;

TEST_F(MeterDesktopWinTest, WithoutTheHostTheBoxShowsAndTheMeterEndsWithCodeOne)
{
    test::TestProcess &meter = startMeter();
    ASSERT_TRUE(meter.started());
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = test::windowOf(meter.id(), "Obrin RGX software")); },
                          kStartTimeoutMs))
        << "no message box";
    EXPECT_NE(test::childTextsOf(box).find("Obrin RGX is not running!"), std::string::npos)
        << test::childTextsOf(box);
    EXPECT_EQ(test::windowOf(meter.id(), meterCaption(1)), nullptr);
    EXPECT_EQ(meter.waitForExit(500), std::nullopt) << "ended before the box was dismissed";

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(meter.waitForExit(kEndTimeoutMs), 1u);
}

TEST_F(MeterDesktopWinTest, FourCopiesServeReceiversOneToFourAndAFifthEndsAtOnce)
{
    ASSERT_GT(startHost(hostGeometry({300, 200})).port(), 0);
    for (int receiver = 1; receiver <= 4; ++receiver) {
        const test::TestProcess &meter = startMeter();
        HWND window = waitForMeterWindow(meter, receiver);
        ASSERT_NE(window, nullptr) << meterCaption(receiver);
        // Without stored settings the meter lies on the host's top-left corner.
        EXPECT_TRUE(waitUntil([&] {
            return test::isAt(window, {300, 200});
        })) << meterCaption(receiver);
    }
    test::TestProcess &fifth = startMeter();
    EXPECT_EQ(fifth.waitForExit(kEndTimeoutMs), 1u);
    EXPECT_EQ(test::windowOf(fifth.id(), meterCaption(5)), nullptr);
}

// How many red points of the level needle the ray at `angle` (degrees clockwise from 3
// o'clock) shows, out of 11 sampled between radius 190 and 240 from the dial's centre at
// (132, 285), inside the bands and ticks, which start at radius 247.
int redPointsOnRay(const test::ScreenPicture &gauge, double angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    int red = 0;
    for (int radius = 190; radius <= 240; radius += 5) {
        const int x = int(132 + radius * std::cos(radians));
        const int y = int(285 + radius * std::sin(radians));
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const std::uint32_t c = gauge.pixel(x + dx, y);
            found = (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90;
        }
        red += found ? 1 : 0;
    }
    return red;
}

// The angle of the needle at a scale unit: the 114 units lie on an arc from 245 degrees
// sweeping 50. The scale's 98 dB start at -121 dBm: -73 dBm is unit 55, -50 dBm unit 82.
double needleAngle(int scaleUnit)
{
    return 245.0 + scaleUnit / 114.0 * 50.0;
}

// How many pixels of a part of the face are lit: text in any of its colours on the black.
int inkIn(const std::vector<std::uint32_t> &pixels)
{
    int lit = 0;
    for (std::uint32_t c : pixels)
        lit += (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) > 200 ? 1 : 0;
    return lit;
}

// The level line and the frequency line of the face at its design size.
constexpr RECT kLevelLine{30, 48, 234, 68};
constexpr RECT kFrequencyLine{30, 70, 234, 87};

TEST_F(LinkedMeterWinTest, PollsTheHostAtTheDefaultRates)
{
    // A level request every 20 ms and the frequency request on each level reply: 100 a
    // second. The span measured over is a fixed time by its nature.
    const test::HostStats before = m_host->stats();
    Sleep(3000);
    const test::HostStats after = m_host->stats();
    const double rate = double(after.requests - before.requests) / 3.0;
    EXPECT_GE(rate, 85.0);
    EXPECT_LE(rate, 105.0);
    EXPECT_EQ(after.connections, 1);
}

TEST_F(LinkedMeterWinTest, NeedleStandsOnTheLevelsRayAndTheTextsFollowTheHost)
{
    EXPECT_EQ(test::frameOf(m_meterWindow).right - kMeterStart.x, kMeterSize.cx);
    EXPECT_EQ(test::frameOf(m_meterWindow).bottom - kMeterStart.y, kMeterSize.cy);
    test::ScreenPicture gauge({});
    int redPoints = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            gauge = grabMeter();
            redPoints = gauge.isNull() ? -1 : redPointsOnRay(gauge, needleAngle(55));
            return redPoints >= 11;
        },
        20000))
        << "the level needle never reached the host's level: " << redPoints << " red points";
    EXPECT_EQ(redPointsOnRay(gauge, needleAngle(20)), 0);
    EXPECT_EQ(redPointsOnRay(gauge, needleAngle(90)), 0);
    const std::vector<std::uint32_t> levelLine = gauge.part(kLevelLine);
    const std::vector<std::uint32_t> frequencyLine = gauge.part(kFrequencyLine);
    EXPECT_GT(inkIn(levelLine), 50) << "no level text";
    EXPECT_GT(inkIn(frequencyLine), 50) << "no frequency text";

    ASSERT_TRUE(controlHost("level -50"));
    ASSERT_TRUE(controlHost("frequency 14074000"));
    EXPECT_TRUE(waitUntil([&] {
        const test::ScreenPicture now = grabMeter();
        return now.part(kLevelLine) != levelLine && now.part(kFrequencyLine) != frequencyLine
            && redPointsOnRay(now, needleAngle(82)) >= 11;
    })) << "the texts and the needle did not follow the host";
}

TEST_F(LinkedMeterWinTest, HostTitleBarDragMovesTheLockedMeterAsFar)
{
    ASSERT_TRUE(test::dragMouse({300, 110}, {60, 40}));
    EXPECT_TRUE(waitUntil([&] {
        return hostAt({160, 140});
    })) << "host at "
        << describe(m_hostWindow);
    EXPECT_TRUE(waitUntil([&] {
        return meterAt({660, 140});
    })) << "meter at "
        << describe(m_meterWindow);
}

TEST_F(LinkedMeterWinTest, GaugeDragCarriesTheHost)
{
    ASSERT_TRUE(test::dragMouse({650, 150}, {30, -10}));
    EXPECT_TRUE(waitUntil([&] {
        return meterAt({630, 90});
    })) << "meter at "
        << describe(m_meterWindow);
    EXPECT_TRUE(waitUntil([&] {
        return hostAt({130, 90});
    })) << "host at "
        << describe(m_hostWindow);
}

// The keys of a settings file, in the order the file has them.
std::vector<std::string> keysOf(const std::string &text)
{
    std::vector<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && !line.starts_with(';'))
            keys.push_back(line.substr(0, equals));
    }
    return keys;
}

TEST_F(LinkedMeterWinTest, ClosingTheHostWindowEndsTheMeterWhichSavesItsSettings)
{
    ASSERT_TRUE(PostMessageW(m_hostWindow, WM_CLOSE, 0, 0));
    EXPECT_EQ(m_meter->waitForExit(kEndTimeoutMs), 0u);
    const std::string saved = readSettings();
    const std::vector<std::string> lines = {"IpAddress=127.0.0.1\r\n",
                                            "IpPort=" + std::to_string(m_host->port()) + "\r\n",
                                            "WindowLocked=1\r\n", "RGX_SM_offset_X=-500\r\n"};
    for (const std::string &line : lines)
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
}

TEST_F(MeterDesktopWinTest, WithoutSettingsTheMeterWritesEveryKeyInOrderWhenTheHostWindowCloses)
{
    test::HostProgram &host = startHost(hostGeometry(kHostStart));
    ASSERT_GT(host.port(), 0);
    test::TestProcess &meter = startMeter();
    ASSERT_NE(waitForMeterWindow(meter), nullptr);
    ASSERT_TRUE(PostMessageW(test::windowOf(host.id(), "Obrin RGX"), WM_CLOSE, 0, 0));
    EXPECT_EQ(meter.waitForExit(kEndTimeoutMs), 0u);
    const std::vector<std::string> expected = {"Idx",
                                               "TickReadFromRgx",
                                               "TickRefreshNeedle",
                                               "TickResetPeak",
                                               "PeakActive",
                                               "RGX_SM_offset_X",
                                               "RGX_SM_offset_Y",
                                               "StayOnTop",
                                               "WindowLocked",
                                               "Height",
                                               "Xfactor",
                                               "IpAddress",
                                               "IpPort",
                                               "State",
                                               "Color",
                                               "QrgOffset",
                                               "Offset",
                                               "Visible"};
    const std::string saved = readSettings();
    EXPECT_EQ(keysOf(saved), expected) << saved;
}

} // namespace
} // namespace dialora
