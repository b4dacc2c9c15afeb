#pragma once

// The gauge's drawing layer: a small flat set of 2D operations (pens, brushes, arcs, lines,
// rectangles, text, world transforms, clipping, bitmaps) that each platform implements on its
// own 2D graphics (QPainter on Linux: platform/qt/QPainterGdip.h). The gauge draws only
// through these, so its paint code reads step by step like its design and no surface state
// leaks between the drawing stages except what the operations themselves leave set. A
// graphics object on a window's surface comes from the platform's own header; one on a bitmap
// from GdipGetImageGraphicsContext here.
//
// Conventions: coordinates are pixels of the drawing surface, y downward; angles are degrees
// clockwise from 3 o'clock; colours are opaque-or-not ARGB values. Objects come as owning
// handles (GdipPtr) that release themselves. A graphics object starts with smoothing off, no
// clip, and the surface's transform at its making as the world transform's reset state; it
// restores the surface it was made on when it is released. Texts are UTF-8. Every operation
// returns a status; invalid arguments (null handles, negative sizes, non-finite numbers) draw
// nothing and report InvalidParameter.

#include "gauge/Color.h"
#include "geometry/Geometry.h"

#include <memory>
#include <string>

namespace dialora {

using REAL = float;

enum GpStatus {
    Ok = 0,
    InvalidParameter = 2,
    NotImplemented = 6,
    FileNotFound = 10,
    FontFamilyNotFound = 14,
};

enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum GpUnit {
    UnitWorld = 0,
    UnitPixel = 2,
    UnitPoint = 3,
};

enum GpLineJoin {
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
};

enum GpWrapMode { WrapModeTile = 0 };
enum GpMatrixOrder { MatrixOrderPrepend = 0 };
enum GpCombineMode { CombineModeReplace = 0 };
enum GpFontStyle { FontStyleRegular = 0 };
// Premultiplied ARGB, one native 32-bit word 0xAARRGGBB per pixel.
enum PixelFormat { PixelFormat32bppPARGB = 0xE200B };
enum ImageLockMode { ImageLockModeRead = 1 };

// The pixels of a locked bitmap: `height` rows of `width` pixels, each row `stride` bytes
// after the one before.
struct BitmapData {
    int width;
    int height;
    int stride;
    PixelFormat format;
    const void *scan0;
};

struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpStringLayout;
struct GpBitmap;

// Releases a drawing object; the graphics object gives its surface back as it found it.
struct GdipDelete {
    void operator()(GpGraphics *graphics) const;
    void operator()(GpPen *pen) const;
    void operator()(GpBrush *brush) const;
    void operator()(GpFontFamily *family) const;
    void operator()(GpFont *font) const;
    void operator()(GpStringFormat *format) const;
    void operator()(GpStringLayout *layout) const;
    void operator()(GpBitmap *bitmap) const;
};

template <typename T>
using GdipPtr = std::unique_ptr<T, GdipDelete>;

// Modes 2 (high quality) and 4 (antialias) draw smoothed; every other mode does not.
GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode);
// The mode last set (SmoothingModeDefault before any).
GpStatus GdipGetSmoothingMode(GpGraphics *graphics, SmoothingMode *mode);
// The surface's own rendering settings as the graphics object found them or they were last
// set (the platform's rendering hints, as an opaque value: equal settings give equal values),
// so that a graphics object on a bitmap can draw as one on the surface would. Setting them
// leaves the smoothing mode as it is.
GpStatus GdipGetRenderingHints(GpGraphics *graphics, unsigned *hints);
GpStatus GdipSetRenderingHints(GpGraphics *graphics, unsigned hints);
// Device pixels per pixel where the surface takes the graphics object's pixels plainly: a
// uniform scale and a whole shift onto device pixels, full opacity, ordinary blending.
// Otherwise 0.
GpStatus GdipGetPlainPixelRatio(GpGraphics *graphics, double *ratio);

GpStatus GdipCreateSolidFill(ARGB color, GdipPtr<GpBrush> &brush);
// A linear gradient across `rect`, from color1 to color2 along `angle`. With isAngleScalable
// the angle applies to the rectangle seen as a unit square, so the colour bands keep running
// corner to corner on a wide rectangle. The pattern repeats beyond the rectangle.
GpStatus GdipCreateLineBrushFromRectWithAngleI(const Rect &rect, ARGB color1, ARGB color2,
                                               REAL angle, bool isAngleScalable,
                                               GpWrapMode wrapMode, GdipPtr<GpBrush> &brush);

// Pens have flat ends and mitred joins until told otherwise; the line is centred on the path.
// Widths above 32767 pixels are drawn 32767 wide.
GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GdipPtr<GpPen> &pen);
GpStatus GdipCreatePen2(const GpBrush *brush, REAL width, GpUnit unit, GdipPtr<GpPen> &pen);
GpStatus GdipSetPenColor(GpPen *pen, ARGB color);
GpStatus GdipSetPenWidth(GpPen *pen, REAL width);
GpStatus GdipSetPenLineJoin(GpPen *pen, GpLineJoin lineJoin);

GpStatus GdipFillRectangleI(GpGraphics *graphics, const GpBrush *brush, int x, int y, int width,
                            int height);
