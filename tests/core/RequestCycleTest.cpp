// The request cycle driven tick by tick, without a socket: what it asks the meter to do after
// ticks, replies and link events.

#include "link/RequestCycle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace dialora::link;

namespace {

constexpr std::uint32_t kTickMs = 10;
// The default intervals: a level request every 20 ms, a needle step every 50 ms.
constexpr CycleIntervals kIntervals{20, 50};

class RequestCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { cycle.linkConnected(); }

    TickWork tick(bool unfinishedBytes = false)
    {
        return cycle.tick(kTickMs, unfinishedBytes, kIntervals);
    }

    // Ticks until the tick that sends a request, which the meter then sends; returns how many.
    int tickUntilSent()
    {
        for (int ticks = 1; ticks <= 1000; ++ticks) {
            if (tick().sendRequest) {
                cycle.requestSent();
                return ticks;
            }
        }
        ADD_FAILURE() << "no request went out";
        return 0;
    }

    // The level request is out, and its reply has been shown: the frequency request follows.
    void answerLevelAndFollowUp()
    {
        ASSERT_EQ(cycle.answer(ReplyKind::Level), AnswerUse::ShowThenFollowUp);
        cycle.startFollowUp();
        cycle.requestSent();
    }

    RequestCycle cycle;
};

TEST_F(RequestCycleTest, LevelThenFrequencyThenTheNextLevelOnTheReadInterval)
{
    EXPECT_EQ(cycle.command(), "RX");
    EXPECT_EQ(tickUntilSent(), 2) << "20 ms after connecting";
    EXPECT_EQ(cycle.AwaitedReply, ReplyKind::Level);
    EXPECT_FALSE(cycle.LinkReady) << "no second request while the first is owed";

    answerLevelAndFollowUp();
    EXPECT_EQ(cycle.CmdIndex, 1);
    EXPECT_EQ(cycle.command(), "FX");
    EXPECT_EQ(cycle.AwaitedReply, ReplyKind::Frequency);
    EXPECT_FALSE(tick().sendRequest) << "the frequency reply is owed";

    EXPECT_EQ(cycle.answer(ReplyKind::Frequency), AnswerUse::Show);
    EXPECT_FALSE(cycle.RequestPending);
    EXPECT_TRUE(cycle.LinkReady);
    EXPECT_EQ(cycle.command(), "RX");
    // The read interval runs from the level request: one tick of it has passed.
    EXPECT_EQ(tickUntilSent(), 1);
    EXPECT_EQ(cycle.AwaitedReply, ReplyKind::Level);
}

// The meter may fail to send a due request; the cycle does not ask for it again by itself.
TEST_F(RequestCycleTest, ADueRequestIsAskedForOnce)
{
    while (!tick().sendRequest) { }
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(tick().sendRequest) << "tick " << i;
    EXPECT_FALSE(cycle.RequestPending);
}

TEST_F(RequestCycleTest, NeedlesStepOnTheirOwnInterval)
{
    std::vector<int> stepTicks;
    for (int t = 1; t <= 20; ++t) {
        if (tick().moveNeedles)
            stepTicks.push_back(t);
    }
    EXPECT_EQ(stepTicks, (std::vector<int>{5, 10, 15, 20}));
}

struct UnaskedCase {
    const char *name;
    bool requestOut;
    ReplyKind awaited;
    std::optional<ReplyKind> reply;
    bool answers;
};

class UnaskedReplyTest : public RequestCycleTest, public ::testing::WithParamInterface<UnaskedCase>
{ };

