#pragma once
// What the host's window shows, as texts, for every front end's window: per receiver the level,
// its bar and the frequency, then the listening address, where the levels come from, the fault
// mode and the number of connections.

#include "HostState.h"
#include "ReplyFormat.h"

#include <array>
#include <cstdint>
#include <string>

namespace obrin {

inline constexpr const char *kWindowHeading = "Obrin RGX host simulator";

struct ReceiverStatus {
    std::string level;        // "-105.3 dBm"
    double barFraction = 0.0; // 0..1 over -130..-30 dBm
    std::string frequency;    // "7 074 000 Hz"
};

struct HostStatus {
    std::array<ReceiverStatus, kReceiverCount> receivers;
    std::string listening;   // "Listening on 127.0.0.1:6969"
    std::string levelSource; // "Level: drifting (seed 42)" or "Level: fixed at -80.0 dBm"
    std::string fault;       // "Fault mode: drop (after 30 replies)"
    std::string connections; // "Connections: 2"
};

// The status now; `endpoint` is the server's address and port as endpointText gives them.
HostStatus describeHost(HostState &host, const std::string &endpoint);

// Grouped by thousands: "7 074 000 Hz".
std::string frequencyText(std::uint64_t hertz);

} // namespace obrin
