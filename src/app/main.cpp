#include "app/Application.h"
#include "app/CommandLine.h"
#include "frmMain/MainForm.h"
#include "frmSetup/SetupForm.h"
#include "gauge/GaugeText.h"
#include "platform/TerminationSignals.h"
#include "platform/X11DesktopServices.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const dialora::CommandLine commandLine = dialora::ReadCommandLine(arguments);
    if (!commandLine.startMeter) {
        std::fputs(qPrintable(commandLine.output), stdout);
        std::fputs(qPrintable(commandLine.error), stderr);
        return commandLine.exitCode;
    }

    // Placing the window beside another program and watching the mouse need X11.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QString error;
    std::unique_ptr<dialora::X11DesktopServices> desktop =
        dialora::X11DesktopServices::connect(&error);
    if (!desktop) {
        std::fprintf(stderr, "Dialora: %s\n", qPrintable(error));
        return 2;
    }

    dialora::TApplication app(argc, argv);
    dialora::RegisterGaugeFonts();
    // A termination signal closes the meter as the desktop does, also while a modal window is
    // open over it or a close is already under way (its error box open). One that comes
    // during the start-up ends the start-up's message box, and the meter closes once it
    // exists.
    dialora::TerminationSignals terminationSignals;
    dialora::TMainForm *meter = nullptr;
    bool terminated = false;
    QObject::connect(&terminationSignals, &dialora::TerminationSignals::received, &app, [&] {
        terminated = true;
        if (meter)
            meter->close();
        dialora::TApplication::EndWithMeter();
    });
    try {
        dialora::TMainForm mainForm(*desktop);
        meter = &mainForm;
        // The setup dialog belongs to the application and lives as long as it.
        dialora::TSetupFrm setup(mainForm, *desktop);
        mainForm.SetupDialog = &setup;
        // Closing the meter ends the program, whatever window is open over it.
        QObject::connect(&mainForm, &dialora::TMainForm::closed, &app,
                         &dialora::TApplication::EndWithMeter);
        if (terminated) {
            mainForm.close();
            return 0;
        }
        mainForm.show();
        return app.exec();
    } catch (const dialora::StartupAborted &aborted) {
        return aborted.exitCode;
    }
}
