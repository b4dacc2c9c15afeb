// The setup program as a user meets it, run in a Wine prefix made for these tests alone
// (run-installer-tests.sh): a silent install, the installed meter beside the stand-in host,
// a second install over a running meter and over the first install, and the silent
// uninstall that Windows' list of programs starts. DIALORA_SETUP_PROGRAM names the setup
// program.

#include "TestDesktop.h"
#include "TestProcess.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dialora {
namespace {

using test::waitUntil;

constexpr DWORD kSetupTimeoutMs = 60000;
constexpr DWORD kMeterTimeoutMs = 20000;
constexpr const wchar_t *kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dialora";
// What the setup program installs, all of it in its folder.
const std::vector<std::wstring> kInstalledFiles = {L"Dialora.exe", L"Dialora_help.html",
                                                   L"Licence.txt", L"Uninstall.exe"};

std::filesystem::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::filesystem::path installFolder()
{
    return knownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Dialora";
}

std::filesystem::path startMenuShortcut()
{
    return knownFolder(FOLDERID_Programs) / L"Dialora.lnk";
}

std::filesystem::path settingsFile()
{
    return knownFolder(FOLDERID_RoamingAppData) / L"Tarvik" / L"Dialora" / L"Dialora_Rx1.ini";
}

std::wstring setupProgram()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"DIALORA_SETUP_PROGRAM", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// Runs a command line to its end; its exit code, none when it did not start or end in time.
std::optional<DWORD> run(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return std::nullopt;
    std::optional<DWORD> code;
    if (WaitForSingleObject(process.hProcess, kSetupTimeoutMs) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        code = exitCode;
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::optional<DWORD> installSilently()
{
    return run(L"\"" + setupProgram() + L"\" /S");
}

std::optional<std::wstring> registryText(const wchar_t *name)
{
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

std::optional<DWORD> registryNumber(const wchar_t *name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool uninstallKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The program a shortcut starts, through the shell's own reading of it.
std::filesystem::path shortcutTarget(const std::filesystem::path &shortcut)
{
    std::filesystem::path target;
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return target;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        wchar_t path[MAX_PATH];
        if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ))
            && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    link->Release();
    return target;
}

std::string fileText(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Text whose every line ends in CR LF.
bool hasWindowsLineEnds(const std::string &text)
{
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', end + 1)) {
        if (end == 0 || text[end - 1] != '\r')
            return false;
    }
    return text.ends_with("\r\n");
}

// Settings that point the meter at the host on `port`.
void writeSettings(int port)
{
    std::filesystem::create_directories(settingsFile().parent_path());
    std::ofstream file(settingsFile(), std::ios::binary);
    file << "[RGXIpData]\r\nIpAddress=127.0.0.1\r\nIpPort=" << port << "\r\n";
    ASSERT_TRUE(file.good());
}

bool anyInstalledFileLeft()
{
    for (const std::wstring &name : kInstalledFiles) {
        if (std::filesystem::exists(installFolder() / name))
            return true;
    }
    return false;
}

class InstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(setupProgram().empty()) << "DIALORA_SETUP_PROGRAM is not set";
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_FALSE(std::filesystem::exists(installFolder())) << "not a fresh prefix";
    }

    // Every test leaves the prefix as it found it: a failed one is uninstalled here.
    void TearDown() override
    {
        m_meter.reset();
        m_host.reset();
        if (uninstallKeyExists() && registryText(L"QuietUninstallString"))
            run(*registryText(L"QuietUninstallString"));
        waitUntil([] { return !anyInstalledFileLeft(); }, kSetupTimeoutMs);
        std::filesystem::remove(settingsFile());
        CoUninitialize();
    }

    // The host with its standard-input control, and the installed meter set to poll it; the
    // meter's window once it shows.
    void startLinkedMeter()
    {
        m_host = std::make_unique<test::HostProgram>(L"--port 0 --stdin-control");
        ASSERT_GT(m_host->port(), 0);
        ASSERT_NE(test::windowOf(m_host->id(), "Obrin RGX"), nullptr);
        ASSERT_NO_FATAL_FAILURE(writeSettings(m_host->port()));
        m_meter =
            std::make_unique<test::TestProcess>((installFolder() / L"Dialora.exe").wstring(), L"");
        ASSERT_TRUE(m_meter->started());
        ASSERT_TRUE(waitUntil([&] { return test::windowOf(m_meter->id(), "Dialora_Rx1"); },
                              kMeterTimeoutMs))
            << "the installed meter showed no window";
        ASSERT_TRUE(waitUntil([&] {
            const test::HostStats now = m_host->stats();
            return now.connections == 1 && now.requests > 0;
        })) << "the installed meter did not poll the host";
    }

    // The host's window closes; the meter ends with it.
    void closeHostWindow()
    {
        const std::optional<std::string> answer = m_host->control("close-window");
        ASSERT_TRUE(answer && answer->starts_with("ok ")) << answer.value_or("no answer");
        EXPECT_EQ(m_meter->waitForExit(kMeterTimeoutMs), 0u);
    }

    std::unique_ptr<test::HostProgram> m_host;
    std::unique_ptr<test::TestProcess> m_meter;
};

TEST_F(InstallerTest, SilentInstallRunAndUninstallLeaveOnlyTheSettings)
{
    ASSERT_EQ(installSilently(), 0u);

    for (const std::wstring &name : kInstalledFiles)
        EXPECT_TRUE(std::filesystem::is_regular_file(installFolder() / name)) << name;
    // Without its debugging information the program is about 1.5 MB instead of 12.
    EXPECT_LT(std::filesystem::file_size(installFolder() / L"Dialora.exe"), 4u << 20);
    const std::string licence = fileText(installFolder() / L"Licence.txt");
    EXPECT_NE(licence.find("Copyright: 2026 The Dialora developers\r\n"), std::string::npos);
    EXPECT_TRUE(hasWindowsLineEnds(licence)) << licence;
    EXPECT_EQ(shortcutTarget(startMenuShortcut()), installFolder() / L"Dialora.exe")
        << startMenuShortcut();

    const std::wstring uninstaller = (installFolder() / L"Uninstall.exe").wstring();
    // clang-format off
    const std::vector<std::pair<const wchar_t *, std::wstring>> texts = {
        {L"DisplayName", L"Dialora"},
        {L"DisplayVersion", L"" DIALORA_VERSION},
        {L"Publisher", L"The Dialora developers"},
        {L"DisplayIcon", (installFolder() / L"Dialora.exe").wstring() + L",0"},
        {L"InstallLocation", installFolder().wstring()},
        {L"UninstallString", L"\"" + uninstaller + L"\""},
        {L"QuietUninstallString", L"\"" + uninstaller + L"\" /S"},
    };
    // clang-format on
    for (const auto &[name, expected] : texts)
        EXPECT_EQ(registryText(name), expected) << name;
    EXPECT_EQ(registryNumber(L"NoModify"), 1u);
    EXPECT_EQ(registryNumber(L"NoRepair"), 1u);
    // In KiB: the installed files, more than the stripped program alone.
    EXPECT_GT(registryNumber(L"EstimatedSize").value_or(0), 1000u);

    ASSERT_NO_FATAL_FAILURE(startLinkedMeter());
    ASSERT_NO_FATAL_FAILURE(closeHostWindow());
    const std::string settings = fileText(settingsFile());
    ASSERT_NE(settings.find("IpPort=" + std::to_string(m_host->port())), std::string::npos)
        << settings;

    // The uninstaller copies itself elsewhere, starts that copy and returns at once.
    ASSERT_EQ(run(*registryText(L"QuietUninstallString")), 0u);
    EXPECT_TRUE(
        waitUntil([] { return !std::filesystem::exists(installFolder()); }, kSetupTimeoutMs))
        << "left behind: " << installFolder();
    EXPECT_FALSE(std::filesystem::exists(startMenuShortcut()));
    EXPECT_FALSE(uninstallKeyExists());
    EXPECT_EQ(fileText(settingsFile()), settings) << "the user's settings changed";
}

TEST_F(InstallerTest, ARunningMeterStopsSetupAndUninstallUntilItIsClosed)
{
    ASSERT_EQ(installSilently(), 0u);
    ASSERT_NO_FATAL_FAILURE(startLinkedMeter());
    const std::string program = fileText(installFolder() / L"Dialora.exe");

    // Silent runs give up at once with an error instead of waiting for an answer.
    EXPECT_EQ(installSilently(), 3u);
    // In its own folder (_?=) the uninstaller runs there and returns its outcome.
    const std::wstring uninstallInPlace = L"\"" + (installFolder() / L"Uninstall.exe").wstring()
        + L"\" /S _?=" + installFolder().wstring();
    EXPECT_EQ(run(uninstallInPlace), 3u);
    for (const std::wstring &name : kInstalledFiles)
        EXPECT_TRUE(std::filesystem::exists(installFolder() / name)) << name;
    EXPECT_TRUE(uninstallKeyExists());
    EXPECT_TRUE(m_meter->running());

    ASSERT_NO_FATAL_FAILURE(closeHostWindow());
    // Closed, the meter is replaced: an install over an earlier one.
    EXPECT_EQ(installSilently(), 0u);
    EXPECT_TRUE(fileText(installFolder() / L"Dialora.exe") == program);
    EXPECT_EQ(registryText(L"InstallLocation"), installFolder().wstring());
}

} // namespace
} // namespace dialora
