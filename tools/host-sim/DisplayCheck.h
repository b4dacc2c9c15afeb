#pragma once
// Before a QApplication is made: choose the Qt platform (xcb unless QT_QPA_PLATFORM is set)
// and check that the X display can be opened, so that a machine without a display gets a
// clear one-line error instead of Qt's abort.

#include <QString>

namespace obrin {

// Returns an empty text when a QApplication can be made, otherwise the error to print.
QString prepareDisplay();

} // namespace obrin
