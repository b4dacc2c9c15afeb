/*
 * Implements the gauge's drawing interface on the GDI+ flat API. Each interface object is a small
 * struct that owns its GDI+ handles through unique_ptrs whose deleters are the matching flat
 * delete functions, so GdipDelete only has to delete the struct. Entry points check pointers and
 * finite, non-negative sizes before calling GDI+, and fold its statuses into the interface's few
 * codes through fromNative. A graphics object also keeps state GDI+ would not report back as it
 * was given: the reset transform (the pixel ratio), the requested smoothing mode and the last clip
 * rectangle. Text goes through a layout that owns a font copy, a single-line typographic format
 * and the size measured once; bitmaps keep their pixels in a vector that the GDI+ bitmap draws
 * into. GdiplusSession starts GDI+ and, before shutting it down, deletes the private font
 * collection that GdipAddFontFile fills.
 */
#include "win32/GdiplusGdip.h"

#include "win32/WideText.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out of windows.h. It comes
// after gauge/Gdip.h, whose PixelFormat32bppPARGB it then defines as a macro of equal value.
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <initializer_list>
#include <optional>
#include <vector>

namespace dialora {

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

namespace {

// An owning handle on a GDI+ object, released by its flat delete function.
template <auto Release>
struct Releaser {
    // Templated on the pointer type so that one deleter serves whatever handle type the unique_ptr
    // holds, as long as it converts to the type Release takes.
    template <typename T>
    void operator()(T *object) const
    {
        Release(object);
    }
};

// One unique_ptr type per GDI+ handle type and release function, so each handle is released by the
// flat call that matches it.
template <typename T, auto Release>
using Native = std::unique_ptr<T, Releaser<Release>>;

using NativeGraphics = Native<gp::GpGraphics, flat::GdipDeleteGraphics>;
using NativeMatrix = Native<gp::GpMatrix, flat::GdipDeleteMatrix>;
using NativePen = Native<gp::GpPen, flat::GdipDeletePen>;
using NativeBrush = Native<gp::GpBrush, flat::GdipDeleteBrush>;
using NativeFamily = Native<gp::GpFontFamily, flat::GdipDeleteFontFamily>;
using NativeFont = Native<gp::GpFont, flat::GdipDeleteFont>;
using NativeFormat = Native<gp::GpStringFormat, flat::GdipDeleteStringFormat>;
using NativeImage = Native<gp::GpImage, flat::GdipDisposeImage>;

} // namespace

struct GpGraphics {
    // The GDI+ graphics object itself; destroying the wrapper deletes it.
    NativeGraphics native;
    // The transform GdipResetWorldTransform restores: a uniform scale by the surface's pixel
    // ratio, not the identity.
    NativeMatrix resetTransform;
    // The mode last requested, kept as given, because several interface modes map onto the same
    // GDI+ mode and could not be read back from it.
    SmoothingMode smoothing = SmoothingModeDefault;
    // The rectangle last set through GdipSetClipRectI; empty means no clip was set, which
    // GdipIsInfiniteClip reports as infinite.
    std::optional<Rect> clip;
};

struct GpPen {
    NativePen native;
};

struct GpBrush {
    NativeBrush native;
};

struct GpFontFamily {
    NativeFamily native;
};

struct GpFont {
    NativeFont native;
};

struct GpStringFormat {
    NativeFormat native;
};

struct GpStringLayout {
    // The text widened once, so that measuring and drawing pass GDI+ the same UTF-16 string.
    std::wstring text;
    // A clone of the caller's font, so the layout stays usable after that GpFont is deleted.
    NativeFont font;
    NativeFormat format;
    // Measured once, on the graphics object the layout was created with; GdipMeasureStringLayout
    // returns it without measuring again.
    SizeF size;
};

// The pixels live here, so that they can be read while drawn from or read twice at once; the
// GDI+ bitmap draws into them.
struct GpBitmap {
    // Width and height are in device pixels; the logical size is these divided by pixelRatio.
    int width;
    int height;
    double pixelRatio;
    // Never resized after makeBitmap, because the GDI+ bitmap holds a pointer into this buffer.
    std::vector<ARGB> pixels; // rows of `width` pixels, one after the other
    // Declared after pixels, so it is destroyed first: the GDI+ bitmap is disposed before the
    // buffer it points into is freed.
    NativeImage native;
};

void GdipDelete::operator()(GpGraphics *graphics) const
{
    // Deleting the wrapper runs its NativeGraphics and NativeMatrix deleters, releasing the GDI+
    // objects. The overloads below work the same way for their own types.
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

// 96 pixels per inch over 72 points per inch: one point is 4/3 of a pixel.
constexpr REAL kPointsPerInch = 72;
constexpr REAL kPixelsPerInch = 96;
// GDI+ draws no wider pen either way; on a surface the size of a gauge a wider one would look
// the same.
constexpr REAL kMaxPenWidth = 32767;
// A quarter of a gigapixel: far beyond any gauge, and GDI+ makes no larger bitmap.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 28;

// The fonts GdipAddFontFile added; the session deletes them before GDI+ ends.
gp::GpFontCollection *g_addedFonts = nullptr;

// The interface names only the failures the gauge tells apart; any other failure of GDI+
// (out of memory, not started, a bitmap in use) is reported as a failure all the same.
GpStatus fromNative(gp::Status status)
{
    // Every GDI+ status not named here becomes InvalidParameter, so a caller can tell only
    // success, not implemented, missing file and missing family from one another.
    switch (status) {
    case gp::Ok:
        return Ok;
    case gp::NotImplemented:
        return NotImplemented;
    case gp::FileNotFound:
        return FileNotFound;
    case gp::FontFamilyNotFound:
        return FontFamilyNotFound;
    default:
        return InvalidParameter;
    }
}

// Ranges over a braced list, so callers check any number of coordinates in one call; NaN and both
// infinities fail.
bool allFinite(std::initializer_list<REAL> values)
{
    return std::all_of(values.begin(), values.end(), [](REAL v) { return std::isfinite(v); });
}

bool isFiniteRect(const RectF &rect)
{
    return allFinite({REAL(rect.x), REAL(rect.y), REAL(rect.width), REAL(rect.height)});
}

// 3.0 is whole; 2.5, NaN and infinities are not.
bool isWhole(REAL value)
{
    return std::isfinite(value) && value == std::floor(value);
}

REAL penWidth(REAL width)
{
    // Only the upper end is clamped; the callers reject negative widths before calling this.
    return std::min(width, kMaxPenWidth);
}

bool isBlank(const std::wstring &text)
{
    // An empty string counts as blank too, since all_of over nothing is true.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); });
}

// Where a text is laid out: from the corner alone, without wrapping or clipping.
gp::RectF cornerOf(const RectF &rect)
{
    // A zero width and height tell GDI+ the rectangle sets no bounds, so the text neither wraps
    // nor is clipped.
    return gp::RectF(REAL(rect.x), REAL(rect.y), 0, 0);
}

// The six elements are m11, m12, m21, m22, dx, dy. Returns null when GDI+ fails to create the
// matrix.
NativeMatrix makeMatrix(const REAL (&elements)[6])
{
    gp::GpMatrix *matrix = nullptr;
    flat::GdipCreateMatrix2(elements[0], elements[1], elements[2], elements[3], elements[4],
                            elements[5], &matrix);
    return NativeMatrix(matrix);
}

// The graphics object's current world transform.
NativeMatrix worldTransform(gp::GpGraphics *graphics)
{
    // Starts as the identity and is overwritten with the current transform; null only when the
    // matrix could not be made.
    NativeMatrix matrix = makeMatrix({1, 0, 0, 1, 0, 0});
    if (matrix)
        flat::GdipGetWorldTransform(graphics, matrix.get());
    return matrix;
}

// Wraps a new GDI+ graphics object: pixels as units, no smoothing, antialiased text, and the
// world transform `scale` (the surface's pixel ratio) as its reset state.
GpStatus wrap(gp::GpGraphics *native, REAL scale, GdipPtr<GpGraphics> &graphics)
{
    // Takes ownership before any other call, so the native graphics object is deleted if making
    // the reset matrix fails below.
    NativeGraphics owned(native);
    flat::GdipSetPageUnit(native, gp::UnitPixel);
    flat::GdipSetSmoothingMode(native, gp::SmoothingModeNone);
    flat::GdipSetTextRenderingHint(native, gp::TextRenderingHintAntiAliasGridFit);
    // The reset transform is set on the graphics object and also stored, so
    // GdipResetWorldTransform can return to it.
    NativeMatrix reset = makeMatrix({scale, 0, 0, scale, 0, 0});
    if (!reset)
        return InvalidParameter;
    flat::GdipSetWorldTransform(native, reset.get());
    graphics.reset(
        new GpGraphics{std::move(owned), std::move(reset), SmoothingModeDefault, std::nullopt});
    return Ok;
}

// The rendering hints as one value: a byte each for the text rendering hint, the pixel offset
// mode and the compositing quality.
unsigned packHints(gp::TextRenderingHint text, gp::PixelOffsetMode offset,
                   gp::CompositingQuality quality)
{
    // Each setting is packed into its own byte: text 3, offset 1 and quality 2 pack to 0x020103.
    // GdipSetRenderingHints unpacks the same layout.
    return unsigned(text) | unsigned(offset) << 8 | unsigned(quality) << 16;
}

gp::GpFontFamily *familyNamed(const std::wstring &name)
{
    // Looks only in the private collection; gives null when no font was added or no added font has
    // this name.
    gp::GpFontFamily *family = nullptr;
    if (g_addedFonts
        && flat::GdipCreateFontFamilyFromName(name.c_str(), g_addedFonts, &family) == gp::Ok)
        return family;
    return nullptr;
}

// A family of this name from the added fonts, else from the system's.
gp::Status createFamily(const std::wstring &name, NativeFamily &family)
{
    // The added fonts are searched first, so an added font wins over a system font of the same
    // name.
    gp::GpFontFamily *found = familyNamed(name);
    gp::Status status = gp::Ok;
    if (!found)
        status = flat::GdipCreateFontFamilyFromName(name.c_str(), nullptr, &found);
    // On failure found is still null, so family is left empty.
    family.reset(found);
    return status;
}

bool namesFamily(const gp::GpFontFamily *family, const std::wstring &name)
{
    // LF_FACESIZE characters is the buffer size GdipGetFamilyName fills.
    WCHAR found[LF_FACESIZE] = {};
    if (flat::GdipGetFamilyName(family, found, LANG_NEUTRAL) != gp::Ok)
        return false;
    // Confirms that the family found carries the name asked for, compared ordinally and ignoring
    // case; a length of -1 means each string ends at its null.
    return CompareStringOrdinal(found, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The layout every text takes: the typographic one (the advance alone, no padding), trailing
// spaces counted, on one line.
NativeFormat makeLayoutFormat()
{
    // Taken from GDI+ only to be cloned: the flags are changed on the copy, never on the shared
    // format.
    gp::GpStringFormat *typographic = nullptr; // shared by GDI+: not to be deleted
    gp::GpStringFormat *format = nullptr;
    if (flat::GdipStringFormatGetGenericTypographic(&typographic) != gp::Ok
        || flat::GdipCloneStringFormat(typographic, &format) != gp::Ok)
        return nullptr;
    NativeFormat owned(format);
    // The typographic format's own flags are read first and kept; the two flags are added to them.
    INT flags = 0;
    flat::GdipGetStringFormatFlags(format, &flags);
    flat::GdipSetStringFormatFlags(
        format, flags | gp::StringFormatFlagsMeasureTrailingSpaces | gp::StringFormatFlagsNoWrap);
    return owned;
}

gp::Status measure(GpGraphics *graphics, const GpStringLayout &layout, SizeF *size)
{
    // A zero-sized origin rectangle leaves the text unbounded, so the box is the text's natural
    // single-line extent.
    const gp::RectF origin(0, 0, 0, 0);
    gp::RectF box;
    const gp::Status status = flat::GdipMeasureString(
        graphics->native.get(), layout.text.c_str(), INT(layout.text.size()), layout.font.get(),
        &origin, layout.format.get(), &box, nullptr, nullptr);
    *size = {box.Width, box.Height};
    // The size is written even when measuring fails; callers check the status before using it.
    return status;
}

GpStatus makeBitmap(int width, int height, double pixelRatio, GdipPtr<GpBitmap> &bitmap)
{
    // The product is taken in 64 bits: 50000 by 50000 would overflow an int, but as 2.5 billion it
    // is above the limit and is rejected. The limit also keeps the stride, width times 4 bytes,
    // within an int.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxBitmapPixels
        || !std::isfinite(pixelRatio) || pixelRatio <= 0)
        return InvalidParameter;
    auto made = std::make_unique<GpBitmap>(GpBitmap{width, height, pixelRatio, {}, nullptr});
    // Starts fully transparent (all zero), and is sized before the GDI+ bitmap is made because
    // GDI+ keeps the data pointer.
    made->pixels.assign(std::size_t(width) * std::size_t(height), 0);
    gp::GpBitmap *native = nullptr;
    // The stride is one row of 4-byte pixels with no padding, matching the row layout
    // GdipBitmapLockBits reports.
    const gp::Status status = flat::GdipCreateBitmapFromScan0(
        width, height, width * int(sizeof(ARGB)), PixelFormat32bppPARGB,
        reinterpret_cast<BYTE *>(made->pixels.data()), &native);
    // On failure made is dropped and bitmap is left as it was.
    if (status != gp::Ok)
        return fromNative(status);
    made->native.reset(native);
    bitmap.reset(made.release());
    return Ok;
}

// Draws an image with each of its pixels landing on whole device pixels: nearest neighbour at
// pixel edges, whatever the surface's own settings.
gp::Status drawPixelsExactly(gp::GpGraphics *graphics, gp::GpImage *image, const gp::RectF &to,
                             const Rect &from)
{
    // The caller's interpolation and pixel offset modes are saved here and restored after the
    // draw, whether or not it succeeds.
    gp::InterpolationMode interpolation = gp::InterpolationModeDefault;
    gp::PixelOffsetMode offset = gp::PixelOffsetModeDefault;
    flat::GdipGetInterpolationMode(graphics, &interpolation);
    flat::GdipGetPixelOffsetMode(graphics, &offset);
    flat::GdipSetInterpolationMode(graphics, gp::InterpolationModeNearestNeighbor);
    // With half-pixel offset, pixel centres sit at half coordinates, so nearest-neighbour sampling
    // takes each destination pixel from exactly one source pixel.
    flat::GdipSetPixelOffsetMode(graphics, gp::PixelOffsetModeHalf);
    const gp::Status status = flat::GdipDrawImageRectRect(
        graphics, image, to.X, to.Y, to.Width, to.Height, REAL(from.x), REAL(from.y),
        REAL(from.width), REAL(from.height), gp::UnitPixel, nullptr, nullptr, nullptr);
    flat::GdipSetInterpolationMode(graphics, interpolation);
    flat::GdipSetPixelOffsetMode(graphics, offset);
    return status;
}

} // namespace

GpStatus GdipCreateFromHDC(HDC hdc, GdipPtr<GpGraphics> &graphics)
{
    if (!hdc)
        return InvalidParameter;
    gp::GpGraphics *native = nullptr;
    const gp::Status status = flat::GdipCreateFromHDC(hdc, &native);
    // Scale 1: a device context's surface has no pixel ratio of its own.
    return status == gp::Ok ? wrap(native, 1, graphics) : fromNative(status);
}

GpStatus GdipCreateFromGdiplusBitmap(Gdiplus::GpBitmap *bitmap, GdipPtr<GpGraphics> &graphics)
{
    if (!bitmap)
        return InvalidParameter;
    gp::GpGraphics *native = nullptr;
    const gp::Status status = flat::GdipGetImageGraphicsContext(bitmap, &native);
    // The GDI+ bitmap belongs to the front end; only the graphics object made on it is owned here.
    return status == gp::Ok ? wrap(native, 1, graphics) : fromNative(status);
}

GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode)
{
    if (!graphics)
        return InvalidParameter;
    // Only HighQuality and AntiAlias turn antialiasing on; every other mode, Default among them,
    // draws without it.
    const bool smooth = mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
    flat::GdipSetSmoothingMode(graphics->native.get(),
                               smooth ? gp::SmoothingModeAntiAlias : gp::SmoothingModeNone);
    // Stored as requested, so GdipGetSmoothingMode gives back, say, HighQuality rather than the
    // AntiAlias set on GDI+.
    graphics->smoothing = mode;
    return Ok;
}

GpStatus GdipGetSmoothingMode(GpGraphics *graphics, SmoothingMode *mode)
{
    if (!graphics || !mode)
        return InvalidParameter;
    *mode = graphics->smoothing;
    return Ok;
}

GpStatus GdipGetRenderingHints(GpGraphics *graphics, unsigned *hints)
{
    if (!graphics || !hints)
        return InvalidParameter;
    gp::GpGraphics *native = graphics->native.get();
    // The defaults stand in when a getter fails, so a result is packed and Ok returned either way.
    gp::TextRenderingHint text = gp::TextRenderingHintSystemDefault;
    gp::PixelOffsetMode offset = gp::PixelOffsetModeDefault;
    gp::CompositingQuality quality = gp::CompositingQualityDefault;
    flat::GdipGetTextRenderingHint(native, &text);
    flat::GdipGetPixelOffsetMode(native, &offset);
    flat::GdipGetCompositingQuality(native, &quality);
    *hints = packHints(text, offset, quality);
    return Ok;
}

GpStatus GdipSetRenderingHints(GpGraphics *graphics, unsigned hints)
{
    if (!graphics)
        return InvalidParameter;
    gp::GpGraphics *native = graphics->native.get();
    // All three setters run, since each array element is evaluated; if any one fails, the others
    // still apply and the result is InvalidParameter.
    const gp::Status statuses[] = {
        flat::GdipSetTextRenderingHint(native, gp::TextRenderingHint(hints & 0xFF)),
        flat::GdipSetPixelOffsetMode(native, gp::PixelOffsetMode(hints >> 8 & 0xFF)),
        flat::GdipSetCompositingQuality(native, gp::CompositingQuality(hints >> 16 & 0xFF)),
    };
    const bool allSet = std::all_of(std::begin(statuses), std::end(statuses),
                                    [](gp::Status s) { return s == gp::Ok; });
    return allSet ? Ok : InvalidParameter;
}

GpStatus GdipGetPlainPixelRatio(GpGraphics *graphics, double *ratio)
{
    if (!graphics || !ratio)
        return InvalidParameter;
    gp::GpGraphics *native = graphics->native.get();
    // The ratio counts only while drawing still maps logical units onto whole device pixels;
    // otherwise the result is 0.
    const NativeMatrix transform = worldTransform(native);
    REAL m[6] = {};
    gp::CompositingMode compositing = gp::CompositingModeSourceOver;
    if (!transform || flat::GdipGetMatrixElements(transform.get(), m) != gp::Ok
        || flat::GdipGetCompositingMode(native, &compositing) != gp::Ok)
        return InvalidParameter;
    const REAL scale = m[0];
    // For example, the reset scale 2 followed by a prepended translate of (3, 4) gives {2, 0, 0,
    // 2, 6, 8}, which is plain with ratio 2. A translate of (0.25, 0) gives dx 0.5, so the ratio
    // is 0, as it is under any rotation or any compositing other than source-over.
    const bool plain = scale > 0 && m[3] == scale && m[1] == 0 && m[2] == 0 && isWhole(m[4])
        && isWhole(m[5]) && compositing == gp::CompositingModeSourceOver;
    *ratio = plain ? double(scale) : 0;
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GdipPtr<GpBrush> &brush)
{
    // The solid fill is kept as a brush handle and released by GdipDeleteBrush.
    gp::GpSolidFill *fill = nullptr;
    const gp::Status status = flat::GdipCreateSolidFill(color, &fill);
    if (status == gp::Ok)
        brush.reset(new GpBrush{NativeBrush(fill)});
    return fromNative(status);
}

GpStatus GdipCreateLineBrushFromRectWithAngleI(const Rect &rect, ARGB color1, ARGB color2,
                                               REAL angle, bool isAngleScalable, GpWrapMode,
                                               GdipPtr<GpBrush> &brush)
{
    // The wrap-mode argument is not used; the gradient always tiles.
    if (rect.width <= 0 || rect.height <= 0 || !allFinite({angle}))
        return InvalidParameter;
    // The whole-pixel variant of this call ignores the angle on some GDI+ versions.
    const gp::RectF box(REAL(rect.x), REAL(rect.y), REAL(rect.width), REAL(rect.height));
    gp::GpLineGradient *gradient = nullptr;
    const gp::Status status = flat::GdipCreateLineBrushFromRectWithAngle(
        &box, color1, color2, angle, isAngleScalable, gp::WrapModeTile, &gradient);
    if (status == gp::Ok)
        brush.reset(new GpBrush{NativeBrush(gradient)});
    return fromNative(status);
}

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GdipPtr<GpPen> &pen)
{
    // Negative and non-finite widths are rejected here; widths above the GDI+ limit are clamped
    // instead.
    if (!allFinite({width}) || width < 0)
        return InvalidParameter;
    // Only world units are accepted, so the width scales with the transform like every other
    // coordinate.
    if (unit != UnitWorld)
        return NotImplemented;
    gp::GpPen *made = nullptr;
    const gp::Status status = flat::GdipCreatePen1(color, penWidth(width), gp::UnitWorld, &made);
    if (status == gp::Ok)
        pen.reset(new GpPen{NativePen(made)});
    return fromNative(status);
}

