/*
 * Builds the texts and bar fractions that a window displays for the host. Each call samples the
 * simulation's current levels and frequencies and reads the host's fault settings and connection
 * count, so the result is a snapshot that must be rebuilt to stay current.
 */
#include "HostStatus.h"

#include <algorithm>
#include <cstdio>

namespace obrin {

namespace {

// The bar's scale runs from -130 to -30 dBm; levels outside this range pin the bar empty or full.
constexpr double kBarLowest = -130.0;
constexpr double kBarHighest = -30.0;

std::string oneDecimal(double value)
{
    char buffer[64];
    // One decimal, so -73.46 shows as "-73.5".
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string faultText(const HostState &host)
{
    std::string text = "Fault mode: " + faultModeName(host.faultMode());
    // Only drop and slow have a setting worth showing next to the mode's name.
    if (host.faultMode() == FaultMode::Drop)
        text += " (after " + std::to_string(host.dropAfter()) + " replies)";
    else if (host.faultMode() == FaultMode::Slow)
        text += " (" + std::to_string(host.delayMs()) + " ms)";
    return text;
}

} // namespace

std::string frequencyText(std::uint64_t hertz)
{
    std::string digits = std::to_string(hertz);
    // Inserts a space every three digits from the right. "7074000" gets a space at index 4 and
    // then at index 1, giving "7 074 000"; a number of three digits or fewer gets none.
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), 1, ' ');
    return digits + " Hz";
}

HostStatus describeHost(HostState &host, const std::string &endpoint)
{
    HostSimulation &simulation = host.simulation();
    HostStatus status;
    for (int i = 0; i < kReceiverCount; ++i) {
        ReceiverStatus &receiver = status.receivers[static_cast<std::size_t>(i)];
        const double level = simulation.level(i);
        receiver.level = oneDecimal(level) + " dBm";
        receiver.barFraction =
            std::clamp((level - kBarLowest) / (kBarHighest - kBarLowest), 0.0, 1.0);
        receiver.frequency = frequencyText(simulation.frequency(i));
    }
    status.listening = "Listening on " + endpoint;
    const std::optional<double> fixed = simulation.fixedLevel();
    status.levelSource = fixed ? "Level: fixed at " + oneDecimal(*fixed) + " dBm"
                               : "Level: drifting (seed " + std::to_string(simulation.seed()) + ")";
    status.fault = faultText(host);
    status.connections = "Connections: " + std::to_string(host.connectionCount());
    return status;
}

} // namespace obrin
