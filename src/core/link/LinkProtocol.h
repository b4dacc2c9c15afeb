#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The texts the meter and the host exchange: 5-character requests such as "RX00;" and replies
// of 15 characters ended by ';' such as "RX00-00000073.5;". They are handled as the bytes the
// link carries, one character a byte.
namespace dialora::link {

inline constexpr char kLevelCommand[] = "RX";
inline constexpr char kFrequencyCommand[] = "FX";
inline constexpr std::size_t kValueLength = 11;
// A whole reply as received: command, two fields, the value and the ';'.
inline constexpr std::size_t kReplyLength = 4 + kValueLength + 1;

// The request for `command` ("RX" or "FX") of receiver `idx` (1 to 4).
std::string BuildRequest(std::string_view command, int idx);

// Cuts `text` at its first ';'. Fails, leaving `text` as it was, unless more than four
// characters precede the ';'.
bool FrameReply(std::string &text);

// Splits a framed reply into its command (left in `reply`), the two one-digit fields and the
// value. Fails when a field is not a decimal digit.
bool SplitReply(std::string &reply, int &field1, int &field2, std::string &value);

enum class ReplyKind { Level, Frequency };

struct Reply {
    ReplyKind kind = ReplyKind::Level;
    int field1 = 0;
    int field2 = 0;
    std::string value;
};

// The checks a received text passes before it counts as a reply: framing, splitting, an
// 11-character value and a known command. Anything else gives nothing.
std::optional<Reply> AcceptReply(std::string text);

// For one reply as the stream delivers it, its bytes up to and including its ';': the kind
// AcceptReply would give it, or nothing when AcceptReply refuses it. It looks at the bytes
// only, so a host that floods the link costs little more than reading.
std::optional<ReplyKind> FrameKind(std::string_view frame);

// AcceptReply for such a frame.
std::optional<Reply> AcceptFrame(std::string_view frame);

} // namespace dialora::link