GpStatus GdipCreatePen2(const GpBrush *brush, REAL width, GpUnit unit, GdipPtr<GpPen> &pen)
{
    if (!brush || !allFinite({width}) || width < 0)
        return InvalidParameter;
    if (unit != UnitWorld)
        return NotImplemented;
    gp::GpPen *made = nullptr;
    const gp::Status status =
        flat::GdipCreatePen2(brush->native.get(), penWidth(width), gp::UnitWorld, &made);
    if (status == gp::Ok)
        pen.reset(new GpPen{NativePen(made)});
    return fromNative(status);
}

GpStatus GdipSetPenColor(GpPen *pen, ARGB color)
{
    if (!pen)
        return InvalidParameter;
    return fromNative(flat::GdipSetPenColor(pen->native.get(), color));
}

GpStatus GdipSetPenWidth(GpPen *pen, REAL width)
{
    if (!pen || !allFinite({width}) || width < 0)
        return InvalidParameter;
    return fromNative(flat::GdipSetPenWidth(pen->native.get(), penWidth(width)));
}

GpStatus GdipSetPenLineJoin(GpPen *pen, GpLineJoin lineJoin)
{
    // The range check keeps the index inside the three-entry table below, which maps the
    // interface's joins onto the GDI+ ones in the same order.
    if (!pen || lineJoin < LineJoinMiter || lineJoin > LineJoinRound)
        return InvalidParameter;
    static constexpr gp::LineJoin kJoins[] = {gp::LineJoinMiter, gp::LineJoinBevel,
                                              gp::LineJoinRound};
    return fromNative(flat::GdipSetPenLineJoin(pen->native.get(), kJoins[lineJoin]));
}

