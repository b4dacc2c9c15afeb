/*
 * Wraps event delivery so that an exception from any handler goes to the error report, and ends
 * the program by hiding the visible top-level windows and leaving every event loop with code 0.
 */
#include "app/Application.h"

#include "platform/qt/ErrorReport.h"

#include <QWidget>

namespace dialora {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Dialora"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void TApplication::EndWithMeter()
{
    for (QWidget *window : topLevelWidgets()) {
        if (window->isVisible())
            window->hide();
    }
    exit(0);
}

} // namespace dialora
