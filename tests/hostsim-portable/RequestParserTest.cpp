/*
 * Checks RequestParser, which turns a stream of reads into requests: bytes gather until ';', a
 * piece that is not a valid four-character body is counted as ignored, and the bytes held over
 * between reads stay within kMaxPending. The cases cover a request split over reads, one byte at a
 * time, several requests per read with a remainder, garbage, and long runs with no ';'.
 */
#include "RequestParser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace obrin;

namespace {

// The names count receivers from 1, so index 0 is "1" and index 3 is "4".
const Request kLevel1{Command::Level, 0};
const Request kFrequency1{Command::Frequency, 0};
const Request kLevel4{Command::Level, 3};
const Request kFrequency4{Command::Frequency, 3};

TEST(RequestParser, OneRequestInOneRead)
{
    RequestParser parser;
    EXPECT_EQ(parser.feed("RX00;"), std::vector<Request>{kLevel1});
    EXPECT_EQ(parser.pendingSize(), 0);
}

TEST(RequestParser, RequestSplitOverReads)
{
    RequestParser parser;
    EXPECT_TRUE(parser.feed("R").empty());
    EXPECT_TRUE(parser.feed("X0").empty());
    EXPECT_TRUE(parser.feed("3").empty());
    EXPECT_EQ(parser.feed(";"), std::vector<Request>{kLevel4});
}

TEST(RequestParser, ByteByByte)
{
    RequestParser parser;
    std::vector<Request> all;
    for (const char c : std::string("FX03;RX00;FX00;")) {
        const std::vector<Request> some = parser.feed(std::string_view(&c, 1));
        all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_EQ(all, (std::vector<Request>{kFrequency4, kLevel1, kFrequency1}));
}

TEST(RequestParser, SeveralInOneRead)
{
    RequestParser parser;
    EXPECT_EQ(parser.feed("RX00;FX00;RX03;FX03;"),
              (std::vector<Request>{kLevel1, kFrequency1, kLevel4, kFrequency4}));
}

TEST(RequestParser, SeveralInOneReadWithARemainder)
{
    RequestParser parser;
    EXPECT_EQ(parser.feed("RX00;FX0"), std::vector<Request>{kLevel1});
    // "FX0" waits as three pending bytes until its ';' arrives.
    EXPECT_EQ(parser.pendingSize(), 3);
    EXPECT_EQ(parser.feed("0;"), std::vector<Request>{kFrequency1});
}

TEST(RequestParser, GarbageIsIgnored)
{
    RequestParser parser;
    // Split at ';' this holds ten pieces: rx00, RX04, two empty ones, RX0, RX000, three NULs,
    // FY00, two high bytes and RX00. Only the last is valid, so nine are ignored.
    static const char kGarbage[] = "rx00;RX04;;;RX0;RX000;\0\0\0;FY00;\xff\xfe;RX00;";
    // Building the string with a length keeps the embedded NULs and drops only the array's
    // terminating NUL.
    const std::string garbage(kGarbage, sizeof kGarbage - 1);
    EXPECT_EQ(parser.feed(garbage), std::vector<Request>{kLevel1});
    EXPECT_EQ(parser.ignoredCount(), 9);
}

TEST(RequestParser, GarbageBeforeTheSemicolonSpoilsThatRequestOnly)
{
    RequestParser parser;
    // The stray 'x' makes "xRX00" a five-byte piece, so only that request is lost and the next one
    // is served.
    EXPECT_EQ(parser.feed("xRX00;RX00;"), std::vector<Request>{kLevel1});
}

TEST(RequestParser, BufferIsBounded)
{
    RequestParser parser;
    // 100000 bytes with no ';' must still leave the pending bytes within kMaxPending.
    const std::string noise(100000, 'A');
    EXPECT_TRUE(parser.feed(noise).empty());
    EXPECT_LE(parser.pendingSize(), RequestParser::kMaxPending);
    // The over-long piece ends at the next ';' and is not taken for a request, even if it ends
    // like one; the requests after it are served.
    EXPECT_EQ(parser.feed("RX00;FX03;"), std::vector<Request>{kFrequency4});
    EXPECT_EQ(parser.pendingSize(), 0);
}

TEST(RequestParser, PendingNeverExceedsBoundWithManyReads)
{
    RequestParser parser;
    for (int i = 0; i < 1000; ++i) {
        // A thousand ten-byte reads with no ';' must never push the pending bytes past the bound;
        // the later ';' then ends that piece and "RX00;" is served.
        parser.feed("0123456789");
        ASSERT_LE(parser.pendingSize(), RequestParser::kMaxPending);
    }
    EXPECT_EQ(parser.feed(";RX00;"), std::vector<Request>{kLevel1});
}

} // namespace
