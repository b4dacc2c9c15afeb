// Parsing and validation of dotted address texts: the 12-digit form, every error with its
// exact text and kind, and the small text helpers.
#include "link/IPAddrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialora {
namespace {

// What a call raised: its message and whether it was an assertion failure, whose message
// carries the place it was raised.
struct Raised {
    // The message as the exception reports it; for an assertion it ends with the place it was
    // raised.
    std::string message;
    // True when the call raised EAssertionFailed, false when it raised PlatformError.
    bool assertion;
};

// Runs the call and turns the first of the two exception types it raises into a Raised; an empty
// result means the call returned normally, and any other exception type passes through to the
// test.
std::optional<Raised> raisedBy(const std::function<void()> &call)
{
    try {
        // EAssertionFailed is caught before PlatformError, so an assertion failure is reported as
        // an assertion.
        call();
    } catch (const EAssertionFailed &failure) {
        return Raised{failure.message(), true};
    } catch (const PlatformError &error) {
        return Raised{error.message(), false};
    }
    return std::nullopt;
}

// An assertion's text followed by the place in IPAddrUtils.cpp.
bool isAssertionText(const std::string &message, const std::string &text)
{
    // The message must start with the expected text exactly; only what follows it is allowed to
    // vary.
    if (message.compare(0, text.size(), text) != 0)
        return false;
    // The place: " (IPAddrUtils.cpp, line <digits>)".
    const std::string_view prefix = " (IPAddrUtils.cpp, line ";
    const std::string_view place = std::string_view(message).substr(text.size());
    if (!place.starts_with(prefix) || !place.ends_with(')'))
        return false;
    // The text between the prefix and the closing parenthesis; in the example above this is "42".
    const std::string_view line = place.substr(prefix.size(), place.size() - prefix.size() - 1);
    return !line.empty()
        && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct ErrorCase {
    // Names the case in failure messages.
    const char *name;
    // The call expected to raise; cases build it from a lambda so the argument is bound in
    // advance.
    std::function<void()> call;
    // Which of the two exception types the call must raise.
    bool assertion;
    // For a PlatformError this is the exact message; for an assertion it is only the text before
    // the place.
    std::string text;
};

// Checks each case in order; because ASSERT_TRUE returns from this function, a case that raises
// nothing stops the cases after it.
void expectErrors(const std::vector<ErrorCase> &cases)
{
    for (const ErrorCase &c : cases) {
        const std::optional<Raised> raised = raisedBy(c.call);
        ASSERT_TRUE(raised.has_value()) << c.name;
        EXPECT_EQ(raised->assertion, c.assertion) << c.name;
        // Assertion messages carry a line number that changes with the source, so they are matched
        // by isAssertionText rather than by equality.
        if (c.assertion)
            EXPECT_TRUE(isAssertionText(raised->message, c.text))
                << c.name << ": " << raised->message;
        else
            EXPECT_EQ(raised->message, c.text) << c.name;
    }
}

TEST(PadIPString, PadsEveryPartToThreeDigits)
{
    const struct {
        const char *address;
        const char *padded;
    } cases[] = {
        {"10.20.1.6", "010020001006"},
        {"0.0.0.0", "000000000000"},
        {"255.255.255.255", "255255255255"},
        {"1.22.333.4", "001022333004"}, // the range is CheckPaddedIPString's to check
        {"a.b.c.d", "00a00b00c00d"},    // so are the characters
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadIPString(c.address), c.padded) << c.address;
}

TEST(PadIPString, RejectsTextsOfTheWrongShape)
{
    // Builds a call that pads the given text, so each case below can be run later through
    // raisedBy.
    const auto pad = [](const char *text) { return [text] { PadIPString(text); }; };
    // The checks run in a fixed order: length over 15 first, then exactly three dots (both
    // assertions), then each part in turn for a length of 1 to 3 and then for a leading zero (both
    // PlatformErrors). This is why "1234.01.1.1" reports the length of its first part and never
    // reaches the leading zero in its second.
    expectErrors({
        {"16 characters", pad("1234.1234.1234.1"), true,
         "Illegal length for IPString![1234.1234.1234.1(16)]"},
        {"length comes before the dots", pad("1234567890123456"), true,
         "Illegal length for IPString![1234567890123456(16)]"},
        {"a %2 in the text stays as typed", pad("%2%2%2%2%2%2%2%2"), true,
         "Illegal length for IPString![%2%2%2%2%2%2%2%2(16)]"},
        {"two dots", pad("10.20.1"), true, "Must include exactly 3 dots! [10.20.1]"},
        {"four dots", pad("1.2.3.4.5"), true, "Must include exactly 3 dots! [1.2.3.4.5]"},
        {"empty text", pad(""), true, "Must include exactly 3 dots! []"},
        {"empty part inside", pad("1..2.3"), false,
         "IPAddress must include 4 pieces of length 1..3. IPAddressString[1..2.3]"},
        {"empty last part", pad("1.2.3."), false,
         "IPAddress must include 4 pieces of length 1..3. IPAddressString[1.2.3.]"},
        {"empty first part", pad(".1.2.3"), false,
         "IPAddress must include 4 pieces of length 1..3. IPAddressString[.1.2.3]"},
        {"part of four", pad("1.2.3333.4"), false,
         "IPAddress must include 4 pieces of length 1..3. IPAddressString[1.2.3333.4]"},
        {"leading zero", pad("10.20.01.6"), false,
         "Leading zero not allowed. IPAddressString[10.20.01.6]"},
        {"double zero", pad("00.1.1.1"), false,
         "Leading zero not allowed. IPAddressString[00.1.1.1]"},
        {"an earlier part's length wins", pad("1234.01.1.1"), false,
         "IPAddress must include 4 pieces of length 1..3. IPAddressString[1234.01.1.1]"},
    });
}

// A padded text of 12 ASCII digits whose every triplet is at most 255 passes; the second argument
// is only used in the messages.
TEST(CheckPaddedIPString, AcceptsFourPartsUpTo255)
{
    for (const char *padded : {"000000000000", "255255255255", "010020001006"})
        EXPECT_FALSE(raisedBy([padded] { CheckPaddedIPString(padded, "s"); }).has_value())
            << padded;
}

TEST(CheckPaddedIPString, RejectsWrongLengthSymbolsAndRange)
{
    const auto check = [](const char *padded, const char *address) {
        return [padded, address] { CheckPaddedIPString(padded, address); };
    };
    // A length other than 12 is an assertion that shows the address and the length; bad symbols
    // and triplets above 255 are PlatformErrors. The triplets are checked left to right and the
    // first bad one decides the error, so "256a01001001" reports the range and "0a1256001001"
    // reports the symbol.
    expectErrors({
        {"eleven digits", check("01002000100", "10.20.1.6x"), true,
         "Illegal length for IPString![10.20.1.6x (Length:11) ]"},
        {"thirteen digits", check("0100200010060", "any"), true,
         "Illegal length for IPString![any (Length:13) ]"},
        {"empty", check("", ""), true, "Illegal length for IPString![ (Length:0) ]"},
        {"letters", check("00a00b00c00d", "a.b.c.d"), false,
         "IP Address contains illegal symbols. IPAddressString[a.b.c.d]"},
        {"a sign", check("0-1002003004", "-1.2.3.4"), false,
         "IP Address contains illegal symbols. IPAddressString[-1.2.3.4]"},
        {"a blank", check("001002003 04", "1.2.3. 4"), false,
         "IP Address contains illegal symbols. IPAddressString[1.2.3. 4]"},
        {"256 first", check("256001001001", "256.1.1.1"), false,
         "Triplets must be of range 0..255  IPAddressString[256.1.1.1]"},
        {"999 last", check("001001001999", "1.1.1.999"), false,
         "Triplets must be of range 0..255  IPAddressString[1.1.1.999]"},
        {"parts in order: range before a later symbol", check("256a01001001", "x"), false,
         "Triplets must be of range 0..255  IPAddressString[x]"},
        {"parts in order: symbol before a later range", check("0a1256001001", "y"), false,
         "IP Address contains illegal symbols. IPAddressString[y]"},
        {"a %1 in the address stays as typed", check("0%10%2003004", "%1.%2.3.4"), false,
         "IP Address contains illegal symbols. IPAddressString[%1.%2.3.4]"},
    });
}

TEST(GetIPTriplet, GivesEachPartAfterCheckingTheWhole)
{
    const std::string address = "192.168.0.255";
    const struct {
        int part;
        int value;
    } cases[] = {{1, 192}, {2, 168}, {3, 0}, {4, 255}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(GetIPTriplet(address, c.part), c.value) << "part " << c.part;
}

TEST(GetIPTriplet, RaisesForABadAddressWhateverThePart)
{
    // The address is checked before the part number is used, so "1.2.3" raises the three-dots
    // assertion even though part 7 is also out of range.
    expectErrors({
        {"range", [] { GetIPTriplet("256.1.1.1", 1); }, false,
         "Triplets must be of range 0..255  IPAddressString[256.1.1.1]"},
        {"part number out of range", [] { GetIPTriplet("1.2.3", 7); }, true,
         "Must include exactly 3 dots! [1.2.3]"},
        {"leading zero", [] { GetIPTriplet("1.2.3.04", 4); }, false,
         "Leading zero not allowed. IPAddressString[1.2.3.04]"},
    });
}

TEST(IPTextHelpers, CountChar)
{
    // Every occurrence is counted, adjacent ones included, so "...." gives 4.
    EXPECT_EQ(CountChar("1.2.3.4", '.'), 3);
    EXPECT_EQ(CountChar("....", '.'), 4);
    EXPECT_EQ(CountChar("1234", '.'), 0);
    EXPECT_EQ(CountChar("", '.'), 0);
}

TEST(IPTextHelpers, GetField)
{
    // GetField counts fields from 1. Index 0, or an index past the last field, gives an empty
    // field, and two separators in a row give an empty field between them, so field 2 of "1..2" is
    // "" and field 3 is "2".
    const struct {
        const char *text;
        int index;
        const char *field;
    } cases[] = {
        {"a.bb.ccc", 1, "a"}, {"a.bb.ccc", 2, "bb"}, {"a.bb.ccc", 3, "ccc"}, {"a.bb.ccc", 4, ""},
        {"a.bb.ccc", 0, ""},  {"1..2", 2, ""},       {"1..2", 3, "2"},       {"", 1, ""},
        {"abc", 1, "abc"},    {".x.", 1, ""},        {".x.", 3, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetField(c.text, c.index, '.'), c.field) << c.text << " field " << c.index;
}

TEST(IPTextHelpers, IsDigitString)
{
    // Only the ASCII digits 0 to 9 count, and empty text counts as digits.
    const struct {
        std::string text;
        bool digits;
    } cases[] = {
        {"0123456789", true}, {"", true},     {"12a", false},          {" 1", false},
        {"-1", false},        {"1.2", false}, {"\xEF\xBC\x91", false}, // a full-width 1 is a digit, but not 0 to 9
        {"\xD9\xA1", false},                                           // nor is an Arabic-Indic 1
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsDigitString(c.text), c.digits) << c.text;
}

TEST(IPTextHelpers, RemoveChars)
{
    // Every occurrence of any character in the second argument is removed; an empty set leaves the
    // text as it is.
    EXPECT_EQ(RemoveChars("1.2.3.4", "."), "1234");
    EXPECT_EQ(RemoveChars("a-b_c-", "-_"), "abc");
    EXPECT_EQ(RemoveChars("abc", ""), "abc");
    EXPECT_EQ(RemoveChars("...", "."), "");
}

} // namespace
} // namespace dialora
