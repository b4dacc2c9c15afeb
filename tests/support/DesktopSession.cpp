/*
 * Runs a private X desktop for the tests. It starts an Xvfb server, optionally puts openbox on it,
 * or runs Mutter nested inside it with XWayland, in which case the tests' display becomes
 * XWayland's. Programs started through startProcess get an environment pointing at that display.
 * Windows are found and measured by running xdotool and xwininfo against it and parsing their text
 * output. The destructor ends the started programs in reverse order, then the window manager's
 * process group, and the X server last. Free helpers wait for lines on a process's output, send
 * control lines, and write the meter's settings file.
 */
#include "DesktopSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace dialora::test {

namespace {

// Every start-up wait, for Xvfb's display number, openbox's marker and Mutter's XWayland, uses
// this limit.
constexpr auto kStartTimeout = 20s;
// What a Wayland desktop nested in the Xvfb runs on.
constexpr const char *kWaylandPrograms[] = {"dbus-run-session", "mutter", "Xwayland"};
constexpr int kEndTimeoutMs = 5000;

// Asks politely first with SIGTERM, and kills only when the process has not finished within 5 s. A
// process that is not running is left alone.
void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kEndTimeoutMs)) {
        process.kill();
        process.waitForFinished(kEndTimeoutMs);
    }
}

// Ends a process and, when it leads a process group of its own, every process of that group.
void endProcessGroup(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(process.processId());
    // A process leads its group only when the group id equals its own pid, as setsid arranges for
    // Mutter's bus. Any other process is ended alone.
    if (::getpgid(group) != group) {
        endProcess(process);
        return;
    }
    ::kill(-group, SIGTERM);
    if (!process.waitForFinished(kEndTimeoutMs)) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(kEndTimeoutMs);
    }
}

