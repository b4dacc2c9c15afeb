/*
 * Implements the gauge's drawing operations on a QPainter: each Gp type wraps one Qt value, and
 * GpGraphics holds the painter with the world transform found at its making. GdipCreateFromHDC
 * saves the painter's state and turns antialiasing and clipping off; releasing the graphics object
 * restores it, so all drawing falls between the two. Fonts keep a pixel size and are resized into
 * points for the device at each measure or draw.
 */
#include "gauge/Gdip.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace dialora {

// GdipResetWorldTransform returns to `resetTransform`, not the identity, so a surface already
// shifted or scaled stays so.
struct GpGraphics
{
    QPainter *painter;
    QTransform resetTransform;
};

struct GpPen
{
    QPen pen;
};

struct GpBrush
{
    QBrush brush;
};

struct GpFontFamily
{
    QFont font;
};

struct GpFont
{
    QFont font;
    // The em size in pixels at 96 per inch; fontAtPixels turns it into points for each device.
    qreal emPixels;
};

struct GpStringFormat
{
};

void GdipDelete::operator()(GpGraphics *graphics) const
{
    // Undoes the save in GdipCreateFromHDC, so the painter must outlive the graphics object.
    graphics->painter->restore();
    delete graphics;
}

void GdipDelete::operator()(GpPen *pen) const { delete pen; }
void GdipDelete::operator()(GpBrush *brush) const { delete brush; }
void GdipDelete::operator()(GpFontFamily *family) const { delete family; }
void GdipDelete::operator()(GpFont *font) const { delete font; }
void GdipDelete::operator()(GpStringFormat *format) const { delete format; }

