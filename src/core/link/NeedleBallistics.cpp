#include "link/NeedleBallistics.h"

namespace dialora::readout {

NeedlePositions NeedleBallistics::stepNeedles(float peak, bool peakShown)
{
    if (LevelTarget < kFloorDbm)
        LevelTarget = kFloorDbm;
    LevelShown = StepToward(LevelTarget, LevelShown, NeedleStep);
    NeedlePositions at{float(DbmToScale(LevelShown)), peak, false};
    if (!peakShown)
        return at;
    if (PeakResetDue) {
        if (at.level < at.peak)
            at.peak -= 1;
        if (at.peak < at.level)
            PeakResetDue = false;
    }
    if (at.peak < at.level) {
        at.peak = at.level;
        at.newPeak = true;
    }
    return at;
}

} // namespace dialora::readout
