#include "win32/UserAccount.h"

#include "win32/SystemHandle.h"

#include <sddl.h>

namespace dialora::win32 {

std::vector<BYTE> ProcessUserSid(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const SystemHandle tokenOwner{token};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // DWORD elements keep the TOKEN_USER at the start of the buffer aligned.
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER *>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const auto *bytes = static_cast<const BYTE *>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

std::wstring CurrentUserSidText()
{
    std::vector<BYTE> sid = ProcessUserSid(GetCurrentProcess());
    LPWSTR text = nullptr;
    if (sid.empty() || !ConvertSidToStringSidW(sid.data(), &text))
        return {};
    std::wstring result = text;
    LocalFree(text);
    return result;
}

} // namespace dialora::win32
