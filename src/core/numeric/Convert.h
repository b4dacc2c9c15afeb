#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace dialora {

// The program's own error class: everything that reaches the application's error report as a
// message the user can read derives from it. Messages are UTF-8.
class PlatformError : public std::exception
{
public:
    explicit PlatformError(std::string message)
        : m_message(std::move(message))
    {
    }
    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// What an error that a handler let escape says to the user: the message of the program's own
// errors; others carry none meant for the user and say nothing.
std::string UserMessageOf(const std::exception_ptr &error);

// A text that does not convert to the number asked for.
class ConvertError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// Text to integer: optional blanks in front, an optional sign, then decimal digits, or
// hexadecimal digits after "$" or "0x". Nothing may follow. Throws ConvertError with
// "'<text>' is not a valid integer value" when the text is not such a number or is out of range.
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
// As StrToInt64, without a sign, over the whole unsigned 64-bit range.
std::uint64_t StrToUInt64(std::string_view text);

// The numbers the meter reads and writes follow the user's locale in one thing only: the
// decimal mark, ',' where the locale has a comma and '.' everywhere else. Digits are always
// ASCII and the sign always '-': a locale's own digits, minus sign or direction marks would
// refuse the host's values and make the gauge's texts unreadable in its fonts.
char DecimalMark();
// Where the decimal mark comes from: the platform's front end names the function that asks
// the user's locale. Without one, and when it answers anything but ',', the mark is '.'.
using DecimalMarkSource = char (*)();
void SetDecimalMarkSource(DecimalMarkSource source);

// Text to a finite 64-bit float: optional blanks around it, a sign, ASCII digits with the
// decimal mark, an optional exponent; no grouping. Throws ConvertError with
// "'<text>' is not a valid floating point value" otherwise.
double StrToFloat(std::string_view text);

// Fixed-point text with `digits` digits after the decimal mark; values with more than
// `precision` digits before the mark are written in scientific notation instead.
std::string FloatToStrF(double value, int precision, int digits);

// A 64-bit float as text with up to 15 significant digits and the decimal mark (10/3 gives
// "3.33333333333333" or "3,33333333333333").
std::string FloatToStr(double value);

// Bytes of a single-byte text (ISO 8859-1, as the host writes its values) as UTF-8.
std::string Latin1ToUtf8(std::string_view text);

} // namespace dialora
