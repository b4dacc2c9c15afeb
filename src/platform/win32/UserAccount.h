#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dialora::win32 {

// The security identifier of the user a process runs as, as its bytes; empty when the
// process's token cannot be read.
std::vector<BYTE> ProcessUserSid(HANDLE process);

// This program's user in the "S-1-5-..." form that security descriptor strings take; empty
// when it cannot be read.
std::wstring CurrentUserSidText();

} // namespace dialora::win32
