#include "gauge/FaceCache.h"

#include "gauge/BaseSetting.h"
#include "gauge/GaugeText.h"
#include "gauge/Scale.h"

#include <algorithm>
#include <cmath>

namespace dialora {

namespace {

bool isWhole(qreal value)
{
    return std::isfinite(value) && value == std::floor(value);
}

// Device pixels per gauge pixel when the painter lays the gauge plainly onto whole device
// pixels (a uniform scale and a whole shift, full opacity, ordinary blending); otherwise 0.
qreal plainPixelRatio(const QPainter &painter, QSize size)
{
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    const bool plain = device.type() <= QTransform::TxScale && ratio > 0 && device.m22() == ratio
        && isWhole(device.dx()) && isWhole(device.dy()) && isWhole(size.width() * ratio)
        && isWhole(size.height() * ratio) && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    return plain ? ratio : 0;
}

FaceKey::Font fontKey(const QFont &font)
{
    return {font.family(), FontPoints(font)};
}

FaceKey::Label labelKey(const TText &label)
{
    return {label.Enabled(), label.PosX(),  label.PosY(),
            label.Color(),   label.Value(), fontKey(label.scFont())};
}

FaceKey::Band bandKey(const TAlert &band)
{
    return {band.Enabled(), band.StartValue(), band.EndValue(),
            band.Radius(),  band.Size(),       band.Color()};
}

// Does `draw` on `image` through a painter with the target painter's render hints.
void drawOn(QImage &image, const FaceKey &key, const TFaceCache::Stage &draw)
{
    QPainter painter(&image);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(key.hints, true);
    GdipPtr<GpGraphics> graphics;
    if (GdipCreateFromHDC(&painter, graphics) == Ok)
        draw(graphics.get());
}

// A transparent image the size of the gauge at `key`'s pixel ratio, with `draw` done on it.
QImage composeLayer(const FaceKey &key, const TFaceCache::Stage &draw)
{
    QImage image(key.size * key.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.pixelRatio);
    image.fill(Qt::transparent);
    drawOn(image, key, draw);
    return image;
}

const QRgb *rowOf(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(rowOf(image, y)[x]);
}

// The touched pixels of `image` as rectangles: runs along each row, joined with the same run
// of the row above.
QList<QRect> inkRuns(const QImage &image)
{
    QList<QRect> runs;
    QList<qsizetype> openAbove;
    for (int y = 0; y < image.height(); ++y) {
        QList<qsizetype> openHere;
        for (int x = 0; x < image.width();) {
            if (alphaAt(image, x, y) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && alphaAt(image, x, y) != 0)
                ++x;
            const QRect run(start, y, x - start, 1);
            qsizetype joined = -1;
            for (qsizetype i : openAbove) {
                if (runs[i].left() == run.left() && runs[i].width() == run.width())
                    joined = i;
            }
            if (joined >= 0) {
                runs[joined].setBottom(y);
            } else {
                joined = runs.size();
                runs.append(run);
            }
            openHere.append(joined);
        }
        openAbove = openHere;
    }
    return runs;
}

// The smallest rectangle holding every pixel where two images of one size and format differ.
QRect changedPixels(const QImage &before, const QImage &after)
{
    const int width = before.width();
    QRect changed;
    for (int y = 0; y < before.height(); ++y) {
        const QRgb *a = rowOf(before, y);
        const QRgb *b = rowOf(after, y);
        if (std::equal(a, a + width, b))
            continue;
        int left = 0;
        while (a[left] == b[left])
            ++left;
        int right = width - 1;
        while (a[right] == b[right])
            --right;
        changed |= QRect(QPoint(left, y), QPoint(right, y));
    }
    return changed;
}

bool fullyCoveredOrUntouched(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = alphaAt(image, x, y);
            if (alpha != 0 && alpha != 255)
                return false;
        }
    }
    return true;
}

} // namespace

ScaleLook CurrentScaleLook(const TScale &scale)
{
    return {{scale.LinesMajorColor(), scale.LinesMajorInnerRadius(), scale.LinesMajorOuterRadius(),
             scale.LinesMajorWidth(), scale.NumbersColor(), scale.NumbersRadius(),
             scale.NumbersRotation(), scale.MinValue(), scale.MaxValue(), scale.ArcStart(),
             scale.ArcSweep(), scale.ArcRadius(), scale.ArcWidth(), scale.ArcColor(),
             scale.CenterX(), scale.CenterY(), scale.Multip(), fontKey(scale.scFont())},
            {bandKey(*scale.Alert1()), bandKey(*scale.Alert2()), bandKey(*scale.Alert3())},
            {labelKey(*scale.Text1()), labelKey(*scale.Text2()), labelKey(*scale.Text3()),
             labelKey(*scale.Text4()), labelKey(*scale.Text5())}};
}

FaceKey::Readouts ReadoutsOf(const ScaleLook &look)
{
    return {look.labels[2], look.labels[3], look.labels[4]};
}

FaceKey CurrentFaceKey(const TBaseSettings &base, const ScaleLook &look, QSize size,
                       const QPainter &painter)
{
    FaceKey key;
    key.size = size;
    key.pixelRatio = plainPixelRatio(painter, size);
    key.hints = painter.renderHints();
    key.base = {base.GradientColor1(),    base.GradientColor2(),     base.GradientAngle(),
                base.GradientFill(),      base.EdgeGradientColor1(), base.EdgeGradientColor2(),
                base.EdgeGradientAngle(), base.EdgePenLineJoin(),    base.EdgePenSize()};
    key.dial = look.dial;
    key.bands = look.bands;
    key.stillLabels = {look.labels[0], look.labels[1]};
    return key;
}

