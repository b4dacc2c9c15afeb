// ObrinRGX: a stand-in for the host program Obrin RGX (see --help and HostOptions.cpp).

#include "DisplayCheck.h"
#include "HostOptions.h"
#include "HostServer.h"
#include "HostSimulation.h"
#include "HostState.h"
#include "HostWindow.h"
#include "StdinControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace obrin;

namespace {

constexpr int kShowTimeoutMs = 3000;

void printListening(const HostServer &server)
{
    std::printf("listening on %s\n", endpointText(server.address(), server.port()).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const OptionsResult parsed = parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::optional<int> code = answerInsteadOfRunning(parsed))
        return *code;
    const HostOptions &options = parsed.options;

    // Qt gets only the program name: it would otherwise take options such as --geometry,
    // --title or --display for itself.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (options.headless) {
        application = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    } else {
        const QString displayError = prepareDisplay();
        if (!displayError.isEmpty()) {
            printHostError(displayError.toStdString());
            return 1;
        }
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ObrinRGX"));

    const std::uint64_t seed = options.seed ? *options.seed : Random::systemSeed();
    HostSimulation simulation(seed, options.frequencies, options.level);
    HostState state(simulation, options.fault, options.dropAfter, options.delayMs,
                    options.floodRate, seed);
    HostServer server(state);
    if (!server.listen(options.address, options.port)) {
        printHostError("cannot listen on " + endpointText(options.address, options.port) + ": "
                       + server.errorString().toStdString());
        return 1;
    }

    std::unique_ptr<HostWindow> window;
    if (!options.headless) {
        window = std::make_unique<HostWindow>(server, QString::fromLocal8Bit(options.title));
        if (const std::optional<dialora::Rect> &geometry = options.geometry) {
            window->resize(geometry->width, geometry->height);
            window->move(geometry->x, geometry->y); // frame-inclusive position
        }
    }
    if (window && !options.hidden) {
        // Announce only once the window is on screen, so that a test waiting for the line
        // finds the window; give up waiting after a few seconds.
        auto announced = std::make_shared<bool>(false);
        const auto announce = [&server, announced] {
            if (!*announced) {
                *announced = true;
                printListening(server);
            }
        };
        QObject::connect(window.get(), &HostWindow::firstPainted, window.get(), announce,
                         Qt::QueuedConnection);
        QTimer::singleShot(kShowTimeoutMs, window.get(), announce);
        window->show();
    } else {
        printListening(server);
    }

    std::unique_ptr<StdinControl> control;
    if (options.stdinControl) {
        control = std::make_unique<StdinControl>(server);
        QObject::connect(
            control.get(), &StdinControl::closeWindowRequested, control.get(), [&window] {
                // The program lives on without its window, like a host that is still serving.
                if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                    gui->setQuitOnLastWindowClosed(false);
                window.reset();
            });
    }

    const int code = application->exec();
    control.reset();
    window.reset();
    return code;
}
