/*
 * Builds and checks the protocol texts. Every request and reply starts with a four-byte header:
 * the command letter, "X0" and the receiver digit. The formatters then add the 11-character value
 * and ';'. Request parsing and reply validation test the same fixed positions, so a change to the
 * format here needs the same change in both checks.
 */
#include "ReplyFormat.h"

#include <cmath>
#include <cstdio>

namespace obrin {

namespace {

char commandLetter(Command command)
{
    return command == Command::Level ? 'R' : 'F';
}

std::string header(Command command, int receiver)
{
    std::string text;
    text.reserve(kReplyLength);
    text += commandLetter(command);
    text += "X0";
    // The receiver is clamped to one digit so the header stays four bytes long; for example -2
    // gives '0' and 12 gives '9', although only 0..3 parse back.
    text += static_cast<char>('0' + (receiver < 0 ? 0 : receiver > 9 ? 9 : receiver));
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string formatLevelValue(double dbm)
{
    if (std::isnan(dbm))
        dbm = 0.0;
    if (dbm > kMaxLevelMagnitude)
        dbm = kMaxLevelMagnitude;
    if (dbm < -kMaxLevelMagnitude)
        dbm = -kMaxLevelMagnitude;
    // Example: -73.46 becomes -734.6 and rounds to -735 tenths, which gives '-', 73 before the
    // point and 5 after, so "-00000073.5". The clamp keeps the magnitude at or below 999999999
    // tenths, so the eight digits always fit. -0.04 rounds to 0 tenths and gets '+'.
    const long long tenths = std::llround(dbm * 10.0);
    const char sign = tenths < 0 ? '-' : '+';
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%08lld.%lld", sign, magnitude / 10, magnitude % 10);
    return buffer;
}

std::string formatFrequencyValue(std::uint64_t hertz)
{
    if (hertz > kMaxFrequency)
        hertz = kMaxFrequency;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%011llu", static_cast<unsigned long long>(hertz));
    return buffer;
}

std::string formatLevelReply(int receiver, double dbm)
{
    return header(Command::Level, receiver) + formatLevelValue(dbm) + ';';
}

std::string formatFrequencyReply(int receiver, std::uint64_t hertz)
{
    return header(Command::Frequency, receiver) + formatFrequencyValue(hertz) + ';';
}

std::string formatRequest(const Request &request)
{
    return header(request.command, request.receiver) + ';';
}

std::optional<Request> parseRequestBody(std::string_view body)
{
    if (body.size() != 4 || body[1] != 'X' || body[2] != '0')
        return std::nullopt;
    Request request;
    if (body[0] == 'R')
        request.command = Command::Level;
    else if (body[0] == 'F')
        request.command = Command::Frequency;
    else
        return std::nullopt;
    // The digit must be below '0' + kReceiverCount, so "RX04" is rejected.
    if (body[3] < '0' || body[3] >= '0' + kReceiverCount)
        return std::nullopt;
    request.receiver = body[3] - '0';
    return request;
}

bool isWellFormedReply(std::string_view bytes)
{
    if (bytes.size() != kReplyLength || bytes[1] != 'X' || bytes[2] != '0' || !isDigit(bytes[3])
        || bytes[15] != ';')
        return false;
    const std::string_view value = bytes.substr(4, kValueLength);
    if (bytes[0] == 'F') {
        for (char c : value)
            if (!isDigit(c))
                return false;
        return true;
    }
    // In a level value the sign is at index 0 and the point at index 9; indices 1..8 and 10 must
    // be digits.
    if (bytes[0] != 'R' || (value[0] != '-' && value[0] != '+') || value[9] != '.')
        return false;
    for (int i = 1; i < kValueLength; ++i)
        if (i != 9 && !isDigit(value[i]))
            return false;
    return true;
}

} // namespace obrin
