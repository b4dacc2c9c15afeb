// A top-level window for desktop tests. It prints "ready <window id>" once its window is
// shown (or, with --hidden, created but never mapped) and, on request, every mouse event of
// the desktop as its hook posts it to the window, or the return from a message box.

#include "platform/x11/X11DesktopServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

std::optional<QPoint> pairOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    const QStringList parts = parser.value(option).split(u',');
    bool xOk = false;
    bool yOk = false;
    const QPoint pair(parts.value(0).toInt(&xOk), parts.value(1).toInt(&yOk));
    return parts.size() == 2 && xOk && yOk ? std::optional<QPoint>(pair) : std::nullopt;
}

// Tells the test the window can be looked at: the first paint comes after the window is
// mapped and exposed (under a window manager also framed).
class TestWindow final : public QWidget
{
public:
    void announceReady()
    {
        if (!m_announced)
            printLine(QStringLiteral("ready %1").arg(winId()));
        m_announced = true;
    }

protected:
    void paintEvent(QPaintEvent *) override { announceReady(); }

private:
    bool m_announced = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("title"), QStringLiteral("The window title."));
    const QCommandLineOption position(QStringLiteral("pos"), QStringLiteral("Top-left corner."),
                                      QStringLiteral("x,y"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Client size."),
                                  QStringLiteral("w,h"), QStringLiteral("320,200"));
    const QCommandLineOption hidden(QStringLiteral("hidden"),
                                    QStringLiteral("Create the window but never map it."));
    const QCommandLineOption watchMouse(
        QStringLiteral("watch-mouse"),
        QStringLiteral("Watch the mouse as the meter does: the hook posts each event to this "
                       "window, and the handler prints \"mouse <message> <x> <y>\"."));
    const QCommandLineOption messageBox(
        QStringLiteral("message-box"),
        QStringLiteral("Once ready, show a message box with this text and print \"dismissed\" when "
                       "it closes."),
        QStringLiteral("text"));
    const QCommandLineOption boxTitle(QStringLiteral("box-title"),
                                      QStringLiteral("The message box's title."),
                                      QStringLiteral("title"));
    parser.addOptions({position, size, hidden, watchMouse, messageBox, boxTitle});
    parser.process(application);

    QString error;
    const std::unique_ptr<dialora::X11DesktopServices> services =
        dialora::X11DesktopServices::connect(&error);
    if (!services) {
        std::fputs(qPrintable(error + u'\n'), stderr);
        return 1;
    }
    TestWindow window;
    if (parser.isSet(watchMouse)) {
        services->setMouseHook([&](int, std::uint32_t message, std::uintptr_t event) {
            services->postMessage(window.winId(), dialora::kFollowMessage, message, event);
        });
        services->setMessageHandler([](const dialora::PostedMessage &message) {
            const dialora::Point position = dialora::mouseEventPosition(message.lParam);
            printLine(QStringLiteral("mouse %1 %2 %3")
                          .arg(message.wParam)
                          .arg(position.x)
                          .arg(position.y));
        });
    }
    window.setWindowTitle(parser.positionalArguments().value(0));
    const QPoint clientSize = pairOption(parser, size).value_or(QPoint(320, 200));
    window.resize(clientSize.x(), clientSize.y());
    if (const auto topLeft = pairOption(parser, position))
        window.move(*topLeft);
    if (parser.isSet(hidden)) {
        window.winId();
        window.announceReady();
    } else {
        window.show();
    }
    if (parser.isSet(messageBox)) {
        // Once the window is up, so that the box comes second, as in the program.
        QTimer::singleShot(0, &window, [&] {
            services->messageBox(parser.value(messageBox).toStdString(),
                                 parser.value(boxTitle).toStdString());
            printLine(QStringLiteral("dismissed"));
        });
    }
    return application.exec();
}
