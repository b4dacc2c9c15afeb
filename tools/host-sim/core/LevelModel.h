#pragma once
// The drifting level of one simulated receiver, in dBm.
//
// The model advances in fixed steps of kStepSeconds, so the level at a time t depends only on
// the seed and t (not on how often it was asked):
//  - a noise floor around kFloorCentre that fades slowly (a mean-reverting random walk with a
//    time constant of a few seconds, kept within kFloorCentre +- kFadeLimit, i.e. -110..-100),
//  - a small fast jitter (a fraction of a dB) on every step,
//  - now and then a strong signal: it rises within a fraction of a second to a peak between
//    kSignalLowest and kSignalHighest (-73..-40 dBm), holds one to four seconds with a little
//    wobble, and fades out within one or two seconds; signals come every few seconds to
//    twenty seconds apart.
// Floor and signal are added as powers. The result is always within [kLowest, kHighest].

#include "Random.h"

#include <cstdint>

namespace obrin {

class LevelModel
{
public:
    static constexpr double kStepSeconds = 0.05;
    static constexpr double kFloorCentre = -105.0;
    static constexpr double kFadeLimit = 5.0;
    static constexpr double kSignalLowest = -73.0;
    static constexpr double kSignalHighest = -40.0;
    static constexpr double kLowest = -120.0;
    static constexpr double kHighest = -35.0;

    explicit LevelModel(std::uint64_t seed);

    // The level at `seconds` after the model's start. Time runs forward only: asking for an
    // earlier time than before gives the latest level.
    double levelAt(double seconds);

    // The latest level computed.
    double current() const { return m_level; }

    // True while a strong signal is on (rising, holding or fading).
    bool signalActive() const { return m_signalStep >= 0; }

private:
    void step();
    void scheduleNextSignal();

    Random m_random;
    std::int64_t m_steps = 0; // steps taken so far; the level belongs to step m_steps - 1
    double m_fade = 0.0;
    double m_level = kFloorCentre;

    int m_stepsToNextSignal = 0;
    int m_signalStep = -1; // -1: no signal; otherwise steps since the signal began
    int m_riseSteps = 0;
    int m_holdSteps = 0;
    int m_fallSteps = 0;
    double m_signalPeak = kSignalLowest;
};

} // namespace obrin
