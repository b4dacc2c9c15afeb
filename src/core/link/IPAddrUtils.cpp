/*
 * Turns dotted IPv4 texts into a fixed 12-digit form and checks it, with small text helpers doing
 * the splitting and counting. GetIPTriplet runs the whole path: PadIPString checks the shape and
 * pads each part, CheckPaddedIPString checks digits and ranges, and only then is the asked part
 * read. Shape faults raise EAssertionFailed, whose message gets the raising source file and line
 * appended.
 */
#include "link/IPAddrUtils.h"

#include <algorithm>

namespace dialora {

namespace {

constexpr std::size_t kMaxIPStringLength = 15;
constexpr std::size_t kPartDigits = 3;
constexpr int kParts = 4;
constexpr int kMaxPartValue = 255;

// With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
std::string_view sourceFileName(std::string_view path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Characters, not bytes: the limit and the message count what the user sees.
std::size_t characterCount(std::string_view utf8)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes,
    // counts as one.
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string quoted(std::string_view before, std::string_view ipString, std::string_view after = "]")
{
    std::string text(before);
    text.append(ipString).append(after);
    return text;
}

} // namespace

EAssertionFailed::EAssertionFailed(std::string_view message, const char *file, int line)
    : PlatformError(std::string(message) + " (" + std::string(sourceFileName(file)) + ", line "
                    + std::to_string(line) + ")")
{
}

std::string PadIPString(std::string_view ipString)
{
    const std::size_t length = characterCount(ipString);
    if (length > kMaxIPStringLength)
        throw EAssertionFailed(
            quoted("Illegal length for IPString![", ipString, "(" + std::to_string(length) + ")]"));
    if (CountChar(ipString, '.') != kParts - 1)
        throw EAssertionFailed(quoted("Must include exactly 3 dots! [", ipString));
    std::string padded;
    for (int index = 1; index <= kParts; ++index) {
        const std::string part = GetField(ipString, index, '.');
        // An empty part comes from two adjacent dots or from a leading or trailing dot, as in
        // "1.2.3.".
        if (part.empty() || part.size() > kPartDigits)
            throw PlatformError(quoted(
                "IPAddress must include 4 pieces of length 1..3. IPAddressString[", ipString));
        // A lone "0" passes; "01" or "007" fails.
        if (part.size() > 1 && part.front() == '0')
            throw PlatformError(quoted("Leading zero not allowed. IPAddressString[", ipString));
        padded.append(kPartDigits - part.size(), '0').append(part);
    }
    return padded;
}

void CheckPaddedIPString(std::string_view padded, std::string_view ipString)
{
    if (padded.size() != kParts * kPartDigits)
        throw EAssertionFailed(
            quoted("Illegal length for IPString![", ipString,
                   " (Length:" + std::to_string(characterCount(padded)) + ") ]"));
    for (int part = 0; part < kParts; ++part) {
        const std::string_view digits = padded.substr(part * kPartDigits, kPartDigits);
        // Digits are checked before StrToInt sees the chunk, so the conversion only meets 000 to
        // 999, and the range check below rejects values such as "256".
        if (!IsDigitString(digits))
            throw PlatformError(
                quoted("IP Address contains illegal symbols. IPAddressString[", ipString));
        if (StrToInt(digits) > kMaxPartValue)
            throw PlatformError(
                quoted("Triplets must be of range 0..255  IPAddressString[", ipString));
    }
}

std::uint8_t GetIPTriplet(std::string_view ipString, int part)
{
    const std::string padded = PadIPString(ipString);
    CheckPaddedIPString(padded, ipString);
    // The part number is checked after validation, so a bad address throws even when the part
    // number is out of range.
    if (part < 1 || part > kParts)
        return 0;
    // Part 2 of "010020001006" starts at (2 - 1) * 3 = 3 and gives "020", that is 20.
    return std::uint8_t(
        StrToInt(std::string_view(padded).substr((part - 1) * kPartDigits, kPartDigits)));
}

int CountChar(std::string_view text, char c)
{
    return int(std::count(text.begin(), text.end(), c));
}

std::string GetField(std::string_view text, int index, char separator)
{
    if (index < 1)
        return {};
    std::size_t start = 0;
    // Skips index - 1 separators; "a.b" asked for field 3 runs out of separators and gives the
    // empty text.
    for (int field = 1; field < index; ++field) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    // When no separator follows, find gives npos and the difference exceeds the rest, so substr
    // takes the text to its end.
    return std::string(text.substr(start, text.find(separator, start) - start));
}

bool IsDigitString(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string RemoveChars(std::string_view text, std::string_view chars)
{
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [chars](char c) { return chars.find(c) == std::string_view::npos; });
    return result;
}

} // namespace dialora
