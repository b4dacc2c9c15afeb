#pragma once
// The command line of ObrinRGX: the options, their parsing and the --help text.

#include "FaultMode.h"
#include "HostSimulation.h"

#include "HostAddress.h"

#include "geometry/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace obrin {

inline constexpr const char *kDefaultTitle = "Obrin RGX";
inline constexpr std::uint16_t kDefaultPort = 6969;
inline constexpr int kDefaultDropAfter = 30;
inline constexpr int kDefaultDelayMs = 300;
inline constexpr int kDefaultFloodRate = 60; // megabytes per second
inline constexpr int kDefaultWidth = 480;
inline constexpr int kDefaultHeight = 300;

struct HostOptions {
    HostAddress address = HostAddress::localHost();
    std::uint16_t port = kDefaultPort;
    std::string title = kDefaultTitle;     // UTF-8
    std::optional<dialora::Rect> geometry; // outer frame's top-left and the client size
    bool hidden = false;
    bool headless = false;
    bool stdinControl = false;
    std::optional<std::uint64_t> seed;
    std::optional<double> level;
    std::array<std::uint64_t, kReceiverCount> frequencies = HostSimulation::kDefaultFrequencies;
    FaultMode fault = FaultMode::None;
    int dropAfter = kDefaultDropAfter;
    int delayMs = kDefaultDelayMs;
    int floodRate = kDefaultFloodRate;
};

struct OptionsResult {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    HostOptions options;
    std::string error; // one line, for Status::Error
};

// Parses the arguments after the program name. Options take their value as the next argument
// or after '=' ("--port 7000" or "--port=7000").
OptionsResult parseHostOptions(const std::vector<std::string> &arguments);

// The text printed by --help.
std::string hostHelpText();

// A message of the program on standard error: "ObrinRGX: message".
void printHostError(const std::string &message);

// When the command line asks for no host (--help, or a mistake): prints the help or the
// mistake and gives the program's exit code. Nothing when the host is to run.
std::optional<int> answerInsteadOfRunning(const OptionsResult &parsed);

// The text without blanks at either end.
std::string_view trimmed(std::string_view text);

// Value parsers shared with the run-time control commands. Each returns nullopt on bad input.
std::optional<double> parseLevelValue(std::string_view text);   // finite, |dBm| <= 99999999.9
std::optional<std::uint64_t> parseHertz(std::string_view text); // 0..99999999999
// "HZ" (receiver 1) or "RX=HZ" with RX 1..4; gives the receiver index 0..3 and the hertz.
std::optional<std::pair<int, std::uint64_t>> parseFrequencyAssignment(std::string_view text);
std::optional<int> parseBoundedInt(std::string_view text, int minimum, int maximum);

// "127.0.0.1:6969", or "[::1]:6969" for IPv6.
std::string endpointText(const HostAddress &address, std::uint16_t port);

} // namespace obrin
