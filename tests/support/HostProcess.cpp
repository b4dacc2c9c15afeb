/*
 * Starts the host program as a child process, reads its standard output line by line until it
 * reports where it listens, sends it control lines and collects their replies, and ends it when
 * destroyed; the free functions are blocking TCP client helpers for talking to it. All stdout
 * reading goes through the buffer m_stdout: readLine takes whole lines off its front, and
 * standardOutput appends to it. Call start (or runToEnd) before control, since both only work on a
 * running process.
 */
#include "HostProcess.h"

#include <QRegularExpression>
#include <QThread>

namespace hostsim_test {

QString obrinPath()
{
    return QStringLiteral(OBRINRGX_PATH);
}

// Only configures the process; nothing runs until start or runToEnd.
HostProcess::HostProcess(QStringList arguments, QProcessEnvironment environment)
    : m_arguments(std::move(arguments))
{
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(obrinPath());
    m_process.setArguments(m_arguments);
}

// Asks politely first and kills only if the process has not ended within 3 s, so a destructor
// waits at most about 6 s.
HostProcess::~HostProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

// Appends the new bytes to the kept buffer, so each call returns all stderr so far, not only what
// is new.
QByteArray HostProcess::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

// Lines already returned by readLine were removed from this buffer, so this holds only what
// readLine has not consumed.
QByteArray HostProcess::standardOutput()
{
    m_stdout += m_process.readAllStandardOutput();
    return m_stdout;
}

// Returns the first complete line in the buffer and leaves any partial line for the next call. The
// clock is the caller's, so the time-out covers a whole search across many lines; each wait is
// capped at 200 ms so the process state is checked again, e.g. with 15000 ms allowed and 14900
// elapsed it waits 100 ms.
bool HostProcess::readLine(QString &line, QElapsedTimer &clock, int timeoutMs)
{
    for (;;) {
        m_stdout += m_process.readAllStandardOutput();
        const qsizetype end = m_stdout.indexOf('\n');
        if (end >= 0) {
            line = QString::fromLocal8Bit(m_stdout.left(end));
            m_stdout.remove(0, end + 1);
            return true;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        // The buffer is searched before the state is checked, so lines written just before the
        // process ended are still returned.
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 200)));
    }
}

bool HostProcess::start(int timeoutMs)
{
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(obrinPath(), m_process.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // The greedy first group runs to the last colon, so "listening on ::1:5000" gives address
    // "::1" and port 5000.
    static const QRegularExpression kListening(QStringLiteral("^listening on (.+):(\\d+)$"));
    QString line;
    // Lines before the listening line are read and dropped.
    while (readLine(line, clock, timeoutMs)) {
        const QRegularExpressionMatch match = kListening.match(line);
        if (match.hasMatch()) {
            m_listenLine = line;
            m_address = match.captured(1);
            m_port = static_cast<quint16>(match.captured(2).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("no 'listening on' line from %1 %2; stderr: %3")
                  .arg(obrinPath(), m_arguments.join(QLatin1Char(' ')),
                       QString::fromLocal8Bit(standardError()));
    return false;
}

// After the end, the remaining output is moved into the buffers so it stays readable through
// standardOutput and standardError.
bool HostProcess::runToEnd(int timeoutMs)
{
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    const bool finished = m_process.waitForFinished(timeoutMs);
    standardOutput();
    standardError();
    return finished;
}

// Reply lines that are neither "ok " nor "error: " are skipped and lost; the clock starts after
// the write, so the write wait is not counted.
QString HostProcess::control(const QByteArray &line, int timeoutMs)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    QString reply;
    while (readLine(reply, clock, timeoutMs))
        if (reply.startsWith(QLatin1String("ok ")) || reply.startsWith(QLatin1String("error: ")))
            return reply;
    return {};
}

// A process that has already ended counts as exited without waiting.
bool HostProcess::waitForExit(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port, const QString &address, int timeoutMs)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, port);
    if (!socket->waitForConnected(timeoutMs))
        return nullptr;
    return socket;
}

// Loops because one wait can return after only part of the data is flushed; each wait has its own
// fixed 3 s limit.
bool sendBytes(QTcpSocket &socket, const QByteArray &bytes)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(3000))
            return false;
    return true;
}

QByteArray readAtLeast(QTcpSocket &socket, qsizetype count, int timeoutMs)
{
    QByteArray data;
    for (const QByteArray &chunk : readChunks(socket, count, timeoutMs))
        data += chunk;
    return data;
}

// Each chunk is one readAll, so the chunks show how the data arrived. The last chunk is kept
// whole, so more than `count` bytes may be returned, and fewer on a time-out.
QList<QByteArray> readChunks(QTcpSocket &socket, qsizetype count, int timeoutMs)
{
    QList<QByteArray> chunks;
    qsizetype total = 0;
    QElapsedTimer clock;
    clock.start();
    while (total < count) {
        if (socket.bytesAvailable() == 0) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
                break;
        }
        const QByteArray chunk = socket.readAll();
        if (!chunk.isEmpty()) {
            chunks.append(chunk);
            total += chunk.size();
        }
    }
    return chunks;
}

// Keeps waiting for the whole time even when nothing arrives; it stops early only once the socket
// is no longer connected.
QByteArray readFor(QTcpSocket &socket, int milliseconds)
{
    QByteArray data = socket.readAll();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            break;
        if (!socket.waitForReadyRead(static_cast<int>(left))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        data += socket.readAll();
    }
    // Takes data that arrived after the last wait.
    data += socket.readAll();
    return data;
}

// Each wait is quietMs capped by the time left: with quietMs 200 and timeoutMs 1000 it returns
// once 200 ms pass with no data, or at 1000 ms.
QByteArray readUntilQuiet(QTcpSocket &socket, int quietMs, int timeoutMs)
{
    QByteArray data = socket.readAll();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int wait = static_cast<int>(std::min<qint64>(quietMs, timeoutMs - clock.elapsed()));
        if (wait <= 0 || !socket.waitForReadyRead(wait))
            break;
        data += socket.readAll();
    }
    data += socket.readAll();
    return data;
}

// Empty when sending fails; the reply can be longer than 16 bytes if more came in the same read.
QByteArray ask(QTcpSocket &socket, const QByteArray &request, int timeoutMs)
{
    if (!sendBytes(socket, request))
        return {};
    return readAtLeast(socket, 16, timeoutMs);
}

} // namespace hostsim_test
