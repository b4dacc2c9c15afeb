/*
 * Checks the seeded level model with statistics over ten minutes of samples: its range, the noise
 * floor's median, signals that come and go, a smooth floor, repeatable output for a seed, results
 * that do not depend on how often a time is asked for, and time that never runs back. Then
 * HostSimulation is checked: receivers drift apart, the same seed gives the same levels, a fixed
 * level overrides the drift, and frequencies and replies are written as expected.
 */
#include "LevelModel.h"
#include "HostSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace obrin;

namespace {

constexpr double kStep = LevelModel::kStepSeconds;

// Takes one level per model step, at the middle of each step, so samples never sit on a step
// boundary; seconds / kStep is truncated to whole steps.
std::vector<double> sample(std::uint64_t seed, double seconds)
{
    LevelModel model(seed);
    std::vector<double> levels;
    const int steps = static_cast<int>(seconds / kStep);
    for (int i = 0; i < steps; ++i)
        levels.push_back(model.levelAt(i * kStep + kStep / 2));
    return levels;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper of the two middle values, which is close enough for
    // the range checks.
    return values[values.size() / 2];
}

TEST(LevelModel, StaysInASaneRange)
{
    // 0 and the all-ones seed are the extremes of the seed range.
    for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 123456789ULL, ~0ULL}) {
        for (double level : sample(seed, 600.0)) {
            ASSERT_GE(level, LevelModel::kLowest) << "seed " << seed;
            ASSERT_LE(level, LevelModel::kHighest) << "seed " << seed;
            ASSERT_TRUE(std::isfinite(level));
        }
    }
}

TEST(LevelModel, NoiseFloorIsAroundMinus105)
{
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL}) {
        const double m = median(sample(seed, 600.0));
        EXPECT_GE(m, -110.0) << "seed " << seed;
        EXPECT_LE(m, -100.0) << "seed " << seed;
    }
}

TEST(LevelModel, StrongSignalsComeAndGo)
{
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL}) {
        const std::vector<double> levels = sample(seed, 600.0);
        const double highest = *std::max_element(levels.begin(), levels.end());
        // The loudest sample must reach at least one dB below the signal range's lowest value and
        // stay within half a dB of its highest.
        EXPECT_GE(highest, LevelModel::kSignalLowest - 1.0)
            << "seed " << seed; // a signal reached -73 or more
        EXPECT_LE(highest, LevelModel::kSignalHighest + 0.5) << "seed " << seed;
        const auto strong =
            std::count_if(levels.begin(), levels.end(), [](double l) { return l > -90.0; });
        EXPECT_GT(strong, 0);
        // Strong samples, above -90 dBm, must be under 60 % of the time.
        EXPECT_LT(static_cast<double>(strong) / levels.size(), 0.6)
            << "signals should not be on all the time";
        // Several separate signals in ten minutes.
        int starts = 0;
        // Counts the times the level crosses up past -80 dBm, each one taken as the start of a
        // signal.
        for (size_t i = 1; i < levels.size(); ++i)
            if (levels[i] > -80.0 && levels[i - 1] <= -80.0)
                ++starts;
        EXPECT_GE(starts, 10) << "seed " << seed;
    }
}

TEST(LevelModel, FloorChangesSlowlyWithSmallJitter)
{
    LevelModel model(7);
    std::vector<double> deltas;
    double previous = model.levelAt(0.0);
    for (int i = 1; i < 12000; ++i) {
        const double level = model.levelAt(i * kStep);
        // Only steps with no signal active and both samples below -95 dBm are counted, so only the
        // floor's own movement is measured.
        if (!model.signalActive() && level < -95.0 && previous < -95.0)
            deltas.push_back(std::fabs(level - previous));
        previous = level;
    }
    // 11999 steps must leave more than 1000 floor steps; their median change is under 1 dB and
    // none is 5 dB or more.
    ASSERT_GT(deltas.size(), 1000u);
    EXPECT_LT(median(deltas), 1.0);
    EXPECT_LT(*std::max_element(deltas.begin(), deltas.end()), 5.0);
    // ... yet it does move: not all the same value.
    EXPECT_GT(*std::max_element(deltas.begin(), deltas.end()), 0.05);
}

