/*
 * Drives GarbageMaker, which is seeded with a number. Its dress takes one reply and returns it
 * either unchanged or altered, and lastKind tells which of its seven kinds the last call chose.
 * The tests check how often replies are damaged, what each kind looks like, and that the same seed
 * always gives the same output.
 */
#include "GarbageMaker.h"
#include "ReplyFormat.h"

#include <gtest/gtest.h>

#include <set>

using namespace obrin;

namespace {

const QByteArray kReply("RX00-00000073.5;");

TEST(GarbageMaker, MixesInNonReplyBytesEveryFewReplies)
{
    GarbageMaker maker(42);
    int cleanInARow = 0;
    int dressed = 0;
    std::set<GarbageMaker::Kind> kinds;
    for (int i = 0; i < 300; ++i) {
        const QByteArray out = maker.dress(kReply);
        kinds.insert(maker.lastKind());
        if (maker.lastKind() == GarbageMaker::Kind::Clean) {
            EXPECT_EQ(out, kReply);
            // A third clean reply in a row fails the test at once. Any damaged reply resets the
            // count.
            ASSERT_LT(++cleanInARow, 3) << "more than two clean replies in a row";
        } else {
            EXPECT_NE(out, kReply);
            cleanInARow = 0;
            ++dressed;
        }
    }
    // Over 300 calls, more than 100 must be damaged.
    EXPECT_GT(dressed, 100);
    // The seven kinds include Clean, so 300 calls must reach every value of Kind.
    EXPECT_EQ(kinds.size(), 7u) << "every kind of garbage shows up";
}

TEST(GarbageMaker, KindsLookAsDocumented)
{
    GarbageMaker maker(3);
    bool sawNul = false;
    for (int i = 0; i < 500; ++i) {
        const QByteArray out = maker.dress(kReply);
        switch (maker.lastKind()) {
        case GarbageMaker::Kind::Before:
            EXPECT_TRUE(out.endsWith(kReply));
            EXPECT_GT(out.size(), kReply.size());
            break;
        case GarbageMaker::Kind::After:
            EXPECT_TRUE(out.startsWith(kReply));
            EXPECT_GT(out.size(), kReply.size());
            break;
        case GarbageMaker::Kind::LowerCase:
            // LowerCase changes only the letters; the digits, sign and semicolon stay as they are.
            EXPECT_EQ(out, QByteArray("rx00-00000073.5;"));
            break;
        case GarbageMaker::Kind::WrongLength:
            EXPECT_NE(out.size(), kReply.size());
            EXPECT_TRUE(out.startsWith("RX00"));
            EXPECT_TRUE(out.endsWith(';'));
            break;
        case GarbageMaker::Kind::StraySemicolons:
            // StraySemicolons output consists of nothing but ';' characters.
            EXPECT_EQ(out.count(';'), out.size());
            break;
        case GarbageMaker::Kind::Instead:
            EXPECT_FALSE(out.contains(kReply));
            break;
        case GarbageMaker::Kind::Clean:
            break;
        }
        // NUL bytes may appear in any damaged kind, so they are looked for over all 500 calls.
        sawNul = sawNul || out.contains('\0');
    }
    EXPECT_TRUE(sawNul);
}

TEST(GarbageMaker, DeterministicWithASeed)
{
    GarbageMaker a(9);
    GarbageMaker b(9);
    GarbageMaker c(10);
    QByteArray outA;
    QByteArray outB;
    QByteArray outC;
    for (int i = 0; i < 50; ++i) {
        outA += a.dress(kReply);
        outB += b.dress(kReply);
        outC += c.dress(kReply);
    }
    EXPECT_EQ(outA, outB);
    // Equal seeds must give equal streams over 50 calls, and seeds 9 and 10 must differ.
    EXPECT_NE(outA, outC);
}

} // namespace
