/*
 * Builds and checks the protocol's fixed-width texts. Each text starts with a four-character
 * header: the command letter, 'X', '0' and the receiver digit. A reply adds an 11-character value
 * and ';'. A request adds only ';'. parseRequestBody reads a request without its ';'.
 * isWellFormedReply checks a full 16-byte reply.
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

QByteArray header(Command command, int receiver)
{
    QByteArray text;
    text.reserve(kReplyLength);
    text.append(commandLetter(command));
    text.append('X');
    text.append('0');
    // The receiver is clamped to 0..9, so the header always has exactly one digit.
    text.append(static_cast<char>('0' + (receiver < 0 ? 0 : receiver > 9 ? 9 : receiver)));
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QByteArray formatLevelValue(double dbm)
{
    // NaN is shown as zero, and values outside ±kMaxLevelMagnitude are clamped to the limit.
    if (std::isnan(dbm))
        dbm = 0.0;
    if (dbm > kMaxLevelMagnitude)
        dbm = kMaxLevelMagnitude;
    if (dbm < -kMaxLevelMagnitude)
        dbm = -kMaxLevelMagnitude;
    // The value is rounded to tenths before splitting. -73.46 gives llround(-734.6) = -735, then
    // "-", "00000073", ".5", so "-00000073.5". -0.04 rounds to 0 tenths and is shown with '+'.
    const long long tenths = std::llround(dbm * 10.0);
    const char sign = tenths < 0 ? '-' : '+';
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%08lld.%lld", sign, magnitude / 10, magnitude % 10);
    return QByteArray(buffer);
}

QByteArray formatFrequencyValue(std::uint64_t hertz)
{
    if (hertz > kMaxFrequency)
        hertz = kMaxFrequency;
    char buffer[32];
    // The value is zero-padded to 11 digits: 7074000 gives "00007074000".
    std::snprintf(buffer, sizeof buffer, "%011llu", static_cast<unsigned long long>(hertz));
    return QByteArray(buffer);
}

QByteArray formatLevelReply(int receiver, double dbm)
{
    return header(Command::Level, receiver) + formatLevelValue(dbm) + ';';
}

QByteArray formatFrequencyReply(int receiver, std::uint64_t hertz)
{
    return header(Command::Frequency, receiver) + formatFrequencyValue(hertz) + ';';
}

QByteArray formatRequest(const Request &request)
{
    return header(request.command, request.receiver) + ';';
}

std::optional<Request> parseRequestBody(QByteArrayView body)
{
    // The body is the four bytes before ';'. The receiver digit must be below kReceiverCount, so
    // with four receivers "RX03" passes and "RX04" fails.
    if (body.size() != 4 || body[1] != 'X' || body[2] != '0')
        return std::nullopt;
    Request request;
    if (body[0] == 'R')
        request.command = Command::Level;
    else if (body[0] == 'F')
        request.command = Command::Frequency;
    else
        return std::nullopt;
    if (body[3] < '0' || body[3] >= '0' + kReceiverCount)
        return std::nullopt;
    request.receiver = body[3] - '0';
    return request;
}

bool isWellFormedReply(QByteArrayView bytes)
{
    // Here any digit 0..9 is accepted as the receiver, unlike parseRequestBody; position 15 must
    // be the closing ';'.
    if (bytes.size() != kReplyLength || bytes[1] != 'X' || bytes[2] != '0' || !isDigit(bytes[3])
        || bytes[15] != ';')
        return false;
    const QByteArrayView value = bytes.sliced(4, kValueLength);
    if (bytes[0] == 'F') {
        for (char c : value)
            if (!isDigit(c))
                return false;
        return true;
    }
    // A level value has its sign at index 0, '.' at index 9 and digits everywhere else.
    if (bytes[0] != 'R' || (value[0] != '-' && value[0] != '+') || value[9] != '.')
        return false;
    for (int i = 1; i < kValueLength; ++i)
        if (i != 9 && !isDigit(value[i]))
            return false;
    return true;
}

} // namespace obrin
