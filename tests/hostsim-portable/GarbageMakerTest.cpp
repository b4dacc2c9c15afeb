/*
 * Checks a seeded generator that wraps a fixed reply in noise. The tests cover how often a reply
 * is left clean, what each kind of output looks like, and that one seed always gives the same
 * stream. Each test feeds the same reply again and again and reads lastKind() after every dress()
 * call to learn which kind was applied.
 */
#include "GarbageMaker.h"
#include "ReplyFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace obrin;

namespace {

// One reply is the input throughout; each kind's output is checked against its exact form.
const std::string kReply("RX00-00000073.5;");

TEST(GarbageMaker, MixesInNonReplyBytesEveryFewReplies)
{
    GarbageMaker maker(42);
    int cleanInARow = 0;
    int dressed = 0;
    std::set<GarbageMaker::Kind> kinds;
    for (int i = 0; i < 300; ++i) {
        const std::string out = maker.dress(kReply);
        kinds.insert(maker.lastKind());
        if (maker.lastKind() == GarbageMaker::Kind::Clean) {
            EXPECT_EQ(out, kReply);
            // Fails at the third clean reply in a row, and the ASSERT stops the loop there.
            ASSERT_LT(++cleanInARow, 3) << "more than two clean replies in a row";
        } else {
            EXPECT_NE(out, kReply);
            cleanInARow = 0;
            ++dressed;
        }
    }
    EXPECT_GT(dressed, 100);
    // Seven kinds, Clean included, as in the switch of the next test; seed 42 must produce all of
    // them within 300 replies.
    EXPECT_EQ(kinds.size(), 7u) << "every kind of garbage shows up";
}

TEST(GarbageMaker, KindsLookAsDocumented)
{
    GarbageMaker maker(3);
    bool sawNul = false;
    for (int i = 0; i < 500; ++i) {
        const std::string out = maker.dress(kReply);
        switch (maker.lastKind()) {
        case GarbageMaker::Kind::Before:
            EXPECT_TRUE(out.ends_with(kReply));
            EXPECT_GT(out.size(), kReply.size());
            break;
        case GarbageMaker::Kind::After:
            EXPECT_TRUE(out.starts_with(kReply));
            EXPECT_GT(out.size(), kReply.size());
            break;
        case GarbageMaker::Kind::LowerCase:
            EXPECT_EQ(out, "rx00-00000073.5;");
            break;
        case GarbageMaker::Kind::WrongLength:
            EXPECT_NE(out.size(), kReply.size());
            EXPECT_TRUE(out.starts_with("RX00"));
            EXPECT_TRUE(out.ends_with(';'));
            break;
        case GarbageMaker::Kind::StraySemicolons:
            // The output must consist only of semicolons, so their count equals the length; ssize
            // gives a signed size to match count's result.
            EXPECT_EQ(std::count(out.begin(), out.end(), ';'), std::ssize(out));
            break;
        case GarbageMaker::Kind::Instead:
            EXPECT_EQ(out.find(kReply), std::string::npos);
            break;
        case GarbageMaker::Kind::Clean:
            break;
        }
        sawNul = sawNul || out.find('\0') != std::string::npos;
    }
    // NUL bytes must turn up in at least one of the 500 outputs; std::string keeps them, so find
    // can see them.
    EXPECT_TRUE(sawNul);
}

TEST(GarbageMaker, DeterministicWithASeed)
{
    GarbageMaker a(9);
    GarbageMaker b(9);
    // The same seed must give the same 50 outputs, and seed 10 must differ from seed 9 somewhere.
    GarbageMaker c(10);
    std::string outA;
    std::string outB;
    std::string outC;
    for (int i = 0; i < 50; ++i) {
        outA += a.dress(kReply);
        outB += b.dress(kReply);
        outC += c.dress(kReply);
    }
    EXPECT_EQ(outA, outB);
    EXPECT_NE(outA, outC);
}

} // namespace
