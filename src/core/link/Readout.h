#pragma once

#include <cstdint>
#include <string>

// The arithmetic of the readout: levels in dBm become needle positions in scale units, and
// the level needle approaches a new level in steps.
namespace dialora::readout {

// The lowest level the scale shows, at scale unit 0.
inline constexpr float kFloorDbm = -121.0f;

// Scale units of a level: 0 at -121 dBm, 114 at -23 dBm; not clamped.
int DbmToScale(float dbm);

// One step of the shown level toward the target: 4 dB when more than 10 dB away, 2 dB when
// more than 5, else 1 dB, never past the target. `step` receives the step taken.
float StepToward(float target, float shown, float &step);

// The S-unit label of a level: "S0" below -121 dBm, "S1" to "S9" in steps of 6 dB, then
// "S9+10" to "S9+40" in steps of 10 dB and "S9+60" from -23 dBm. A level that is not a
// number matches no label and leaves `label` as it was.
void SUnitOf(float dbm, std::string &label);

// Decimal digits with a '.' between groups of three, whatever the locale: 7074000 gives
// "7.074.000".
std::string GroupThousands(std::uint64_t value);

} // namespace dialora::readout
