/*
 * Tests the link protocol texts. It checks request building and cutting a reply at its first ';'.
 * It also checks splitting a reply into a command, two field digits and a value, and deciding
 * whether a reply is accepted and of which kind. Every reply case is checked twice: as text
 * through AcceptReply, and as the bytes a stream would deliver through FrameKind and AcceptFrame,
 * which must agree.
 */
#include "link/LinkProtocol.h"

#include <gtest/gtest.h>

using namespace dialora;
using namespace dialora::link;

namespace {

TEST(BuildRequestTest, CommandZeroReceiverDigitSemicolon)
{
    // The receiver number minus one follows a literal '0': receiver 1 gives "00" and receiver 4
    // gives "03".
    EXPECT_EQ(BuildRequest(QStringLiteral("RX"), 1), QByteArray("RX00;"));
    EXPECT_EQ(BuildRequest(QStringLiteral("FX"), 1), QByteArray("FX00;"));
    EXPECT_EQ(BuildRequest(QStringLiteral("RX"), 4), QByteArray("RX03;"));
    EXPECT_EQ(BuildRequest(QStringLiteral("FX"), 4), QByteArray("FX03;"));
}

TEST(FrameReplyTest, CutsAtTheFirstSemicolonAndNeedsFiveCharacters)
{
    // Framing edits the text in place, dropping the first ';' and everything after it.
    QString text = QStringLiteral("RX00-00000073.5;FX0000007074000;");
    EXPECT_TRUE(FrameReply(text));
    EXPECT_EQ(text, QStringLiteral("RX00-00000073.5"));

    // Only three characters come before the ';'.
    QString tooShort = QStringLiteral("RX0;");
    EXPECT_FALSE(FrameReply(tooShort));
    EXPECT_EQ(tooShort, QStringLiteral("RX0;")) << "a failed framing leaves the text alone";

    // Framing counts characters only: "RX00" (four) fails while "RX00x" (five) passes, even though
    // 'x' is no digit.
    QString fourChars = QStringLiteral("RX00;");
    EXPECT_FALSE(FrameReply(fourChars));
    QString fiveChars = QStringLiteral("RX00x;");
    EXPECT_TRUE(FrameReply(fiveChars));
}

TEST(SplitReplyTest, FieldsAndValue)
{
    QString reply = QStringLiteral("RX12-00000073.5");
    int field1 = -1, field2 = -1;
    QString value;
    // SplitReply leaves only the two-letter command in `reply` and moves the rest into the out
    // parameters.
    ASSERT_TRUE(SplitReply(reply, field1, field2, value));
    EXPECT_EQ(reply, QStringLiteral("RX"));
    EXPECT_EQ(field1, 1);
    EXPECT_EQ(field2, 2);
    EXPECT_EQ(value, QStringLiteral("-00000073.5"));
}

struct ReplyCase {
    const char *name;
    QString received;
    std::optional<ReplyKind> kind; // nothing: dropped
    QString value;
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
    const QByteArray bytes = c.received.toLatin1();
    // With no ';' the whole text is used. Otherwise the frame includes the first ';', as a stream
    // would deliver it.
    const qsizetype end = bytes.indexOf(';');
    const QByteArray frame = end < 0 ? bytes : bytes.left(end + 1);
    // FrameKind must give no kind for every dropped case and the same kind as AcceptReply
    // otherwise.
    EXPECT_EQ(FrameKind(frame), c.kind);
    const std::optional<Reply> framed = AcceptFrame(frame);
    ASSERT_EQ(framed.has_value(), c.kind.has_value());
    if (framed) {
        EXPECT_EQ(framed->value, c.value);
    }
}

// A reply needs a known upper-case command, two digit fields and a value of exactly eleven
// characters. For example, "-00000073.5" has 11, "-73.5" is too short and "-000000073.5" has 12.
// The value's characters are not checked, so commas, high bytes and NULs still pass. Text after
// the first ';' is ignored, and text without a ';' is dropped.
INSTANTIATE_TEST_SUITE_P(
    Replies, AcceptReplyTest,
    ::testing::Values(ReplyCase{"frequency", QStringLiteral("FX0000007074000;"),
                                ReplyKind::Frequency, QStringLiteral("00007074000")},
                      ReplyCase{"level", QStringLiteral("RX00-00000073.5;"), ReplyKind::Level,
                                QStringLiteral("-00000073.5")},
                      ReplyCase{"levelWithComma", QStringLiteral("RX03-00000073,5;"),
                                ReplyKind::Level, QStringLiteral("-00000073,5")},
                      // Only what precedes the first ';' counts; the rest of the text is discarded.
                      ReplyCase{"twoInOneText", QStringLiteral("RX00-00000073.5;FX0000007074000;"),
                                ReplyKind::Level, QStringLiteral("-00000073.5")},
                      ReplyCase{"firstHalfOfSplit", QStringLiteral("RX00-0000"), {}, {}},
                      ReplyCase{"secondHalfOfSplit", QStringLiteral("0073.5;"), {}, {}},
                      ReplyCase{"lowerCase", QStringLiteral("rx00-00000073.5;"), {}, {}},
                      ReplyCase{"fieldNotDigit", QStringLiteral("RX0a-00000073.5;"), {}, {}},
                      ReplyCase{"fieldBlank", QStringLiteral("RX 0-00000073.5;"), {}, {}},
                      ReplyCase{"fieldSign", QStringLiteral("RX+0-00000073.5;"), {}, {}},
                      ReplyCase{"valueTooShort", QStringLiteral("RX00-73.5;"), {}, {}},
                      ReplyCase{"valueTooLong", QStringLiteral("RX00-000000073.5;"), {}, {}},
                      ReplyCase{"semicolonAlone", QStringLiteral(";"), {}, {}},
                      ReplyCase{"threeCharacters", QStringLiteral("RX0;"), {}, {}},
                      ReplyCase{"noSemicolon", QStringLiteral("RX00-00000073.5"), {}, {}},
                      ReplyCase{"empty", QString(), {}, {}},
                      ReplyCase{"unknownCommand", QStringLiteral("ZX00-00000073.5;"), {}, {}},
                      ReplyCase{"halfACommand", QStringLiteral("R000-00000073.5;"), {}, {}},
                      ReplyCase{"highBytes",
                                QString::fromLatin1("RX00\xff\xfe"
                                                    "0000073.5;"),
                                ReplyKind::Level,
                                QString::fromLatin1("\xff\xfe"
                                                    "0000073.5")},
                      ReplyCase{"nulBytes", QString::fromLatin1("RX00\0\0\0\0\0\0\0\0\0\0\0;", 16),
                                ReplyKind::Level,
                                QString::fromLatin1("\0\0\0\0\0\0\0\0\0\0\0", 11)}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

} // namespace
