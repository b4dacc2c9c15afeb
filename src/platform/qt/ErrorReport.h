#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace dialora {

// How a box presents its text.
enum class BoxKind { Notice, Error };

// Every text for the user ends here, whichever way it came (the desktop's message box, an
// error a handler let escape, a refused entry): a modal box with the caption and one OK
// button, over `parent` when one is given. Returns when the user has dismissed it.
void ShowMessageBox(const QString &text, const QString &caption, BoxKind kind,
                    QWidget *parent = nullptr);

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
