/*
 * Models the four receivers: each has its own seeded LevelModel for a drifting level, a tuned
 * frequency, and an optional fixed level that overrides every model's output. Time is counted in
 * seconds from construction by a steady clock. Replies are built from these values through the
 * ReplyFormat helpers.
 */
#include "HostSimulation.h"

#include <algorithm>

namespace obrin {

// Each model gets its own stream, mixed from the one seed with 1..4, so the receivers drift
// independently yet repeat for the same seed.
HostSimulation::HostSimulation(std::uint64_t seed,
                               const std::array<std::uint64_t, kReceiverCount> &frequencies,
                               std::optional<double> fixedLevel)
    : m_seed(seed)
    , m_models{LevelModel(Random::mix(seed, 1)), LevelModel(Random::mix(seed, 2)),
               LevelModel(Random::mix(seed, 3)), LevelModel(Random::mix(seed, 4))}
    , m_frequencies(frequencies)
    , m_fixedLevel(fixedLevel)
    , m_start(std::chrono::steady_clock::now())
{
}

int HostSimulation::clampReceiver(int receiver)
{
    // An out-of-range index is pulled to the nearest receiver, so 7 reads receiver index 3 and -1
    // reads index 0.
    return std::clamp(receiver, 0, kReceiverCount - 1);
}

double HostSimulation::level(int receiver, double seconds)
{
    // The model keeps running under a fixed level, so that "level drift" continues smoothly.
    const double drifting = m_models[clampReceiver(receiver)].levelAt(seconds);
    return m_fixedLevel ? *m_fixedLevel : drifting;
}

std::uint64_t HostSimulation::frequency(int receiver) const
{
    return m_frequencies[clampReceiver(receiver)];
}

void HostSimulation::setFrequency(int receiver, std::uint64_t hertz)
{
    // Hertz above kMaxFrequency are stored as kMaxFrequency, so the value always fits the reply's
    // digits.
    m_frequencies[clampReceiver(receiver)] = std::min(hertz, kMaxFrequency);
}

std::string HostSimulation::reply(const Request &request, double seconds)
{
    // Any command other than Level gets a frequency reply.
    if (request.command == Command::Level)
        return formatLevelReply(request.receiver, level(request.receiver, seconds));
    return formatFrequencyReply(request.receiver, frequency(request.receiver));
}

double HostSimulation::elapsedSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

} // namespace obrin
