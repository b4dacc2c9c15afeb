#pragma once

#include <chrono>
#include <functional>

namespace dialora::win32::test {

// Runs the thread's message loop until `condition` holds or `timeout` passes; returns the
// condition. Messages already queued are handled even with a zero timeout.
bool PumpUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the message loop for `duration`, to let events that should not come show up.
void PumpFor(std::chrono::milliseconds duration);

} // namespace dialora::win32::test