namespace {

constexpr qreal kPointsPerInch = 72;
// At these rates 9 points give 9 × 96 / 72 = 12 pixels on any device.
constexpr qreal kPixelsPerInch = 96;

bool allFinite(std::initializer_list<REAL> values)
{
    return std::all_of(values.begin(), values.end(), [](REAL v) { return std::isfinite(v); });
}

bool isFiniteRect(const QRectF &rect)
{
    return allFinite({REAL(rect.x()), REAL(rect.y()), REAL(rect.width()), REAL(rect.height())});
}

QColor colorFromArgb(ARGB argb)
{
    return QColor::fromRgba(argb);
}

// The gradient's start and end points for `angle` inside `box`: colour lines run across the
// angle's direction, the first and the last through the two corners furthest apart along it.
QLineF gradientLine(const QRectF &box, qreal angle)
{
    const qreal radians = qDegreesToRadians(angle);
    const QPointF direction(std::cos(radians), std::sin(radians));
    // Half the box's extent along the direction: on the unit square at 45° it is (0.707 + 0.707) /
    // 2 ≈ 0.707, so the line runs (0, 0) to (1, 1).
    const qreal reach =
        (std::abs(direction.x()) * box.width() + std::abs(direction.y()) * box.height()) / 2;
    return QLineF(box.center() - reach * direction, box.center() + reach * direction);
}

// The painter holds no wider pen; on a surface the size of a gauge a wider one would look the
// same.
constexpr qreal kMaxPenWidth = 32767;

qreal penWidth(REAL width)
{
    return std::min(qreal(width), kMaxPenWidth);
}

QPen defaultPen(const QBrush &brush, REAL width)
{
    QPen pen(brush, penWidth(width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QFont fontAtPixels(const GpFont &font, const QPaintDevice *device)
{
    QFont sized = font.font;
    // Points at the device's logical DPI make Qt draw exactly emPixels: 12 pixels give 9 points at
    // 96 dpi, 4.5 at 192 dpi.
    sized.setPointSizeF(font.emPixels * kPointsPerInch / device->logicalDpiY());
    return sized;
}

// Laid out from the rectangle's top-left and not clipped, so a zero-size layout rectangle still
// shows all the text.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

} // namespace

GpStatus GdipCreateFromHDC(QPainter *hdc, GdipPtr<GpGraphics> &graphics)
{
    if (!hdc || !hdc->isActive())
        return InvalidParameter;
    // Paired with the restore in GdipDelete: the hints and clip changed here and by later calls
    // end with the graphics object.
    hdc->save();
    hdc->setRenderHint(QPainter::Antialiasing, false);
    hdc->setClipping(false);
    graphics.reset(new GpGraphics{hdc, hdc->worldTransform()});
    return Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode)
{
    if (!graphics)
        return InvalidParameter;
    // Default, high speed and none all draw unsmoothed.
    const bool smooth = mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
    graphics->painter->setRenderHint(QPainter::Antialiasing, smooth);
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GdipPtr<GpBrush> &brush)
{
    brush.reset(new GpBrush{QBrush(colorFromArgb(color))});
    return Ok;
}

GpStatus GdipCreateLineBrushFromRectWithAngleI(const QRect &rect, ARGB color1, ARGB color2,
                                               REAL angle, bool isAngleScalable, GpWrapMode,
                                               GdipPtr<GpBrush> &brush)
{
    // A zero side is rejected, so the brush transform built from the rectangle is never singular.
    if (rect.width() <= 0 || rect.height() <= 0 || !allFinite({angle}))
        return InvalidParameter;
    // Scalable angles are found in the unit square and stretched onto `rect`: 45° on 200×100 runs
    // corner to corner.
    const QRectF box = isAngleScalable ? QRectF(0, 0, 1, 1) : QRectF(rect);
    const QLineF line = gradientLine(box, angle);
    QLinearGradient gradient(line.p1(), line.p2());
    gradient.setColorAt(0, colorFromArgb(color1));
    gradient.setColorAt(1, colorFromArgb(color2));
    // The wrap mode argument is not read; the pattern always repeats.
    gradient.setSpread(QGradient::RepeatSpread);
    QBrush qbrush(gradient);
    if (isAngleScalable)
        qbrush.setTransform(QTransform(rect.width(), 0, 0, rect.height(), rect.x(), rect.y()));
    brush.reset(new GpBrush{qbrush});
    return Ok;
}

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GdipPtr<GpPen> &pen)
{
    if (!allFinite({width}) || width < 0)
        return InvalidParameter;
    // Only world units are handled; other units are refused rather than drawn at a wrong width.
    if (unit != UnitWorld)
        return NotImplemented;
    pen.reset(new GpPen{defaultPen(QBrush(colorFromArgb(color)), width)});
    return Ok;
}

GpStatus GdipCreatePen2(const GpBrush *brush, REAL width, GpUnit unit, GdipPtr<GpPen> &pen)
{
    if (!brush || !allFinite({width}) || width < 0)
        return InvalidParameter;
    if (unit != UnitWorld)
        return NotImplemented;
    pen.reset(new GpPen{defaultPen(brush->brush, width)});
    return Ok;
}

GpStatus GdipSetPenColor(GpPen *pen, ARGB color)
{
    if (!pen)
        return InvalidParameter;
    pen->pen.setBrush(QBrush(colorFromArgb(color)));
    return Ok;
}

GpStatus GdipSetPenWidth(GpPen *pen, REAL width)
{
    if (!pen || !allFinite({width}) || width < 0)
        return InvalidParameter;
    pen->pen.setWidthF(penWidth(width));
    return Ok;
}

GpStatus GdipSetPenLineJoin(GpPen *pen, GpLineJoin lineJoin)
{
    if (!pen)
        return InvalidParameter;
    // Indexed by the join's value, so the order must stay Miter, Bevel, Round; the check below
    // keeps the index in range.
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin};
    if (lineJoin < LineJoinMiter || lineJoin > LineJoinRound)
        return InvalidParameter;
    pen->pen.setJoinStyle(kJoins[lineJoin]);
    return Ok;
}

GpStatus GdipFillRectangleI(GpGraphics *graphics, const GpBrush *brush, int x, int y, int width,
                            int height)
{
    if (!graphics || !brush || width < 0 || height < 0)
        return InvalidParameter;
    graphics->painter->fillRect(QRectF(x, y, width, height), brush->brush);
    return Ok;
}

GpStatus GdipDrawRectangleI(GpGraphics *graphics, const GpPen *pen, int x, int y, int width,
                            int height)
{
    if (!graphics || !pen || width < 0 || height < 0)
        return InvalidParameter;
    QPainter *painter = graphics->painter;
    painter->setPen(pen->pen);
    // Otherwise a brush left on the painter would fill the rectangle too.
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(x, y, width, height));
    return Ok;
}

GpStatus GdipDrawLine(GpGraphics *graphics, const GpPen *pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!graphics || !pen || !allFinite({x1, y1, x2, y2}))
        return InvalidParameter;
    graphics->painter->setPen(pen->pen);
    graphics->painter->drawLine(QLineF(x1, y1, x2, y2));
    return Ok;
}

