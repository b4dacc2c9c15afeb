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

    // Ends the program with exit code 0 once the meter has closed. The windows still open over
    // it (the setup dialog, a message box) go at once, and every event loop, theirs included,
    // returns without handling another event: nothing done in them afterwards can reach the
    // settings the close has saved.
    static void EndWithMeter();
};

} // namespace dialora
