#include "platform/DesktopServices.h"

namespace dialora {

bool processRunsExecutable(const ProcessEntry &entry, const QString &exeName)
{
    static const QString windowsSuffix = QStringLiteral(".exe");
    const QString nativeName =
        exeName.endsWith(windowsSuffix) ? exeName.chopped(windowsSuffix.size()) : QString();
    for (const QString &name : entry.exeNames) {
        if (name == exeName || (!nativeName.isEmpty() && name == nativeName))
            return true;
    }
    return false;
}

} // namespace dialora
