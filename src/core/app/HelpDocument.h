#pragma once

#include <QString>

namespace dialora {

// Where the help document `fileName` is: beside the program, as it ships in a build folder,
// else in the documentation folder of an installed program, `docFolder` relative to the
// program's folder. When it is in neither, the place beside the program.
QString HelpDocumentPath(const QString &programFolder, const QString &fileName,
                         const QString &docFolder);

// The installed documentation folder relative to the installed program's folder.
QString InstalledDocFolder();

} // namespace dialora
