#include "DesktopSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <thread>

namespace dialora::test {

namespace {

constexpr auto kStartTimeout = 20s;
constexpr int kEndTimeoutMs = 5000;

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

// Escapes the characters that are special in a POSIX extended regular expression.
QString escapedForRegex(const QString &text)
{
    static const QString special = QStringLiteral(".[]{}()\\*+?^$|");
    QString escaped;
    for (const QChar character : text) {
        if (special.contains(character))
            escaped += u'\\';
        escaped += character;
    }
    return escaped;
}

// The number after "label:" on a line of xwininfo's report, decimal or 0x-hex.
std::optional<qint64> reportedNumber(const QString &report, const QString &label)
{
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

QString startFailure(const QString &program, QProcess *process)
{
    const QString errorOutput =
        process ? QString::fromLocal8Bit(process->readAllStandardError()) : QString();
    return QStringLiteral("%1 did not start: %2").arg(program, errorOutput);
}

QString windowId(quint32 window)
{
    return QString::number(window);
}

} // namespace

DesktopSession::DesktopSession(WindowManager windowManager)
{
    startDisplay();
    if (m_startError.isEmpty() && windowManager == WindowManager::Openbox)
        startOpenbox();
}

DesktopSession::~DesktopSession()
{
    for (auto program = m_programs.rbegin(); program != m_programs.rend(); ++program)
        endProcess(**program);
    for (QProcess *process : {m_openbox.get(), m_xvfb.get()}) {
        if (process)
            endProcess(*process);
    }
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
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
    m_display = u':' + number->trimmed();
}

void DesktopSession::startOpenbox()
{
    // A configuration folder of its own, so that a user's openbox settings cannot change the
    // decorations or placement the tests see.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_openboxHome.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       m_openboxHome.filePath(QStringLiteral("cache")));
    // openbox runs the startup command once it manages windows. Before that, even after it
    // has announced itself on the root window, it may drop a window that asks to be mapped.
    const QString startedMarker = QStringLiteral("openbox-started");
    m_openbox = launch(QStringLiteral("openbox"),
                       {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                        QStringLiteral("echo ") + startedMarker},
                       environment, QProcess::SeparateChannels);
    const bool managing =
        m_openbox && waitForLine(*m_openbox, startedMarker, kStartTimeout).has_value();
    if (!managing) {
        m_startError = startFailure(QStringLiteral("openbox"), m_openbox.get());
    }
}

QProcess *DesktopSession::startProcess(const QString &program, const QStringList &arguments)
{
    std::unique_ptr<QProcess> process =
        launch(program, arguments, environment(), QProcess::ForwardedErrorChannel);
    if (!process)
        return nullptr;
    m_programs.push_back(std::move(process));
    return m_programs.back().get();
}

void DesktopSession::stopProcess(QProcess *process)
{
    const bool startedHere =
        std::any_of(m_programs.begin(), m_programs.end(),
                    [process](const auto &program) { return program.get() == process; });
    if (startedHere)
        endProcess(*process);
}

ToolResult DesktopSession::runTool(const QString &program, const QStringList &arguments,
                                   std::chrono::milliseconds timeout) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(int(timeout.count()))) {
        endProcess(process);
        return {};
    }
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, QString::fromUtf8(process.readAllStandardOutput())};
}

ToolResult DesktopSession::xdotool(const QStringList &arguments) const
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

quint32 DesktopSession::waitForWindow(const QString &title, std::chrono::milliseconds timeout) const
{
    // xdotool matches names case-insensitively, so each candidate's name is compared again.
    const auto windowTitled = [this, &title]() -> quint32 {
        const ToolResult search = xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                           u'^' + escapedForRegex(title) + u'$'});
        for (const QString &id : search.output.split(u'\n', Qt::SkipEmptyParts)) {
            const ToolResult name = xdotool({QStringLiteral("getwindowname"), id});
            if (name.succeeded() && name.output.chopped(1) == title)
                return id.toUInt();
        }
        return 0;
    };
    quint32 window = 0;
    waitUntil([&] { return (window = windowTitled()) != 0; }, timeout);
    return window;
}

std::optional<quint32> DesktopSession::parentWindow(quint32 window) const
{
    const ToolResult tree =
        runTool(QStringLiteral("xwininfo"),
                {QStringLiteral("-children"), QStringLiteral("-id"), windowId(window)});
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
    return info.succeeded() && info.output.contains(QStringLiteral("Map State: IsViewable"));
}

std::optional<QString> waitForLine(QProcess &process, const QString &prefix,
                                   std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        while (process.canReadLine()) {
            QString line = QString::fromUtf8(process.readLine());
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
    return waitForLine(host, QStringLiteral("ok ") + QString::fromLatin1(line)).has_value();
}

QString meterSettingsFile(const QString &appData)
{
    const QString folder = appData + QStringLiteral("/Tarvik/Dialora");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Dialora_Rx1.ini");
}

bool writeMeterSettings(const QString &file, int port, QPoint offset, const QByteArray &more)
{
    QFile settings(file);
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = "[Rx1]\nIdx=1\n[Form]\nRGX_SM_offset_X="
        + QByteArray::number(offset.x()) + "\nRGX_SM_offset_Y=" + QByteArray::number(offset.y())
        + "\n[RGXIpData]\nIpAddress=127.0.0.1\nIpPort=" + QByteArray::number(port) + "\n" + more;
    return settings.write(content) == content.size();
}

} // namespace dialora::test
