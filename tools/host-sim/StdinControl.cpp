/*
 * Reads standard input whenever the event loop reports it readable, cuts it into lines with
 * ControlLineReader and applies each line to the server's state through applyControlLine. The
 * action that comes back is carried out on the server or the application, and any answer is
 * printed as one line on standard output.
 */
#include "StdinControl.h"

#include "HostServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace obrin {

namespace {

void printLine(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Flushing after each line lets a process reading through a pipe see every answer at once,
    // since the C library may buffer standard output fully when it is not a terminal.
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
    // An interrupted or would-block read is not end of input; the notifier reports readability
    // again later.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // End of input (or an error): stop reading; a last unterminated line still counts.
        m_notifier->setEnabled(false);
        if (const std::optional<std::string> last = m_reader.finish())
            handleLine(*last);
        return;
    }
    for (const std::string &line :
         m_reader.feed(std::string_view(chunk, static_cast<std::size_t>(count))))
        handleLine(line);
    // The reader's overflow flag is taken after this chunk's lines are handled, and the fixed
    // kTooLong text is printed for it.
    if (m_reader.takeOverflow())
        printLine(ControlLineReader::kTooLong);
}

void StdinControl::handleLine(const std::string &line)
{
    const ControlOutcome outcome = applyControlLine(m_server.state(), line);
    switch (outcome.action) {
    case ControlAction::None:
        break;
    case ControlAction::FaultChanged:
        m_server.faultModeChanged();
        break;
    case ControlAction::ResetConnections:
        m_server.resetConnections();
        break;
    case ControlAction::CloseWindow:
        emit closeWindowRequested();
        break;
    // Quit prints its answer and leaves at once, skipping the stateChanged emission below.
    case ControlAction::Quit:
        printLine(outcome.answer);
        QCoreApplication::exit(0);
        return;
    }
    // An empty answer means there is nothing to report. Otherwise stateChanged is emitted before
    // the answer is printed.
    if (outcome.answer.empty())
        return;
    emit m_server.stateChanged();
    printLine(outcome.answer);
}

} // namespace obrin
