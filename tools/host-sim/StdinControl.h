#pragma once
// --stdin-control on Qt: reads standard input as it becomes readable and hands its lines to
// applyControlLine (HostControl.h), carrying out what that leaves to the front end.

#include "HostControl.h"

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
    void onReadable();
    void handleLine(const std::string &line);

    HostServer &m_server;
    QSocketNotifier *m_notifier;
    ControlLineReader m_reader;
};

} // namespace obrin