GpStatus GdipDrawRectangleI(GpGraphics *graphics, const GpPen *pen, int x, int y, int width,
                            int height);
GpStatus GdipDrawLine(GpGraphics *graphics, const GpPen *pen, REAL x1, REAL y1, REAL x2, REAL y2);
// The arc of the ellipse inscribed in (x, y, width, height), from startAngle over sweepAngle.
GpStatus GdipDrawArc(GpGraphics *graphics, const GpPen *pen, REAL x, REAL y, REAL width,
                     REAL height, REAL startAngle, REAL sweepAngle);

// Whether the platform's fonts hold a family of exactly this name (not a substitute).
GpStatus GdipIsFontFamilyInstalled(const std::string &name, bool *installed);
// Makes the fonts of a font file available to the fonts made from then on in this process.
// FileNotFound when there is no such file.
GpStatus GdipAddFontFile(const std::string &path);
// A blank name is not found; any other name is matched by the platform's font configuration,
// which substitutes its closest family (metric-compatible ones first).
GpStatus GdipCreateFontFamilyFromName(const std::string &name, GdipPtr<GpFontFamily> &family);
GpStatus GdipGetGenericFontFamilySansSerif(GdipPtr<GpFontFamily> &family);
// Points are converted at 96 per inch on every surface, so text keeps its size relative to
// the gauge's pixel layout.
GpStatus GdipCreateFont(const GpFontFamily *family, REAL emSize, GpFontStyle style, GpUnit unit,
                        GdipPtr<GpFont> &font);
// Only the default layout (flags 0) exists.
GpStatus GdipCreateStringFormat(int formatAttributes, int language,
                                GdipPtr<GpStringFormat> &format);

// The box of `text` laid out from the layout rectangle's corner: the widest line's advance by
// the lines' height.
GpStatus GdipMeasureString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                           const RectF &layoutRect, const GpStringFormat *format,
                           RectF *boundingBox);
GpStatus GdipDrawString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                        const RectF &layoutRect, const GpStringFormat *format,
                        const GpBrush *brush);
// A text shaped once in a font for the graphics object's surface, to be measured and drawn as
// often as wanted: the box and pixels are those of GdipMeasureString and GdipDrawString, which
// make one for each call.
GpStatus GdipCreateStringLayout(GpGraphics *graphics, const std::string &text, const GpFont *font,
                                GdipPtr<GpStringLayout> &layout);
GpStatus GdipMeasureStringLayout(const GpStringLayout *layout, const RectF &layoutRect,
                                 RectF *boundingBox);
GpStatus GdipDrawStringLayout(GpGraphics *graphics, const GpStringLayout *layout,
                              const RectF &layoutRect, const GpBrush *brush);
// The vertical resolution of the graphics object's surface, in dots per inch.
GpStatus GdipGetDpiY(GpGraphics *graphics, REAL *dpi);

// Prepending applies the new transform to points before the existing world transform.
GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, REAL dx, REAL dy, GpMatrixOrder order);
GpStatus GdipRotateWorldTransform(GpGraphics *graphics, REAL angle, GpMatrixOrder order);
GpStatus GdipResetWorldTransform(GpGraphics *graphics);
// The rectangle is in world coordinates; it replaces any earlier clip.
GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height,
                          GpCombineMode combineMode);
// Whether no clip is set; otherwise the rectangle last set.
GpStatus GdipIsInfiniteClip(GpGraphics *graphics, bool *infinite);
GpStatus GdipGetClipBoundsI(GpGraphics *graphics, Rect *bounds);

// A transparent bitmap of width by height device pixels in PixelFormat32bppPARGB, meant for
// a surface of `pixelRatio` device pixels per pixel: it is drawn at that ratio, and a
// graphics object on it draws in the surface's pixels.
GpStatus GdipCreateBitmap(int width, int height, double pixelRatio, GdipPtr<GpBitmap> &bitmap);
// A copy of the part `area` (in device pixels) of a bitmap, at the same pixel ratio.
GpStatus GdipCloneBitmapAreaI(const Rect &area, const GpBitmap *source, GdipPtr<GpBitmap> &bitmap);
GpStatus GdipGetImageGraphicsContext(GpBitmap *bitmap, GdipPtr<GpGraphics> &graphics);
// Read access to a whole bitmap's pixels in PixelFormat32bppPARGB, until unlocked; drawing
// into it meanwhile is not allowed.
GpStatus GdipBitmapLockBits(GpBitmap *bitmap, ImageLockMode flags, PixelFormat format,
                            BitmapData *data);
GpStatus GdipBitmapUnlockBits(GpBitmap *bitmap, BitmapData *data);

// Draws the part `source` (in the bitmap's own pixels) of a bitmap whose top-left corner lies
// at (x, y), at the bitmap's pixel ratio: a bitmap composed at the surface's ratio lands pixel
// for pixel.
GpStatus GdipDrawImagePointRect(GpGraphics *graphics, const GpBitmap *image, REAL x, REAL y,
                                const Rect &source);
GpStatus GdipDrawImagePointRectI(GpGraphics *graphics, const GpBitmap *image, int x, int y,
                                 const Rect &source);

} // namespace dialora
