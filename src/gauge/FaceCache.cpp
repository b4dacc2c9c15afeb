/*
 * Caches the gauge's still parts as bitmaps, keyed by a FaceKey of every setting that shapes them
 * plus size, pixel ratio and rendering hints. Prepare recomposes when the key changes. It reports
 * the cache usable only when the face's pixels are untouched, opaque over an opaque background, or
 * hidden under opaque frame pixels. DrawFace, DrawReadouts and DrawFrame read the layers and key
 * that Compose set, so Prepare must come first. Readouts Text3 to Text5 stay out of the key; their
 * patches are composed on top of the face when the same values return.
 */
#include "gauge/FaceCache.h"

#include "gauge/BaseSetting.h"
#include "gauge/GaugeText.h"
#include "gauge/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace dialora {

namespace {

bool isWhole(double value)
{
    // NaN and infinities count as not whole.
    return std::isfinite(value) && value == std::floor(value);
}

// Device pixels per gauge pixel when the surface lays the gauge plainly onto whole device
// pixels; otherwise 0.
double plainPixelRatio(GpGraphics *graphics, Size size)
{
    // Stays 0 if the call does not set it. Size 200x150 at ratio 1.5 gives 300x225, both whole, so
    // 1.5 is kept; at ratio 1.25, 150 gives 187.5, so the result is 0 and Compose builds nothing.
    double ratio = 0;
    GdipGetPlainPixelRatio(graphics, &ratio);
    const bool whole = isWhole(size.width * ratio) && isWhole(size.height * ratio);
    return whole ? ratio : 0;
}

unsigned renderingHints(GpGraphics *graphics)
{
    // 0 when the call does not set it.
    unsigned hints = 0;
    GdipGetRenderingHints(graphics, &hints);
    return hints;
}

FaceKey::Font fontKey(const TGaugeFont &font)
{
    return {font.family, font.points};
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

// Does `draw` on `bitmap` with the target surface's rendering hints.
void drawOn(GpBitmap *bitmap, const FaceKey &key, const TFaceCache::Stage &draw)
{
    GdipPtr<GpGraphics> graphics;
    // On failure the bitmap stays transparent and `draw` is not run.
    if (GdipGetImageGraphicsContext(bitmap, graphics) != Ok)
        return;
    GdipSetRenderingHints(graphics.get(), key.hints);
    draw(graphics.get());
}

// A transparent bitmap the size of the gauge at `key`'s pixel ratio, with `draw` done on it.
GdipPtr<GpBitmap> composeLayer(const FaceKey &key, const TFaceCache::Stage &draw)
{
    GdipPtr<GpBitmap> bitmap;
    // After the whole-pixel check in plainPixelRatio, lround only removes floating-point error.
    GdipCreateBitmap(int(std::lround(key.size.width * key.pixelRatio)),
                     int(std::lround(key.size.height * key.pixelRatio)), key.pixelRatio, bitmap);
    if (bitmap)
        drawOn(bitmap.get(), key, draw);
    return bitmap;
}

// A bitmap's pixels, readable while this lives.
class Pixels
{
public:
    explicit Pixels(GpBitmap *bitmap)
        : m_bitmap(bitmap)
    {
        // On failure the data is zeroed, so width and height are 0 and every pixel loop does
        // nothing.
        if (GdipBitmapLockBits(bitmap, ImageLockModeRead, PixelFormat32bppPARGB, &m_data) != Ok)
            m_data = {};
    }
    ~Pixels() { GdipBitmapUnlockBits(m_bitmap, &m_data); }
    Pixels(const Pixels &) = delete;
    Pixels &operator=(const Pixels &) = delete;

    int width() const { return m_data.width; }
    int height() const { return m_data.height; }
    const ARGB *row(int y) const
    {
        // Stride is in bytes and may exceed width * 4, hence the byte arithmetic.
        return reinterpret_cast<const ARGB *>(static_cast<const unsigned char *>(m_data.scan0)
                                              + std::ptrdiff_t(y) * m_data.stride);
    }
    int alphaAt(int x, int y) const { return alphaOf(row(y)[x]); }
    // The top byte of a 32bppPARGB pixel is its alpha.
    static int alphaOf(ARGB pixel) { return int(pixel >> 24); }

private:
    GpBitmap *m_bitmap;
    BitmapData m_data{};
};

// The touched pixels of `pixels` as rectangles: runs along each row, joined with the same run
// of the row above.
std::vector<Rect> inkRuns(const Pixels &pixels)
{
    // If row 0 has ink at x 2 to 4, it gives {2,0,3,1}. The same span in row 1 makes that
    // rectangle 2 high, while x 2 to 5 in row 1 would start a new rectangle.
    std::vector<Rect> runs;
    std::vector<std::size_t> openAbove;
    for (int y = 0; y < pixels.height(); ++y) {
        std::vector<std::size_t> openHere;
        for (int x = 0; x < pixels.width();) {
            if (pixels.alphaAt(x, y) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < pixels.width() && pixels.alphaAt(x, y) != 0)
                ++x;
            const Rect run{start, y, x - start, 1};
            std::optional<std::size_t> joined;
            // Runs of one row never overlap, so at most one run above shares both x and width.
            for (std::size_t i : openAbove) {
                if (runs[i].x == run.x && runs[i].width == run.width)
                    joined = i;
            }
            if (joined) {
                runs[*joined].height = y + 1 - runs[*joined].y;
            } else {
                joined = runs.size();
                runs.push_back(run);
            }
            openHere.push_back(*joined);
        }
        // Runs with no match in this row close, so a gap row ends a rectangle.
        openAbove = openHere;
    }
    return runs;
}

// The smallest rectangle holding every pixel where two bitmaps of one size differ.
Rect changedPixels(const Pixels &before, const Pixels &after)
{
    // Both bitmaps must be the same size; only `before`'s dimensions are read.
    const int width = before.width();
    std::optional<Rect> changed;
    for (int y = 0; y < before.height(); ++y) {
        const ARGB *a = before.row(y);
        const ARGB *b = after.row(y);
        // Once a row is known to differ, both scans below stop at a differing pixel.
        if (std::equal(a, a + width, b))
            continue;
        int left = 0;
        while (a[left] == b[left])
            ++left;
        int right = width - 1;
        while (a[right] == b[right])
            --right;
        // Changes at x 10 to 20 in row 3 give {10,3,11,1}; changes at x 8 to 12 in row 5 then
        // widen it to {8,3,13,3}, which covers rows 3 to 5.
        if (!changed) {
            changed = Rect{left, y, right + 1 - left, 1};
            continue;
        }
        const int changedLeft = std::min(changed->x, left);
        const int changedRight = std::max(changed->right(), right + 1);
        changed = Rect{changedLeft, changed->y, changedRight - changedLeft, y + 1 - changed->y};
    }
    // An empty Rect when no pixel differs.
    return changed.value_or(Rect{});
}

// A frame whose every pixel is either fully opaque or empty can be copied rectangle by rectangle
// instead of being drawn again.
bool fullyCoveredOrUntouched(const Pixels &pixels)
{
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = pixels.alphaAt(x, y);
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
    // Text3 to Text5 change without recomposing the face; they are matched against readout patches
    // instead.
    return {look.labels[2], look.labels[3], look.labels[4]};
}

FaceKey CurrentFaceKey(const TBaseSettings &base, const ScaleLook &look, Size size,
                       GpGraphics *graphics)
{
    FaceKey key;
    key.size = size;
    key.pixelRatio = plainPixelRatio(graphics, size);
    key.hints = renderingHints(graphics);
    key.base = {base.GradientColor1(),    base.GradientColor2(),     base.GradientAngle(),
                base.GradientFill(),      base.EdgeGradientColor1(), base.EdgeGradientColor2(),
                base.EdgeGradientAngle(), base.EdgePenLineJoin(),    base.EdgePenSize()};
    key.dial = look.dial;
    key.bands = look.bands;
    // Only Text1 and Text2 belong to the face.
    key.stillLabels = {look.labels[0], look.labels[1]};
    return key;
}

bool TFaceCache::Prepare(const FaceKey &key, const Stages &stages)
{
    // When the key is unchanged, the result of the last composition is returned without any work.
    if (m_key != key)
        Compose(key, stages);
    return m_usable;
}

void TFaceCache::Compose(const FaceKey &key, const Stages &stages)
{
    ++m_compositions;
    // The key is stored before any early return, so a failing key is not retried until it changes.
    m_key = key;
    m_usable = false;
    m_face.reset();
    m_frame.reset();
    m_frameInk.clear();
    // Patches were taken from the old face, so they are dropped with it.
    m_readoutPatches.Clear();
    // The negated test also catches a NaN ratio.
    if (!(key.pixelRatio > 0) || key.size.isEmpty())
        return;

    // Drawn alone, the background serves only to judge FaceStandsIn.
    const GdipPtr<GpBitmap> background = composeLayer(key, stages.background);
    m_face = composeLayer(key, [&](GpGraphics *graphics) {
        stages.background(graphics);
        stages.dial(graphics);
        // Records the smoothing mode and clip that the background and dial leave behind, so later
        // stages start as they would in direct drawing.
        GdipGetSmoothingMode(graphics, &m_smoothing);
        bool unclipped = true;
        GdipIsInfiniteClip(graphics, &unclipped);
        Rect clip;
        m_clip = unclipped || GdipGetClipBoundsI(graphics, &clip) != Ok ? std::nullopt
                                                                        : std::optional<Rect>(clip);
    });
    // The frame comes after the changing part, which sets no smoothing mode and no clip.
    m_frame = composeLayer(key, [&](GpGraphics *graphics) {
        GdipSetSmoothingMode(graphics, m_smoothing);
        if (m_clip)
            GdipSetClipRectI(graphics, m_clip->x, m_clip->y, m_clip->width, m_clip->height,
                             CombineModeReplace);
        stages.frame(graphics);
    });
    // A failed layer leaves m_usable false, and the caller is told to draw directly.
    if (!background || !m_face || !m_frame)
        return;
    const Pixels frame(m_frame.get());
    // The face's extent in device pixels, which DrawFace and ComposeReadouts copy.
    m_faceRect = {0, 0, frame.width(), frame.height()};
    m_frameStandsIn = fullyCoveredOrUntouched(frame);
    if (m_frameStandsIn)
        m_frameInk = inkRuns(frame);
    m_usable = FaceStandsIn(background.get());
}

bool TFaceCache::FaceStandsIn(GpBitmap *background) const
{
    const Pixels face(m_face.get());
    const Pixels frame(m_frame.get());
    const Pixels under(background);
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            // Whatever the face has under an opaque frame pixel is hidden in the end.
            if (frame.alphaAt(x, y) == 255)
                continue;
            const int alpha = face.alphaAt(x, y);
            if (alpha != 0 && !(alpha == 255 && under.alphaAt(x, y) == 255))
                return false;
        }
    }
    return true;
}

