#pragma once

#include <csignal>
#include <iterator>
#include <vector>

namespace dialora {

// Catches SIGTERM, SIGINT and SIGHUP (a logout, kill, a service manager, Ctrl+C) so that the
// program can end the way a close from the desktop ends it. The handler does nothing but write
// the signal's number into a pipe, which is safe at any moment; the front end's event loop
// watches ReadEnd() and calls TakeReceived() when it can be read. One object at a time; the
// previous handlers come back when it goes.
class TerminationSignals
{
public:
    // When the pipe cannot be made, says so on the standard error and leaves the signals alone.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    // The pipe's read end, to watch for reading; -1 when the signals are left alone.
    int ReadEnd() const { return m_readEnd; }
    // The signals received since the last call, in their order; never waits.
    std::vector<int> TakeReceived();

private:
    int m_readEnd = -1;
    struct sigaction m_previous[std::size(kSignals)]{};
};

} // namespace dialora
