/*
 * Implements the gauge's drawing calls on QPainter. Each handle (graphics, pen, brush, font,
 * layout, bitmap) is a small struct that wraps a Qt value, is handed out through a GdipPtr and is
 * freed by GdipDelete. A graphics object borrows an active painter and saves its state when
 * created. It restores that state when released, so hints, clip and transform set through it do
 * not outlive it; on a bitmap it also owns the painter it made. Calls refuse null handles and
 * non-finite numbers with InvalidParameter, and unhandled modes with NotImplemented. Text is
 * shaped once into a layout, which is then measured and drawn, and its font size is converted from
 * pixels to points for the device.
 */
#include "platform/qt/QPainterGdip.h"

#include "gauge/Angle.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace dialora {

// Kept beside the borrowed painter are four things. The world transform at creation is what
// GdipResetWorldTransform goes back to. The hints read at creation stand for the surface's. The
// smoothing mode is stored because the painter only records antialiasing on or off. The clip stays
// absent until GdipSetClipRectI sets one.
struct GpGraphics {
    QPainter *painter;
    QTransform resetTransform;
    QPainter::RenderHints surfaceHints;
    SmoothingMode smoothing = SmoothingModeDefault;
    std::optional<QRect> clip;
    std::unique_ptr<QPainter> ownPainter; // on a bitmap: the painter made for it
};

struct GpPen {
    QPen pen;
};

struct GpBrush {
    QBrush brush;
};

// Holds a whole font with every property but the size, made by explicitFont; GdipCreateFont copies
// it and adds the size.
struct GpFontFamily {
    QFont font;
};

// emSize is in pixels; GdipCreateFont converts points by 96/72, so a 12-point font is stored as 16
// pixels.
struct GpFont {
    QFont font;
    qreal emPixels;
};

// Carries nothing: GdipCreateStringFormat accepts only zero attributes, and the text calls ignore
// the format.
struct GpStringFormat { };

// A premultiplied ARGB image whose device pixel ratio is set when it is created.
struct GpBitmap {
    QImage image;
};

// Made by GdipCreateStringLayout for one graphics. size is the box GdipMeasureStringLayout
// reports, and text is the shaped form GdipDrawStringLayout draws.
struct GpStringLayout {
    QFont font; // at its size in pixels of the surface it was made for
    QStaticText text;
    QSizeF size;
};

