/*
 * Finds a help file beside the program first, then in the installed documentation folder, and
 * falls back to the place beside the program.
 */
#include "app/HelpDocument.h"

#include "app/Utf8Path.h"

namespace dialora {

std::string HelpDocumentPath(const std::string &programFolder, const std::string &fileName,
                             const std::string &docFolder)
{
    const std::filesystem::path program = PathOfUtf8(programFolder);
    const std::filesystem::path beside = program / PathOfUtf8(fileName);
    if (PathExists(beside))
        return Utf8OfPath(beside);
    const std::filesystem::path installed =
        (program / PathOfUtf8(docFolder) / PathOfUtf8(fileName)).lexically_normal();
    return Utf8OfPath(PathExists(installed) ? installed : beside);
}

std::string InstalledDocFolder()
{
    return DIALORA_DOC_FROM_BIN;
}

} // namespace dialora
