#pragma once
// A run-time control command read from standard input (--stdin-control), one per line:
//   fault MODE | level DBM | level drift | frequency [RX=]HZ | delay MS | drop-after N |
//   reset-connections | stats | close-window | quit

#include "FaultMode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace obrin {

struct ControlCommand {
    enum class Kind {
        Empty,
        Error,
        Fault,
        Level,
        Drift,
        Frequency,
        Delay,
        DropAfter,
        ResetConnections,
        Stats,
        CloseWindow,
        Quit
    };
    Kind kind = Kind::Empty;
    FaultMode fault = FaultMode::None;
    double level = 0.0;
    int receiver = 0; // 0..3
    std::uint64_t hertz = 0;
    int number = 0;    // delay or drop-after
    std::string error; // for Kind::Error
};

// Parses one line (surrounding white space ignored; an empty line gives Kind::Empty).
ControlCommand parseControlCommand(std::string_view line);

} // namespace obrin