GpStatus GdipDrawArc(GpGraphics *graphics, const GpPen *pen, REAL x, REAL y, REAL width,
                     REAL height, REAL startAngle, REAL sweepAngle)
{
    if (!graphics || !pen || !allFinite({x, y, width, height, startAngle, sweepAngle})
        || width <= 0 || height <= 0)
        return InvalidParameter;
    // The painter counts angles anticlockwise; negating them keeps them clockwise on screen.
    const QRectF bounds(x, y, width, height);
    QPainterPath arc;
    // Moving to the start first keeps arcTo from joining the path's origin with a line; a start of
    // 90 becomes Qt's -90, six o'clock, and a sweep of 45 runs on towards nine.
    arc.arcMoveTo(bounds, -startAngle);
    arc.arcTo(bounds, -startAngle, -sweepAngle);
    graphics->painter->strokePath(arc, pen->pen);
    return Ok;
}

GpStatus GdipCreateFontFamilyFromName(const QString &name, GdipPtr<GpFontFamily> &family)
{
    // Any non-blank name succeeds; the name is handed to QFont for the platform's matching.
    if (name.trimmed().isEmpty())
        return FontFamilyNotFound;
    family.reset(new GpFontFamily{QFont(name)});
    return Ok;
}

GpStatus GdipGetGenericFontFamilySansSerif(GdipPtr<GpFontFamily> &family)
{
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    family.reset(new GpFontFamily{font});
    return Ok;
}

GpStatus GdipCreateFont(const GpFontFamily *family, REAL emSize, GpFontStyle, GpUnit unit,
                        GdipPtr<GpFont> &font)
{
    if (!family || !allFinite({emSize}) || emSize <= 0)
        return InvalidParameter;
    // Only points are converted; other units count as pixels, and the style is not read, so fonts
    // are always regular.
    const qreal pixelsPerUnit = unit == UnitPoint ? kPixelsPerInch / kPointsPerInch : 1.0;
    font.reset(new GpFont{family->font, emSize * pixelsPerUnit});
    return Ok;
}

GpStatus GdipCreateStringFormat(int formatAttributes, int, GdipPtr<GpStringFormat> &format)
{
    // Any layout flag is refused; the language is not read.
    if (formatAttributes != 0)
        return NotImplemented;
    format.reset(new GpStringFormat);
    return Ok;
}

GpStatus GdipMeasureString(GpGraphics *graphics, const QString &text, const GpFont *font,
                           const QRectF &layoutRect, const GpStringFormat *, QRectF *boundingBox)
{
    if (!graphics || !font || !boundingBox || !isFiniteRect(layoutRect))
        return InvalidParameter;
    const QFontMetricsF metrics(fontAtPixels(*font, graphics->painter->device()),
                                graphics->painter->device());
    // The width is the widest line's advance, the height spans all lines; only the layout
    // rectangle's top-left places the box.
    const QSizeF size = metrics.size(0, text);
    *boundingBox = QRectF(layoutRect.topLeft(), size);
    return Ok;
}

GpStatus GdipDrawString(GpGraphics *graphics, const QString &text, const GpFont *font,
                        const QRectF &layoutRect, const GpStringFormat *, const GpBrush *brush)
{
    if (!graphics || !font || !brush || !isFiniteRect(layoutRect))
        return InvalidParameter;
    QPainter *painter = graphics->painter;
    painter->setFont(fontAtPixels(*font, painter->device()));
    // Qt fills glyphs with the pen's brush, so the brush is wrapped in a pen.
    painter->setPen(QPen(brush->brush, 0));
    painter->drawText(layoutRect, kTextFlags, text);
    return Ok;
}

GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, REAL dx, REAL dy, GpMatrixOrder)
{
    if (!graphics || !allFinite({dx, dy}))
        return InvalidParameter;
    // QPainter's translate and rotate act in current coordinates, the prepend order; the order
    // argument is not read.
    graphics->painter->translate(dx, dy);
    return Ok;
}

GpStatus GdipRotateWorldTransform(GpGraphics *graphics, REAL angle, GpMatrixOrder)
{
    if (!graphics || !allFinite({angle}))
        return InvalidParameter;
    graphics->painter->rotate(angle);
    return Ok;
}

GpStatus GdipResetWorldTransform(GpGraphics *graphics)
{
    if (!graphics)
        return InvalidParameter;
    graphics->painter->setWorldTransform(graphics->resetTransform);
    return Ok;
}

GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height, GpCombineMode)
{
    if (!graphics || width < 0 || height < 0)
        return InvalidParameter;
    // Mapped through the current world transform, replacing any earlier clip, and turning clipping
    // back on.
    graphics->painter->setClipRect(QRect(x, y, width, height), Qt::ReplaceClip);
    return Ok;
}

} // namespace dialora
