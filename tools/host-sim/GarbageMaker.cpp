/*
 * Turns a correct reply into a misbehaving one for the garbage fault mode. dress() picks a kind of
 * damage at random and keeps a count of clean replies in a row. randomBytes supplies the noise,
 * drawn partly from a fixed alphabet and partly from any byte value.
 */
#include "GarbageMaker.h"

namespace obrin {

QByteArray GarbageMaker::randomBytes(int minimum, int maximum)
{
    static constexpr char kAlphabet[] = {'\0', '\0', ';',  ';',    'R',    'X',   'F', 'r',
                                         'x',  'f',  '0',  '1',    '7',    '9',   '-', '.',
                                         ' ',  '\n', '\r', '\x7f', '\xff', '\x80'};
    // The count of bytes is drawn between minimum and maximum; with a chance of 0.3 each byte is a
    // random value 0..255, otherwise a random entry of kAlphabet.
    const int count = m_random.between(minimum, maximum);
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (m_random.chance(0.3))
            bytes.append(static_cast<char>(m_random.between(0, 255)));
        else
            bytes.append(kAlphabet[m_random.between(0, int(sizeof kAlphabet) - 1)]);
    }
    return bytes;
}

QByteArray GarbageMaker::dress(const QByteArray &reply)
{
    Kind kind = Kind::Clean;
    // A kind numbered 1..6 is drawn when two replies in a row stayed clean, or otherwise with
    // chance 0.6; the reply stays clean in the remaining cases.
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
        return reply.toLower();
    case Kind::WrongLength: {
        QByteArray wrong = reply;
        // Position 4 is just past the four-character header. For a 16-byte reply, removing 1..4
        // bytes gives 12..15 bytes, and inserting 1..4 '0' characters gives 17..20. Removal is
        // only tried on replies longer than 8 bytes.
        if (wrong.size() > 8 && m_random.chance(0.5))
            wrong.remove(4, m_random.between(1, 4)); // too short
        else
            wrong.insert(4, QByteArray(m_random.between(1, 4), '0')); // too long
        return wrong;
    }
    case Kind::StraySemicolons:
        return QByteArray(m_random.between(1, 3), ';');
    }
    return reply;
}

} // namespace obrin
