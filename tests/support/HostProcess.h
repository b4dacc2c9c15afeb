#pragma once
// Test support: starts the real ObrinRGX binary (OBRINRGX_PATH), waits for its
// "listening on ADDRESS:PORT" line, talks to it over TCP, and ends it (only the process it
// started) when destroyed.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <memory>

namespace hostsim_test {

QString obrinPath();

class HostProcess
{
public:
    explicit HostProcess(
        QStringList arguments,
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~HostProcess();
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    // Starts the program and waits for the "listening on" line. False (see error()) when it
    // did not come within the time.
    bool start(int timeoutMs = 15000);

    // Runs the program to its end (for option and start-up errors). False on a time-out.
    bool runToEnd(int timeoutMs = 15000);

    QString error() const { return m_error; }
    QString listenLine() const { return m_listenLine; }
    QString listenAddress() const { return m_address; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QByteArray standardError();
    QByteArray standardOutput(); // everything on stdout so far (after the listening line too)
    QProcess &process() { return m_process; }

    // Writes a control line (with --stdin-control) and waits for its acknowledgement line
    // ("ok ..." or "error: ..."), which it returns (empty on time-out).
    QString control(const QByteArray &line, int timeoutMs = 5000);

    // Waits for the process to end by itself.
    bool waitForExit(int timeoutMs);

private:
    bool readLine(QString &line, QElapsedTimer &clock, int timeoutMs);

    QProcess m_process;
    QStringList m_arguments;
    QString m_error;
    QString m_listenLine;
    QString m_address;
    quint16 m_port = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

// A client connection; null when it could not connect.
std::unique_ptr<QTcpSocket> connectTo(quint16 port,
                                      const QString &address = QStringLiteral("127.0.0.1"),
                                      int timeoutMs = 5000);

// Writes bytes and waits until they are handed to the system.
bool sendBytes(QTcpSocket &socket, const QByteArray &bytes);

// Reads until `count` bytes have arrived or the time is up; returns what arrived.
QByteArray readAtLeast(QTcpSocket &socket, qsizetype count, int timeoutMs = 5000);

// Reads until `count` bytes have arrived or the time is up, keeping each read separately.
QList<QByteArray> readChunks(QTcpSocket &socket, qsizetype count, int timeoutMs = 5000);

// Reads everything that arrives within `milliseconds` (stops early when the peer closes).
QByteArray readFor(QTcpSocket &socket, int milliseconds);

// Reads until nothing more arrives for `quietMs`, at most `timeoutMs` in all.
QByteArray readUntilQuiet(QTcpSocket &socket, int quietMs, int timeoutMs);

// Sends one request and reads one reply (16 bytes).
QByteArray ask(QTcpSocket &socket, const QByteArray &request, int timeoutMs = 5000);

} // namespace hostsim_test
