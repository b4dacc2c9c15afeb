/*
 * Turns the control text read from standard input into changes of the shared HostState, plus an
 * answer line for each command. ControlLineReader buffers the raw bytes and hands out only
 * complete lines. Each line goes to applyControlLine, which parses it with parseControlCommand and
 * changes the simulation or the host's settings directly. For effects the state cannot carry out
 * itself (telling connections, resetting them, closing the window, quitting), it returns an action
 * instead.
 */
#include "HostControl.h"

#include "ControlCommand.h"
#include "HostOptions.h"

#include <utility>

namespace obrin {

namespace {

std::string statsLine(const HostState &host)
{
    return "ok stats connections=" + std::to_string(host.connectionCount()) + " requests="
        + std::to_string(host.requestCount()) + " flooded=" + std::to_string(host.floodedBytes());
}

} // namespace

ControlOutcome applyControlLine(HostState &host, std::string_view line)
{
    const std::string_view text = trimmed(line);
    const ControlCommand command = parseControlCommand(text);
    HostSimulation &simulation = host.simulation();
    // A successful command is acknowledged by echoing its trimmed text, so "  delay 500 " answers
    // "ok delay 500"; the cases below only set the action or return a different answer.
    ControlOutcome outcome{"ok " + std::string(text), ControlAction::None};
    switch (command.kind) {
    case ControlCommand::Kind::Empty:
        // An empty or all-blank line gives an empty answer, which means nothing is printed.
        return {};
    case ControlCommand::Kind::Error:
        return {"error: " + command.error, ControlAction::None};
    case ControlCommand::Kind::Stats:
        return {statsLine(host), ControlAction::None};
    case ControlCommand::Kind::Fault:
        host.setFaultMode(command.fault);
        // The mode is already stored in the host; the action is there so the front end can tell
        // each live connection, which starts or stops flooding.
        outcome.action = ControlAction::FaultChanged;
        break;
    case ControlCommand::Kind::Level:
        simulation.setFixedLevel(command.level);
        break;
    case ControlCommand::Kind::Drift:
        simulation.setFixedLevel(std::nullopt);
        break;
    case ControlCommand::Kind::Frequency:
        simulation.setFrequency(command.receiver, command.hertz);
        break;
    case ControlCommand::Kind::Delay:
        host.setDelayMs(command.number);
        break;
    case ControlCommand::Kind::DropAfter:
        host.setDropAfter(command.number);
        break;
    case ControlCommand::Kind::ResetConnections:
        outcome.action = ControlAction::ResetConnections;
        break;
    case ControlCommand::Kind::CloseWindow:
        outcome.action = ControlAction::CloseWindow;
        break;
    case ControlCommand::Kind::Quit:
        outcome.action = ControlAction::Quit;
        break;
    }
    return outcome;
}

std::vector<std::string> ControlLineReader::feed(std::string_view bytes)
{
    m_buffer.append(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Every complete line is cut out without its '\n'; afterwards start points just past the last
    // newline found, or stays 0 if there was none.
    for (std::size_t end; (end = m_buffer.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(m_buffer.substr(start, end - start));
    // Only the unfinished tail stays buffered for the next call, and only that tail is measured
    // against kMaxLine; once it is longer, it is dropped and the flag is raised for takeOverflow.
    m_buffer.erase(0, start);
    if (m_buffer.size() > kMaxLine) {
        m_buffer.clear();
        m_overflow = true;
    }
    return lines;
}

std::optional<std::string> ControlLineReader::finish()
{
    if (m_buffer.empty())
        return std::nullopt;
    // Hands out the tail and leaves the buffer empty, so a second call returns nullopt.
    return std::exchange(m_buffer, {});
}

} // namespace obrin
