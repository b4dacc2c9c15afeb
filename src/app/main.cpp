#include "app/Application.h"
#include "frmMain/MainForm.h"
#include "frmSetup/SetupForm.h"
#include "gauge/GaugeText.h"
#include "platform/X11DesktopServices.h"

#include <cstdio>

int main(int argc, char **argv)
{
    // Placing the window beside another program and watching the mouse need X11.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QString error;
    std::unique_ptr<dialora::X11DesktopServices> desktop = dialora::X11DesktopServices::connect(&error);
    if (!desktop) {
        std::fprintf(stderr, "Dialora: %s\n", qPrintable(error));
        return 2;
    }

    dialora::TApplication app(argc, argv);
    dialora::RegisterGaugeFonts();
    try {
        dialora::TMainForm mainForm(*desktop);
        // The setup dialog belongs to the application and lives as long as it.
        dialora::TSetupFrm setup(mainForm, *desktop);
        mainForm.SetupDialog = &setup;
        mainForm.show();
        return app.exec();
    } catch (const dialora::StartupAborted &aborted) {
        return aborted.exitCode;
    }
}
