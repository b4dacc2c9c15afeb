/*
 * The Qt counterpart of the plain conversions: the same integer parsing over QString. The decimal
 * mark is read from the default QLocale on every call, and floats are read and written through the
 * C locale, so only the mark follows the user.
 */
#include "platform/Convert.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace dialora {

namespace {

[[noreturn]] void throwNotAnInteger(const QString &text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The value of a decimal or hexadecimal digit, -1 for any other character.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

struct ParsedInteger {
    bool negative = false;
    quint64 magnitude = 0;
};

// Reads the sign, the radix prefix and the digits; the callers check the range.
ParsedInteger parseInteger(const QString &text, bool allowSign)
{
    qsizetype pos = 0;
    // Only leading spaces are skipped; trailing text of any kind fails the digit check.
    while (pos < text.size() && text.at(pos) == u' ')
        ++pos;
    ParsedInteger result;
    if (allowSign && pos < text.size() && (text.at(pos) == u'-' || text.at(pos) == u'+')) {
        result.negative = text.at(pos) == u'-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text.at(pos) == u'$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text.at(pos) == u'0'
               && (text.at(pos + 1) == u'x' || text.at(pos + 1) == u'X')) {
        base = 16;
        pos += 2;
    }
    if (pos == text.size())
        throwNotAnInteger(text);
    constexpr quint64 maxValue = std::numeric_limits<quint64>::max();
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text.at(pos));
        if (digit < 0 || digit >= base)
            throwNotAnInteger(text);
        // Checked before multiplying, so the magnitude never wraps past 2^64 - 1.
        if (result.magnitude > (maxValue - quint64(digit)) / quint64(base))
            throwNotAnInteger(text);
        result.magnitude = result.magnitude * quint64(base) + quint64(digit);
    }
    return result;
}

template <typename Signed>
Signed toSigned(const QString &text)
{
    const ParsedInteger parsed = parseInteger(text, true);
    const quint64 limit = quint64(std::numeric_limits<Signed>::max()) + (parsed.negative ? 1 : 0);
    if (parsed.magnitude > limit)
        throwNotAnInteger(text);
    // The minimum, "-9223372036854775808" for qint64, is built from magnitude - 1 so that 2^63 is
    // never negated.
    return parsed.negative ? Signed(-qint64(parsed.magnitude - 1) - 1) : Signed(parsed.magnitude);
}

} // namespace

int StrToInt(const QString &text)
{
    return toSigned<int>(text);
}

qint64 StrToInt64(const QString &text)
{
    return toSigned<qint64>(text);
}

quint64 StrToUInt64(const QString &text)
{
    return parseInteger(text, false).magnitude;
}

QChar DecimalMark()
{
    const QString mark = QLocale().decimalPoint();
    // Any locale mark other than a comma gives '.'.
    return mark == QLatin1String(",") ? u',' : u'.';
}

double StrToFloat(const QString &text)
{
    const QChar mark = DecimalMark();
    QString plain = text.trimmed();
    bool ok = true;
    // Only digits, signs, exponent letters and the user's mark pass. The mark becomes '.' for the
    // C locale, so with a comma mark a '.' is refused.
    for (QChar &c : plain) {
        ok = ok
            && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E'
                || c == mark);
        if (c == mark)
            c = u'.';
    }
    const double value = ok ? QLocale::c().toDouble(plain, &ok) : 0.0;
    if (!ok || !std::isfinite(value))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

namespace {

// Text written with the C locale's '.', given the user's decimal mark.
QString withDecimalMark(QString text)
{
    const QChar mark = DecimalMark();
    if (mark != u'.')
        text.replace(u'.', mark);
    return text;
}

} // namespace

QString FloatToStrF(double value, int precision, int digits)
{
    const QLocale c = QLocale::c();
    // Values from 10^precision up are written with `precision` significant digits; the finite
    // check sends infinities and NaN to the fixed branch.
    if (std::isfinite(value) && std::abs(value) >= std::pow(10.0, precision))
        return withDecimalMark(c.toString(value, 'g', precision));
    return withDecimalMark(c.toString(value, 'f', digits));
}

QString FloatToStr(double value)
{
    return withDecimalMark(QLocale::c().toString(value, 'g', 15));
}

} // namespace dialora
