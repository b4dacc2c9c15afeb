#pragma once

class QWidget;

namespace dialora {

// Asks the window manager to frame the top-level `window` with a border and a title bar only,
// without buttons, and to offer moving it and nothing else. Qt's own hints for a title
// without buttons name only the allowed functions and leave the decorations to the window
// manager, which then draws its usual buttons. Call it before the window is mapped; on a
// platform other than X11 it does nothing.
void RequestBorderAndTitleOnly(QWidget &window);

} // namespace dialora
