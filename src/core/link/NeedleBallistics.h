#pragma once

#include "link/Readout.h"

namespace dialora::readout {

// Where the needles stand after a step, in scale units.
struct NeedlePositions {
    float level = 0;
    float peak = 0;
    // The peak needle rose with the level needle: its hold starts again.
    bool newPeak = false;
};

// The movement of the level needle toward the newest level, and of the peak needle that holds
// the highest position until its hold is over and then sinks back to the level needle.
class NeedleBallistics
{
public:
    // One step of both needles. The peak needle stands at `peak`; a hidden one (`peakShown`
    // false) stays where it is.
    NeedlePositions stepNeedles(float peak, bool peakShown);

    // The level the needle moves toward, and the level it shows, in dBm.
    float LevelTarget = kFloorDbm;
    float LevelShown = kFloorDbm;
    // The last step taken, in dB.
    float NeedleStep = 0;
    // The hold is over: the peak needle sinks one unit per step until it meets the level needle.
    bool PeakResetDue = false;
};

} // namespace dialora::readout
