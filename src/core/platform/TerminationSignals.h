#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

namespace dialora {

// Brings SIGTERM, SIGINT and SIGHUP (a logout, kill, a service manager, Ctrl+C) to the event
// loop as the signal `received`, so that the program can end the way a close from the desktop
// ends it. The handler does nothing but write the signal's number into a pipe, which is safe
// at any moment; the event loop reads it. One object at a time; the previous handlers come
// back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // When the pipe cannot be made, says so on the standard error and leaves the signals alone.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

signals:
    void received(int signalNumber);

private:
    void ReadPipe();

    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[std::size(kSignals)]{};
};

} // namespace dialora
