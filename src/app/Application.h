#pragma once

#include <QApplication>

namespace dialora {

// The application object. An exception that escapes an event handler goes to the error
// report and the program carries on, so a bad value or a typing error never ends it.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace dialora