// The owed reply is the next the host sends; a reply that fails the checks is taken as it.
TEST_P(UnaskedReplyTest, OnlyTheOwedKindOrABadReplyAnswers)
{
    const UnaskedCase &c = GetParam();
    if (c.requestOut) {
        tickUntilSent();
        if (c.awaited == ReplyKind::Frequency)
            answerLevelAndFollowUp();
    }
    EXPECT_EQ(cycle.answers(c.reply), c.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UnaskedReplyTest,
    ::testing::Values(
        UnaskedCase{"LevelWithNothingOwed", false, ReplyKind::Level, ReplyKind::Level, false},
        UnaskedCase{"FrequencyWithNothingOwed", false, ReplyKind::Level, ReplyKind::Frequency,
                    false},
        UnaskedCase{"BadWithNothingOwed", false, ReplyKind::Level, std::nullopt, false},
        UnaskedCase{"LevelOwed", true, ReplyKind::Level, ReplyKind::Level, true},
        UnaskedCase{"FrequencyWhileLevelOwed", true, ReplyKind::Level, ReplyKind::Frequency, false},
        UnaskedCase{"BadWhileLevelOwed", true, ReplyKind::Level, std::nullopt, true},
        UnaskedCase{"FrequencyOwed", true, ReplyKind::Frequency, ReplyKind::Frequency, true},
        UnaskedCase{"LevelWhileFrequencyOwed", true, ReplyKind::Frequency, ReplyKind::Level,
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RequestCycleTest, ABadReplyAnswersAtOnceAndStartsNothing)
{
    tickUntilSent();
    answerLevelAndFollowUp();
    EXPECT_EQ(cycle.answer(std::nullopt), AnswerUse::Drop);
    EXPECT_FALSE(cycle.RequestPending);
    EXPECT_TRUE(cycle.LinkReady);
    EXPECT_EQ(cycle.CmdIndex, 0) << "the next request asks for the level";
    // Nothing is owed any more, so no time-out follows.
    for (int t = 0; t < 200; ++t)
        ASSERT_FALSE(tick().clearUnfinishedBytes) << "tick " << t;
}

struct TimeOutCase {
    const char *name;
    bool frequencyOwed;
    // Bytes without a ';' came of the owed reply.
    bool unfinishedBytes;
    int abandonTick;
    int lostTick;
};

class ReplyTimeOutTest : public RequestCycleTest, public ::testing::WithParamInterface<TimeOutCase>
{ };

// Ticks after the request: given up at 1000 ms, lost at 1500 ms, or at once when the reply came
// garbled; once lost, the level request goes out again on the same tick.
TEST_P(ReplyTimeOutTest, GivenUpThenLost)
{
    const TimeOutCase &c = GetParam();
    tickUntilSent();
    if (c.frequencyOwed)
        answerLevelAndFollowUp();
    int abandonTick = 0;
    int lostTick = 0;
    for (int t = 1; t <= 200 && !lostTick; ++t) {
        const TickWork work = tick(c.unfinishedBytes);
        if (work.clearUnfinishedBytes) {
            EXPECT_EQ(abandonTick, 0) << "cleared twice";
            abandonTick = t;
            EXPECT_EQ(cycle.CmdIndex, 0);
        }
        if (!cycle.RequestPending) {
            lostTick = t;
            EXPECT_TRUE(work.sendRequest) << "the read interval is long over";
            EXPECT_EQ(cycle.command(), "RX");
        } else {
            EXPECT_FALSE(work.sendRequest) << "tick " << t;
            EXPECT_EQ(cycle.RequestAbandoned, abandonTick != 0) << "tick " << t;
        }
    }
    EXPECT_EQ(abandonTick, c.abandonTick);
    EXPECT_EQ(lostTick, c.lostTick);
    EXPECT_FALSE(cycle.RequestAbandoned);
}

INSTANTIATE_TEST_SUITE_P(Waits, ReplyTimeOutTest,
                         ::testing::Values(TimeOutCase{"LevelSilent", false, false, 100, 150},
                                           TimeOutCase{"LevelGarbled", false, true, 100, 100},
                                           TimeOutCase{"FrequencySilent", true, false, 100, 150},
                                           TimeOutCase{"FrequencyGarbled", true, true, 100, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

// A reply that comes after the time-out but before it counts as lost is shown, and asks for
// nothing more: the next level request waits for the tick.
TEST_F(RequestCycleTest, ALateReplyIsShownAndStartsNothing)
{
    tickUntilSent();
    for (int t = 0; t < 120; ++t)
        tick();
    ASSERT_TRUE(cycle.RequestAbandoned);
    ASSERT_TRUE(cycle.answers(ReplyKind::Level));
    EXPECT_EQ(cycle.answer(ReplyKind::Level), AnswerUse::Show);
    EXPECT_FALSE(cycle.RequestPending);
    EXPECT_FALSE(cycle.RequestAbandoned);
    EXPECT_TRUE(cycle.LinkReady);
    EXPECT_EQ(cycle.CmdIndex, 0);
    EXPECT_TRUE(tick().sendRequest);
    EXPECT_EQ(cycle.command(), "RX");
}

// A request that goes out restarts the wait, whatever the one before it came to.
TEST_F(RequestCycleTest, ANewRequestWaitsAFullTimeOut)
{
    tickUntilSent();
    for (int t = 0; t < 99; ++t)
        tick();
    answerLevelAndFollowUp();
    for (int t = 1; t < 100; ++t)
        ASSERT_FALSE(tick().clearUnfinishedBytes) << "tick " << t;
    EXPECT_TRUE(tick().clearUnfinishedBytes);
}

TEST_F(RequestCycleTest, ALostLinkSendsNothingUntilItConnectsAgain)
{
    tickUntilSent();
    for (int t = 0; t < 120; ++t)
        tick();
    ASSERT_TRUE(cycle.RequestAbandoned);

    cycle.linkLost();
    EXPECT_FALSE(cycle.LinkReady);
    EXPECT_FALSE(cycle.RequestPending);
    for (int t = 0; t < 199; ++t) {
        const TickWork work = tick();
        ASSERT_FALSE(work.sendRequest) << "tick " << t;
        ASSERT_FALSE(work.clearUnfinishedBytes) << "tick " << t;
        ASSERT_FALSE(work.reopenLink) << "tick " << t;
    }
    EXPECT_TRUE(tick().reopenLink) << "two seconds after the loss";

    cycle.linkOpening();
    EXPECT_FALSE(cycle.RequestAbandoned);
    EXPECT_FALSE(cycle.answers(ReplyKind::Level)) << "nothing is owed on the new link";
    cycle.linkConnected();
    EXPECT_TRUE(tick().sendRequest);
    EXPECT_EQ(cycle.command(), "RX");
}

// Opening the link again while a reply is owed: the reply is owed no more.
TEST_F(RequestCycleTest, OpeningTheLinkForgetsTheOwedReply)
{
    tickUntilSent();
    cycle.linkOpening();
    EXPECT_FALSE(cycle.RequestPending);
    EXPECT_FALSE(cycle.answers(ReplyKind::Level));
    for (int t = 0; t < 200; ++t)
        ASSERT_FALSE(tick().clearUnfinishedBytes) << "tick " << t;
}

// A link that stays down, its opening failing each time, is opened again every two seconds;
// one that is being opened, or is up, is left alone.
TEST_F(RequestCycleTest, ADownLinkIsOpenedAgainEveryTwoSeconds)
{
    const auto reopenTicks = [&](int ticks) {
        std::vector<int> due;
        for (int t = 1; t <= ticks; ++t) {
            if (tick().reopenLink) {
                due.push_back(t);
                cycle.linkOpening();
                cycle.linkLost(); // the opening fails at once
            }
        }
        return due;
    };
    EXPECT_EQ(reopenTicks(300), std::vector<int>{}) << "the link is up";
    cycle.linkLost();
    EXPECT_EQ(reopenTicks(650), (std::vector<int>{200, 400, 600}));
    cycle.linkOpening();
    EXPECT_FALSE(cycle.LinkDown);
    for (int t = 0; t < 300; ++t)
        ASSERT_FALSE(tick().reopenLink) << "an opening under way, tick " << t;
}

} // namespace
