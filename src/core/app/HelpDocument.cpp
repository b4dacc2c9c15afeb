#include "app/HelpDocument.h"

#include <filesystem>
#include <system_error>

namespace dialora {

namespace {

// UTF-8 in and out, whatever the system's own code page for narrow strings.
std::filesystem::path pathOf(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path &path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

bool isThere(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::string HelpDocumentPath(const std::string &programFolder, const std::string &fileName,
                             const std::string &docFolder)
{
    const std::filesystem::path program = pathOf(programFolder);
    const std::filesystem::path beside = program / pathOf(fileName);
    if (isThere(beside))
        return utf8Of(beside);
    const std::filesystem::path installed =
        (program / pathOf(docFolder) / pathOf(fileName)).lexically_normal();
    return utf8Of(isThere(installed) ? installed : beside);
}

std::string InstalledDocFolder()
{
    return DIALORA_DOC_FROM_BIN;
}

} // namespace dialora