GpStatus GdipFillRectangleI(GpGraphics *graphics, const GpBrush *brush, int x, int y, int width,
                            int height)
{
    // Negative sizes are rejected; a zero size is passed on to GDI+.
    if (!graphics || !brush || width < 0 || height < 0)
        return InvalidParameter;
    return fromNative(
        flat::GdipFillRectangleI(graphics->native.get(), brush->native.get(), x, y, width, height));
}

GpStatus GdipDrawRectangleI(GpGraphics *graphics, const GpPen *pen, int x, int y, int width,
                            int height)
{
    if (!graphics || !pen || width < 0 || height < 0)
        return InvalidParameter;
    return fromNative(
        flat::GdipDrawRectangleI(graphics->native.get(), pen->native.get(), x, y, width, height));
}

GpStatus GdipDrawLine(GpGraphics *graphics, const GpPen *pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    // The line's end points need only be finite; a zero-length line goes to GDI+ as it is.
    if (!graphics || !pen || !allFinite({x1, y1, x2, y2}))
        return InvalidParameter;
    return fromNative(
        flat::GdipDrawLine(graphics->native.get(), pen->native.get(), x1, y1, x2, y2));
}

GpStatus GdipDrawArc(GpGraphics *graphics, const GpPen *pen, REAL x, REAL y, REAL width,
                     REAL height, REAL startAngle, REAL sweepAngle)
{
    // Unlike the rectangle calls, a zero width or height is rejected, as is any non-finite angle.
    if (!graphics || !pen || !allFinite({x, y, width, height, startAngle, sweepAngle}) || width <= 0
        || height <= 0)
        return InvalidParameter;
    return fromNative(flat::GdipDrawArc(graphics->native.get(), pen->native.get(), x, y, width,
                                        height, startAngle, sweepAngle));
}

