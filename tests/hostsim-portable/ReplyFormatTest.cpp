/*
 * Checks the fixed-width text of the host's protocol. Levels are a sign, eight integer digits, a
 * point and one decimal, and frequencies are eleven zero-padded digits, both clamped to what fits.
 * Replies are "RX" or "FX", a two-digit receiver, the value and ';'; requests are the same prefix
 * and receiver with ';'. Request bodies must be exactly four characters, and isWellFormedReply
 * refuses near-miss replies.
 */
#include "ReplyFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

using namespace obrin;

namespace {

struct LevelCase {
    double dbm;
    const char *value;
};

class LevelValueTest : public ::testing::TestWithParam<LevelCase>
{ };

TEST_P(LevelValueTest, FormatsElevenCharacters)
{
    const LevelCase &c = GetParam();
    const std::string value = formatLevelValue(c.dbm);
    EXPECT_EQ(value, c.value) << "for " << c.dbm;
    // The level value is always kValueLength characters, 11 as the table shows, whatever the
    // input.
    EXPECT_EQ(std::ssize(value), kValueLength);
}

// Rounding is to one decimal with halves going away from zero (-7.25 gives -7.3), values that
// round to zero get '+', values beyond ±99999999.9 are clamped, and NaN is written as +0.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelValueTest,
    ::testing::Values(LevelCase{-73.5, "-00000073.5"}, LevelCase{-130.0, "-00000130.0"},
                      LevelCase{0.0, "+00000000.0"}, LevelCase{-0.0, "+00000000.0"},
                      LevelCase{-0.04, "+00000000.0"}, // rounds to zero: no minus sign
                      LevelCase{-7.25, "-00000007.3"}, // halves round away from zero
                      LevelCase{-7.24, "-00000007.2"}, LevelCase{-0.25, "-00000000.3"},
                      LevelCase{7.25, "+00000007.3"}, LevelCase{-105.0, "-00000105.0"},
                      LevelCase{-40.0, "-00000040.0"}, LevelCase{12.34, "+00000012.3"},
                      LevelCase{-99999999.9, "-99999999.9"}, LevelCase{99999999.9, "+99999999.9"},
                      LevelCase{-1e12, "-99999999.9"}, // clamped
                      LevelCase{1e12, "+99999999.9"},
                      LevelCase{std::numeric_limits<double>::quiet_NaN(), "+00000000.0"}));

struct FrequencyCase {
    std::uint64_t hertz;
    const char *value;
};

class FrequencyValueTest : public ::testing::TestWithParam<FrequencyCase>
{ };

