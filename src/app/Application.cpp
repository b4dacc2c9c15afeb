#include "app/Application.h"

#include "platform/Convert.h"

#include <QMessageBox>

namespace dialora {

namespace {

void showInMessageBox(const QString &message)
{
    QMessageBox::critical(nullptr, QApplication::applicationName(), message);
}

TApplication::ErrorDisplay &errorDisplay()
{
    static TApplication::ErrorDisplay display = showInMessageBox;
    return display;
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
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

void TApplication::SetErrorDisplay(ErrorDisplay display)
{
    errorDisplay() = display ? std::move(display) : ErrorDisplay(showInMessageBox);
}

void TApplication::ShowException(const std::exception_ptr &error)
{
    // Only the program's own errors carry a message meant for the user.
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError &known) {
        message = known.message();
    } catch (...) {
    }
    errorDisplay()(message);
}

} // namespace dialora
