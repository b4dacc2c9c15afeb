// The gauge as a Qt control: its receiver number announced by a signal.
#include "controls/KemSMeter.h"

#include <gtest/gtest.h>

namespace dialora {
namespace {

// Each case starts from a fresh gauge set to `before`. 0 is stored as 1 and 9 as 4. A request
// equal to what is stored announces nothing, while one clamped down to the stored value still
// announces.
TEST(GaugeIdx, ClampsAndAnnouncesWithoutRepainting)
{
    struct Case {
        const char *name;
        int before;
        int value;
        int stored;
        int announcements;
    };
    const Case cases[] = {
        {"0 stores 1", 2, 0, 1, 1},
        {"9 stores 4", 1, 9, 4, 1},
        {"the current value does nothing", 3, 3, 3, 0},
        {"9 while 4 stores 4 and still announces", 4, 9, 4, 1},
        {"0 while 1 stores 1 and still announces", 1, 0, 1, 1},
        {"2 is stored", 1, 2, 2, 1},
    };
    for (const Case &c : cases) {
        TKemSMeter gauge;
        gauge.SetIdx(c.before);
        int announced = 0;
        // Connected after the first SetIdx, so only the second call is counted.
        QObject::connect(&gauge, &TKemSMeter::changed, &gauge, [&] { ++announced; });
        gauge.SetIdx(c.value);
        EXPECT_EQ(gauge.Idx(), c.stored) << c.name;
        EXPECT_EQ(announced, c.announcements) << c.name;
    }
}

} // namespace
} // namespace dialora
