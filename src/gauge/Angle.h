#pragma once

namespace dialora {

// Degrees, the gauge's unit for angles, as radians for the trigonometric functions.
constexpr double DegreesToRadians(double degrees)
{
    constexpr double kPi = 3.141592653589793;
    return degrees * kPi / 180;
}

} // namespace dialora
