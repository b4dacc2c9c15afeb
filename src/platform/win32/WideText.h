#pragma once

#include <string>
#include <string_view>

namespace dialora::win32 {

// The meter's texts are UTF-8; Windows' own calls take and give UTF-16. Bytes that are not
// UTF-8 become U+FFFD, as do unpaired surrogates the other way.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace dialora::win32
