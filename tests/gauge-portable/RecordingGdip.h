#pragma once

// A drawing layer for the portable tests: it draws nothing and records the drawing operations
// in order, so that a test can check what a paint draws and in which order without a platform's
// graphics. Bitmaps cannot be made here, so a gauge painted on it draws everything anew.

#include "gauge/Gdip.h"

#include <string>
#include <vector>

namespace dialora::test {

// The operations drawn since the last call, each as its name ("DrawArc", "DrawLine", ...); a
// line adds its pen's colour as eight hex digits, a string its text.
std::vector<std::string> TakeRecordedDrawing();

// A graphics object on no surface, as one on a plain surface of one pixel per pixel.
GdipPtr<GpGraphics> RecordingGraphics();

} // namespace dialora::test