GpStatus GdipIsFontFamilyInstalled(const std::string &name, bool *installed)
{
    if (!installed)
        return InvalidParameter;
    // Always returns Ok once the pointer is given; installed is false for a blank name, a failed
    // lookup or a family whose name differs.
    const std::wstring wide = win32::Widen(name);
    NativeFamily family;
    *installed =
        !isBlank(wide) && createFamily(wide, family) == gp::Ok && namesFamily(family.get(), wide);
    return Ok;
}

GpStatus GdipAddFontFile(const std::string &path)
{
    const std::wstring file = win32::Widen(path);
    // Checked first so that a missing file reports FileNotFound rather than whatever GDI+ would
    // give for it.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return FileNotFound;
    // The private collection is created on the first added font and then kept in g_addedFonts
    // until the session ends; if creating it fails, g_addedFonts stays null.
    if (!g_addedFonts) {
        const gp::Status status = flat::GdipNewPrivateFontCollection(&g_addedFonts);
        if (status != gp::Ok)
            return fromNative(status);
    }
    return fromNative(flat::GdipPrivateAddFontFile(g_addedFonts, file.c_str()));
}

GpStatus GdipCreateFontFamilyFromName(const std::string &name, GdipPtr<GpFontFamily> &family)
{
    const std::wstring wide = win32::Widen(name);
    // A blank or empty name is refused before any lookup, with the same status a missing family
    // gives.
    if (isBlank(wide))
        return FontFamilyNotFound;
    NativeFamily found;
    const gp::Status status = createFamily(wide, found);
    if (status == gp::Ok)
        family.reset(new GpFontFamily{std::move(found)});
    return fromNative(status);
}

