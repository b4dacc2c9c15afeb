#include "LevelModel.h"

#include <algorithm>
#include <cmath>

namespace obrin {

namespace {

constexpr double kFadeTimeConstant = 4.0; // seconds
constexpr double kFadeSpread = 2.5;       // dB, standard deviation of the slow fading
constexpr double kJitterSpread = 0.4;     // dB
constexpr double kJitterLimit = 1.2;      // dB
constexpr double kSilentLevel = -140.0;   // the signal's start and end before the power sum

int stepsFor(double seconds)
{
    return std::max(1, static_cast<int>(std::lround(seconds / LevelModel::kStepSeconds)));
}

double powerSum(double a, double b)
{
    return 10.0 * std::log10(std::pow(10.0, a / 10.0) + std::pow(10.0, b / 10.0));
}

} // namespace

LevelModel::LevelModel(std::uint64_t seed)
    : m_random(seed)
{
    m_fade = std::clamp(m_random.normal() * kFadeSpread, -kFadeLimit, kFadeLimit);
    scheduleNextSignal();
    // The first signal comes a little earlier, so that short demos see one.
    m_stepsToNextSignal /= 2;
    step();
}

void LevelModel::scheduleNextSignal()
{
    // Exponential gap with a mean of about eight seconds, at least two seconds.
    const double gap = 2.0 + 6.0 * -std::log(1.0 - m_random.uniform());
    m_stepsToNextSignal = stepsFor(std::min(gap, 30.0));
}

void LevelModel::step()
{
    // Slow fading: Ornstein-Uhlenbeck process around zero.
    const double dt = kStepSeconds;
    const double sigma = kFadeSpread * std::sqrt(2.0 / kFadeTimeConstant);
    m_fade += -m_fade / kFadeTimeConstant * dt + sigma * std::sqrt(dt) * m_random.normal();
    m_fade = std::clamp(m_fade, -kFadeLimit, kFadeLimit);

    const double jitter =
        std::clamp(m_random.normal() * kJitterSpread, -kJitterLimit, kJitterLimit);
    double level = kFloorCentre + m_fade + jitter;

    if (m_signalStep < 0 && --m_stepsToNextSignal <= 0) {
        m_signalStep = 0;
        m_signalPeak = m_random.uniform(kSignalLowest, kSignalHighest);
        m_riseSteps = stepsFor(m_random.uniform(0.15, 0.6));
        m_holdSteps = stepsFor(m_random.uniform(1.0, 4.0));
        m_fallSteps = stepsFor(m_random.uniform(0.5, 2.0));
    }
    if (m_signalStep >= 0) {
        const int s = m_signalStep;
        double signal;
        if (s < m_riseSteps) {
            signal = kSilentLevel + (m_signalPeak - kSilentLevel) * (s + 1) / m_riseSteps;
        } else if (s < m_riseSteps + m_holdSteps) {
            signal = std::clamp(m_signalPeak + 1.5 * std::sin(s * 0.35) + m_random.normal() * 0.3,
                                kSignalLowest, kSignalHighest);
        } else {
            const int f = s - m_riseSteps - m_holdSteps;
            signal = m_signalPeak + (kSilentLevel - m_signalPeak) * (f + 1) / m_fallSteps;
        }
        level = powerSum(level, signal);
        if (++m_signalStep >= m_riseSteps + m_holdSteps + m_fallSteps) {
            m_signalStep = -1;
            scheduleNextSignal();
        }
    }

    m_level = std::clamp(level, kLowest, kHighest);
    ++m_steps;
}

double LevelModel::levelAt(double seconds)
{
    if (!(seconds >= 0.0))
        return m_level;
    const double wanted = std::floor(seconds / kStepSeconds) + 1.0; // steps needed
    // Catch up at most one day of steps at once.
    const double target =
        std::min(wanted, static_cast<double>(m_steps) + 24.0 * 3600.0 / kStepSeconds);
    while (static_cast<double>(m_steps) < target)
        step();
    return m_level;
}

} // namespace obrin
