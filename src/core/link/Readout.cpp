/*
 * Maps dBm to scale units, steps the shown level toward a target, names the S-unit band and
 * formats large numbers; each function works on its arguments only.
 */
#include "link/Readout.h"

#include "numeric/Truncate.h"

#include <cmath>
#include <cstddef>

namespace dialora::readout {

int DbmToScale(float dbm)
{
    const float aboveFloor = dbm - kFloorDbm;
    // -72 dBm gives 49 * 114 / 98 = 57; -23 dBm gives 114.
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
    // For target -70 and shown -70.5 the step is 1 and next is -69.5, past the target, so -70 is
    // returned while step stays 1.
    const float next = shown + step;
    const bool overshoots = movingDown ? next < target : next > target;
    return overshoots ? target : next;
}

void SUnitOf(float dbm, std::string &label)
{
    struct Band {
        float below;
        const char *label;
    };
    static constexpr Band kBands[] = {
        {-121, "S0"},   {-115, "S1"},   {-109, "S2"},   {-103, "S3"},   {-97, "S4"},
        {-91, "S5"},    {-85, "S6"},    {-79, "S7"},    {-73, "S8"},    {-63, "S9"},
        {-53, "S9+10"}, {-43, "S9+20"}, {-33, "S9+30"}, {-23, "S9+40"},
    };
    if (std::isnan(dbm))
        return;
    for (const Band &band : kBands) {
        // The bands rise, so the first limit above the level wins: -100 dBm is not below -103 but
        // is below -97, giving "S4".
        if (dbm < band.below) {
            label = band.label;
            return;
        }
    }
    // There is no "S9+50": the label jumps to "S9+60" at -23 dBm.
    label = "S9+60";
}

std::string GroupThousands(std::uint64_t value)
{
    std::string text = std::to_string(value);
    // Points go in from the right, so each insertion leaves the positions still to come unchanged:
    // 7074000 becomes "7074.000", then "7.074.000".
    for (std::ptrdiff_t point = std::ptrdiff_t(text.size()) - 3; point > 0; point -= 3)
        text.insert(std::size_t(point), 1, '.');
    return text;
}

} // namespace dialora::readout