GpStatus GdipGetGenericFontFamilySansSerif(GdipPtr<GpFontFamily> &family)
{
    gp::GpFontFamily *sans = nullptr;
    // The generic family is released like any other when its wrapper is deleted.
    const gp::Status status = flat::GdipGetGenericFontFamilySansSerif(&sans);
    if (status == gp::Ok)
        family.reset(new GpFontFamily{NativeFamily(sans)});
    return fromNative(status);
}

// The style argument is not used: every font is made regular.
GpStatus GdipCreateFont(const GpFontFamily *family, REAL emSize, GpFontStyle, GpUnit unit,
                        GdipPtr<GpFont> &font)
{
    if (!family || !allFinite({emSize}) || emSize <= 0)
        return InvalidParameter;
    // Points are turned into pixels: 12 points become 12 × 96 / 72 = 16 pixels. Every other unit
    // is taken as pixels.
    const REAL pixelsPerUnit = unit == UnitPoint ? kPixelsPerInch / kPointsPerInch : 1;
    gp::GpFont *made = nullptr;
    const gp::Status status = flat::GdipCreateFont(family->native.get(), emSize * pixelsPerUnit,
                                                   gp::FontStyleRegular, gp::UnitPixel, &made);
    if (status == gp::Ok)
        font.reset(new GpFont{NativeFont(made)});
    return fromNative(status);
}

