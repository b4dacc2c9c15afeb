#pragma once

#include "gauge/KemSMeter.h"

#include <QSize>

namespace dialora {

// The face's design size: its size at size step 0.
inline constexpr QSize kSMeterFaceSize(264, 105);
// The size steps (pixels of height away from the design size) that the gauge's height limits
// leave the face.
inline constexpr int kMinSizeStep = TKemSMeter::kMinHeight - kSMeterFaceSize.height();
inline constexpr int kMaxSizeStep = TKemSMeter::kMaxHeight - kSMeterFaceSize.height();

// Configures a gauge as the main window's S-meter at its design size: a dark panel with a grey
// edge, a white arc over the top, white S-unit ticks 0 to 9 over a green band, red "+10" to
// "+60" ticks over a red band, a red level needle over a white peak needle, and five labels.
// Values go through the setters in a fixed order (see the source).
void ApplySMeterFace(TKemSMeter &gauge);

} // namespace dialora
