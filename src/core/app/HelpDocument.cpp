#include "app/HelpDocument.h"

#include <QDir>
#include <QFileInfo>

namespace dialora {

QString HelpDocumentPath(const QString &programFolder, const QString &fileName,
                         const QString &docFolder)
{
    const QDir program(programFolder);
    const QString beside = program.filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir::cleanPath(program.filePath(docFolder + u'/' + fileName));
    return QFileInfo::exists(installed) ? installed : beside;
}

QString InstalledDocFolder()
{
    return QStringLiteral(DIALORA_DOC_FROM_BIN);
}

} // namespace dialora