// Reads the process's output up to the first line that `pattern` matches; the match, or
// nothing when the process ends or `timeout` passes first.
std::optional<QRegularExpressionMatch> waitForMatch(QProcess &process,
                                                    const QRegularExpression &pattern,
                                                    std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        while (process.canReadLine()) {
            const QRegularExpressionMatch match =
                pattern.match(QString::fromUtf8(process.readLine()));
            if (match.hasMatch())
                return match;
        }
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return std::nullopt;
        // The wait is at least 1 ms, so an expired deadline ends the loop on its next check
        // instead of passing 0.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

// Escapes the characters that are special in a POSIX extended regular expression.
QString escapedForRegex(const QString &text)
{
    static const QString special = QStringLiteral(".[]{}()\\*+?^$|");
    QString escaped;
    for (const QChar character : text) {
        // "a.b" becomes "a\.b". The result is wrapped in ^ and $ for xdotool's name search.
        if (special.contains(character))
            escaped += u'\\';
        escaped += character;
    }
    return escaped;
}

// The number after "label:" on a line of xwininfo's report, decimal or 0x-hex.
std::optional<qint64> reportedNumber(const QString &report, const QString &label)
{
    // The label is escaped and matched literally at the start of any line of the report. Base 0 in
    // toLongLong reads both "0x2a" and "42" as 42.
    const QRegularExpression pattern(QStringLiteral("^\\s*%1:\\s*(-?(?:0x[0-9a-fA-F]+|\\d+))")
                                         .arg(QRegularExpression::escape(label)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok, 0);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

ToolResult runToolIn(const QProcessEnvironment &environment, const QString &program,
                     const QStringList &arguments, std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A tool that overruns its timeout is ended, and the default ToolResult is returned.
    if (!process.waitForFinished(int(timeout.count()))) {
        endProcess(process);
        return {};
    }
    // A crash gives -1 as the exit code. Only standard output is kept.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, QString::fromUtf8(process.readAllStandardOutput())};
}

QString startFailure(const QString &program, QProcess *process)
{
    // Without a process, the message names the program with an empty reason.
    const QString errorOutput =
        process ? QString::fromLocal8Bit(process->readAllStandardError()) : QString();
    return QStringLiteral("%1 did not start: %2").arg(program, errorOutput);
}

QString windowId(quint32 window)
{
    return QString::number(window);
}

} // namespace

bool DesktopSession::canRun(WindowManager windowManager)
{
    // Only Mutter needs extra programs, and all three must be found on the PATH.
    if (windowManager != WindowManager::Mutter)
        return true;
    return std::all_of(
        std::begin(kWaylandPrograms), std::end(kWaylandPrograms), [](const char *program) {
            return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
        });
}

DesktopSession::DesktopSession(WindowManager windowManager)
{
    startDisplay();
    // The window manager starts only when the display did, so m_startError holds the first
    // failure.
    if (!m_startError.isEmpty())
        return;
    if (windowManager == WindowManager::Openbox)
        startOpenbox();
    else if (windowManager == WindowManager::Mutter)
        startMutter();
}

DesktopSession::~DesktopSession()
{
    // Programs end in reverse start order, before the window manager and the X server they use.
    for (auto program = m_programs.rbegin(); program != m_programs.rend(); ++program)
        endProcess(**program);
    if (m_windowManager)
        endProcessGroup(*m_windowManager);
    if (m_xvfb)
        endProcess(*m_xvfb);
}

QProcessEnvironment DesktopSession::environment() const
{
    // Started from the test's own environment. Removing WAYLAND_DISPLAY and forcing xcb sends Qt
    // programs to this X display rather than to any Wayland session around the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    if (!m_xauthority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

std::unique_ptr<QProcess> DesktopSession::launch(const QString &program,
                                                 const QStringList &arguments,
                                                 const QProcessEnvironment &environment,
                                                 QProcess::ProcessChannelMode channelMode) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channelMode);
    process->start(program, arguments);
    // A program that fails to start gives null. The process is otherwise returned without waiting
    // for it to do anything.
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

void DesktopSession::startDisplay()
{
    // -displayfd makes the server pick a free display number and write it to that descriptor
    // (here its standard output) once it accepts connections. -noreset keeps it from starting
    // afresh, and forgetting atoms, whenever its last client leaves.
    m_xvfb =
        launch(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")},
               QProcessEnvironment::systemEnvironment(), QProcess::SeparateChannels);
    const std::optional<QString> number =
        m_xvfb ? waitForLine(*m_xvfb, QString(), kStartTimeout) : std::nullopt;
    if (!number) {
        m_startError = startFailure(QStringLiteral("Xvfb"), m_xvfb.get());
        return;
    }
    // Both are set here. Under Mutter, m_display is later replaced by XWayland's display, while
    // m_xvfbDisplay keeps the server that Mutter's window lives on.
    m_display = m_xvfbDisplay = u':' + number->trimmed();
}

void DesktopSession::startOpenbox()
{
    // A configuration folder of its own, so that a user's openbox settings cannot change the
    // decorations or placement the tests see.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_windowManagerHome.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_windowManagerHome.filePath(QStringLiteral("cache")));
    // openbox runs the startup command once it manages windows. Before that, even after it
    // has announced itself on the root window, it may drop a window that asks to be mapped.
    const QString startedMarker = QStringLiteral("openbox-started");
    m_windowManager = launch(QStringLiteral("openbox"),
                             {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              QStringLiteral("echo ") + startedMarker},
                             environment, QProcess::SeparateChannels);
    // The marker is echoed by the startup command, which shares openbox's standard output. Seeing
    // it means openbox is managing windows.
    const bool managing =
        m_windowManager && waitForLine(*m_windowManager, startedMarker, kStartTimeout).has_value();
    if (!managing) {
        m_startError = startFailure(QStringLiteral("openbox"), m_windowManager.get());
    }
}

void DesktopSession::startMutter()
{
    if (!canRun(WindowManager::Mutter)) {
        m_startError = QStringLiteral("Mutter, XWayland or dbus-run-session is not installed");
        return;
    }
    // A runtime folder of its own keeps the Wayland socket and XWayland's key to itself.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_windowManagerHome.path());
    environment.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"), QStringLiteral("1024x768"));
    // Mutter needs a session bus. The bus, Mutter and its XWayland form one process group,
    // ended together.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // Merged channels let the XWayland announcement be found whether Mutter prints it on its
    // standard output or its error output.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // setsid in the child makes dbus-run-session lead a new process group, which endProcessGroup
    // then ends as a whole.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--nested"),
                    QStringLiteral("--wayland"), QStringLiteral("--wayland-display"),
                    QStringLiteral("dialora-wayland")});
    if (!process->waitForStarted()) {
        m_startError = startFailure(QStringLiteral("Mutter"), process.get());
        return;
    }
    m_windowManager = std::move(process);
    // On failure, everything Mutter printed so far goes into the error.
    if (!waitForXwaylandDisplay())
        m_startError = QStringLiteral("Mutter's XWayland display did not come up: ")
            + QString::fromLocal8Bit(m_windowManager->readAll());
}

