// The readout: level replies move the needles and write the S-unit/dBm line, frequency
// replies write the frequency line.
#include "controller/MeterController.h"

#include "gauge/SMeterGauge.h"
#include "link/Readout.h"
#include "numeric/Convert.h"

namespace dialora {

namespace {

// Every level below the floor is shown as this, the float nearest to -121.1.
constexpr float kBelowFloorDbm = -121.1f;
constexpr float kBicolorThresholdDbm = -73.0f;

} // namespace

void MeterController::handleLevel(std::string_view value)
{
    m_gauge.Scale()->Text3()->SetValue({});
    m_needles.LevelTarget = parseLevel(value);
    showDbmText(m_needles.LevelTarget);
}

// The host may write either decimal mark; both become the user's before converting.
float MeterController::parseLevel(std::string_view text) const
{
    std::string localised(text);
    for (char &c : localised) {
        if (c == '.' || c == ',')
            c = m_decimalSep;
    }
    return float(StrToFloat(localised));
}

void MeterController::showDbmText(float dbm)
{
    if (!m_settings.dBmTextOn)
        return;
    TText *status = m_gauge.Scale()->Text3();
    if (m_settings.dBmTextBicolor)
        status->SetColor(dbm > kBicolorThresholdDbm ? clRed : clGreen);
    else
        status->SetColor(clWhite);
    if (dbm < readout::kFloorDbm)
        dbm = kBelowFloorDbm;
    readout::SUnitOf(dbm, m_sUnitLabel);
    status->SetValue(m_sUnitLabel + ' ' + FloatToStrF(dbm, 8, 1) + " dBm");
}

void MeterController::moveNeedles()
{
    TNeedle *level = m_gauge.Neddle1();
    TNeedle *peak = m_gauge.Neddle2();
    const readout::NeedlePositions at = m_needles.stepNeedles(peak->Value(), peak->Enabled());
    level->SetValue(at.level);
    peak->SetValue(at.peak);
}

void MeterController::handleFrequency(std::string_view value)
{
    std::uint64_t hertz = StrToUInt64(value);
    if (m_settings.QrgOffsetOn)
        hertz += m_settings.QrgOffset; // wraps modulo 2^64, as the offset is meant to
    m_gauge.Scale()->Text5()->SetValue(m_settings.QrgVisible ? readout::GroupThousands(hertz) + "Hz"
                                                             : std::string());
}

} // namespace dialora
