/*
 * Moves the level needle one StepToward step per call and lets the peak needle sink once its hold,
 * counted by the tick calls, runs out.
 */
#include "link/NeedleBallistics.h"

namespace dialora::readout {

NeedlePositions NeedleBallistics::stepNeedles(float peak, bool peakShown)
{
    if (LevelTarget < kFloorDbm)
        LevelTarget = kFloorDbm;
    LevelShown = StepToward(LevelTarget, LevelShown, NeedleStep);
    NeedlePositions at{float(DbmToScale(LevelShown)), peak};
    if (!peakShown)
        return at;
    if (PeakResetDue) {
        // Level 40, peak 42: the peak goes 41, 40, 39; once below, the next block lifts it to 40
        // and restarts its hold.
        if (at.level < at.peak)
            at.peak -= 1;
        if (at.peak < at.level)
            PeakResetDue = false;
    }
    if (at.peak < at.level) {
        at.peak = at.level;
        PeakHeldMs = 0;
    }
    return at;
}

void NeedleBallistics::endTick(std::uint32_t holdMs)
{
    if (PeakHeldMs < holdMs)
        return;
    PeakHeldMs = 0;
    PeakResetDue = true;
}

} // namespace dialora::readout
