/*
 * Checks the text exchange with the meter: BuildRequest writes a two-letter command, two digits
 * and a ';'; FrameReply cuts a received text at its first ';'; SplitReply takes a framed reply
 * apart into command, two digit fields and value. AcceptReply judges a whole received text, while
 * AcceptFrame and FrameKind judge one frame up to its ';', and the table cases require all three
 * to agree on what is kept and what is dropped.
 */
#include "link/LinkProtocol.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialora;
using namespace dialora::link;

namespace {

TEST(BuildRequestTest, CommandZeroReceiverDigitSemicolon)
{
    // The digits are the receiver less one: receiver 1 gives "00" and receiver 4 gives "03".
    EXPECT_EQ(BuildRequest("RX", 1), std::string("RX00;"));
    EXPECT_EQ(BuildRequest("FX", 1), std::string("FX00;"));
    EXPECT_EQ(BuildRequest("RX", 4), std::string("RX03;"));
    EXPECT_EQ(BuildRequest("FX", 4), std::string("FX03;"));
}

TEST(FrameReplyTest, CutsAtTheFirstSemicolonAndNeedsFiveCharacters)
{
    // Two replies in one text: only the first is kept, without its ';'.
    std::string text = "RX00-00000073.5;FX0000007074000;";
    EXPECT_TRUE(FrameReply(text));
    EXPECT_EQ(text, "RX00-00000073.5");

    // Three characters before the ';' are too few.
    std::string tooShort = "RX0;";
    EXPECT_FALSE(FrameReply(tooShort));
    EXPECT_EQ(tooShort, "RX0;") << "a failed framing leaves the text alone";

    std::string fourChars = "RX00;";
    EXPECT_FALSE(FrameReply(fourChars));
    // The limit counts the characters before the ';', not their form: "RX00" fails and "RX00x"
    // passes.
    std::string fiveChars = "RX00x;";
    EXPECT_TRUE(FrameReply(fiveChars));
}

TEST(SplitReplyTest, FieldsAndValue)
{
    std::string reply = "RX12-00000073.5";
    int field1 = -1, field2 = -1;
    std::string value;
    ASSERT_TRUE(SplitReply(reply, field1, field2, value));
    // SplitReply cuts the reply string itself down to its command.
    EXPECT_EQ(reply, "RX");
    EXPECT_EQ(field1, 1);
    EXPECT_EQ(field2, 2);
    EXPECT_EQ(value, "-00000073.5");
}

struct ReplyCase {
    const char *name;
    std::string received;
    std::optional<ReplyKind> kind; // nothing: dropped
    std::string value;
};

class AcceptReplyTest : public ::testing::TestWithParam<ReplyCase>
{ };

TEST_P(AcceptReplyTest, AcceptsOrDrops)
{
    const ReplyCase &c = GetParam();
    const std::optional<Reply> reply = AcceptReply(c.received);
    ASSERT_EQ(reply.has_value(), c.kind.has_value());
    if (reply) {
        EXPECT_EQ(reply->kind, *c.kind);
        EXPECT_EQ(reply->value, c.value);
    }
    // The same bytes as the stream hands them out, up to the first ';': the quick look at
    // the bytes and the checks agree.
    const std::string &bytes = c.received;
    const std::size_t end = bytes.find(';');
    // Unlike FrameReply's result, this frame keeps its ';'. A text without one is passed whole, so
    // FrameKind and AcceptFrame must drop it themselves.
    const std::string frame = end == std::string::npos ? bytes : bytes.substr(0, end + 1);
    EXPECT_EQ(FrameKind(frame), c.kind);
    const std::optional<Reply> framed = AcceptFrame(frame);
    ASSERT_EQ(framed.has_value(), c.kind.has_value());
    if (framed) {
        EXPECT_EQ(framed->value, c.value);
    }
}

// The value must be exactly eleven characters, as "-00000073.5" is, and both fields must be
// digits. Lower case and an unknown command such as ZX are dropped, but the value's own bytes are
// not checked. The high bytes are split into two literals so the hex escape does not take in the
// digits after it, and the NUL strings are given their lengths so they are not cut at the first
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Replies, AcceptReplyTest,
    ::testing::Values(
        ReplyCase{"frequency", "FX0000007074000;", ReplyKind::Frequency, "00007074000"},
        ReplyCase{"level", "RX00-00000073.5;", ReplyKind::Level, "-00000073.5"},
        ReplyCase{"levelWithComma", "RX03-00000073,5;", ReplyKind::Level, "-00000073,5"},
        // Only what precedes the first ';' counts; the rest of the text is discarded.
        ReplyCase{"twoInOneText", "RX00-00000073.5;FX0000007074000;", ReplyKind::Level,
                  "-00000073.5"},
        ReplyCase{"firstHalfOfSplit", "RX00-0000", {}, {}},
        ReplyCase{"secondHalfOfSplit", "0073.5;", {}, {}},
        ReplyCase{"lowerCase", "rx00-00000073.5;", {}, {}},
        ReplyCase{"fieldNotDigit", "RX0a-00000073.5;", {}, {}},
        ReplyCase{"fieldBlank", "RX 0-00000073.5;", {}, {}},
        ReplyCase{"fieldSign", "RX+0-00000073.5;", {}, {}},
        ReplyCase{"valueTooShort", "RX00-73.5;", {}, {}},
        ReplyCase{"valueTooLong", "RX00-000000073.5;", {}, {}},
        ReplyCase{"semicolonAlone", ";", {}, {}}, ReplyCase{"threeCharacters", "RX0;", {}, {}},
        ReplyCase{"noSemicolon", "RX00-00000073.5", {}, {}},
        ReplyCase{"empty", std::string(), {}, {}},
        ReplyCase{"unknownCommand", "ZX00-00000073.5;", {}, {}},
        ReplyCase{"halfACommand", "R000-00000073.5;", {}, {}},
        ReplyCase{"highBytes",
                  std::string("RX00\xff\xfe"
                              "0000073.5;"),
                  ReplyKind::Level,
                  std::string("\xff\xfe"
                              "0000073.5")},
        ReplyCase{"nulBytes", std::string("RX00\0\0\0\0\0\0\0\0\0\0\0;", 16), ReplyKind::Level,
                  std::string("\0\0\0\0\0\0\0\0\0\0\0", 11)}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

} // namespace
