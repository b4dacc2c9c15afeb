#include "meter/HostLookup.h"

#include <algorithm>
#include <utility>

namespace dialora::meter {

std::vector<std::uint32_t> ProcessesRunning(const DesktopServices &desktop,
                                            std::string_view exeName)
{
    std::vector<std::uint32_t> pids;
    for (const ProcessEntry &process : desktop.processSnapshot()) {
        if (processRunsExecutable(process, exeName))
            pids.push_back(process.pid);
    }
    return pids;
}

Copies CopiesOfThisProgram(const DesktopServices &desktop, std::string_view exeName)
{
    const std::vector<ProcessEntry> processes = desktop.processSnapshot();
    // Processes that started in the same clock tick go by process id.
    const auto startOrder = [](const ProcessEntry &process) {
        return std::pair(process.startTime, process.pid);
    };
    const auto self = std::find_if(processes.begin(), processes.end(), [&](const ProcessEntry &p) {
        return p.pid == desktop.currentProcessId();
    });
    Copies copies;
    for (const ProcessEntry &process : processes) {
        if (!processRunsExecutable(process, exeName))
            continue;
        copies.pids.push_back(process.pid);
        // Left out of the list (it could not be read), this copy counts as the newest.
        if (self == processes.end() || startOrder(process) <= startOrder(*self))
            ++copies.startedSoFar;
    }
    return copies;
}

WindowHandle TopWindowOfProcess(const DesktopServices &desktop, std::uint32_t pid)
{
    for (WindowHandle window : desktop.topLevelWindows()) {
        if (desktop.windowProcessId(window) == pid && desktop.isWindowVisible(window))
            return window;
    }
    return 0;
}

namespace {

// The bytes of the UTF-8 sequence that `lead` starts; a stray byte counts alone.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The longest start of `text` that is at most `maxLength` UTF-16 units long: characters
// beyond the basic plane take two.
std::string CutToUtf16Length(const std::string &text, std::size_t maxLength)
{
    std::size_t bytes = 0;
    std::size_t units = 0;
    while (bytes < text.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[bytes]));
        const std::size_t characterUnits = length == 4 ? 2 : 1;
        if (units + characterUnits > maxLength || bytes + length > text.size())
            break;
        units += characterUnits;
        bytes += length;
    }
    return text.substr(0, bytes);
}

} // namespace

std::string WindowTitleOfProcess(const DesktopServices &desktop, std::uint32_t pid,
                                 std::size_t maxLength)
{
    const WindowHandle window = TopWindowOfProcess(desktop, pid);
    return window ? CutToUtf16Length(desktop.windowTitle(window), maxLength) : std::string();
}

int ReceiverNumber(std::string_view rxName)
{
    if (rxName.size() < 3 || rxName[2] < '0' || rxName[2] > '9')
        return 0;
    return rxName[2] - '0';
}

} // namespace dialora::meter
