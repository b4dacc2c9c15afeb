#pragma once

#include <QApplication>

#include <functional>

namespace dialora {

// The application object. An exception that escapes an event handler is shown to the user
// and the program carries on, so a bad value from the host or a typing error never ends it.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error's text. The default is a message box; tests record instead.
    using ErrorDisplay = std::function<void(const QString &message)>;
    static void SetErrorDisplay(ErrorDisplay display);
    static void ShowException(const std::exception_ptr &error);
};

} // namespace dialora
