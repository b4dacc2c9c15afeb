#pragma once

#include "platform/DesktopServices.h"

namespace dialora {

// Every process under `procRoot` (a mounted proc file system), in ascending pid order, with
// the names its executable is known by: the file the exe link points to, the last part of
// argv[0] (also of a Windows path) and comm. What cannot be read, such as another user's exe
// link, is left out; a process that ends during the scan, and so leaves nothing to read, is
// skipped. The scan never fails as a whole.
QList<ProcessEntry> listProcesses(const QString &procRoot = QStringLiteral("/proc"));

} // namespace dialora
