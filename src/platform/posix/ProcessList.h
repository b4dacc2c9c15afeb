#pragma once

#include "platform/DesktopServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dialora {

// The real user id of this process.
std::uint32_t currentUserId();

// Every running process of the user `userId` under `procRoot` (a mounted proc file system), in
// ascending pid order, with its start time and the names its executable is known by: the file
// the exe link points to, the last part of argv[0] (also of a Windows path) and comm.
// Processes of other users (by real user id) are left out, and so are zombies and dead
// processes: they have ended and only wait for their parent to collect them. A name that
// cannot be read is left out; a process that ends during the scan, and so leaves nothing to
// read, is skipped. The scan never fails as a whole. Names are the file system's bytes.
std::vector<ProcessEntry> listProcesses(const std::string &procRoot = "/proc",
                                        std::uint32_t userId = currentUserId());

} // namespace dialora
