#pragma once
// --stdin-control without the reading: control lines cut from standard input's bytes, each
// applied to the host's state and answered with "ok COMMAND" or "error: TEXT" (see
// ControlCommand.h). What the state alone cannot do (the connections, the window, the end) is
// left to the front end as an action.

#include "HostState.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace obrin {

enum class ControlAction {
    None,
    FaultChanged,     // tell every connection (the flood starts or stops)
    ResetConnections, // end every connection at once with a TCP reset
    CloseWindow,      // the window goes away while the server keeps serving
    Quit,             // exit with code 0
};

struct ControlOutcome {
    std::string answer; // the line to print, empty for none (an empty command line)
    ControlAction action = ControlAction::None;
};

ControlOutcome applyControlLine(HostState &host, std::string_view line);

// Cuts standard input's bytes into lines; a line longer than kMaxLine is thrown away.
class ControlLineReader
{
public:
    static constexpr std::size_t kMaxLine = 1024;
    static constexpr std::string_view kTooLong = "error: line too long";

    // The lines the bytes complete, without their '\n'.
    std::vector<std::string> feed(std::string_view bytes);
    // True once per over-long line thrown away by feed().
    bool takeOverflow() { return std::exchange(m_overflow, false); }
    // At the end of input: the last line when it had no '\n'.
    std::optional<std::string> finish();

private:
    std::string m_buffer;
    bool m_overflow = false;
};

} // namespace obrin