// Mutter names the display it starts XWayland on, and hands XWayland's clients a key in its
// runtime folder. Windows are managed once its window manager has announced itself there.
bool DesktopSession::waitForXwaylandDisplay()
{
    // Captures the display name, e.g. ":2", from Mutter's output.
    static const QRegularExpression announced(QStringLiteral("Using public X11 display (:\\d+)"));
    const auto match = waitForMatch(*m_windowManager, announced, kStartTimeout);
    if (!match)
        return false;
    m_display = match->captured(1);
    const QDir runtime(m_windowManagerHome.path());
    const QStringList keys =
        runtime.entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    if (keys.isEmpty())
        return false;
    m_xauthority = runtime.filePath(keys.first());
    // The order matters: m_display and m_xauthority are set first, so the xprop polls through
    // runTool reach the XWayland display. A root property naming a window means a window manager
    // has announced itself there.
    return waitUntil(
        [this] {
            return runTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .output.contains(QStringLiteral("window id"));
        },
        kStartTimeout);
}

QProcess *DesktopSession::startProcess(const QString &program, const QStringList &arguments)
{
    std::unique_ptr<QProcess> process =
        launch(program, arguments, environment(), QProcess::ForwardedErrorChannel);
    if (!process)
        return nullptr;
    m_programs.push_back(std::move(process));
    // The session owns the process, and the pointer stays valid until the session is destroyed.
    return m_programs.back().get();
}

void DesktopSession::stopProcess(QProcess *process)
{
    // Processes the session did not start are ignored. An ended one stays in m_programs, where the
    // destructor finds it no longer running.
    const bool startedHere =
        std::any_of(m_programs.begin(), m_programs.end(),
                    [process](const auto &program) { return program.get() == process; });
    if (startedHere)
        endProcess(*process);
}

void DesktopSession::killDisplay()
{
    // A hard kill of the X server, which takes the display away from everything on it.
    if (m_xvfb && m_xvfb->state() != QProcess::NotRunning) {
        m_xvfb->kill();
        m_xvfb->waitForFinished(kEndTimeoutMs);
    }
}

ToolResult DesktopSession::runTool(const QString &program, const QStringList &arguments,
                                   std::chrono::milliseconds timeout) const
{
    return runToolIn(environment(), program, arguments, timeout);
}

ToolResult DesktopSession::xdotool(const QStringList &arguments) const
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

ToolResult DesktopSession::compositorInput(const QStringList &xdotoolArguments) const
{
    // xdotool runs on the Xvfb display, where Mutter's nested window lives, so the input passes
    // through the compositor. Under openbox both displays are the same.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_xvfbDisplay);
    return runToolIn(environment, QStringLiteral("xdotool"), xdotoolArguments, 10s);
}

quint32 DesktopSession::waitForWindow(const QString &title, std::chrono::milliseconds timeout) const
{
    // xdotool matches names case-insensitively, so each candidate's name is compared again.
    const auto windowTitled = [this, &title]() -> quint32 {
        const ToolResult search = xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                           u'^' + escapedForRegex(title) + u'$'});
        for (const QString &id : search.output.split(u'\n', Qt::SkipEmptyParts)) {
            const ToolResult name = xdotool({QStringLiteral("getwindowname"), id});
            // getwindowname ends its output with '\n', which chopped(1) removes before the exact
            // comparison. Among windows sharing a title, the first in the search output wins.
            if (name.succeeded() && name.output.chopped(1) == title)
                return id.toUInt();
        }
        return 0;
    };
    quint32 window = 0;
    // Returns 0 when no window with that exact title appears in time.
    waitUntil([&] { return (window = windowTitled()) != 0; }, timeout);
    return window;
}

