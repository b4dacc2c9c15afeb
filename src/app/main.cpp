#include "app/Application.h"
#include "app/CommandLine.h"
#include "frmMain/MainForm.h"
#include "frmSetup/SetupForm.h"
#include "gauge/GaugeText.h"
#include "platform/qt/TerminationSignalNotifier.h"
#include "platform/x11/X11DesktopServices.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The meter whose settings are saved should the process end under it.
dialora::TMainForm *runningMeter = nullptr;

// Says why the meter ended, and gives the exit code for a display that cannot be used.
int displayGone()
{
    std::fputs("Dialora: the X display has gone away.\n", stderr);
    std::fflush(stderr);
    return 2;
}

// The toolkit ends the process with exit() when the X server goes away under it (a logout
// that ends the server first, a crash), in the middle of the event loop: the settings are
// saved first, and the process ends with the code for a display that cannot be used.
void saveWhenTheDisplayIsGone()
{
    if (!runningMeter)
        return;
    runningMeter->SaveWithoutDisplay();
    std::_Exit(displayGone());
}

// Marks the meter as running for as long as the event loop runs.
struct RunningMeter {
    explicit RunningMeter(dialora::TMainForm &meter) { runningMeter = &meter; }
    ~RunningMeter() { runningMeter = nullptr; }
};

} // namespace

int main(int argc, char **argv)
{
    const dialora::CommandLine commandLine =
        dialora::ReadCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!commandLine.startMeter) {
        std::fputs(commandLine.output.c_str(), stdout);
        std::fputs(commandLine.error.c_str(), stderr);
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
    dialora::TerminationSignalNotifier terminationSignals;
    dialora::TMainForm *meter = nullptr;
    bool terminated = false;
    QObject::connect(&terminationSignals, &dialora::TerminationSignalNotifier::received, &app, [&] {
        terminated = true;
        if (meter)
            meter->CloseUnattended();
        dialora::TApplication::EndWithMeter();
    });
    try {
        dialora::TMainForm mainForm(*desktop);
        meter = &mainForm;
        // The setup dialog belongs to the application and lives as long as it.
        dialora::TSetupFrm setup(mainForm.controller(), *desktop);
        mainForm.setSetupDialog(&setup);
        // Closing the meter ends the program, whatever window is open over it.
        QObject::connect(&mainForm, &dialora::TMainForm::closed, &app,
                         &dialora::TApplication::EndWithMeter);
        if (terminated) {
            mainForm.CloseUnattended();
            return 0;
        }
        mainForm.show();
        // Registered this late so that it runs before the toolkit's own clean-up at exit.
        std::atexit(saveWhenTheDisplayIsGone);
        const RunningMeter running(mainForm);
        const int exitCode = app.exec();
        // The tick may have taken the display's end for the host's window closing, and
        // closed and saved as for that.
        return desktop->displayLost() ? displayGone() : exitCode;
    } catch (const dialora::StartupAborted &aborted) {
        return aborted.exitCode;
    }
}
