/*
 * Implements the recording drawing layer declared in RecordingGdip.h. Most Gdip functions either
 * do nothing and return Ok, fill in a fixed answer, or append one operation name to a list shared
 * by the whole process. TakeRecordedDrawing hands that list out and empties it. Pens, brushes,
 * fonts and layouts are small heap structs made with new, held in GdipPtr and freed by the
 * matching GdipDelete overload. A pen keeps only its colour and a layout only its text, which is
 * all the recorded names need. Every bitmap call fails with NotImplemented, font file loading
 * fails with FileNotFound and the clip-bounds query fails with InvalidParameter.
 */
#include "RecordingGdip.h"

#include <cstdio>
#include <utility>

namespace dialora {

// Only the smoothing mode is stored, so a get after a set returns what was set; every other
// graphics setting is accepted and forgotten.
struct GpGraphics {
    SmoothingMode smoothing = SmoothingModeDefault;
};
// The colour is kept because GdipDrawLine records it. GdipSetPenColor overwrites it, so the
// recorded colour is the pen's colour when the line is drawn, not when the pen was made.
struct GpPen {
    ARGB color;
};
struct GpBrush { };
struct GpFontFamily { };
struct GpFont { };
struct GpStringFormat { };
// Holds the text given to GdipCreateStringLayout, so that GdipDrawStringLayout can record it
// later.
struct GpStringLayout {
    std::string text;
};
struct GpBitmap { };

// Each overload deletes an object this file made with new, in make or RecordingGraphics.
void GdipDelete::operator()(GpGraphics *graphics) const
{
    delete graphics;
}
void GdipDelete::operator()(GpPen *pen) const
{
    delete pen;
}
void GdipDelete::operator()(GpBrush *brush) const
{
    delete brush;
}
void GdipDelete::operator()(GpFontFamily *family) const
{
    delete family;
}
void GdipDelete::operator()(GpFont *font) const
{
    delete font;
}
void GdipDelete::operator()(GpStringFormat *format) const
{
    delete format;
}
void GdipDelete::operator()(GpStringLayout *layout) const
{
    delete layout;
}
void GdipDelete::operator()(GpBitmap *bitmap) const
{
    delete bitmap;
}

namespace {

// A function-local static, so the list is built on first use. Every graphics object records into
// this one list, in call order.
std::vector<std::string> &recorded()
{
    static std::vector<std::string> operations;
    return operations;
}

// Always reports Ok, so a drawing call succeeds while only its name is kept.
GpStatus record(std::string operation)
{
    recorded().push_back(std::move(operation));
    return Ok;
}

// Nine chars hold eight zero-padded upper-case hex digits plus the terminator; for example 0xFF
// becomes "000000FF".
std::string hex(ARGB color)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", unsigned(color));
    return digits;
}

// Replaces whatever the pointer held with a new T; structs without fields are value-initialised by
// the default argument.
template <typename T>
GpStatus make(GdipPtr<T> &object, T value = {})
{
    object.reset(new T(std::move(value)));
    return Ok;
}

} // namespace

namespace test {

std::vector<std::string> TakeRecordedDrawing()
{
    // std::exchange returns the recorded list and leaves an empty one, so a call both reads and
    // clears. The tests call it once before painting to drop what setup recorded.
    return std::exchange(recorded(), {});
}

GdipPtr<GpGraphics> RecordingGraphics()
{
    return GdipPtr<GpGraphics>(new GpGraphics);
}

} // namespace test

GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode)
{
    graphics->smoothing = mode;
    return Ok;
}
GpStatus GdipGetSmoothingMode(GpGraphics *graphics, SmoothingMode *mode)
{
    *mode = graphics->smoothing;
    return Ok;
}
// Reports no hints set, and the setter below ignores what it is given.
GpStatus GdipGetRenderingHints(GpGraphics *, unsigned *hints)
{
    *hints = 0;
    return Ok;
}
GpStatus GdipSetRenderingHints(GpGraphics *, unsigned)
{
    return Ok;
}
// A ratio of 1, so nothing is scaled for pixel density.
GpStatus GdipGetPlainPixelRatio(GpGraphics *, double *ratio)
{
    *ratio = 1;
    return Ok;
}
GpStatus GdipCreateSolidFill(ARGB, GdipPtr<GpBrush> &brush)
{
    return make(brush);
}
GpStatus GdipCreateLineBrushFromRectWithAngleI(const Rect &, ARGB, ARGB, REAL, bool, GpWrapMode,
                                               GdipPtr<GpBrush> &brush)
{
    return make(brush);
}
GpStatus GdipCreatePen1(ARGB color, REAL, GpUnit, GdipPtr<GpPen> &pen)
{
    return make(pen, GpPen{color});
}
// A pen made from a brush gets colour 0, so its lines record "DrawLine 00000000" unless
// GdipSetPenColor runs first.
GpStatus GdipCreatePen2(const GpBrush *, REAL, GpUnit, GdipPtr<GpPen> &pen)
{
    return make(pen, GpPen{0});
}
GpStatus GdipSetPenColor(GpPen *pen, ARGB color)
{
    pen->color = color;
    return Ok;
}
GpStatus GdipSetPenWidth(GpPen *, REAL)
{
    return Ok;
}
GpStatus GdipSetPenLineJoin(GpPen *, GpLineJoin)
{
    return Ok;
}
GpStatus GdipFillRectangleI(GpGraphics *, const GpBrush *, int, int, int, int)
{
    return record("FillRectangleI");
}
GpStatus GdipDrawRectangleI(GpGraphics *, const GpPen *, int, int, int, int)
{
    return record("DrawRectangleI");
}
GpStatus GdipDrawLine(GpGraphics *, const GpPen *pen, REAL, REAL, REAL, REAL)
{
    return record("DrawLine " + hex(pen->color));
}
GpStatus GdipDrawArc(GpGraphics *, const GpPen *, REAL, REAL, REAL, REAL, REAL, REAL)
{
    return record("DrawArc");
}
// Every family counts as installed; adding a font file always fails.
GpStatus GdipIsFontFamilyInstalled(const std::string &, bool *installed)
{
    *installed = true;
    return Ok;
}
GpStatus GdipAddFontFile(const std::string &)
{
    return FileNotFound;
}
GpStatus GdipCreateFontFamilyFromName(const std::string &, GdipPtr<GpFontFamily> &family)
{
    return make(family);
}
GpStatus GdipGetGenericFontFamilySansSerif(GdipPtr<GpFontFamily> &family)
{
    return make(family);
}
GpStatus GdipCreateFont(const GpFontFamily *, REAL, GpFontStyle, GpUnit, GdipPtr<GpFont> &font)
{
    return make(font);
}
GpStatus GdipCreateStringFormat(int, int, GdipPtr<GpStringFormat> &format)
{
    return make(format);
}
// Every string measures as an empty box at the layout origin, so text takes no room wherever it is
// placed.
GpStatus GdipMeasureString(GpGraphics *, const std::string &, const GpFont *,
                           const RectF &layoutRect, const GpStringFormat *, RectF *boundingBox)
{
    *boundingBox = {layoutRect.x, layoutRect.y, 0, 0};
    return Ok;
}
GpStatus GdipDrawString(GpGraphics *, const std::string &text, const GpFont *, const RectF &,
                        const GpStringFormat *, const GpBrush *)
{
    return record("DrawString " + text);
}
GpStatus GdipCreateStringLayout(GpGraphics *, const std::string &text, const GpFont *,
                                GdipPtr<GpStringLayout> &layout)
{
    return make(layout, GpStringLayout{text});
}
GpStatus GdipMeasureStringLayout(const GpStringLayout *, const RectF &layoutRect,
                                 RectF *boundingBox)
{
    *boundingBox = {layoutRect.x, layoutRect.y, 0, 0};
    return Ok;
}
GpStatus GdipDrawStringLayout(GpGraphics *, const GpStringLayout *layout, const RectF &,
                              const GpBrush *)
{
    return record("DrawString " + layout->text);
}
// Reports the common 96 dots per inch.
GpStatus GdipGetDpiY(GpGraphics *, REAL *dpi)
{
    *dpi = 96;
    return Ok;
}
GpStatus GdipTranslateWorldTransform(GpGraphics *, REAL, REAL, GpMatrixOrder)
{
    return Ok;
}
GpStatus GdipRotateWorldTransform(GpGraphics *, REAL, GpMatrixOrder)
{
    return Ok;
}
GpStatus GdipResetWorldTransform(GpGraphics *)
{
    return Ok;
}
GpStatus GdipSetClipRectI(GpGraphics *, int, int, int, int, GpCombineMode)
{
    return Ok;
}
// The clip is always infinite, and asking for its bounds fails.
GpStatus GdipIsInfiniteClip(GpGraphics *, bool *infinite)
{
    *infinite = true;
    return Ok;
}
GpStatus GdipGetClipBoundsI(GpGraphics *, Rect *)
{
    return InvalidParameter;
}
// No bitmap can be made, cloned, drawn into or locked here.
GpStatus GdipCreateBitmap(int, int, double, GdipPtr<GpBitmap> &)
{
    return NotImplemented;
}
GpStatus GdipCloneBitmapAreaI(const Rect &, const GpBitmap *, GdipPtr<GpBitmap> &)
{
    return NotImplemented;
}
GpStatus GdipGetImageGraphicsContext(GpBitmap *, GdipPtr<GpGraphics> &)
{
    return NotImplemented;
}
GpStatus GdipBitmapLockBits(GpBitmap *, ImageLockMode, PixelFormat, BitmapData *)
{
    return NotImplemented;
}
GpStatus GdipBitmapUnlockBits(GpBitmap *, BitmapData *)
{
    return NotImplemented;
}
// Recorded anyway, so a test would see any attempt to draw a cached image.
GpStatus GdipDrawImagePointRect(GpGraphics *, const GpBitmap *, REAL, REAL, const Rect &)
{
    return record("DrawImagePointRect");
}
GpStatus GdipDrawImagePointRectI(GpGraphics *, const GpBitmap *, int, int, const Rect &)
{
    return record("DrawImagePointRect");
}

} // namespace dialora
