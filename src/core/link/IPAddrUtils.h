#pragma once

#include "numeric/Convert.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dialora {

// A broken assumption about a caller's input. Like the platform's assertions, the message ends
// with where it was raised, e.g. "Must include exactly 3 dots! [1.2] (IPAddrUtils.cpp, line N)".
class EAssertionFailed : public PlatformError
{
public:
    // The built-ins give the caller's place like std::source_location, which clang 14 with
    // this standard library does not have; the fuzz build needs clang.
    explicit EAssertionFailed(std::string_view message, const char *file = __builtin_FILE(),
                              int line = __builtin_LINE());
};

// Parsing and validation of dotted IPv4 address texts such as "192.168.1.20", in UTF-8. The
// checks raise EAssertionFailed for a text of the wrong shape and PlatformError for a wrong
// part.

// The 12-digit form of a dotted address: every part left-padded with zeros to three digits,
// without the dots ("10.20.1.6" gives "010020001006"). Rejects a text longer than 15
// characters, one without exactly three dots, an empty or over-long part and a part with a
// leading zero. Does not look at the characters themselves: that is CheckPaddedIPString's job.
std::string PadIPString(std::string_view ipString);

// Checks the 12-digit form `padded` made from `ipString` (named in the messages): four parts
// of digits only, each 0 to 255.
void CheckPaddedIPString(std::string_view padded, std::string_view ipString);

// Part 1 to 4 of a dotted address as a number, after checking the whole address; any other
// part number gives 0.
std::uint8_t GetIPTriplet(std::string_view ipString, int part);

int CountChar(std::string_view text, char c);
// The field `index` (from 1) between `separator`s; empty when the text has fewer fields.
std::string GetField(std::string_view text, int index, char separator);
// True when every character is 0 to 9, so also for the empty text.
bool IsDigitString(std::string_view text);
// The text without any of the (ASCII) characters in `chars`.
std::string RemoveChars(std::string_view text, std::string_view chars);

} // namespace dialora
