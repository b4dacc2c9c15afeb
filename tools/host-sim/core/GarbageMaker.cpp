/*
 * Picks, for each reply, how the garbage fault disguises it, drawing every random choice from the
 * maker's own Random.
 */
#include "GarbageMaker.h"

#include <algorithm>

namespace obrin {

namespace {

std::string lowerCase(std::string text)
{
    // Only ASCII capitals change; other bytes, including high ones, pass through.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

} // namespace

std::string GarbageMaker::randomBytes(int minimum, int maximum)
{
    static constexpr char kAlphabet[] = {'\0', '\0', ';',  ';',    'R',    'X',   'F', 'r',
                                         'x',  'f',  '0',  '1',    '7',    '9',   '-', '.',
                                         ' ',  '\n', '\r', '\x7f', '\xff', '\x80'};
    const int count = m_random.between(minimum, maximum);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // About 30% of the bytes are any value 0..255; the rest come from the alphabet, which
        // repeats NUL and ';' to make them likelier.
        if (m_random.chance(0.3))
            bytes += static_cast<char>(m_random.between(0, 255));
        else
            bytes += kAlphabet[m_random.between(0, int(sizeof kAlphabet) - 1)];
    }
    return bytes;
}

std::string GarbageMaker::dress(const std::string &reply)
{
    Kind kind = Kind::Clean;
    // Garbage is chosen with probability 0.6 and forced after two clean replies in a row.
    // between(1, 6) picks one of the six non-clean kinds by their enum order.
    if (m_cleanInARow >= 2 || m_random.chance(0.6))
        kind = static_cast<Kind>(m_random.between(1, 6));
    m_cleanInARow = kind == Kind::Clean ? m_cleanInARow + 1 : 0;
    m_lastKind = kind;

    switch (kind) {
    case Kind::Clean:
        return reply;
    case Kind::Before:
        return randomBytes(1, 12) + reply;
    case Kind::After:
        return reply + randomBytes(1, 12);
    case Kind::Instead:
        return randomBytes(1, 24);
    case Kind::LowerCase:
        return lowerCase(reply);
    case Kind::WrongLength: {
        std::string wrong = reply;
        // Erasing only when the reply is longer than 8 bytes leaves at least 4 bytes after the
        // cut; otherwise 1 to 4 '0' bytes are inserted at offset 4.
        if (wrong.size() > 8 && m_random.chance(0.5))
            wrong.erase(4, static_cast<std::size_t>(m_random.between(1, 4))); // too short
        else
            wrong.insert(4, static_cast<std::size_t>(m_random.between(1, 4)), '0'); // too long
        return wrong;
    }
    case Kind::StraySemicolons:
        return std::string(static_cast<std::size_t>(m_random.between(1, 3)), ';');
    }
    // Reached only if kind held a value outside the enumerators.
    return reply;
}

} // namespace obrin
