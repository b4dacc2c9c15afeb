#pragma once

// The Windows meter and its stand-in host started as a user starts them, with settings under a
// private APPDATA: what the desktop tests under Wine share.

#include "TemporaryFolder.h"
#include "TestDesktop.h"
#include "TestProcess.h"

#include "app/Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dialora {

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 10000;
constexpr SIZE kMeterSize{263, 104};
constexpr POINT kHostStart{100, 100};
constexpr POINT kMeterStart{600, 100}; // the settings' offset, host minus meter: -500, 0

inline std::string meterCaption(int receiver)
{
    return "Dialora_Rx" + std::to_string(receiver);
}

inline std::wstring hostGeometry(POINT topLeft)
{
    return L"--port 0 --geometry " + std::to_wstring(topLeft.x) + L"," + std::to_wstring(topLeft.y)
        + L",400,300";
}

// The meters and hosts of a test, with APPDATA pointing at a folder of the test's own, which
// the programs it starts inherit.
class MeterDesktopWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetEnvironmentVariableW(
            L"APPDATA", PathOfUtf8(m_appData.path()).make_preferred().wstring().c_str()));
    }

    std::filesystem::path settingsFile(int receiver = 1) const
    {
        return PathOfUtf8(m_appData.path()) / "Tarvik" / "Dialora"
            / ("Dialora_Rx" + std::to_string(receiver) + ".ini");
    }

    // Settings that point the meter at the host on `port`, and place it right of the host.
    void writeSettings(int port, const std::string &more = {},
                       const std::string &address = "127.0.0.1")
    {
        std::filesystem::create_directories(settingsFile().parent_path());
        std::ofstream file(settingsFile(), std::ios::binary);
        file << "[RGXIpData]\r\nIpAddress=" << address << "\r\nIpPort=" << port
             << "\r\n[Form]\r\nRGX_SM_offset_X=-500\r\nRGX_SM_offset_Y=0\r\n"
             << more;
        ASSERT_TRUE(file.good());
    }

    std::string readSettings() const
    {
        std::ifstream file(settingsFile(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The value of `key` in the settings file, "" when it has none.
    std::string savedValue(const std::string &key) const
    {
        std::istringstream lines(readSettings());
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with(key + "="))
                continue;
            std::string value = line.substr(key.size() + 1);
            if (value.ends_with('\r'))
                value.pop_back();
            return value;
        }
        return {};
    }

    test::HostProgram &startHost(const std::wstring &arguments)
    {
        m_hosts.push_back(std::make_unique<test::HostProgram>(arguments));
        return *m_hosts.back();
    }

    test::TestProcess &startMeter()
    {
        m_meters.push_back(std::make_unique<test::TestProcess>(L"Dialora.exe", L""));
        return *m_meters.back();
    }

    // The meter's window once it shows, within the start-up time; null otherwise.
    static HWND waitForMeterWindow(const test::TestProcess &meter, int receiver = 1)
    {
        HWND window = nullptr;
        test::waitUntil(
            [&] { return (window = test::windowOf(meter.id(), meterCaption(receiver))); },
            kStartTimeoutMs);
        return window;
    }

private:
    test::TemporaryFolder m_appData;
    // Ended in the reverse order: the meters before their hosts, as at a user's.
    std::vector<std::unique_ptr<test::HostProgram>> m_hosts;
    std::vector<std::unique_ptr<test::TestProcess>> m_meters;
};

// The meter locked beside the host, linked: the host's frame at (100, 100), the meter at
// (600, 100). The host fixes every level at -73 dBm and tunes receiver 1 to 7.074 MHz.
class LinkedMeterWinTest : public MeterDesktopWinTest
{
protected:
    void SetUp() override
    {
        MeterDesktopWinTest::SetUp();
        m_host = &startHost(hostGeometry(kHostStart)
                            + L" --stdin-control --level -73.0 --frequency 7074000");
        ASSERT_GT(m_host->port(), 0);
        m_hostWindow = test::windowOf(m_host->id(), "Obrin RGX");
        ASSERT_NE(m_hostWindow, nullptr);
        writeSettings(m_host->port(), "WindowLocked=1\r\n");
        m_meter = &startMeter();
        m_meterWindow = waitForMeterWindow(*m_meter);
        ASSERT_NE(m_meterWindow, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return meterAt(kMeterStart); }))
            << "meter at " << describe(m_meterWindow);
        ASSERT_TRUE(test::waitUntil([&] {
            const test::HostStats now = m_host->stats();
            return now.connections == 1 && now.requests > 0;
        })) << "the meter did not link";
    }

    bool controlHost(const std::string &line)
    {
        const std::optional<std::string> answer = m_host->control(line);
        return answer && answer->starts_with("ok ");
    }

    bool meterAt(POINT topLeft) const { return test::isAt(m_meterWindow, topLeft); }
    bool hostAt(POINT topLeft) const { return test::isAt(m_hostWindow, topLeft); }

    test::ScreenPicture grabMeter() const
    {
        return test::ScreenPicture(test::frameOf(m_meterWindow));
    }

    static std::string describe(HWND window)
    {
        const RECT frame = test::frameOf(window);
        return std::to_string(frame.left) + "," + std::to_string(frame.top) + " "
            + std::to_string(frame.right - frame.left) + "x"
            + std::to_string(frame.bottom - frame.top);
    }

    test::HostProgram *m_host = nullptr;
    HWND m_hostWindow = nullptr;
    test::TestProcess *m_meter = nullptr;
    HWND m_meterWindow = nullptr;
};

} // namespace dialora