TEST(LevelModel, DeterministicWithASeed)
{
    EXPECT_EQ(sample(99, 120.0), sample(99, 120.0));
    EXPECT_NE(sample(99, 120.0), sample(100, 120.0));
}

TEST(LevelModel, ValueAtATimeDoesNotDependOnHowOftenItWasAsked)
{
    LevelModel often(5);
    LevelModel rarely(5);
    // The frequently asked model steps in 13 ms increments up to about 26 s, while the other jumps
    // straight to 30 s; both must agree to the bit.
    for (int i = 0; i < 2000; ++i)
        often.levelAt(i * 0.013);
    EXPECT_EQ(often.levelAt(30.0), rarely.levelAt(30.0));
    EXPECT_EQ(often.levelAt(61.234), rarely.levelAt(61.234));
}

TEST(LevelModel, TimeDoesNotRunBackwards)
{
    LevelModel model(3);
    const double at10 = model.levelAt(10.0);
    // Asking for an earlier time, or a negative one, returns the latest level rather than going
    // back, and current() gives the same value.
    EXPECT_EQ(model.levelAt(5.0), at10);
    EXPECT_EQ(model.levelAt(-1.0), at10);
    EXPECT_EQ(model.current(), at10);
}

TEST(HostSimulation, ReceiversDriftIndependently)
{
    HostSimulation simulation(11);
    int different = 0;
    for (int i = 0; i < 100; ++i)
        if (simulation.level(0, i * 0.5) != simulation.level(1, i * 0.5))
            ++different;
    // More than 90 of the 100 paired samples must differ between receivers 0 and 1.
    EXPECT_GT(different, 90);
}

TEST(HostSimulation, SameSeedSameLevels)
{
    HostSimulation a(77);
    HostSimulation b(77);
    for (int rx = 0; rx < kReceiverCount; ++rx)
        for (double t : {0.0, 1.0, 12.5, 60.0})
            EXPECT_EQ(a.level(rx, t), b.level(rx, t));
}

TEST(HostSimulation, FixedLevelOverridesDrift)
{
    HostSimulation simulation(1, HostSimulation::kDefaultFrequencies, -80.0);
    for (int rx = 0; rx < kReceiverCount; ++rx)
        EXPECT_EQ(simulation.level(rx, rx * 3.0), -80.0);
    // The fixed level shows in the reply too, with receiver 2 written as "02".
    EXPECT_EQ(simulation.reply({Command::Level, 2}, 1.0), "RX02-00000080.0;");
    simulation.setFixedLevel(std::nullopt);
    // Once cleared, the level at 20 s drifts away from -80.
    EXPECT_NE(simulation.level(0, 20.0), -80.0);
}

TEST(HostSimulation, Frequencies)
{
    HostSimulation simulation(1);
    EXPECT_EQ(simulation.frequency(0), 7074000u);
    EXPECT_EQ(simulation.frequency(1), 14074000u);
    EXPECT_EQ(simulation.frequency(2), 3573000u);
    EXPECT_EQ(simulation.frequency(3), 10136000u);
    EXPECT_EQ(simulation.reply({Command::Frequency, 0}, 0.0), "FX0000007074000;");
    simulation.setFrequency(3, 21074000);
    // Receiver 3's reply carries its new frequency as 11 zero-padded digits.
    EXPECT_EQ(simulation.reply({Command::Frequency, 3}, 0.0), "FX0300021074000;");
}

TEST(HostSimulation, DriftingRepliesAreWellFormed)
{
    HostSimulation simulation(5);
    for (int i = 0; i < 1000; ++i) {
        // Runs 1000 level replies over receivers 0..3 in turn, at times from 0 to 99.9 s.
        const std::string reply = simulation.reply({Command::Level, i % 4}, i * 0.1);
        ASSERT_TRUE(isWellFormedReply(reply)) << reply;
    }
}

} // namespace
