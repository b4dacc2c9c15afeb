#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace dialora {

// The application's error report: shows the text of an error that a handler let escape, and
// the program carries on. The box is shown from the event loop, after the failing handler has
// returned, and only one is open at a time: errors that come while it is open add no box, so
// a host that keeps sending a bad value cannot pile up windows.
void ShowException(const std::exception_ptr &error);

// Where the texts go; the default is a message box. Tests record instead. The display is
// called from the event loop and returns when the user has dismissed the text.
using ErrorDisplay = std::function<void(const QString &message)>;
void SetErrorDisplay(ErrorDisplay display);

} // namespace dialora
