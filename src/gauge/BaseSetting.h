#pragma once

#include "gauge/Color.h"
#include "gauge/Notifier.h"

#include <string>

namespace dialora {

// The gauge's background fill and frame. The frame is a pen of `EdgePenSize` pixels centred on
// the control's rectangle inset by half that size, painted with a gradient.
class TBaseSettings : public TNotifier
{
public:
    TBaseSettings();

    std::string Version() const { return "1.0.0"; }

    // Copies only ImageActiveIs, without notifying. The source must be a TBaseSettings;
    // anything else throws std::bad_cast.
    void Assign(const TNotifier &source) override;

    TColor GradientColor1() const { return m_gradientColor1; }
    void SetGradientColor1(TColor value) { Store(m_gradientColor1, value); }
    TColor GradientColor2() const { return m_gradientColor2; }
    void SetGradientColor2(TColor value) { Store(m_gradientColor2, value); }
    // Angles are 0 to 180 degrees; above 180, and below 0 as well, they become 180.
    int GradientAngle() const { return m_gradientAngle; }
    void SetGradientAngle(int value) { Store(m_gradientAngle, ClampAngle(value)); }
    bool GradientFill() const { return m_gradientFill; }
    void SetGradientFill(bool value) { Store(m_gradientFill, value); }
    TColor EdgeGradientColor1() const { return m_edgeGradientColor1; }
    void SetEdgeGradientColor1(TColor value) { Store(m_edgeGradientColor1, value); }
    TColor EdgeGradientColor2() const { return m_edgeGradientColor2; }
    void SetEdgeGradientColor2(TColor value) { Store(m_edgeGradientColor2, value); }
    // Stored and notified; nothing draws with it.
    bool ImageActiveIs() const { return m_imageActiveIs; }
    void SetImageActiveIs(bool value) { Store(m_imageActiveIs, value); }
    // Round joins at the frame's corners when set; mitred ones otherwise.
    bool EdgePenLineJoin() const { return m_edgePenLineJoin; }
    void SetEdgePenLineJoin(bool value) { Store(m_edgePenLineJoin, value); }
    int EdgePenSize() const { return m_edgePenSize; }
    void SetEdgePenSize(int value) { Store(m_edgePenSize, value); }
    int EdgeGradientAngle() const { return m_edgeGradientAngle; }
    void SetEdgeGradientAngle(int value) { Store(m_edgeGradientAngle, ClampAngle(value)); }

private:
    static int ClampAngle(int value) { return value < 0 || value > 180 ? 180 : value; }
    void Init();

    TColor m_edgeGradientColor1 = 0;
    TColor m_edgeGradientColor2 = 0;
    TColor m_gradientColor1 = 0;
    TColor m_gradientColor2 = 0;
    bool m_gradientFill = false;
    bool m_imageActiveIs = false;
    bool m_edgePenLineJoin = false;
    int m_edgePenSize = 0;
    int m_edgeGradientAngle = 0;
    int m_gradientAngle = 0;
};

} // namespace dialora
