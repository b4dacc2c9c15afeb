#pragma once

#include "gauge/BaseSetting.h"
#include "gauge/FaceCache.h"
#include "gauge/Gdip.h"
#include "gauge/Needle.h"
#include "gauge/Scale.h"
#include "geometry/Geometry.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace dialora {

// The analogue meter: its settings objects, its stepped resizing and its paint. A front end
// makes it a control: it gives it a size, repaints it when asked and paints it through the
// drawing layer (gauge/Gdip.h). The gauge has no window of its own and paints on its parent:
// background, scale (arc, bands, ticks, numbers, labels), needles 2, 1 and 3, frame. It owns
// its settings objects for its whole life; any change in them repaints it once, in the next
// paint cycle.
//
// A level reply changes only the readout lines and the needles, so the rest is composed once
// into bitmaps (see TFaceCache) and drawn from there until what it is drawn from changes. The
// pixels are those of drawing everything anew.
class TSMeterGauge
{
public:
    static constexpr int kMinHeight = 80;
    static constexpr int kMaxHeight = 130;

    TSMeterGauge();
    virtual ~TSMeterGauge();
    TSMeterGauge(const TSMeterGauge &) = delete;
    TSMeterGauge &operator=(const TSMeterGauge &) = delete;

    std::string Version() const { return "1.0.0"; }

    // The owned objects stay in place: the setters assign into them and repaint.
    TBaseSettings *BaseSettings() const { return m_baseSettings.get(); }
    void SetBaseSettings(const TBaseSettings &value) { AssignOwned(*m_baseSettings, value); }
    TScale *Scale() const { return m_scale.get(); }
    void SetScale(const TScale &value) { AssignOwned(*m_scale, value); }
    TNeedle *Neddle1() const { return m_neddles[0].get(); }
    void SetNeddle1(const TNeedle &value) { AssignOwned(*m_neddles[0], value); }
    TNeedle *Neddle2() const { return m_neddles[1].get(); }
    void SetNeddle2(const TNeedle &value) { AssignOwned(*m_neddles[1], value); }
    TNeedle *Neddle3() const { return m_neddles[2].get(); }
    void SetNeddle3(const TNeedle &value) { AssignOwned(*m_neddles[2], value); }

    // The receiver number, 1 to 4. A changed value is clamped, stored and announced
    // (IdxChanged), even when the clamped value equals the stored one; nothing repaints.
    int Idx() const { return m_idx; }
    void SetIdx(int value);

    // Takes the current width-to-height ratio and font sizes as the base of later size steps.
    void ComputesXFactors();
    // Grows (or shrinks) the gauge by `steps` pixels of height, within kMinHeight to
    // kMaxHeight: the width follows the ratio, the arc widens and the labels move and grow.
    // A step past a limit only sets the height to that limit.
    void ResizeWin(int steps);

    // Whether paints reuse the composed still parts (the default) or draw everything anew.
    bool FaceCached() const { return m_faceCached; }
    void SetFaceCached(bool on) { m_faceCached = on; }
    // How often the still parts were composed, and whether the last paint drew them from the
    // composition (a face without background, say, is drawn anew every time).
    int FaceCompositions() const { return m_face.Compositions(); }
    int ReadoutCompositions() const { return m_face.ReadoutCompositions(); }
    bool PaintedReadoutsFromPatch() const
    {
        return m_paintedFromFace && m_face.ReadoutsFromPatch();
    }
    bool PaintedFromFace() const { return m_paintedFromFace; }

    // Paints the gauge through `graphics` (nothing when null), as it paints itself on its
    // parent.
    void Paint(GpGraphics *graphics);
    // Paints the gauge as the front end's paint cycle asks: `whole` when the paint covers all
    // of the gauge that shows, which settles what the window shows.
    void PaintWindow(GpGraphics *graphics, bool whole);

    // What the front end provides: the control's size in pixels and its resizing, and the text
    // it shows as its hint when the mouse rests on it.
    virtual Size GaugeSize() const = 0;
    virtual void ResizeGauge(Size size) = 0;
    virtual void SetHint(const std::string &hint) = 0;

protected:
    // What the front end does for the gauge: a repaint in the next paint cycle; a call of
    // CheckPaintedLook once the change being handled is complete (back in the event loop); the
    // announcement of a changed Idx.
    virtual void Invalidate() = 0;
    virtual void QueueLookCheck() = 0;
    virtual void IdxChanged() = 0;

    // Repaints when the scale no longer looks as the window shows it.
    void CheckPaintedLook();

private:
    void PaintLook(GpGraphics *graphics, const ScaleLook &look);
    void StyleChanged(TNotifier *sender);
    void AssignOwned(TNotifier &owned, const TNotifier &source);
    void DrawEdge(GpGraphics *graphics) const;
    void DrawBackground(GpGraphics *graphics) const;
    void DrawFrame(GpGraphics *graphics) const;
    void DrawMeters(GpGraphics *graphics) const;
    void DrawNeedles(GpGraphics *graphics) const;
    void DrawFromFace(GpGraphics *graphics, const FaceKey::Readouts &readouts);
    void ScaleTexts(int steps);

    int m_idx = 1;
    float m_widthFactor = 0;
    float m_text1Size = 0;
    float m_text2Size = 0;
    float m_text3Size = 0;
    float m_text4Size = 0;
    float m_text5Size = 0;
    float m_scaleFontSize = 0;
    std::unique_ptr<TBaseSettings> m_baseSettings;
    std::unique_ptr<TScale> m_scale;
    std::array<std::unique_ptr<TNeedle>, 3> m_neddles;
    bool m_faceCached = true;
    bool m_paintedFromFace = false;
    TFaceCache m_face;
    // The scale's look as the last whole paint showed it; none when unknown.
    std::optional<ScaleLook> m_paintedLook;
    bool m_lookCheckQueued = false;
};

} // namespace dialora
