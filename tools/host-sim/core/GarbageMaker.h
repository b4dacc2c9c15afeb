#pragma once
// The "garbage" fault: dresses each reply with noise. Per reply it picks one of:
//  - the clean reply,
//  - random bytes (NULs, ';', letters, digits, high bytes) before or after the reply,
//  - random bytes instead of the reply,
//  - the reply in lower case instead of it ("rx00-00000073.5;"),
//  - a reply of the wrong length instead of it (value too short or too long),
//  - stray ';' instead of it.
// Never more than two clean replies in a row, so every few replies carry garbage.

#include "Random.h"

#include <cstdint>
#include <string>

namespace obrin {

class GarbageMaker
{
public:
    enum class Kind { Clean, Before, After, Instead, LowerCase, WrongLength, StraySemicolons };

    explicit GarbageMaker(std::uint64_t seed)
        : m_random(seed)
    {
    }

    // The bytes to write for one reply.
    std::string dress(const std::string &reply);

    // The kind chosen by the latest dress().
    Kind lastKind() const { return m_lastKind; }

private:
    std::string randomBytes(int minimum, int maximum);

    Random m_random;
    int m_cleanInARow = 0;
    Kind m_lastKind = Kind::Clean;
};

} // namespace obrin
