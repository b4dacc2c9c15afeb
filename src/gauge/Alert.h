#pragma once

#include "gauge/Color.h"
#include "gauge/Gdip.h"
#include "gauge/Notifier.h"

#include "geometry/Geometry.h"

#include <optional>
#include <string>

namespace dialora {

// A coloured band of the dial: a thick arc on the circle of `Radius` around the scale's centre,
// from the angle of `StartValue` to the angle of `EndValue`. Band values count from 0 at the
// scale's ArcStart; the frame's maxValue lies at ArcStart + ArcSweep. Where a band lies is
// computed from the scale's frame (TScale::BandGeometry), so drawing changes nothing here.
class TAlert : public TNotifier
{
public:
    TAlert();

    std::string Version() const { return "1.0.0"; }

    // Bands copy nothing from another object.
    void Assign(const TNotifier &) override { }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { Store(m_enabled, value); }
    float StartValue() const { return m_startValue; }
    void SetStartValue(float value) { Store(m_startValue, value); }
    float EndValue() const { return m_endValue; }
    void SetEndValue(float value) { Store(m_endValue, value); }
    int Radius() const { return m_radius; }
    void SetRadius(int value) { Store(m_radius, value); }
    int Size() const { return m_size; }
    void SetSize(int value) { Store(m_size, value); }
    TColor Color() const { return m_color; }
    void SetColor(TColor value) { Store(m_color, value); }

    // The scale's frame as it last handed it over (TScale::PassGeometry), which it does
    // whenever its geometry changes; drawing does not read these. They never notify.
    // MinValue and MaxValue refuse a value that would not keep MinValue < MaxValue.
    float MinValue() const { return m_minValue; }
    void SetMinValue(float value);
    float MaxValue() const { return m_maxValue; }
    void SetMaxValue(float value);
    float ArcStart() const { return m_arcStart; }
    void SetArcStart(float value) { m_arcStart = value; }
    float ArcSweep() const { return m_arcSweep; }
    void SetArcSweep(float value) { m_arcSweep = value; }
    Point &Center() { return m_center; }
    Point Center() const { return m_center; }

    // What a band is laid out in: the value at the end of the arc, in band units, the arc's
    // angles and the centre in whole pixels.
    struct Frame {
        float maxValue;
        float arcStart;
        float arcSweep;
        Point center;
    };
    struct Geometry {
        RectF square; // bounds of the band's circle
        float startAngle;
        float sweepAngle;
    };
    // Where the band lies in `frame`, or nothing while the frame's maxValue is 0 (the values
    // would divide by zero).
    std::optional<Geometry> ArcGeometry(const Frame &frame) const;

    void Draw(GpGraphics *graphics, const Geometry &arc) const;

private:
    bool m_enabled = false;
    float m_startValue = 0;
    float m_endValue = 0;
    int m_radius = 0;
    int m_size = 0;
    TColor m_color = 0;

    float m_minValue = 0;
    float m_maxValue = 0;
    float m_arcStart = 0;
    float m_arcSweep = 0;
    Point m_center;
};

} // namespace dialora
