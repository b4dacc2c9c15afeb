#pragma once

#include <QString>

#include <exception>

namespace dialora {

// The program's own error class: everything that reaches the application's error report as a
// message the user can read derives from it.
class PlatformError : public std::exception
{
public:
    explicit PlatformError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not convert to the number asked for.
class ConvertError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// Text to integer: optional blanks in front, an optional sign, then decimal digits, or
// hexadecimal digits after "$" or "0x". Nothing may follow. Throws ConvertError with
// "'<text>' is not a valid integer value" when the text is not such a number or is out of range.
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
// As StrToInt64, without a sign, over the whole unsigned 64-bit range.
quint64 StrToUInt64(const QString &text);

// The numbers the meter reads and writes follow the user's locale in one thing only: the
// decimal mark, ',' where the locale has a comma and '.' everywhere else. Digits are always
// ASCII and the sign always '-': a locale's own digits, minus sign or direction marks would
// refuse the host's values and make the gauge's texts unreadable in its fonts.
QChar DecimalMark();

// Text to a finite 64-bit float: optional blanks around it, a sign, ASCII digits with the
// decimal mark, an optional exponent; no grouping. Throws ConvertError with
// "'<text>' is not a valid floating point value" otherwise.
double StrToFloat(const QString &text);

// Fixed-point text with `digits` digits after the decimal mark; values with more than
// `precision` digits before the mark are written in scientific notation instead.
QString FloatToStrF(double value, int precision, int digits);

// A 64-bit float as text with up to 15 significant digits and the decimal mark (10/3 gives
// "3.33333333333333" or "3,33333333333333").
QString FloatToStr(double value);

} // namespace dialora
