#pragma once

#include "link/Readout.h"

#include <cstdint>

namespace dialora::readout {

// Where the needles stand after a step, in scale units.
struct NeedlePositions {
    float level = 0;
    float peak = 0;
};

// The movement of the level needle toward the newest level, and of the peak needle that holds
// the highest position until its hold is over and then sinks back to the level needle.
class NeedleBallistics
{
public:
    // One step of both needles. The peak needle stands at `peak`; a hidden one (`peakShown`
    // false) stays where it is. A peak needle that rises with the level needle is held anew.
    NeedlePositions stepNeedles(float peak, bool peakShown);

    // The peak's hold, paced by the meter's ticks: a tick's time counts before its needle
    // step, so that a new peak is held from the tick's end on, and the hold's end is asked
    // after the step. Once the peak has been held for `holdMs`, it is due to sink, and it is
    // held anew.
    void beginTick(std::uint32_t elapsedMs) { PeakHeldMs += elapsedMs; }
    void endTick(std::uint32_t holdMs);

    // The level the needle moves toward, and the level it shows, in dBm.
    float LevelTarget = kFloorDbm;
    float LevelShown = kFloorDbm;
    // The last step taken, in dB.
    float NeedleStep = 0;
    // The hold is over: the peak needle sinks one unit per step until it meets the level needle.
    bool PeakResetDue = false;
    // How long the peak has been held, in milliseconds.
    std::uint32_t PeakHeldMs = 0;
};

} // namespace dialora::readout
