/*
 * Converts between text and numbers without Qt. The integer readers share parseInteger, which
 * reads the sign, a "$" or "0x" prefix and the digits with an overflow check, and toSigned narrows
 * the result. Float reading and writing use from_chars and to_chars, with the decimal mark coming
 * from a function the front end registers through SetDecimalMarkSource.
 */
#include "numeric/Convert.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace dialora {

namespace {

[[noreturn]] void throwNotAnInteger(std::string_view text)
{
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// The value of a decimal or hexadecimal digit, -1 for any other character.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct ParsedInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Reads the sign, the radix prefix and the digits; the callers check the range.
ParsedInteger parseInteger(std::string_view text, bool allowSign)
{
    std::size_t pos = 0;
    // Only spaces are skipped, and only in front; anything after the digits fails the digit check.
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    ParsedInteger result;
    if (allowSign && pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        result.negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0'
               && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // A bare sign, "$" or "0x" leaves no digits and is refused; "0" alone reads as decimal, since
    // the prefix test needs a second character.
    if (pos == text.size())
        throwNotAnInteger(text);
    constexpr std::uint64_t maxValue = std::numeric_limits<std::uint64_t>::max();
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos]);
        if (digit < 0 || digit >= base)
            throwNotAnInteger(text);
        // Checked before multiplying, so magnitude * base + digit never wraps past 2^64 - 1.
        if (result.magnitude > (maxValue - std::uint64_t(digit)) / std::uint64_t(base))
            throwNotAnInteger(text);
        result.magnitude = result.magnitude * std::uint64_t(base) + std::uint64_t(digit);
    }
    return result;
}

template <typename Signed>
Signed toSigned(std::string_view text)
{
    const ParsedInteger parsed = parseInteger(text, true);
    // A negative value reaches one further: for int, "-2147483648" passes and "2147483648" is
    // refused.
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<Signed>::max()) + (parsed.negative ? 1 : 0);
    if (parsed.magnitude > limit)
        throwNotAnInteger(text);
    // Negating magnitude - 1 and then subtracting 1 builds the minimum without negating 2^63,
    // which int64_t cannot hold.
    return parsed.negative ? Signed(-std::int64_t(parsed.magnitude - 1) - 1)
                           : Signed(parsed.magnitude);
}

// Atomic because the source may be registered while other threads read the mark; it is nullptr
// until then, which gives '.'.
std::atomic<DecimalMarkSource> decimalMarkSource{nullptr};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Text written with '.', given the user's decimal mark.
std::string withDecimalMark(std::string text)
{
    const char mark = DecimalMark();
    if (mark != '.')
        std::replace(text.begin(), text.end(), '.', mark);
    return text;
}

template <typename... Format>
std::string floatText(double value, Format... format)
{
    char buffer[400]; // the longest fixed-point double with a few digits after the mark
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    // If to_chars runs out of room, the result is an empty text rather than a cut number.
    if (error != std::errc())
        return {};
    return withDecimalMark(std::string(buffer, end));
}

} // namespace

std::string UserMessageOf(const std::exception_ptr &error)
{
    try {
        // Only PlatformError and its subclasses carry a message for the user; any other exception
        // gives an empty text.
        std::rethrow_exception(error);
    } catch (const PlatformError &known) {
        return known.message();
    } catch (...) {
        return {};
    }
}

int StrToInt(std::string_view text)
{
    return toSigned<int>(text);
}

std::int64_t StrToInt64(std::string_view text)
{
    return toSigned<std::int64_t>(text);
}

std::uint64_t StrToUInt64(std::string_view text)
{
    return parseInteger(text, false).magnitude;
}

char DecimalMark()
{
    const DecimalMarkSource source = decimalMarkSource.load();
    return source && source() == ',' ? ',' : '.';
}

void SetDecimalMarkSource(DecimalMarkSource source)
{
    decimalMarkSource.store(source);
}

double StrToFloat(std::string_view text)
{
    const char mark = DecimalMark();
    std::string plain(trimmed(text));
    bool ok = !plain.empty();
    // Every character must be a digit, a sign, an exponent letter or the user's mark, which
    // becomes '.' for from_chars. With ',' as the mark, a '.' is refused, so "1.5" is not read.
    for (char &c : plain) {
        ok = ok
            && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E'
                || c == mark);
        if (c == mark)
            c = '.';
    }
    // from_chars takes no plus sign of its own; a second sign after it stays refused.
    const std::size_t start = plain.size() > 1 && plain[0] == '+' && plain[1] != '-' ? 1 : 0;
    double value = 0;
    if (ok) {
        const char *end = plain.data() + plain.size();
        const auto [stop, error] = std::from_chars(plain.data() + start, end, value);
        // The whole text must be used up: "1-2" stops at the '-' and is refused.
        ok = error == std::errc() && stop == end;
    }
    if (!ok || !std::isfinite(value))
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string FloatToStrF(double value, int precision, int digits)
{
    // With precision 4, 123456 is written with 4 significant digits as "1.235e+05", while 1234.5
    // with digits 2 stays fixed as "1234.50"; non-finite values take the fixed path.
    if (std::isfinite(value) && std::abs(value) >= std::pow(10.0, precision))
        return floatText(value, std::chars_format::general, precision);
    return floatText(value, std::chars_format::fixed, digits);
}

std::string FloatToStr(double value)
{
    return floatText(value, std::chars_format::general, 15);
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte,
            // so 0xE9 becomes 0xC3 0xA9.
            utf8 += char(0xC0 | (byte >> 6));
            utf8 += char(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

} // namespace dialora
