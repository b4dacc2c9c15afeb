/*
 * Pumps the calling thread's message loop for tests. PumpUntil dispatches everything queued,
 * checks the condition, then sleeps until input arrives or 10 ms pass, until its deadline. PumpFor
 * is PumpUntil with a condition that never holds.
 */
#include "MessagePump.h"

#include <windows.h>

#include <algorithm>

namespace dialora::win32::test {

namespace {

void dispatchQueued()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

bool PumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        dispatchQueued();
        // The condition is checked after dispatching, so even a zero timeout handles what was
        // already queued.
        if (condition())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // Wakes for any message, and now and then for a condition that no message changes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<long long>(left.count(), 10)),
                                  QS_ALLINPUT);
    }
}

void PumpFor(std::chrono::milliseconds duration)
{
    PumpUntil([] { return false; }, duration);
}

} // namespace dialora::win32::test
