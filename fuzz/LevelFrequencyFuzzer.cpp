// The values of the host's replies: the level text as ParseLevel reads it and the frequency
// text as the frequency line shows it.
//
// Input: one byte of switches, the frequency offset (8 bytes, little-endian), then the value.
#include "FuzzSupport.h"

#include "controls/KemSMeter.h"
#include "numeric/Convert.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

namespace {

using namespace dialora;

constexpr size_t kHeaderSize = 9;

enum SwitchBit : uint8_t {
    kQrgOffsetOn = 1 << 0,
    kLocaleShift = 1, // the other bits pick the locale
};

TMainForm &meter()
{
    static const std::unique_ptr<TMainForm> window = fuzz::MakeMeter();
    return *window;
}

// The host may write either decimal mark, so swapping them changes nothing.
void checkLevel(const QString &text)
{
    QString swapped = text;
    for (QChar &c : swapped)
        c = c == u'.' ? u',' : c == u',' ? u'.' : c;
    try {
        const float level = meter().ParseLevel(text);
        fuzz::Require(!std::isnan(level), "a level that converts is a number");
        fuzz::Require(meter().ParseLevel(swapped) == level, "either decimal mark reads alike");
    } catch (const ConvertError &) {
        try {
            meter().ParseLevel(swapped);
            fuzz::Require(false, "either decimal mark is refused alike");
        } catch (const ConvertError &) {
        }
    }
}

// A frequency that converts is shown as grouped digits and "Hz", whatever the offset.
void checkFrequency(const QString &text)
{
    static const QRegularExpression kLine(QStringLiteral("^\\d{1,3}(\\.\\d{3})*Hz$"));
    meter().QrgVisible = true;
    try {
        meter().HandleFrequency(0, 0, text);
    } catch (const ConvertError &) {
        return;
    }
    const QString line = QString::fromStdString(meter().KemSMeter1->Scale()->Text5()->Value());
    fuzz::Require(kLine.match(line).hasMatch(), "the frequency line is grouped digits and Hz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    fuzz::UseLocale(data[0] >> kLocaleShift, meter());
    meter().QrgOffsetOn = data[0] & kQrgOffsetOn;
    meter().QrgOffset = qFromLittleEndian<quint64>(data + 1);
    const QString value = fuzz::Latin1Text(data + kHeaderSize, size - kHeaderSize);
    checkLevel(value);
    checkFrequency(value);
    return 0;
}