GpStatus GdipCreateStringFormat(int formatAttributes, int, GdipPtr<GpStringFormat> &format)
{
    // Only the default attributes are accepted, and the second argument is not used; every format
    // is the single-line typographic one.
    if (formatAttributes != 0)
        return NotImplemented;
    NativeFormat made = makeLayoutFormat();
    if (!made)
        return InvalidParameter;
    format.reset(new GpStringFormat{std::move(made)});
    return Ok;
}

GpStatus GdipMeasureString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                           const RectF &layoutRect, const GpStringFormat *, RectF *boundingBox)
{
    GdipPtr<GpStringLayout> layout;
    // A temporary layout is built for each call, so each measurement measures afresh. The format
    // argument is not used; the layout always uses makeLayoutFormat.
    const GpStatus status = GdipCreateStringLayout(graphics, text, font, layout);
    if (status != Ok)
        return status;
    return GdipMeasureStringLayout(layout.get(), layoutRect, boundingBox);
}

GpStatus GdipDrawString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                        const RectF &layoutRect, const GpStringFormat *, const GpBrush *brush)
{
    GdipPtr<GpStringLayout> layout;
    // The text is measured when the layout is built, even though only drawing follows.
    const GpStatus status = GdipCreateStringLayout(graphics, text, font, layout);
    if (status != Ok)
        return status;
    return GdipDrawStringLayout(graphics, layout.get(), layoutRect, brush);
}