// Restores the painter state that GdipCreateFromHDC saved, undoing every hint, clip and transform
// set through this object. The restore must come before the delete, since an owned painter dies
// with the struct.
void GdipDelete::operator()(GpGraphics *graphics) const
{
    graphics->painter->restore();
    delete graphics; // ends the painting on a bitmap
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

// 72 points and 96 pixels to the inch; their ratio turns point sizes into pixels and pixels back
// into points for a device's DPI.
constexpr qreal kPointsPerInch = 72;
constexpr qreal kPixelsPerInch = 96;

// True for an empty list. Used to refuse NaN and infinite arguments before they reach the painter.
bool allFinite(std::initializer_list<REAL> values)
{
    return std::all_of(values.begin(), values.end(), [](REAL v) { return std::isfinite(v); });
}

bool isFiniteRect(const RectF &rect)
{
    return allFinite({REAL(rect.x), REAL(rect.y), REAL(rect.width), REAL(rect.height)});
}

// QRect built from width and height, so right() is x + width - 1: {2, 3, 10, 5} covers columns 2
// to 11.
QRect toQRect(const Rect &rect)
{
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

Rect fromQRect(const QRect &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QPointF topLeftOf(const RectF &rect)
{
    return QPointF(rect.x, rect.y);
}

// 3.0 passes; 2.5, NaN and infinity fail. Used to check that a device offset falls on whole
// pixels.
bool isWhole(qreal value)
{
    return std::isfinite(value) && value == std::floor(value);
}

// The gradient's start and end points for `angle` inside `box`: colour lines run across the
// angle's direction, the first and the last through the two corners furthest apart along it.
QLineF gradientLine(const QRectF &box, qreal angle)
{
    const qreal radians = DegreesToRadians(angle);
    const QPointF direction(std::cos(radians), std::sin(radians));
    // Half the box's extent along the direction, so the colour lines at both ends pass through
    // opposite corners. Example: a 100 by 50 box at 0 degrees has reach 50, and the line runs from
    // (0, 25) to (100, 25); at 90 degrees the reach is 25, from (50, 0) to (50, 50).
    const qreal reach =
        (std::abs(direction.x()) * box.width() + std::abs(direction.y()) * box.height()) / 2;
    return QLineF(box.center() - reach * direction, box.center() + reach * direction);
}

// The painter holds no wider pen; on a surface the size of a gauge a wider one would look the
// same.
constexpr qreal kMaxPenWidth = 32767;

// Caps only the top. Every caller refuses negative widths first. A zero width reaches QPen as
// zero, which Qt draws as a one-pixel cosmetic line.
qreal penWidth(REAL width)
{
    return std::min(qreal(width), kMaxPenWidth);
}

// Every pen made here starts solid, flat-capped and mitred with a miter limit of 10;
// GdipSetPenLineJoin may change the join later.
QPen defaultPen(const QBrush &brush, REAL width)
{
    QPen pen(brush, penWidth(width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Converts the em size in pixels to points at the device's vertical logical DPI. 16 pixels gives
// 16 * 72 / 96 = 12 points at 96 DPI and 6 points at 192 DPI, so the text spans 16 logical pixels
// on either.
QFont fontAtPixels(const GpFont &font, const QPaintDevice *device)
{
    QFont sized = font.font;
    sized.setPointSizeF(font.emPixels * kPointsPerInch / device->logicalDpiY());
    return sized;
}

// A font with every property but its size set (the size is set where it is drawn or measured),
// so that a painter takes nothing from the font of the widget it paints: a bold window must not
// make the gauge's texts bold while they are measured regular.
QFont explicitFont(const QString &family, QFont::StyleHint hint)
{
    QFont font(family);
    font.setStyleName(QString());
    // The hint picks a fallback face when the family is not installed, such as any sans-serif face
    // for the generic family.
    font.setStyleHint(hint, QFont::PreferDefault);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setOverline(false);
    font.setStrikeOut(false);
    font.setFixedPitch(false);
    font.setStretch(QFont::AnyStretch);
    font.setKerning(true);
    font.setCapitalization(QFont::MixedCase);
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    font.setWordSpacing(0);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

} // namespace

GpStatus GdipCreateFromHDC(QPainter *hdc, GdipPtr<GpGraphics> &graphics)
{
    if (!hdc || !hdc->isActive())
        return InvalidParameter;
    // Read before the save and before antialiasing is switched off, so the recorded hints are the
    // ones the caller set on the painter.
    const QPainter::RenderHints hints = hdc->renderHints();
    // GdipDelete restores this save, so every change made through the graphics lies between the
    // two.
    hdc->save();
    // Starts without antialiasing and without a clip, matching SmoothingModeDefault and the absent
    // clip stored below.
    hdc->setRenderHint(QPainter::Antialiasing, false);
    hdc->setClipping(false);
    graphics.reset(new GpGraphics{hdc, hdc->worldTransform(), hints, SmoothingModeDefault,
                                  std::nullopt, nullptr});
    return Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics *graphics, SmoothingMode mode)
{
    if (!graphics)
        return InvalidParameter;
    // Only HighQuality and AntiAlias smooth; every other mode, Default included, turns
    // antialiasing off. The mode is stored because the painter cannot give it back.
    const bool smooth = mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias;
    graphics->painter->setRenderHint(QPainter::Antialiasing, smooth);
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
    *hints = unsigned(graphics->surfaceHints.toInt());
    return Ok;
}

GpStatus GdipSetRenderingHints(GpGraphics *graphics, unsigned hints)
{
    if (!graphics)
        return InvalidParameter;
    graphics->surfaceHints = QPainter::RenderHints::fromInt(int(hints));
    QPainter *painter = graphics->painter;
    // Clears every hint the painter has and sets exactly the new surface hints. The smoothing mode
    // is then applied again, because clearing also removed antialiasing.
    painter->setRenderHints(painter->renderHints(), false);
    painter->setRenderHints(graphics->surfaceHints, true);
    return GdipSetSmoothingMode(graphics, graphics->smoothing);
}

GpStatus GdipGetPlainPixelRatio(GpGraphics *graphics, double *ratio)
{
    if (!graphics || !ratio)
        return InvalidParameter;
    const QPainter &painter = *graphics->painter;
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    // Plain means the device transform has only a positive, uniform scale with whole-pixel
    // offsets, full opacity and normal blending; then the scale is reported, otherwise 0. A 2x
    // device with no world transform gives 2; translating by 0.25 makes dx 0.5 and gives 0.
    const bool plain = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale
        && isWhole(device.dx()) && isWhole(device.dy()) && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    *ratio = plain ? scale : 0;
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GdipPtr<GpBrush> &brush)
{
    brush.reset(new GpBrush{QBrush(QColorFromArgb(color))});
    return Ok;
}

GpStatus GdipCreateLineBrushFromRectWithAngleI(const Rect &rect, ARGB color1, ARGB color2,
                                               REAL angle, bool isAngleScalable, GpWrapMode,
                                               GdipPtr<GpBrush> &brush)
{
    // An empty rectangle would give a zero-length gradient line, and a non-finite angle no
    // direction.
    if (rect.width <= 0 || rect.height <= 0 || !allFinite({angle}))
        return InvalidParameter;
    // With isAngleScalable, the angle is taken in a unit square that the brush transform stretches
    // onto the rectangle. At 45 degrees on a 200 by 100 rectangle, the line then runs corner to
    // corner, from (x, y) to (x + 200, y + 100). Otherwise the angle is taken in the rectangle's
    // own pixels. The wrap mode argument is not read.
    const QRectF box = isAngleScalable ? QRectF(0, 0, 1, 1) : QRectF(toQRect(rect));
    const QLineF line = gradientLine(box, angle);
    QLinearGradient gradient(line.p1(), line.p2());
    gradient.setColorAt(0, QColorFromArgb(color1));
    gradient.setColorAt(1, QColorFromArgb(color2));
    // Repeats the colour band beyond the rectangle instead of extending the end colours.
    gradient.setSpread(QGradient::RepeatSpread);
    QBrush qbrush(gradient);
    if (isAngleScalable)
        qbrush.setTransform(QTransform(rect.width, 0, 0, rect.height, rect.x, rect.y));
    brush.reset(new GpBrush{qbrush});
    return Ok;
}

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GdipPtr<GpPen> &pen)
{
    if (!allFinite({width}) || width < 0)
        return InvalidParameter;
    // Only world units: the width goes into the pen as given, in the painter's coordinates.
    if (unit != UnitWorld)
        return NotImplemented;
    pen.reset(new GpPen{defaultPen(QBrush(QColorFromArgb(color)), width)});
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
    pen->pen.setBrush(QBrush(QColorFromArgb(color)));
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
    static constexpr Qt::PenJoinStyle kJoins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin};
    // Values outside Miter to Round are refused before the table is indexed.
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
    // fillRect uses the brush directly and leaves the painter's pen and brush as they were.
    graphics->painter->fillRect(QRectF(x, y, width, height), brush->brush);
    return Ok;
}

GpStatus GdipDrawRectangleI(GpGraphics *graphics, const GpPen *pen, int x, int y, int width,
                            int height)
{
    if (!graphics || !pen || width < 0 || height < 0)
        return InvalidParameter;
    QPainter *painter = graphics->painter;
    // Pen and brush are set on the painter itself and stay so until a later call changes them or
    // GdipDelete restores.
    painter->setPen(pen->pen);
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
    if (!graphics || !pen || !allFinite({x, y, width, height, startAngle, sweepAngle}) || width <= 0
        || height <= 0)
        return InvalidParameter;
    // The painter counts angles anticlockwise; negating them keeps them clockwise on screen.
    const QRectF bounds(x, y, width, height);
    QPainterPath arc;
    // Moving to the start first keeps the path from drawing a line from the origin to the arc.
    // Example: start 90 and sweep 180 become -90 and -180, so the arc starts at the bottom and
    // runs through the left side to the top.
    arc.arcMoveTo(bounds, -startAngle);
    arc.arcTo(bounds, -startAngle, -sweepAngle);
    // strokePath uses the pen without changing the painter's pen or brush.
    graphics->painter->strokePath(arc, pen->pen);
    return Ok;
}

GpStatus GdipIsFontFamilyInstalled(const std::string &name, bool *installed)
{
    if (!installed)
        return InvalidParameter;
    *installed = QFontDatabase::hasFamily(QString::fromStdString(name));
    return Ok;
}

GpStatus GdipAddFontFile(const std::string &path)
{
    const QString file = QString::fromStdString(path);
    // A missing file is FileNotFound; a file Qt cannot load as a font is InvalidParameter. A
    // loaded font stays registered for the application, so later lookups by family name can find
    // it.
    if (!QFile::exists(file))
        return FileNotFound;
    return QFontDatabase::addApplicationFont(file) >= 0 ? Ok : InvalidParameter;
}

GpStatus GdipCreateFontFamilyFromName(const std::string &name, GdipPtr<GpFontFamily> &family)
{
    const QString qname = QString::fromStdString(name);
    // A blank or all-space name is FontFamilyNotFound. Any other name succeeds whether installed
    // or not, and Qt's font matching picks a substitute when drawing.
    if (qname.trimmed().isEmpty())
        return FontFamilyNotFound;
    family.reset(new GpFontFamily{explicitFont(qname, QFont::AnyStyle)});
    return Ok;
}

GpStatus GdipGetGenericFontFamilySansSerif(GdipPtr<GpFontFamily> &family)
{
    family.reset(new GpFontFamily{explicitFont(QStringLiteral("sans-serif"), QFont::SansSerif)});
    return Ok;
}

GpStatus GdipCreateFont(const GpFontFamily *family, REAL emSize, GpFontStyle, GpUnit unit,
                        GdipPtr<GpFont> &font)
{
    if (!family || !allFinite({emSize}) || emSize <= 0)
        return InvalidParameter;
    // The style argument is not read, so the font keeps the family's normal weight and style. Only
    // points are converted; any other unit is taken as pixels, so 12 points gives 16 pixels and 12
    // pixels stays 12.
    const qreal pixelsPerUnit = unit == UnitPoint ? kPixelsPerInch / kPointsPerInch : 1.0;
    font.reset(new GpFont{family->font, emSize * pixelsPerUnit});
    return Ok;
}

GpStatus GdipCreateStringFormat(int formatAttributes, int, GdipPtr<GpStringFormat> &format)
{
    // Only a format without attributes is made; the second argument is ignored.
    if (formatAttributes != 0)
        return NotImplemented;
    format.reset(new GpStringFormat);
    return Ok;
}

GpStatus GdipMeasureString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                           const RectF &layoutRect, const GpStringFormat *, RectF *boundingBox)
{
    // Shapes a one-off layout and measures it; GdipCreateStringLayout keeps one for text measured
    // or drawn again.
    GdipPtr<GpStringLayout> layout;
    const GpStatus status = GdipCreateStringLayout(graphics, text, font, layout);
    if (status != Ok)
        return status;
    return GdipMeasureStringLayout(layout.get(), layoutRect, boundingBox);
}

GpStatus GdipDrawString(GpGraphics *graphics, const std::string &text, const GpFont *font,
                        const RectF &layoutRect, const GpStringFormat *, const GpBrush *brush)
{
    // Same as building a layout and drawing it at the rectangle's top left; the rectangle's size
    // neither clips nor wraps the text.
    GdipPtr<GpStringLayout> layout;
    const GpStatus status = GdipCreateStringLayout(graphics, text, font, layout);
    if (status != Ok)
        return status;
    return GdipDrawStringLayout(graphics, layout.get(), layoutRect, brush);
}

GpStatus GdipCreateStringLayout(GpGraphics *graphics, const std::string &utf8, const GpFont *font,
                                GdipPtr<GpStringLayout> &layout)
{
    if (!graphics || !font)
        return InvalidParameter;
    const QString text = QString::fromStdString(utf8);
    const QPaintDevice *device = graphics->painter->device();
    // The font is fixed at this device's DPI and kept in the layout, so drawing uses the size it
    // was measured at.
    const QFont sized = fontAtPixels(*font, device);
    QStaticText shaped(text);
    shaped.setTextFormat(Qt::PlainText);
    // Keeps the shaped glyphs cached, since the gauge draws the same texts again and again.
    shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.prepare(QTransform(), sized);
    // The box as the font's metrics give it: the widest line's advance by the lines' height.
    const QSizeF size = QFontMetricsF(sized, device).size(0, text);
    layout.reset(new GpStringLayout{sized, shaped, size});
    return Ok;
}

GpStatus GdipMeasureStringLayout(const GpStringLayout *layout, const RectF &layoutRect,
                                 RectF *boundingBox)
{
    if (!layout || !boundingBox || !isFiniteRect(layoutRect))
        return InvalidParameter;
    *boundingBox = {layoutRect.x, layoutRect.y, layout->size.width(), layout->size.height()};
    return Ok;
}

GpStatus GdipDrawStringLayout(GpGraphics *graphics, const GpStringLayout *layout,
                              const RectF &layoutRect, const GpBrush *brush)
{
    if (!graphics || !layout || !brush || !isFiniteRect(layoutRect))
        return InvalidParameter;
    QPainter *painter = graphics->painter;
    painter->setFont(layout->font);
    // Text takes its colour from the pen, so the brush becomes a pen; the pen width does not
    // affect text.
    painter->setPen(QPen(brush->brush, 0));
    painter->drawStaticText(topLeftOf(layoutRect), layout->text);
    return Ok;
}

GpStatus GdipGetDpiY(GpGraphics *graphics, REAL *dpi)
{
    if (!graphics || !dpi)
        return InvalidParameter;
    *dpi = REAL(graphics->painter->device()->logicalDpiY());
    return Ok;
}

GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, REAL dx, REAL dy, GpMatrixOrder)
{
    if (!graphics || !allFinite({dx, dy}))
        return InvalidParameter;
    // Applied to the painter's current transform, so each call acts in the coordinates set up by
    // the earlier ones; the matrix order argument is not read.
    graphics->painter->translate(dx, dy);
    return Ok;
}

GpStatus GdipRotateWorldTransform(GpGraphics *graphics, REAL angle, GpMatrixOrder)
{
    if (!graphics || !allFinite({angle}))
        return InvalidParameter;
    // Degrees, clockwise on screen: after translating to a dial's centre, rotating by 45 makes a
    // line drawn along x point down and to the right.
    graphics->painter->rotate(angle);
    return Ok;
}

GpStatus GdipResetWorldTransform(GpGraphics *graphics)
{
    if (!graphics)
        return InvalidParameter;
    // Goes back to the transform the painter had when the graphics was made, not to identity, so a
    // transform the caller set before still applies.
    graphics->painter->setWorldTransform(graphics->resetTransform);
    return Ok;
}

GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height, GpCombineMode)
{
    if (!graphics || width < 0 || height < 0)
        return InvalidParameter;
    // Always replaces the clip, whatever the combine mode. The painter takes the rectangle in its
    // current world coordinates, while clip keeps the numbers as passed; GdipGetClipBoundsI
    // returns them unchanged.
    graphics->painter->setClipRect(QRect(x, y, width, height), Qt::ReplaceClip);
    graphics->clip = QRect(x, y, width, height);
    return Ok;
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
    // With no clip there are no finite bounds to give, so the call answers InvalidParameter;
    // GdipIsInfiniteClip tells that case apart.
    if (!graphics || !bounds || !graphics->clip)
        return InvalidParameter;
    *bounds = fromQRect(*graphics->clip);
    return Ok;
}

GpStatus GdipCreateBitmap(int width, int height, double pixelRatio, GdipPtr<GpBitmap> &bitmap)
{
    if (width <= 0 || height <= 0 || !std::isfinite(pixelRatio) || pixelRatio <= 0)
        return InvalidParameter;
    // Width and height are device pixels; the logical size is that divided by pixelRatio, so 200
    // by 100 at ratio 2 paints as 100 by 50. A null image, as when allocation fails, is
    // InvalidParameter.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return InvalidParameter;
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage's pixels are uninitialised, so it starts fully transparent.
    image.fill(Qt::transparent);
    bitmap.reset(new GpBitmap{std::move(image)});
    return Ok;
}

GpStatus GdipCloneBitmapAreaI(const Rect &area, const GpBitmap *source, GdipPtr<GpBitmap> &bitmap)
{
    // The area is in device pixels and must lie wholly inside the source.
    if (!source || area.isEmpty() || !source->image.rect().contains(toQRect(area)))
        return InvalidParameter;
    bitmap.reset(new GpBitmap{source->image.copy(toQRect(area))});
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpBitmap *bitmap, GdipPtr<GpGraphics> &graphics)
{
    if (!bitmap)
        return InvalidParameter;
    // The painter is handed over only if GdipCreateFromHDC succeeds; otherwise it is destroyed
    // here. It draws into the bitmap until GdipDelete, so the bitmap must outlive the graphics.
    auto painter = std::make_unique<QPainter>(&bitmap->image);
    const GpStatus status = GdipCreateFromHDC(painter.get(), graphics);
    if (status == Ok)
        graphics->ownPainter = std::move(painter);
    return status;
}

GpStatus GdipBitmapLockBits(GpBitmap *bitmap, ImageLockMode flags, PixelFormat format,
                            BitmapData *data)
{
    if (!bitmap || !data)
        return InvalidParameter;
    // Only reading in premultiplied 32-bit ARGB, the format GdipCreateBitmap gives the image. The
    // data can therefore point straight at the image's pixels, and unlocking has nothing to
    // release.
    if (flags != ImageLockModeRead || format != PixelFormat32bppPARGB)
        return NotImplemented;
    const QImage &image = bitmap->image;
    *data = {image.width(), image.height(), int(image.bytesPerLine()), format, image.constBits()};
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap *bitmap, BitmapData *data)
{
    return bitmap && data ? Ok : InvalidParameter;
}

GpStatus GdipDrawImagePointRect(GpGraphics *graphics, const GpBitmap *bitmap, REAL x, REAL y,
                                const Rect &source)
{
    if (!graphics || !bitmap || source.isEmpty())
        return InvalidParameter;
    const QImage &image = bitmap->image;
    // source is in the bitmap's device pixels, and its offset is added in logical pixels, so a
    // part lands where it sat in the whole bitmap drawn at (x, y). Ratio 2, source from (40, 20),
    // drawn at (10, 10) starts at (30, 20).
    const QPointF corner = QPointF(x, y) + QPointF(source.x, source.y) / image.devicePixelRatio();
    graphics->painter->drawImage(corner, image, toQRect(source));
    return Ok;
}

GpStatus GdipDrawImagePointRectI(GpGraphics *graphics, const GpBitmap *bitmap, int x, int y,
                                 const Rect &source)
{
    return GdipDrawImagePointRect(graphics, bitmap, REAL(x), REAL(y), source);
}

} // namespace dialora