bool TFaceCache::Prepare(const FaceKey &key, const Stages &stages)
{
    if (m_key != key)
        Compose(key, stages);
    return m_usable;
}

void TFaceCache::Compose(const FaceKey &key, const Stages &stages)
{
    ++m_compositions;
    m_key = key;
    m_usable = false;
    m_face = m_frame = QImage();
    m_frameInk.clear();
    m_readoutPatches.Clear();
    if (!(key.pixelRatio > 0) || key.size.isEmpty())
        return;

    const QImage background = composeLayer(key, stages.background);
    m_face = composeLayer(key, [&](GpGraphics *graphics) {
        stages.background(graphics);
        stages.dial(graphics);
        GdipGetSmoothingMode(graphics, &m_smoothing);
        bool unclipped = true;
        GdipIsInfiniteClip(graphics, &unclipped);
        QRect clip;
        m_clip = unclipped || GdipGetClipBoundsI(graphics, &clip) != Ok
            ? std::nullopt
            : std::optional<QRect>(clip);
    });
    // The frame comes after the changing part, which sets no smoothing mode and no clip.
    m_frame = composeLayer(key, [&](GpGraphics *graphics) {
        GdipSetSmoothingMode(graphics, m_smoothing);
        if (m_clip)
            GdipSetClipRectI(graphics, m_clip->x(), m_clip->y(), m_clip->width(), m_clip->height(),
                             CombineModeReplace);
        stages.frame(graphics);
    });
    m_frameStandsIn = fullyCoveredOrUntouched(m_frame);
    if (m_frameStandsIn)
        m_frameInk = inkRuns(m_frame);
    m_usable = FaceStandsIn(background);
}

bool TFaceCache::FaceStandsIn(const QImage &background) const
{
    for (int y = 0; y < m_face.height(); ++y) {
        for (int x = 0; x < m_face.width(); ++x) {
            if (alphaAt(m_frame, x, y) == 255)
                continue;
            const int alpha = alphaAt(m_face, x, y);
            if (alpha != 0 && !(alpha == 255 && alphaAt(background, x, y) == 255))
                return false;
        }
    }
    return true;
}

void TFaceCache::DrawFace(GpGraphics *graphics) const
{
    GdipDrawImagePointRectI(graphics, m_face, 0, 0, m_face.rect());
    SetFaceState(graphics);
}

// The smoothing mode and clip that drawing the face leaves behind.
void TFaceCache::SetFaceState(GpGraphics *graphics) const
{
    GdipSetSmoothingMode(graphics, m_smoothing);
    if (m_clip)
        GdipSetClipRectI(graphics, m_clip->x(), m_clip->y(), m_clip->width(), m_clip->height(),
                         CombineModeReplace);
}

// Composing a patch costs more than drawing the readouts a few times, so readouts seen once
// are drawn directly and get their patch when they come back.
void TFaceCache::DrawReadouts(GpGraphics *graphics, const FaceKey::Readouts &readouts,
                              const Stage &draw)
{
    ReadoutPatch *patch =
        m_readoutPatches.Find([&](const ReadoutPatch &p) { return p.readouts == readouts; });
    m_readoutsFromPatch = false;
    if (!patch) {
        m_readoutPatches.Add(ReadoutPatch{readouts});
        draw(graphics);
        return;
    }
    if (!patch->composed)
        *patch = ComposeReadouts(readouts, draw);
    m_readoutsFromPatch = patch->standsIn;
    if (!patch->standsIn)
        draw(graphics);
    else if (!patch->image.isNull())
        GdipDrawImagePointRect(graphics, patch->image, REAL(patch->rect.x() / m_key->pixelRatio),
                               REAL(patch->rect.y() / m_key->pixelRatio), patch->image.rect());
}

TFaceCache::ReadoutPatch TFaceCache::ComposeReadouts(const FaceKey::Readouts &readouts,
                                                     const Stage &draw)
{
    ++m_readoutCompositions;
    QImage drawn = m_face.copy();
    drawOn(drawn, *m_key, [&](GpGraphics *graphics) {
        SetFaceState(graphics);
        draw(graphics);
    });
    const QRect touched = changedPixels(m_face, drawn);
    if (touched.isEmpty())
        return {readouts, true, true};
    if (BlendsWithSurface(drawn, touched))
        return {readouts, true, false};
    return {readouts, true, true, drawn.copy(touched), touched};
}

// Whether a pixel the readouts changed in `drawn` was not opaque in the face and is not
// covered by the frame: there drawing them blends with what lies under the gauge. The patch's
// unchanged pixels are harmless: the face's pixels are opaque, untouched or under the frame.
bool TFaceCache::BlendsWithSurface(const QImage &drawn, const QRect &touched) const
{
    for (int y = touched.top(); y <= touched.bottom(); ++y) {
        const QRgb *face = rowOf(m_face, y);
        const QRgb *withReadouts = rowOf(drawn, y);
        const QRgb *frame = rowOf(m_frame, y);
        for (int x = touched.left(); x <= touched.right(); ++x) {
            if (withReadouts[x] != face[x] && qAlpha(face[x]) != 255 && qAlpha(frame[x]) != 255)
                return true;
        }
    }
    return false;
}

void TFaceCache::DrawFrame(GpGraphics *graphics, const Stage &frame) const
{
    if (!m_frameStandsIn) {
        frame(graphics);
        return;
    }
    for (const QRect &ink : m_frameInk)
        GdipDrawImagePointRectI(graphics, m_frame, 0, 0, ink);
}

} // namespace dialora