std::optional<quint32> DesktopSession::parentWindow(quint32 window) const
{
    const ToolResult tree =
        runTool(QStringLiteral("xwininfo"),
                {QStringLiteral("-children"), QStringLiteral("-id"), windowId(window)});
    // xwininfo's -children report names both the root and the parent. Any missing number, or a
    // failed run, gives no answer.
    const auto root = reportedNumber(tree.output, QStringLiteral("Root window id"));
    const auto parent = reportedNumber(tree.output, QStringLiteral("Parent window id"));
    if (!tree.succeeded() || !root || !parent)
        return std::nullopt;
    // The root is nobody's top-level ancestor: report it as "no parent".
    return *parent == *root ? 0 : quint32(*parent);
}

std::optional<quint32> DesktopSession::outermostAncestor(quint32 window) const
{
    quint32 outermost = window;
    for (;;) {
        const std::optional<quint32> parent = parentWindow(outermost);
        // A failure anywhere along the climb gives no answer. The loop stops at the window whose
        // parent is the root.
        if (!parent)
            return std::nullopt;
        if (*parent == 0)
            return outermost;
        outermost = *parent;
    }
}

ToolResult DesktopSession::outerFrameInfo(quint32 window) const
{
    const std::optional<quint32> outermost = outermostAncestor(window);
    if (!outermost)
        return {};
    // Describes the outermost ancestor: a window manager's frame when it reparented the window,
    // otherwise the window itself.
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(*outermost)});
}

std::optional<QRect> DesktopSession::outerFrameGeometry(quint32 window) const
{
    const ToolResult info = outerFrameInfo(window);
    const auto left = reportedNumber(info.output, QStringLiteral("Absolute upper-left X"));
    const auto top = reportedNumber(info.output, QStringLiteral("Absolute upper-left Y"));
    const auto width = reportedNumber(info.output, QStringLiteral("Width"));
    const auto height = reportedNumber(info.output, QStringLiteral("Height"));
    const auto border = reportedNumber(info.output, QStringLiteral("Border width"));
    if (!info.succeeded() || !left || !top || !width || !height || !border)
        return std::nullopt;
    // xwininfo places the upper-left corner outside the border but gives the size inside it.
    return QRect(int(*left), int(*top), int(*width + 2 * *border), int(*height + 2 * *border));
}

bool DesktopSession::outerFrameViewable(quint32 window) const
{
    const ToolResult info = outerFrameInfo(window);
    // IsViewable means the frame is mapped and so are all its ancestors.
    return info.succeeded() && info.output.contains(QStringLiteral("Map State: IsViewable"));
}

std::optional<QString> waitForLine(QProcess &process, const QString &prefix,
                                   std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        while (process.canReadLine()) {
            QString line = QString::fromUtf8(process.readLine());
            // Removes the trailing '\n'. An empty prefix matches any line, and lines that do not
            // match are dropped.
            line.chop(1);
            if (line.startsWith(prefix))
                return line;
        }
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return std::nullopt;
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so it runs at least once, and polls are 20 ms
    // apart.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool sendControl(QProcess &host, const QByteArray &line)
{
    host.write(line + '\n');
    // The answer counts when a line starts with "ok " and the sent line, e.g. "ok stats" for
    // "stats". Other lines read in the meantime are dropped.
    return waitForLine(host, QStringLiteral("ok ") + QString::fromLatin1(line)).has_value();
}

QString meterSettingsFile(const QString &appData)
{
    const QString folder = appData + QStringLiteral("/Tarvik/Dialora");
    // The folder is created when missing, so the returned path can be written at once.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Dialora_Rx1.ini");
}

bool writeMeterSettings(const QString &file, int port, QPoint offset, const QByteArray &more)
{
    QFile settings(file);
    // Opening WriteOnly replaces any earlier content of the file.
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = "[Rx1]\nIdx=1\n[Form]\nRGX_SM_offset_X="
        + QByteArray::number(offset.x()) + "\nRGX_SM_offset_Y=" + QByteArray::number(offset.y())
        + "\n[RGXIpData]\nIpAddress=127.0.0.1\nIpPort=" + QByteArray::number(port) + "\n" + more;
    return settings.write(content) == content.size();
}

} // namespace dialora::test
