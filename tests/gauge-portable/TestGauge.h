#pragma once

// A gauge with no window: it keeps its size and counts what it asks of its front end.

#include "gauge/SMeterGauge.h"

#include <string>

namespace dialora::test {

class TestGauge : public TSMeterGauge
{
public:
    Size GaugeSize() const override { return m_size; }
    void ResizeGauge(Size size) override { m_size = size; }
    void SetHint(const std::string &text) override { hint = text; }
    void Invalidate() override { ++invalidations; }
    void QueueLookCheck() override { ++lookChecksQueued; }
    // Idx and its announcement are checked on the Qt control, through its signal.
    void IdxChanged() override { }
    // What the front end calls once a queued look check is due.
    using TSMeterGauge::CheckPaintedLook;

    int invalidations = 0;
    int lookChecksQueued = 0;
    std::string hint;

private:
    Size m_size;
};

} // namespace dialora::test
