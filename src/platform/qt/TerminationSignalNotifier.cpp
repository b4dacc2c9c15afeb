/*
 * Turns the termination signals that TerminationSignals catches into Qt `received` signals. A
 * socket notifier watches the pipe's read end, and each signal number taken from it is emitted.
 */
#include "platform/qt/TerminationSignalNotifier.h"

#include <QSocketNotifier>

namespace dialora {

TerminationSignalNotifier::TerminationSignalNotifier(QObject *parent)
    : QObject(parent)
{
    // A negative read end means no pipe, so no notifier is made and nothing is emitted.
    if (m_signals.ReadEnd() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_signals.ReadEnd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &TerminationSignalNotifier::readPipe);
}

TerminationSignalNotifier::~TerminationSignalNotifier() = default;

void TerminationSignalNotifier::readPipe()
{
    for (int signalNumber : m_signals.TakeReceived())
        emit received(signalNumber);
}

} // namespace dialora
