#pragma once

#include "gauge/Color.h"
#include "gauge/Gdip.h"
#include "gauge/RecentFirst.h"
#include "geometry/Geometry.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dialora {

class TBaseSettings;
class TScale;

// Everything the still parts of a gauge's paint are drawn from: the background, the dial up to
// the first readout line, the frame, and the surface they land on. Equal keys draw equal
// pixels. Only what drawing reads is here: a font counts by its family and whole points, and
// kept-but-undrawn values (a label's Radius, the scale's NumbersFormat) stay out.
struct FaceKey {
    struct Base {
        TColor gradientColor1, gradientColor2;
        int gradientAngle;
        bool gradientFill;
        TColor edgeGradientColor1, edgeGradientColor2;
        int edgeGradientAngle;
        bool edgePenLineJoin;
        int edgePenSize;
        bool operator==(const Base &) const = default;
    };
    struct Font {
        std::string family;
        int points;
        bool operator==(const Font &) const = default;
    };
    struct Dial {
        TColor linesMajorColor;
        float linesMajorInnerRadius, linesMajorOuterRadius, linesMajorWidth;
        TColor numbersColor;
        float numbersRadius, numbersRotation;
        float minValue, maxValue, arcStart, arcSweep, arcRadius, arcWidth;
        TColor arcColor;
        float centerX, centerY;
        int multip;
        Font font;
        bool operator==(const Dial &) const = default;
    };
    struct Band {
        bool enabled;
        float startValue, endValue;
        int radius, size;
        TColor color;
        bool operator==(const Band &) const = default;
    };
    struct Label {
        bool enabled;
        float posX, posY;
        TColor color;
        std::string value;
        Font font;
        bool operator==(const Label &) const = default;
    };

    Size size;
    // Device pixels per gauge pixel, or 0 when the surface does not take the gauge onto whole
    // device pixels by a plain scale and shift.
    double pixelRatio;
    unsigned hints; // the surface's rendering hints

    Base base;
    Dial dial;
    std::array<Band, 3> bands;
    std::array<Label, 2> stillLabels; // Text1 and Text2, drawn before the first readout line

    bool operator==(const FaceKey &) const = default;

    using Readouts = std::array<Label, 3>; // Text3 to Text5, drawn over the face
};

// Everything the scale draws from: its part of the face and the readout lines. Equal looks
// draw equal pixels.
struct ScaleLook {
    FaceKey::Dial dial;
    std::array<FaceKey::Band, 3> bands;
    std::array<FaceKey::Label, 5> labels; // Text1 to Text5

    bool operator==(const ScaleLook &) const = default;
};

ScaleLook CurrentScaleLook(const TScale &scale);
FaceKey::Readouts ReadoutsOf(const ScaleLook &look);

// The key of what `base` and a scale of `look` draw on a gauge of `size`, painted through
// `graphics`.
FaceKey CurrentFaceKey(const TBaseSettings &base, const ScaleLook &look, Size size,
                       GpGraphics *graphics);

// The still parts of a gauge's paint, composed into bitmaps once and drawn again until their
// key changes. A paint then runs: the face (background and dial up to the first readout line),
// what changes between replies, the frame.
//
// Drawing an image over the surface gives exactly the pixels of drawing its content there only
// where the content does not blend with what lies under it. Each face pixel must therefore be
// untouched, or painted after the opaque background covered it, or lie under a pixel the frame
// covers fully (the frame is drawn last and replaces whatever is below). A face that breaks
// that (no background, so its antialiased edges blend with the parent) is not used: the gauge
// then draws everything anew. The frame image stands in for drawing the frame when each of its
// pixels is either fully covered or untouched; otherwise the frame is drawn anew each paint.
//
// The readout lines change with replies, but a level hovering about a value shows a few texts
// in turn, and the needle steps between replies under the same texts. So the face's pixels
// with the last few sets of readouts drawn over them are kept as patches, each made when its
// readouts come back. A patch stands in where every pixel the readouts change was opaque in
// the face or is covered by the frame: there drawing them gives the same pixels whatever the
// surface held.
class TFaceCache
{
public:
    using Stage = std::function<void(GpGraphics *)>;
    struct Stages {
        Stage background; // fills the opaque background; draws nothing else
        Stage dial;
        Stage frame;
    };

    // Makes the layers show `key`, composing them only when the key changed. False when they
    // cannot stand in for drawing anew.
    bool Prepare(const FaceKey &key, const Stages &stages);
    // Draws the face and leaves the smoothing mode and clip as drawing it anew would have.
    void DrawFace(GpGraphics *graphics) const;
    // Draws the readout lines over the drawn face: from a kept patch, or by `draw`.
    void DrawReadouts(GpGraphics *graphics, const FaceKey::Readouts &readouts, const Stage &draw);
    void DrawFrame(GpGraphics *graphics, const Stage &frame) const;

    // How often the layers were composed.
    int Compositions() const { return m_compositions; }
    // How often readout lines were drawn into a patch.
    int ReadoutCompositions() const { return m_readoutCompositions; }
    // Whether the last readouts drawn came from a patch.
    bool ReadoutsFromPatch() const { return m_readoutsFromPatch; }

private:
    struct ReadoutPatch {
        FaceKey::Readouts readouts;
        bool composed = false;
        bool standsIn = false;
        GdipPtr<GpBitmap> image{}; // the face's pixels under `rect` with the readouts drawn
        Rect rect{};               // in device pixels
    };

    void Compose(const FaceKey &key, const Stages &stages);
    bool FaceStandsIn(GpBitmap *background) const;
    void SetFaceState(GpGraphics *graphics) const;
    ReadoutPatch ComposeReadouts(const FaceKey::Readouts &readouts, const Stage &draw);
    bool BlendsWithSurface(GpBitmap *drawn, const Rect &touched) const;

    std::optional<FaceKey> m_key;
    bool m_usable = false;
    GdipPtr<GpBitmap> m_face;
    Rect m_faceRect; // in device pixels
    SmoothingMode m_smoothing = SmoothingModeDefault;
    std::optional<Rect> m_clip;
    GdipPtr<GpBitmap> m_frame;
    bool m_frameStandsIn = false;
    std::vector<Rect> m_frameInk; // the frame bitmap's touched pixels, in runs per row
    TRecentFirst<ReadoutPatch> m_readoutPatches{8};
    int m_compositions = 0;
    int m_readoutCompositions = 0;
    bool m_readoutsFromPatch = false;
};

} // namespace dialora
