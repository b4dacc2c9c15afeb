#pragma once
// A small deterministic random source (SplitMix64) for the simulator: the same seed gives the
// same sequence on every machine and compiler, unlike the std distributions.

#include <cmath>
#include <cstdint>
#include <random>

namespace obrin {

class Random
{
public:
    explicit Random(std::uint64_t seed = 0)
        : m_state(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * uniform(); }

    // Uniform integer in [low, high] (high >= low).
    int between(int low, int high)
    {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
        return low + static_cast<int>(next() % span);
    }

    // True with the given probability.
    bool chance(double probability) { return uniform() < probability; }

    // Standard normal (Box-Muller, one value per call).
    double normal()
    {
        double u1 = uniform();
        if (u1 < 1e-300)
            u1 = 1e-300;
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
    }

    // A seed from the system's randomness, for a run without a seed of its own.
    static std::uint64_t systemSeed()
    {
        std::random_device device;
        return std::uint64_t{device()} << 32 | device();
    }

    // Derives an independent seed from a base seed and a stream number.
    static std::uint64_t mix(std::uint64_t seed, std::uint64_t stream)
    {
        Random r(seed ^ (stream * 0xD1B54A32D192ED03ULL));
        r.next();
        return r.next();
    }

private:
    std::uint64_t m_state;
};

} // namespace obrin
