#pragma once
// --stdin-control: reads control commands line by line from standard input and applies them to
// the server and the simulation (see ControlCommand.h). Each line is acknowledged on standard
// output with "ok COMMAND" or "error: TEXT". "quit" ends the program with exit code 0.

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace obrin {

class HostServer;

class StdinControl : public QObject
{
    Q_OBJECT
public:
    explicit StdinControl(HostServer &server, QObject *parent = nullptr);

signals:
    // "close-window": the window goes away while the server keeps serving.
    void closeWindowRequested();

private:
    static constexpr qsizetype kMaxLine = 1024;

    void onReadable();
    void handleLine(const QByteArray &line);

    HostServer &m_server;
    QSocketNotifier *m_notifier;
    QByteArray m_buffer;
};

} // namespace obrin
