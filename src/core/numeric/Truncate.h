#pragma once

#include <cmath>
#include <limits>

namespace dialora {

// Converts to an integer rounding toward zero, as the gauge's layout arithmetic does. Values
// beyond the integer range saturate and NaN gives 0, so no property value can make the
// conversion undefined.
inline int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (value <= kMin)
        return std::numeric_limits<int>::min();
    if (value >= kMax)
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace dialora
