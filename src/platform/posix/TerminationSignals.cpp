#include "posix/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dialora {

namespace {

// The pipe's write end, for the handler; -1 while no object is installed.
volatile sig_atomic_t writeEnd = -1;

void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to end; this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

// Without the handlers the signals end the program at once, as they do for most programs.
void warn(const char *what)
{
    std::fprintf(stderr,
                 "Dialora: cannot %s for the termination signals: %s; they end the meter without "
                 "saving its settings.\n",
                 what, std::strerror(errno));
}

} // namespace

TerminationSignals::TerminationSignals()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        warn("make a pipe");
        return;
    }
    m_readEnd = ends[0];
    writeEnd = ends[1];

    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], &action, &m_previous[i]) != 0)
            warn("install a handler");
    }
}

TerminationSignals::~TerminationSignals()
{
    if (m_readEnd < 0)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_readEnd);
}

std::vector<int> TerminationSignals::TakeReceived()
{
    std::vector<int> received;
    unsigned char number = 0;
    while (m_readEnd >= 0 && ::read(m_readEnd, &number, 1) == 1)
        received.push_back(number);
    return received;
}

} // namespace dialora