void TFaceCache::DrawFace(GpGraphics *graphics) const
{
    GdipDrawImagePointRectI(graphics, m_face.get(), 0, 0, m_faceRect);
    // Leaves the graphics in the state that drawing the face directly would leave.
    SetFaceState(graphics);
}

// The smoothing mode and clip that drawing the face leaves behind.
void TFaceCache::SetFaceState(GpGraphics *graphics) const
{
    GdipSetSmoothingMode(graphics, m_smoothing);
    if (m_clip)
        GdipSetClipRectI(graphics, m_clip->x, m_clip->y, m_clip->width, m_clip->height,
                         CombineModeReplace);
}

// Composing a patch costs more than drawing the readouts a few times, so readouts seen once
// are drawn directly and get their patch when they come back.
void TFaceCache::DrawReadouts(GpGraphics *graphics, const FaceKey::Readouts &readouts,
                              const Stage &draw)
{
    ReadoutPatch *patch =
        m_readoutPatches.Find([&](const ReadoutPatch &p) { return p.readouts == readouts; });
    // Set only when a patch is pasted or nothing needs drawing.
    m_readoutsFromPatch = false;
    if (!patch) {
        // On first sight the readouts get an entry that is not yet composed and are drawn
        // directly.
        m_readoutPatches.Add(ReadoutPatch{readouts});
        draw(graphics);
        return;
    }
    if (!patch->composed)
        *patch = ComposeReadouts(readouts, draw);
    m_readoutsFromPatch = patch->standsIn;
    if (!patch->standsIn)
        draw(graphics);
    else if (patch->image)
        GdipDrawImagePointRect(graphics, patch->image.get(),
                               REAL(patch->rect.x / m_key->pixelRatio),
                               REAL(patch->rect.y / m_key->pixelRatio),
                               Rect{0, 0, patch->rect.width, patch->rect.height});
}