GpStatus GdipCreateStringLayout(GpGraphics *graphics, const std::string &text, const GpFont *font,
                                GdipPtr<GpStringLayout> &layout)
{
    if (!graphics || !font)
        return InvalidParameter;
    gp::GpFont *copy = nullptr;
    // The font is cloned so that the layout owns its font independently of the caller's GpFont.
    const gp::Status copied = flat::GdipCloneFont(font->native.get(), &copy);
    if (copied != gp::Ok)
        return fromNative(copied);
    auto made = std::make_unique<GpStringLayout>(
        GpStringLayout{win32::Widen(text), NativeFont(copy), makeLayoutFormat(), {}});
    // makeLayoutFormat gives null when GDI+ fails to make the format.
    if (!made->format)
        return InvalidParameter;
    // The size is measured now, with this graphics object's current settings, and reused by every
    // later measure.
    const gp::Status measured = measure(graphics, *made, &made->size);
    if (measured != gp::Ok)
        return fromNative(measured);
    layout.reset(made.release());
    return Ok;
}

GpStatus GdipMeasureStringLayout(const GpStringLayout *layout, const RectF &layoutRect,
                                 RectF *boundingBox)
{
    if (!layout || !boundingBox || !isFiniteRect(layoutRect))
        return InvalidParameter;
    *boundingBox = {layoutRect.x, layoutRect.y, layout->size.width, layout->size.height};
    return Ok;
}

GpStatus GdipDrawStringLayout(GpGraphics *graphics, const GpStringLayout *layout,
                              const RectF &layoutRect, const GpBrush *brush)
{
    if (!graphics || !layout || !brush || !isFiniteRect(layoutRect))
        return InvalidParameter;
    // The text is drawn from the corner only, without wrapping or clipping, matching the measured
    // box.
    const gp::RectF corner = cornerOf(layoutRect);
    return fromNative(flat::GdipDrawString(graphics->native.get(), layout->text.c_str(),
                                           INT(layout->text.size()), layout->font.get(), &corner,
                                           layout->format.get(), brush->native.get()));
}

GpStatus GdipGetDpiY(GpGraphics *graphics, REAL *dpi)
{
    if (!graphics || !dpi)
        return InvalidParameter;
    return fromNative(flat::GdipGetDpiY(graphics->native.get(), dpi));
}

GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, REAL dx, REAL dy, GpMatrixOrder)
{
    if (!graphics || !allFinite({dx, dy}))
        return InvalidParameter;
    // The order argument is not used: the translation is always prepended, so it is in current
    // local units. Under the reset scale 2, a translate of (3, 4) moves the drawing by (6, 8)
    // device pixels.
    return fromNative(
        flat::GdipTranslateWorldTransform(graphics->native.get(), dx, dy, gp::MatrixOrderPrepend));
}

GpStatus GdipRotateWorldTransform(GpGraphics *graphics, REAL angle, GpMatrixOrder)
{
    if (!graphics || !allFinite({angle}))
        return InvalidParameter;
    // As with translation, the rotation is always prepended, turning about the current local
    // origin.
    return fromNative(
        flat::GdipRotateWorldTransform(graphics->native.get(), angle, gp::MatrixOrderPrepend));
}

GpStatus GdipResetWorldTransform(GpGraphics *graphics)
{
    if (!graphics)
        return InvalidParameter;
    // Returns to the stored pixel-ratio scale, not to the identity, so logical units keep their
    // size.
    return fromNative(
        flat::GdipSetWorldTransform(graphics->native.get(), graphics->resetTransform.get()));
}

GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height, GpCombineMode)
{
    if (!graphics || width < 0 || height < 0)
        return InvalidParameter;
    // The combine-mode argument is not used; the new rectangle always replaces the previous clip.
    const gp::Status status =
        flat::GdipSetClipRectI(graphics->native.get(), x, y, width, height, gp::CombineModeReplace);
    // Recorded only on success, in the coordinates given; GdipGetClipBoundsI hands these back
    // unchanged.
    if (status == gp::Ok)
        graphics->clip = Rect{x, y, width, height};
    return fromNative(status);
}

GpStatus GdipIsInfiniteClip(GpGraphics *graphics, bool *infinite)
{
    if (!graphics || !infinite)
        return InvalidParameter;
    *infinite = !graphics->clip;
    return Ok;
}

