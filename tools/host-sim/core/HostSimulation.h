#pragma once
// The simulated receivers 1..4 of the host: a drifting level each (LevelModel), or one fixed
// level for all, and a tuned frequency each. Answers requests with reply texts.

#include "LevelModel.h"
#include "ReplyFormat.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace obrin {

class HostSimulation
{
public:
    static constexpr std::array<std::uint64_t, kReceiverCount> kDefaultFrequencies{
        7074000, 14074000, 3573000, 10136000};

    explicit HostSimulation(
        std::uint64_t seed,
        const std::array<std::uint64_t, kReceiverCount> &frequencies = kDefaultFrequencies,
        std::optional<double> fixedLevel = std::nullopt);

    std::uint64_t seed() const { return m_seed; }

    // Level of receiver 0..3 at `seconds` since the start (the fixed level when one is set).
    double level(int receiver, double seconds);
    // The same at the current time of the simulation's own clock.
    double level(int receiver) { return level(receiver, elapsedSeconds()); }

    std::uint64_t frequency(int receiver) const;
    void setFrequency(int receiver, std::uint64_t hertz);

    std::optional<double> fixedLevel() const { return m_fixedLevel; }
    void setFixedLevel(std::optional<double> dbm) { m_fixedLevel = dbm; }

    // The reply to a request at a given time / now.
    std::string reply(const Request &request, double seconds);
    std::string reply(const Request &request) { return reply(request, elapsedSeconds()); }

    // Seconds since the simulation was made.
    double elapsedSeconds() const;

private:
    static int clampReceiver(int receiver);

    std::uint64_t m_seed;
    std::array<LevelModel, kReceiverCount> m_models;
    std::array<std::uint64_t, kReceiverCount> m_frequencies;
    std::optional<double> m_fixedLevel;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace obrin
