/*
 * Matches a process entry against an executable name: "Gauge.exe" matches an entry name
 * "Gauge.exe" or "Gauge", while "Gauge" matches only "Gauge".
 */
#include "platform/DesktopServices.h"

#include <algorithm>

namespace dialora {

bool processRunsExecutable(const ProcessEntry &entry, std::string_view exeName)
{
    constexpr std::string_view windowsSuffix = ".exe";
    const std::string_view nativeName = exeName.ends_with(windowsSuffix)
        ? exeName.substr(0, exeName.size() - windowsSuffix.size())
        : std::string_view();
    return std::any_of(entry.exeNames.begin(), entry.exeNames.end(), [&](const std::string &name) {
        return name == exeName || (!nativeName.empty() && name == nativeName);
    });
}

} // namespace dialora
