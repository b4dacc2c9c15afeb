#pragma once

// The gauge's drawing layer (gauge/Gdip.h) on GDI+: what only a Windows front end can hand it,
// and the GDI+ session the program draws in.

#include "gauge/Gdip.h"

#include <windows.h>

namespace Gdiplus {
class GpBitmap;
}

namespace dialora {

// A graphics object on a device context (the window's double-buffer memory DC), which must
// outlive it. Text is antialiased on it; its rendering hints (GdipGetRenderingHints) are its
// text rendering, pixel offset and compositing quality settings.
GpStatus GdipCreateFromHDC(HDC hdc, GdipPtr<GpGraphics> &graphics);
// A graphics object on a GDI+ bitmap the front end holds, which must outlive it; otherwise as
// on a device context.
GpStatus GdipCreateFromGdiplusBitmap(Gdiplus::GpBitmap *bitmap, GdipPtr<GpGraphics> &graphics);

} // namespace dialora

namespace dialora::win32 {

// GDI+ started for the drawing layer: one session for the program's life, made before the
// first drawing object and ended after the last. It also owns the fonts GdipAddFontFile adds.
class GdiplusSession
{
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession &) = delete;
    GdiplusSession &operator=(const GdiplusSession &) = delete;

    // Whether GDI+ could be started; without it every drawing call fails.
    bool Started() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};

} // namespace dialora::win32
