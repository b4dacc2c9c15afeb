#pragma once
// The host's side of the meter's text protocol: request parsing and reply texts.
//
// Request: 5 ASCII bytes, no line end: "RX" (level) or "FX" (frequency), "0", the receiver
// digit "0".."3" (receiver 1..4), ";".  Example "RX00;".
// Reply: 16 ASCII bytes: the command, "0", the receiver digit, an 11-character value, ";".
//   level:     sign, 8 digits, '.', 1 digit, e.g. "RX00-00000073.5;" (non-negative: '+')
//   frequency: 11 digits, hertz, e.g. "FX0000007074000;"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace obrin {

inline constexpr int kReceiverCount = 4;
inline constexpr int kRequestLength = 5;
inline constexpr int kReplyLength = 16;
inline constexpr int kValueLength = 11;
inline constexpr double kMaxLevelMagnitude = 99999999.9;
inline constexpr std::uint64_t kMaxFrequency = 99999999999ULL;

enum class Command { Level, Frequency };

struct Request {
    Command command = Command::Level;
    int receiver = 0; // 0..3 (receiver 1..4)
    friend bool operator==(const Request &, const Request &) = default;
};

// The level as the 11-character value: rounded to one decimal (halves away from zero), sign
// first ('-' or '+', '+' also for zero), zero-padded. Clamped to +-99999999.9; NaN gives zero.
std::string formatLevelValue(double dbm);

// The frequency as the 11-digit zero-padded value; clamped to 99999999999.
std::string formatFrequencyValue(std::uint64_t hertz);

// Whole replies (16 bytes). The receiver is 0..3 and is written as one digit.
std::string formatLevelReply(int receiver, double dbm);
std::string formatFrequencyReply(int receiver, std::uint64_t hertz);

// The request text, e.g. "FX03;" (handy for tests and clients).
std::string formatRequest(const Request &request);

// Parses the text of one request without its ';' (exactly 4 bytes, e.g. "RX00").
std::optional<Request> parseRequestBody(std::string_view body);

// True if the bytes are exactly one well-formed reply (16 bytes, as formatted above).
bool isWellFormedReply(std::string_view bytes);

} // namespace obrin
