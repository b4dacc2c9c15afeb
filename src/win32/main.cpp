// The Windows program's entry: the command line, the backends, the meter window and the
// message loop.
#include "app/CommandLine.h"
#include "gauge/GaugeText.h"
#include "numeric/Convert.h"
#include "win32/GdiplusGdip.h"
#include "win32/LocaleDecimalMark.h"
#include "win32/MainWindow.h"
#include "win32/WideText.h"
#include "win32/Win32ClientSocket.h"
#include "win32/Win32DesktopServices.h"
#include "win32/Win32SettingsStore.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace dialora;

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i)
        utf8.push_back(win32::Narrow(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

// A program without a console of its own writes to the one it was started from, if any, or
// to where its output was sent.
void write(DWORD stream, const std::string &text)
{
    if (text.empty())
        return;
    HANDLE handle = GetStdHandle(stream);
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        AttachConsole(ATTACH_PARENT_PROCESS);
        handle = GetStdHandle(stream);
    }
    DWORD written = 0;
    if (handle && handle != INVALID_HANDLE_VALUE)
        WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
}

std::string programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return win32::Narrow(std::filesystem::path(path).parent_path().generic_wstring());
}

int runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const CommandLine commandLine = ReadCommandLine(commandLineArguments());
    if (!commandLine.startMeter) {
        write(STD_OUTPUT_HANDLE, commandLine.output);
        write(STD_ERROR_HANDLE, commandLine.error);
        return commandLine.exitCode;
    }

    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const win32::GdiplusSession gdiplus;
    RegisterGaugeFonts();
    // The host's level and the readout's texts use the decimal mark of the user's locale.
    win32::UseUserDecimalMark();

    win32::Win32DesktopServices desktop;
    win32::Win32SettingsStore store;
    win32::Win32ClientSocket socket;
    win32::MainWindow meter(desktop, socket, store, programFolder());
    try {
        meter.start();
    } catch (const StartupAborted &aborted) {
        return aborted.exitCode;
    } catch (const PlatformError &error) {
        // No window to show the meter in: the desktop is not usable.
        write(STD_ERROR_HANDLE, "Dialora: " + error.message() + "\n");
        return 2;
    }
    meter.show();
    return runMessageLoop();
}
