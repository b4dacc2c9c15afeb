// The readout: level replies move the needles and write the S-unit/dBm line, frequency
// replies write the frequency line.
#include "frmMain/MainForm.h"

#include "controls/KemSMeter.h"
#include "link/Readout.h"
#include "numeric/Convert.h"

namespace dialora {

namespace {

// Every level below the floor is shown as this, the float nearest to -121.1.
constexpr float kBelowFloorDbm = -121.1f;
constexpr float kBicolorThresholdDbm = -73.0f;

} // namespace

void TMainForm::HandleLevel(int, int, const QString &value)
{
    KemSMeter1->Scale()->Text3()->SetValue({});
    Needles.LevelTarget = ParseLevel(value);
    ShowDbmText(Needles.LevelTarget);
}

// The host may write either decimal mark; both become the user's before converting.
float TMainForm::ParseLevel(const QString &text) const
{
    QString localised = text;
    for (QChar &c : localised) {
        if (c == u'.' || c == u',')
            c = QChar::fromLatin1(DecimalSep);
    }
    return float(StrToFloat(localised.toStdString()));
}

void TMainForm::ShowDbmText(float dbm)
{
    if (!dBmTextOn)
        return;
    TText *status = KemSMeter1->Scale()->Text3();
    if (dBmTextBicolor)
        status->SetColor(dbm > kBicolorThresholdDbm ? clRed : clGreen);
    else
        status->SetColor(clWhite);
    if (dbm < readout::kFloorDbm)
        dbm = kBelowFloorDbm;
    readout::SUnitOf(dbm, SUnitLabel);
    status->SetValue(SUnitLabel + ' ' + FloatToStrF(dbm, 8, 1) + " dBm");
}

void TMainForm::MoveNeedles()
{
    TNeedle *level = KemSMeter1->Neddle1();
    TNeedle *peak = KemSMeter1->Neddle2();
    const readout::NeedlePositions at = Needles.stepNeedles(peak->Value(), peak->Enabled());
    level->SetValue(at.level);
    peak->SetValue(at.peak);
}

void TMainForm::HandleFrequency(int, int, const QString &value)
{
    quint64 hertz = StrToUInt64(value.toStdString());
    if (QrgOffsetOn)
        hertz += QrgOffset; // wraps modulo 2^64, as the offset is meant to
    const QString line = QrgVisible
        ? QString::fromStdString(readout::GroupThousands(hertz)) + QStringLiteral("Hz")
        : QString();
    KemSMeter1->Scale()->Text5()->SetValue(line.toStdString());
}

} // namespace dialora