TFaceCache::ReadoutPatch TFaceCache::ComposeReadouts(const FaceKey::Readouts &readouts,
                                                     const Stage &draw)
{
    ++m_readoutCompositions;
    GdipPtr<GpBitmap> drawn;
    // The readouts are drawn onto a copy of the face, in the face's state, and the result is
    // compared with the face.
    if (GdipCloneBitmapAreaI(m_faceRect, m_face.get(), drawn) != Ok)
        return {readouts, true, false};
    drawOn(drawn.get(), *m_key, [&](GpGraphics *graphics) {
        SetFaceState(graphics);
        draw(graphics);
    });
    const Rect touched = changedPixels(Pixels(m_face.get()), Pixels(drawn.get()));
    if (touched.isEmpty())
        return {readouts, true, true};
    if (BlendsWithSurface(drawn.get(), touched))
        return {readouts, true, false};
    GdipPtr<GpBitmap> patch;
    // Only the changed rectangle is kept as the patch.
    GdipCloneBitmapAreaI(touched, drawn.get(), patch);
    return {readouts, true, true, std::move(patch), touched};
}

// Whether a pixel the readouts changed in `drawn` was not opaque in the face and is not
// covered by the frame: there drawing them blends with what lies under the gauge. The patch's
// unchanged pixels are harmless: the face's pixels are opaque, untouched or under the frame.
bool TFaceCache::BlendsWithSurface(GpBitmap *drawn, const Rect &touched) const
{
    const Pixels face(m_face.get());
    const Pixels withReadouts(drawn);
    const Pixels frame(m_frame.get());
    // Only the changed rectangle is scanned.
    for (int y = touched.y; y < touched.bottom(); ++y) {
        const ARGB *faceRow = face.row(y);
        const ARGB *drawnRow = withReadouts.row(y);
        const ARGB *frameRow = frame.row(y);
        for (int x = touched.x; x < touched.right(); ++x) {
            if (drawnRow[x] != faceRow[x] && Pixels::alphaOf(faceRow[x]) != 255
                && Pixels::alphaOf(frameRow[x]) != 255)
                return true;
        }
    }
    return false;
}

void TFaceCache::DrawFrame(GpGraphics *graphics, const Stage &frame) const
{
    // A frame with partly transparent pixels must be drawn again, so that it blends as direct
    // drawing does.
    if (!m_frameStandsIn) {
        frame(graphics);
        return;
    }
    // Only inked rectangles are copied, so the frame's empty pixels never cover what lies beneath.
    for (const Rect &ink : m_frameInk)
        GdipDrawImagePointRectI(graphics, m_frame.get(), 0, 0, ink);
}

} // namespace dialora
