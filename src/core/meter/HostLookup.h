#pragma once

// Who this copy of the meter is and where its host is, from the desktop's processes and
// windows: read once at start-up.

#include "platform/DesktopServices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialora::meter {

// The ids of the running processes of `exeName`, in the desktop's order.
std::vector<std::uint32_t> ProcessesRunning(const DesktopServices &desktop,
                                            std::string_view exeName);

struct Copies {
    std::vector<std::uint32_t> pids; // every running copy of the program
    // The copies that started no later than this one, itself included: so copies started at
    // the same moment still take receivers of their own.
    std::uint32_t startedSoFar = 0;
};
Copies CopiesOfThisProgram(const DesktopServices &desktop, std::string_view exeName);

// The first visible top-level window of the process, 0 when it has none.
WindowHandle TopWindowOfProcess(const DesktopServices &desktop, std::uint32_t pid);

// The title of that window, at most `maxLength` UTF-16 units long as the window system counts
// them, never cut inside a character; empty when the process has no window.
std::string WindowTitleOfProcess(const DesktopServices &desktop, std::uint32_t pid,
                                 std::size_t maxLength);

// The receiver number of a receiver name ("Rx2" is 2): the third character's digit, 0 when
// it is none.
int ReceiverNumber(std::string_view rxName);

} // namespace dialora::meter
