#include "StdinControl.h"

#include "ControlCommand.h"
#include "HostServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace obrin {

namespace {

void printLine(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

StdinControl::StdinControl(HostServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinControl::onReadable);
}

void StdinControl::onReadable()
{
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // End of input (or an error): stop reading; a last unterminated line still counts.
        m_notifier->setEnabled(false);
        if (!m_buffer.isEmpty())
            handleLine(std::exchange(m_buffer, {}));
        return;
    }
    m_buffer.append(chunk, count);
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        handleLine(line);
    }
    if (m_buffer.size() > kMaxLine) {
        m_buffer.clear();
        printLine(QStringLiteral("error: line too long"));
    }
}

void StdinControl::handleLine(const QByteArray &line)
{
    const QString text = QString::fromLocal8Bit(line).trimmed();
    const ControlCommand command = parseControlCommand(text);
    HostSimulation &simulation = m_server.simulation();
    switch (command.kind) {
    case ControlCommand::Kind::Empty:
        return;
    case ControlCommand::Kind::Error:
        printLine(QStringLiteral("error: ") + command.error);
        return;
    case ControlCommand::Kind::Fault:
        m_server.setFaultMode(command.fault);
        break;
    case ControlCommand::Kind::Level:
        simulation.setFixedLevel(command.level);
        break;
    case ControlCommand::Kind::Drift:
        simulation.setFixedLevel(std::nullopt);
        break;
    case ControlCommand::Kind::Frequency:
        simulation.setFrequency(command.receiver, command.hertz);
        break;
    case ControlCommand::Kind::Delay:
        m_server.setDelayMs(command.number);
        break;
    case ControlCommand::Kind::DropAfter:
        m_server.setDropAfter(command.number);
        break;
    case ControlCommand::Kind::ResetConnections:
        m_server.resetConnections();
        break;
    case ControlCommand::Kind::Stats:
        printLine(QStringLiteral("ok stats connections=%1 requests=%2 flooded=%3")
                      .arg(m_server.connectionCount())
                      .arg(m_server.requestCount())
                      .arg(m_server.floodedBytes()));
        return;
    case ControlCommand::Kind::CloseWindow:
        emit closeWindowRequested();
        break;
    case ControlCommand::Kind::Quit:
        printLine(QStringLiteral("ok ") + text);
        QCoreApplication::exit(0);
        return;
    }
    emit m_server.stateChanged();
    printLine(QStringLiteral("ok ") + text);
}

} // namespace obrin
