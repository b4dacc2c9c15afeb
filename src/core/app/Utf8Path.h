#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace dialora {

// Paths are UTF-8 std::string throughout the meter; these convert them from and to the
// system's path type, which is UTF-16 on Windows.
inline std::filesystem::path PathOfUtf8(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// With '/' between the parts.
inline std::string Utf8OfPath(const std::filesystem::path &path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// False also when the path cannot be examined.
inline bool PathExists(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

inline bool FileExists(const std::string &utf8)
{
    return PathExists(PathOfUtf8(utf8));
}

} // namespace dialora
