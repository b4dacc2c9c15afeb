#include "link/IPAddrUtils.h"

#include <algorithm>
#include <string_view>

namespace dialora {

namespace {

constexpr qsizetype kMaxIPStringLength = 15;
constexpr qsizetype kPartDigits = 3;
constexpr int kParts = 4;
constexpr int kMaxPartValue = 255;

QString sourceFileName(const char *file)
{
    const std::string_view path = file;
    return QString::fromUtf8(path.substr(path.find_last_of('/') + 1));
}

} // namespace

// The multi-argument arg() fills every place in one pass, so a "%2" typed into an address
// text is shown as it is.
EAssertionFailed::EAssertionFailed(const QString &message, const char *file, int line)
    : PlatformError((QStringLiteral("%1 (%2, line %3)")
                         .arg(message, sourceFileName(file), QString::number(line)))
                        .toStdString())
{
}

QString PadIPString(const QString &ipString)
{
    if (ipString.size() > kMaxIPStringLength)
        throw EAssertionFailed(QStringLiteral("Illegal length for IPString![%1(%2)]")
                                   .arg(ipString, QString::number(ipString.size())));
    if (CountChar(ipString, u'.') != kParts - 1)
        throw EAssertionFailed(QStringLiteral("Must include exactly 3 dots! [%1]").arg(ipString));
    QString padded;
    for (int index = 1; index <= kParts; ++index) {
        const QString part = GetField(ipString, index, u'.');
        if (part.isEmpty() || part.size() > kPartDigits)
            throw PlatformError((QStringLiteral("IPAddress must include 4 pieces of length 1..3. "
                                                "IPAddressString[%1]")
                                     .arg(ipString))
                                    .toStdString());
        if (part.size() > 1 && part.startsWith(u'0'))
            throw PlatformError(
                (QStringLiteral("Leading zero not allowed. IPAddressString[%1]").arg(ipString))
                    .toStdString());
        padded += part.rightJustified(kPartDigits, u'0');
    }
    return padded;
}

void CheckPaddedIPString(const QString &padded, const QString &ipString)
{
    if (padded.size() != kParts * kPartDigits)
        throw EAssertionFailed(QStringLiteral("Illegal length for IPString![%1 (Length:%2) ]")
                                   .arg(ipString, QString::number(padded.size())));
    for (int part = 0; part < kParts; ++part) {
        const QString digits = padded.mid(part * kPartDigits, kPartDigits);
        if (!IsDigitString(digits))
            throw PlatformError(
                (QStringLiteral("IP Address contains illegal symbols. IPAddressString[%1]")
                     .arg(ipString))
                    .toStdString());
        if (StrToInt(digits.toStdString()) > kMaxPartValue)
            throw PlatformError(
                (QStringLiteral("Triplets must be of range 0..255  IPAddressString[%1]")
                     .arg(ipString))
                    .toStdString());
    }
}

quint8 GetIPTriplet(const QString &ipString, int part)
{
    const QString padded = PadIPString(ipString);
    CheckPaddedIPString(padded, ipString);
    if (part < 1 || part > kParts)
        return 0;
    return quint8(StrToInt(padded.mid((part - 1) * kPartDigits, kPartDigits).toStdString()));
}

int CountChar(const QString &text, QChar c)
{
    return int(text.count(c));
}

QString GetField(const QString &text, int index, QChar separator)
{
    if (index < 1)
        return QString();
    return text.section(separator, index - 1, index - 1);
}

bool IsDigitString(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString RemoveChars(const QString &text, const QString &chars)
{
    QString result = text;
    result.removeIf([&chars](QChar c) { return chars.contains(c); });
    return result;
}

} // namespace dialora
