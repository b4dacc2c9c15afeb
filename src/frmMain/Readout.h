#pragma once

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

} // namespace dialora::readout
