/*
 * Init writes the default look straight into the fields, bypassing the setters, so neither Store
 * nor ClampAngle runs; Assign copies just one field.
 */
#include "gauge/BaseSetting.h"

namespace dialora {

TBaseSettings::TBaseSettings()
{
    Init();
}

void TBaseSettings::Init()
{
    m_edgeGradientColor1 = clBackground;
    m_edgeGradientColor2 = clBackground;
    m_gradientColor1 = clBackground;
    m_gradientColor2 = clBackground;
    m_gradientFill = true;
    m_imageActiveIs = false;
    m_edgePenLineJoin = true;
    m_edgePenSize = 3;
    m_edgeGradientAngle = 0;
    m_gradientAngle = 0;
}

void TBaseSettings::Assign(const TNotifier &source)
{
    m_imageActiveIs = dynamic_cast<const TBaseSettings &>(source).m_imageActiveIs;
}

} // namespace dialora
