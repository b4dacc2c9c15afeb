// One opening of the setup dialog against a meter that records what it is asked to do: what
// acts at once, what Esc puts back and what Save takes over.
#include "setup/SetupSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace dialora {
namespace {

// Writes each call it receives as one line of text, so a test can compare a whole run of calls, in
// order, with a single string.
class RecordingTarget : public SetupTarget
{
public:
    void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                      std::uint32_t resetPeak) override
    {
        record("timings " + std::to_string(refreshNeedle) + ' ' + std::to_string(readFromRgx) + ' '
               + std::to_string(resetPeak));
    }
    void ApplySizeFactor(int xfactor) override { record("factor " + std::to_string(xfactor)); }
    void ResizeBy(int steps) override { record("resize " + std::to_string(steps)); }
    void ApplyOffset(std::uint64_t offset) override { record("offset " + std::to_string(offset)); }
    void ReopenLink(const std::string &host, int port) override
    {
        record("link " + host + ':' + std::to_string(port));
    }

    // The calls since the last take, one a line.
    std::string take() { return std::exchange(m_calls, std::string()); }

private:
    // Lines are joined with '\n' and no leading break, so a run with no calls takes as "", which
    // the "at the minimums nothing moves" case relies on.
    void record(const std::string &call) { m_calls += (m_calls.empty() ? "" : "\n") + call; }

    std::string m_calls;
};

using Bar = SetupSession::Bar;

// The fourth and fifth values come back on Cancel as "factor 24" and "offset 500", and the port
// 7000 is the one the address cases save with.
SetupValues stored(std::uint32_t needle, std::uint32_t read, std::uint32_t peak,
                   std::string address = "10.0.0.7")
{
    return {needle, read, peak, 24, 500, std::move(address), 7000};
}

class SetupSessionTest : public ::testing::Test
{
protected:
    RecordingTarget meter;
    // The factor never goes past 25 in the size-step test: a step from 25 reapplies 25 and asks
    // for no resize.
    SetupSession session{meter, -25, 25};
};

// The bars start at their minimum; opening moves each as far as its range allows, and what Esc
// puts back is what each timing was just before its bar moved.
TEST_F(SetupSessionTest, OpeningMovesTheBarsAndTakesWhatEscPutsBack)
{
    // In each case the bars start at their minimums of 10, 10 and 1000. With stored(100, 40, 5000)
    // the needle bar stops at 50 and lifts the read interval to 50. Esc then restores 100 50 5000,
    // yet ShownTiming still reports 100.
    const struct {
        const char *name;
        SetupValues values;
        const char *opening;
        const char *escape;
        std::uint32_t shownNeedle;
    } cases[] = {
        {"inside the ranges", stored(20, 40, 2000),
         "timings 20 40 2000\ntimings 20 40 2000\ntimings 20 40 2000", "timings 20 40 2000", 20},
        {"the needle bar raises the read interval, and its bar follows", stored(50, 10, 1000),
         "timings 50 50 1000\ntimings 50 50 1000", "timings 50 50 1000", 50},
        {"beyond the needle bar's range", stored(100, 40, 5000),
         "timings 50 50 5000\ntimings 50 50 5000\ntimings 50 50 5000", "timings 100 50 5000", 100},
        {"at the minimums nothing moves", stored(10, 10, 1000), "", "timings 10 10 1000", 10},
    };
    for (const auto &c : cases) {
        // A new target and session for each case, so every case opens with its bars at their
        // minimums and an empty record.
        RecordingTarget target;
        SetupSession fresh(target, -25, 25);
        fresh.Open(c.values);
        EXPECT_EQ(target.take(), c.opening) << c.name;
        EXPECT_EQ(fresh.ShownTiming(Bar::Needle), c.shownNeedle) << c.name;
        fresh.Cancel();
        EXPECT_EQ(target.take(), std::string(c.escape) + "\nfactor 24\noffset 500") << c.name;
    }
}

TEST_F(SetupSessionTest, TheBarsActAtOnceAndSaveTakesThemAsTheyStand)
{
    session.Open(stored(20, 40, 2000));
    meter.take();
    // Four moves give three lines: the repeated move to 45 applies nothing.
    session.MoveBar(Bar::Needle, 45); // the read interval follows it up
    session.MoveBar(Bar::Needle, 45); // no move
    session.MoveBar(Bar::Read, 30);   // below the needle interval: held there
    session.MoveBar(Bar::ResetPeak, 3000);
    EXPECT_EQ(meter.take(), "timings 45 45 2000\ntimings 45 45 2000\ntimings 45 45 3000");
    EXPECT_EQ(session.ShownTiming(Bar::Read), 45u);
    // Save sends the link first, then the bars as they stand. The read bar's 30 is sent even
    // though 45 was applied while the dialog was open, and no factor line follows.
    session.Save("10.1.2.3", 7001);
    EXPECT_EQ(meter.take(), "link 10.1.2.3:7001\ntimings 45 30 3000\noffset 500");
    EXPECT_EQ(session.Edited().hostAddress, "10.1.2.3");
    EXPECT_EQ(session.Edited().hostPort, 7001);
}

TEST_F(SetupSessionTest, SizeStepsActAtOnceAndStopAtTheLimits)
{
    session.Open(stored(10, 10, 1000));
    session.StepSize(1);
    session.StepSize(1);
    session.StepSize(-1);
    // 24 steps to 25 and resizes by 1. The second step stays at 25 with no resize, and the step
    // back gives 24 and a resize of -1.
    EXPECT_EQ(meter.take(), "factor 25\nresize 1\nfactor 25\nfactor 24\nresize -1");
    session.EditOffset(1000000);
    session.Cancel();
    // The offset edit acts at once, and Cancel still restores the stored 500.
    EXPECT_EQ(meter.take(), "offset 1000000\ntimings 10 10 1000\nfactor 24\noffset 500");
}

TEST_F(SetupSessionTest, AnAddressTheEditorCannotShowIsKeptUnlessOneIsTyped)
{
    // A host name or an IPv6 address is shown as empty and kept aside. Saving with nothing typed
    // keeps it, and a typed address replaces it.
    const struct {
        const char *stored;
        const char *shown;
        const char *kept;
        const char *typed;
        const char *saved;
    } cases[] = {
        {"10.0.0.7", "10.0.0.7", "", "10.0.0.8", "10.0.0.8"},
        {"obrin-rgx.local", "", "obrin-rgx.local", "", "obrin-rgx.local"},
        {"2001:db8::17", "", "2001:db8::17", "10.1.2.3", "10.1.2.3"},
    };
    for (const auto &c : cases) {
        session.Open(stored(10, 10, 1000, c.stored));
        EXPECT_EQ(session.AddressToShow(), c.shown) << c.stored;
        EXPECT_EQ(session.KeptAddress(), c.kept) << c.stored;
        session.Save(c.typed, 7000);
        EXPECT_EQ(session.Edited().hostAddress, c.saved) << c.stored;
    }
}

TEST(SetupSessionPort, AWholeNumberFrom1To65535)
{
    const struct {
        const char *text;
        std::optional<int> port;
    } cases[] = {{"6969", 6969},       {"1", 1},
                 {"65535", 65535},     {"0", std::nullopt},
                 {"", std::nullopt},   {"70000", std::nullopt},
                 {"-1", std::nullopt}, {"69a", std::nullopt}};
    // Only whole decimal numbers from 1 to 65535 give a port. Zero, empty text, 70000, a sign or
    // trailing letters give none.
    for (const auto &c : cases)
        EXPECT_EQ(SetupSession::PortOf(c.text), c.port) << c.text;
}

} // namespace
} // namespace dialora
