#pragma once

#include <string>

namespace dialora {

// Where the help document `fileName` is: beside the program, as it ships in a build folder,
// else in the documentation folder of an installed program, `docFolder` relative to the
// program's folder. When it is in neither, the place beside the program. The front end names
// the program's folder; paths are UTF-8 with '/' between their parts.
std::string HelpDocumentPath(const std::string &programFolder, const std::string &fileName,
                             const std::string &docFolder);

// The installed documentation folder relative to the installed program's folder.
std::string InstalledDocFolder();

} // namespace dialora
