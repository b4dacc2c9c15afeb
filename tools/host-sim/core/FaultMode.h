#pragma once
// The ways the simulated host can misbehave on its TCP link.

#include <optional>
#include <string>
#include <string_view>

namespace obrin {

enum class FaultMode {
    None,      // every request gets its reply at once, in one write
    Split,     // each reply is written in two parts, 5-30 ms apart
    Coalesced, // a level request gets the level reply and the receiver's frequency reply in one
               // write; the next frequency request of that receiver then gets no answer
    Garbage,   // random bytes mixed in between or instead of some replies
    Silent,    // requests are read, never answered
    Drop,      // the connection is closed after --drop-after replies
    Slow,      // each reply is written --delay milliseconds after its request is taken up
    // Unasked bytes at --flood-rate megabytes per second, as fast as the peer takes them, with
    // the answers to its requests in between:
    FloodReplies,    // valid level and frequency replies of receiver 1
    FloodSemicolons, // ';' only
    FloodGarbage,    // printable characters without any ';'
};

bool isFlood(FaultMode mode);

std::optional<FaultMode> parseFaultMode(std::string_view name);
std::string faultModeName(FaultMode mode);

// "none, split, coalesced, garbage, silent, drop, slow, flood-replies, ..."
std::string faultModeNames();

} // namespace obrin
