#pragma once

namespace dialora {

class TKemSMeter;

// Configures a gauge as the main window's S-meter at its design size of 264 x 105: a dark
// panel with a grey edge, a white arc over the top, white S-unit ticks 0 to 9 over a green
// band, red "+10" to "+60" ticks over a red band, a red level needle over a white peak needle,
// and five labels. Values go through the setters in a fixed order (see the source).
void ApplySMeterFace(TKemSMeter &gauge);

} // namespace dialora
