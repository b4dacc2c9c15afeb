#pragma once

// The gauge's drawing layer: a small flat set of 2D operations (pens, brushes, arcs, lines,
// rectangles, text, world transforms, clipping) implemented on QPainter. The gauge draws only
// through these, so its paint code reads step by step like its design and no QPainter state
// leaks between the drawing stages except what the operations themselves leave set.
//
// Conventions: coordinates are pixels of the drawing surface, y downward; angles are degrees
// clockwise from 3 o'clock; colours are opaque-or-not ARGB values. Objects come as owning
// handles (GdipPtr) that release themselves; a graphics object restores the painter it was
// made on when it is released. Every operation returns a status; invalid arguments (null
// handles, negative sizes, non-finite numbers) draw nothing and report InvalidParameter.

#include "gauge/Color.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>

class QImage;
class QPainter;

namespace dialora {

using REAL = float;

enum GpStatus {
    Ok = 0,
    InvalidParameter = 2,
    NotImplemented = 6,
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

struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpStringLayout;

// Releases a drawing object; the graphics object gives its painter back as it found it.
struct GdipDelete {
    void operator()(GpGraphics *graphics) const;
    void operator()(GpPen *pen) const;
    void operator()(GpBrush *brush) const;
    void operator()(GpFontFamily *family) const;
    void operator()(GpFont *font) const;
    void operator()(GpStringFormat *format) const;
    void operator()(GpStringLayout *layout) const;
};

template <typename T>
using GdipPtr = std::unique_ptr<T, GdipDelete>;

// A graphics object on an active painter: smoothing off, no clip, the painter's current
// transform as the world transform's reset state.
GpStatus GdipCreateFromHDC(QPainter *hdc, GdipPtr<GpGraphics> &graphics);
// Modes 2 (high quality) and 4 (antialias) draw smoothed; every other mode does not.
GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode);
// The mode last set (SmoothingModeDefault before any).
GpStatus GdipGetSmoothingMode(GpGraphics *graphics, SmoothingMode *mode);

GpStatus GdipCreateSolidFill(ARGB color, GdipPtr<GpBrush> &brush);
// A linear gradient across `rect`, from color1 to color2 along `angle`. With isAngleScalable
// the angle applies to the rectangle seen as a unit square, so the colour bands keep running
// corner to corner on a wide rectangle. The pattern repeats beyond the rectangle.
GpStatus GdipCreateLineBrushFromRectWithAngleI(const QRect &rect, ARGB color1, ARGB color2,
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

// A blank name is not found; any other name is matched by the platform's font configuration,
// which substitutes its closest family (metric-compatible ones first).
GpStatus GdipCreateFontFamilyFromName(const QString &name, GdipPtr<GpFontFamily> &family);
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
GpStatus GdipMeasureString(GpGraphics *graphics, const QString &text, const GpFont *font,
                           const QRectF &layoutRect, const GpStringFormat *format,
                           QRectF *boundingBox);
GpStatus GdipDrawString(GpGraphics *graphics, const QString &text, const GpFont *font,
                        const QRectF &layoutRect, const GpStringFormat *format,
                        const GpBrush *brush);
// A text shaped once in a font for the graphics object's surface, to be measured and drawn as
// often as wanted: the box and pixels are those of GdipMeasureString and GdipDrawString, which
// make one for each call.
GpStatus GdipCreateStringLayout(GpGraphics *graphics, const QString &text, const GpFont *font,
                                GdipPtr<GpStringLayout> &layout);
GpStatus GdipMeasureStringLayout(const GpStringLayout *layout, const QRectF &layoutRect,
                                 QRectF *boundingBox);
GpStatus GdipDrawStringLayout(GpGraphics *graphics, const GpStringLayout *layout,
                              const QRectF &layoutRect, const GpBrush *brush);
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
GpStatus GdipGetClipBoundsI(GpGraphics *graphics, QRect *bounds);

// Draws the part `source` (in the image's own pixels) of an image whose top-left corner lies
// at (x, y), at the image's device pixel ratio: an image composed at the surface's ratio lands
// pixel for pixel.
GpStatus GdipDrawImagePointRect(GpGraphics *graphics, const QImage &image, REAL x, REAL y,
                                const QRect &source);
GpStatus GdipDrawImagePointRectI(GpGraphics *graphics, const QImage &image, int x, int y,
                                 const QRect &source);

} // namespace dialora
