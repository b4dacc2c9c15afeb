#pragma once

#include <exception>
#include <functional>

namespace dialora::win32 {

// An exception must not cross the system's frames between a window procedure and the message
// loop. Each window procedure of the program runs its handling through Guarded, which hands
// what escapes to the error report the front end set; the program carries on.
using EscapedErrorReport = std::function<void(const std::exception_ptr &error)>;
void SetEscapedErrorReport(EscapedErrorReport report);
void ReportEscapedError(const std::exception_ptr &error);

// `handle()`'s result, or `failed` when it threw.
template <typename Handler, typename Result>
Result Guarded(Handler &&handle, Result failed)
{
    try {
        return handle();
    } catch (...) {
        ReportEscapedError(std::current_exception());
        return failed;
    }
}

} // namespace dialora::win32