TEST_P(FrequencyValueTest, FormatsElevenDigits)
{
    const FrequencyCase &c = GetParam();
    // Frequencies are zero-padded to 11 digits, and anything above 99999999999 is clamped to it.
    EXPECT_EQ(formatFrequencyValue(c.hertz), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, FrequencyValueTest,
                         ::testing::Values(FrequencyCase{0, "00000000000"},
                                           FrequencyCase{7074000, "00007074000"},
                                           FrequencyCase{14074000, "00014074000"},
                                           FrequencyCase{1, "00000000001"},
                                           FrequencyCase{99999999999ULL, "99999999999"},
                                           FrequencyCase{100000000000ULL, "99999999999"}, // clamped
                                           FrequencyCase{~0ULL, "99999999999"}));

struct ReplyCase {
    bool level;
    int receiver;
    double dbm;
    std::uint64_t hertz;
    const char *reply;
};

class ReplyTextTest : public ::testing::TestWithParam<ReplyCase>
{ };

TEST_P(ReplyTextTest, IsFifteenCharactersAndSemicolon)
{
    const ReplyCase &c = GetParam();
    // Each row picks the level or the frequency formatter, and the unused value is 0.
    const std::string reply =
        c.level ? formatLevelReply(c.receiver, c.dbm) : formatFrequencyReply(c.receiver, c.hertz);
    EXPECT_EQ(reply, c.reply);
    // Each reply is kReplyLength characters, ends in ';' and passes isWellFormedReply.
    EXPECT_EQ(std::ssize(reply), kReplyLength);
    EXPECT_EQ(reply.back(), ';');
    EXPECT_TRUE(isWellFormedReply(reply));
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyTextTest,
                         ::testing::Values(ReplyCase{true, 0, -73.5, 0, "RX00-00000073.5;"},
                                           ReplyCase{true, 1, -130.0, 0, "RX01-00000130.0;"},
                                           ReplyCase{true, 2, 0.0, 0, "RX02+00000000.0;"},
                                           ReplyCase{true, 3, -7.25, 0, "RX03-00000007.3;"},
                                           ReplyCase{false, 0, 0, 7074000, "FX0000007074000;"},
                                           ReplyCase{false, 1, 0, 0, "FX0100000000000;"},
                                           ReplyCase{false, 2, 0, 99999999999ULL,
                                                     "FX0299999999999;"},
                                           ReplyCase{false, 3, 0, 10136000, "FX0300010136000;"}));

TEST(ReplyFormat, RequestText)
{
    // A request is the two-letter command, the receiver as two digits and ';'.
    EXPECT_EQ(formatRequest({Command::Level, 0}), "RX00;");
    EXPECT_EQ(formatRequest({Command::Frequency, 3}), "FX03;");
}

struct BodyCase {
    const char *body;
    // The size is given explicitly so a body with an embedded '\0' keeps its full length.
    int size;
    bool valid;
    Command command;
    int receiver;
};

class RequestBodyTest : public ::testing::TestWithParam<BodyCase>
{ };

TEST_P(RequestBodyTest, Parses)
{
    const BodyCase &c = GetParam();
    // The explicit length keeps "RX0\0" at 4 characters instead of stopping at the NUL.
    const std::optional<Request> request =
        parseRequestBody(std::string_view(c.body, static_cast<std::size_t>(c.size)));
    ASSERT_EQ(request.has_value(), c.valid) << c.body;
    if (c.valid) {
        EXPECT_EQ(request->command, c.command);
        EXPECT_EQ(request->receiver, c.receiver);
    }
}

// Only upper-case "RX" or "FX" with receiver 00..03 is valid. Wrong case, receiver 04 or 10, a
// body of 3 or 5 characters, a non-digit, a NUL or a leading space are refused; the command and
// receiver fields of refused rows are not checked.
INSTANTIATE_TEST_SUITE_P(Table, RequestBodyTest,
                         ::testing::Values(BodyCase{"RX00", 4, true, Command::Level, 0},
                                           BodyCase{"RX03", 4, true, Command::Level, 3},
                                           BodyCase{"FX00", 4, true, Command::Frequency, 0},
                                           BodyCase{"FX02", 4, true, Command::Frequency, 2},
                                           BodyCase{"rx00", 4, false, Command::Level, 0},
                                           BodyCase{"Rx00", 4, false, Command::Level, 0},
                                           BodyCase{"RX04", 4, false, Command::Level, 0},
                                           BodyCase{"RX10", 4, false, Command::Level, 0},
                                           BodyCase{"RX0", 3, false, Command::Level, 0},
                                           BodyCase{"RX000", 5, false, Command::Level, 0},
                                           BodyCase{"FY00", 4, false, Command::Level, 0},
                                           BodyCase{"XR00", 4, false, Command::Level, 0},
                                           BodyCase{"", 0, false, Command::Level, 0},
                                           BodyCase{"RX0a", 4, false, Command::Level, 0},
                                           BodyCase{"RX0\0", 4, false, Command::Level, 0},
                                           BodyCase{" RX0", 4, false, Command::Level, 0}));

TEST(ReplyFormat, WellFormedReplyCheckRejectsVariants)
{
    EXPECT_TRUE(isWellFormedReply("RX00-00000073.5;"));
    EXPECT_TRUE(isWellFormedReply("FX0000007074000;"));
    // Each refused reply differs from a good one in one way: lower-case prefix, a value one digit
    // short or long, ':' instead of ';', a level with no sign, a letter or a sign in a frequency,
    // or no text at all.
    EXPECT_FALSE(isWellFormedReply("rx00-00000073.5;"));
    EXPECT_FALSE(isWellFormedReply("RX00-0000073.5;"));
    EXPECT_FALSE(isWellFormedReply("RX00-000000073.5;"));
    EXPECT_FALSE(isWellFormedReply("RX00-00000073.5:"));
    EXPECT_FALSE(isWellFormedReply("RX00000000073.5;"));
    EXPECT_FALSE(isWellFormedReply("FX000000707400a;"));
    EXPECT_FALSE(isWellFormedReply("FX00-0000707400;"));
    EXPECT_FALSE(isWellFormedReply(""));
}

} // namespace
