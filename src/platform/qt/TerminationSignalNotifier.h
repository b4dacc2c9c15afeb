#pragma once

#include "posix/TerminationSignals.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace dialora {

// Brings the termination signals that TerminationSignals catches to the event loop as the
// signal `received`. One object at a time, as for TerminationSignals.
class TerminationSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalNotifier(QObject *parent = nullptr);
    ~TerminationSignalNotifier() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    TerminationSignals m_signals;
    // Declared after the pipe, so that it stops watching before the pipe closes.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace dialora
