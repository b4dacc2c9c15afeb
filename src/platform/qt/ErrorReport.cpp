/*
 * Puts texts for the user in modal Qt message boxes and routes escaped errors through a
 * replaceable display. ShowException turns the error into text at once, then queues the display on
 * the application object. A file-level flag is set before the display is queued and cleared after
 * it returns, and it drops any report that comes in between.
 */
#include "platform/qt/ErrorReport.h"

#include "numeric/Convert.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace dialora {

namespace {

void showInMessageBox(const QString &message)
{
    ShowMessageBox(message, QCoreApplication::applicationName(), BoxKind::Error);
}

ErrorDisplay &errorDisplay()
{
    static ErrorDisplay display = showInMessageBox;
    return display;
}

bool reportShowing = false;

} // namespace

void ShowMessageBox(const QString &text, const QString &caption, BoxKind kind, QWidget *parent)
{
    QMessageBox box(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                    text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowException(const std::exception_ptr &error)
{
    if (reportShowing)
        return;
    reportShowing = true;
    const QString message = QString::fromStdString(UserMessageOf(error));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [message] {
            errorDisplay()(message);
            reportShowing = false;
        },
        Qt::QueuedConnection);
}

void SetErrorDisplay(ErrorDisplay display)
{
    // An empty display puts the message box back, so the queued report never calls an empty
    // function.
    errorDisplay() = display ? std::move(display) : ErrorDisplay(showInMessageBox);
}

} // namespace dialora
