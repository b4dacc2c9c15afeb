#pragma once

#include "gauge/SMeterGauge.h"
#include "geometry/Geometry.h"

namespace dialora {

// The face's design size: its size at size step 0.
inline constexpr Size kSMeterFaceSize{264, 105};
// The size steps (pixels of height away from the design size) that the gauge's height limits
// leave the face.
inline constexpr int kMinSizeStep = TSMeterGauge::kMinHeight - kSMeterFaceSize.height;
inline constexpr int kMaxSizeStep = TSMeterGauge::kMaxHeight - kSMeterFaceSize.height;

// Configures a gauge as the main window's S-meter at its design size: a dark panel with a grey
// edge, a white arc over the top, white S-unit ticks 0 to 9 over a green band, red "+10" to
// "+60" ticks over a red band, a red level needle over a white peak needle, five labels, and a
// hint telling of the menu. Values go through the setters in a fixed order (see the source).
void ApplySMeterFace(TSMeterGauge &gauge);

} // namespace dialora
