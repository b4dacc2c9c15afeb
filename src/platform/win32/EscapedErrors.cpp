#include "win32/EscapedErrors.h"

#include <utility>

namespace dialora::win32 {

namespace {

EscapedErrorReport &escapedErrorReport()
{
    static EscapedErrorReport report;
    return report;
}

} // namespace

void SetEscapedErrorReport(EscapedErrorReport report)
{
    escapedErrorReport() = std::move(report);
}

// Without a report (a test, or before the window exists) the error is dropped: there is
// nowhere to show it, and ending the program for it would lose the settings.
void ReportEscapedError(const std::exception_ptr &error)
{
    if (const EscapedErrorReport &report = escapedErrorReport())
        report(error);
}

} // namespace dialora::win32