GpStatus GdipGetClipBoundsI(GpGraphics *graphics, Rect *bounds)
{
    // With no clip recorded there are no bounds to give, so the call fails rather than inventing
    // them.
    if (!graphics || !bounds || !graphics->clip)
        return InvalidParameter;
    *bounds = *graphics->clip;
    return Ok;
}

GpStatus GdipCreateBitmap(int width, int height, double pixelRatio, GdipPtr<GpBitmap> &bitmap)
{
    return makeBitmap(width, height, pixelRatio, bitmap);
}

GpStatus GdipCloneBitmapAreaI(const Rect &area, const GpBitmap *source, GdipPtr<GpBitmap> &bitmap)
{
    // The area must be non-empty and lie inside the source.
    if (!source || area.isEmpty() || area.x < 0 || area.y < 0 || area.right() > source->width
        || area.bottom() > source->height)
        return InvalidParameter;
    GdipPtr<GpBitmap> copy;
    // The copy keeps the source's pixel ratio, so it draws at the same logical scale.
    const GpStatus status = makeBitmap(area.width, area.height, source->pixelRatio, copy);
    if (status != Ok)
        return status;
    for (int y = 0; y < area.height; ++y) {
        // Rows are copied one at a time, because the source row is wider than the area. For a
        // source 100 wide and an area at x 10, y 5: row 1 of the copy starts at source index (5 +
        // 1) × 100 + 10 = 610.
        const auto from =
            source->pixels.begin() + std::ptrdiff_t(area.y + y) * source->width + area.x;
        std::copy(from, from + area.width, copy->pixels.begin() + std::ptrdiff_t(y) * area.width);
    }
    // bitmap is replaced only after the whole copy succeeded.
    bitmap = std::move(copy);
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpBitmap *bitmap, GdipPtr<GpGraphics> &graphics)
{
    if (!bitmap)
        return InvalidParameter;
    gp::GpGraphics *native = nullptr;
    const gp::Status status = flat::GdipGetImageGraphicsContext(bitmap->native.get(), &native);
    // The scale is the bitmap's pixel ratio: at ratio 2, a 100-unit line covers 200 pixels.
    return status == gp::Ok ? wrap(native, REAL(bitmap->pixelRatio), graphics) : fromNative(status);
}

GpStatus GdipBitmapLockBits(GpBitmap *bitmap, ImageLockMode flags, PixelFormat format,
                            BitmapData *data)
{
    if (!bitmap || !data)
        return InvalidParameter;
    // Only read access in premultiplied 32-bit ARGB is supported, which is the format the buffer
    // already holds.
    if (flags != ImageLockModeRead || format != PixelFormat32bppPARGB)
        return NotImplemented;
    *data = {bitmap->width, bitmap->height, bitmap->width * int(sizeof(ARGB)), format,
             bitmap->pixels.data()};
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap *bitmap, BitmapData *data)
{
    // Nothing needs releasing, since locking copied nothing; only the arguments are checked.
    return bitmap && data ? Ok : InvalidParameter;
}

GpStatus GdipDrawImagePointRect(GpGraphics *graphics, const GpBitmap *image, REAL x, REAL y,
                                const Rect &source)
{
    if (!graphics || !image || source.isEmpty() || !allFinite({x, y}))
        return InvalidParameter;
    // The source area is in device pixels, and dividing by the ratio turns it into logical units.
    const REAL ratio = REAL(image->pixelRatio);
    // The area is placed where it lies in the full image drawn at (x, y). At ratio 2, with x and y
    // both 5 and source (10, 20, 40, 30), the target is (10, 15, 20, 15); under a scale-2
    // transform that lands on device pixels (20, 30, 40, 30).
    const gp::RectF to(x + REAL(source.x) / ratio, y + REAL(source.y) / ratio,
                       REAL(source.width) / ratio, REAL(source.height) / ratio);
    return fromNative(drawPixelsExactly(graphics->native.get(), image->native.get(), to, source));
}

GpStatus GdipDrawImagePointRectI(GpGraphics *graphics, const GpBitmap *image, int x, int y,
                                 const Rect &source)
{
    return GdipDrawImagePointRect(graphics, image, REAL(x), REAL(y), source);
}

} // namespace dialora

namespace dialora::win32 {

GdiplusSession::GdiplusSession()
{
    // On failure the token stays 0 and Started reports false.
    const gp::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (gp::GdiplusStartup(&token, &input, nullptr) == gp::Ok)
        m_token = token;
}

GdiplusSession::~GdiplusSession()
{
    if (!Started())
        return;
    // The added fonts must be deleted while GDI+ is still running, so this comes before
    // GdiplusShutdown.
    if (g_addedFonts)
        flat::GdipDeletePrivateFontCollection(&g_addedFonts);
    g_addedFonts = nullptr;
    gp::GdiplusShutdown(m_token);
}

} // namespace dialora::win32
