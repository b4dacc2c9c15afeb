#pragma once

#include "gauge/Color.h"
#include "gauge/Gdip.h"
#include "gauge/KeptObject.h"
#include "gauge/Notifier.h"

#include "geometry/Geometry.h"

#include <string>
#include <utility>

namespace dialora {

class TScale;

// A straight needle from the scale's centre to `Radius`, at the scale angle of `Value`. Every
// field starts at zero; the setters' limits apply only to values set later. `Value` is not
// clamped to the scale's range: beyond it the needle points past the ends of the arc.
class TNeedle : public TNotifier
{
public:
    TNeedle() = default;

    std::string Version() const { return "1.0.0"; }

    // Copies the six properties as they are and notifies once if any of them changed.
    void Assign(const TNotifier &source) override;

    // 1 to 3 once set; nothing draws with it. A changed value is clamped and stored, and
    // notifies even when the clamped value equals the stored one.
    int Idx() const { return m_idx; }
    void SetIdx(int value);
    // At least 1 once set.
    float Width() const { return m_width; }
    void SetWidth(float value);
    float Radius() const { return m_radius; }
    void SetRadius(float value) { Store(m_radius, value); }
    float Value() const { return m_value; }
    void SetValue(float value) { Store(m_value, value); }
    TColor Color() const { return m_color; }
    void SetColor(TColor value) { Store(m_color, value); }
    // The gauge draws only enabled needles; Draw itself does not look.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { Store(m_enabled, value); }

    struct Segment {
        PointF from;
        PointF to;
    };
    // From one pixel off the scale's centre to the tip, at the scale angle of Value.
    Segment Line(const TScale &scale) const;
    void Draw(const TScale &scale, GpGraphics *graphics) const;

private:
    int m_idx = 0;
    float m_width = 0;
    float m_radius = 0;
    float m_value = 0;
    TColor m_color = 0;
    bool m_enabled = false;
    mutable TKeptObject<std::pair<TColor, float>, GpPen> m_pen;
};

} // namespace dialora
