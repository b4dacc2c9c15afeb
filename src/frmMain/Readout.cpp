/*
 * Maps dBm levels to scale units and moves the shown level toward its target in bounded steps.
 */
#include "frmMain/Readout.h"

#include "gauge/Truncate.h"

namespace dialora::readout {

int DbmToScale(float dbm)
{
    const float aboveFloor = dbm - kFloorDbm;
    // Example: -72 dBm is 49 dB above the floor, so 49 * 114 / 98 = 57.
    return TruncateToInt(double(aboveFloor) * 114.0 / 98.0);
}

float StepToward(float target, float shown, float &step)
{
    const bool movingDown = target < shown;
    if (target == shown)
        step = 0;
    if (target > shown) {
        const float distance = target - shown;
        step = distance > 10 ? 4 : distance > 5 ? 2 : 1;
    }
    if (movingDown) {
        const float distance = shown - target;
        step = distance > 10 ? -4 : distance > 5 ? -2 : -1;
    }
    const float next = shown + step;
    // Example: shown -90, target -89.5: step 1 would reach -89, so the target itself is returned.
    const bool overshoots = movingDown ? next < target : next > target;
    return overshoots ? target : next;
}

} // namespace dialora::readout
