// The host's parts between the sockets and the simulation: addresses, one connection's
// answers over time in each fault mode, the control lines and the window's texts.

#include "ConnectionSession.h"
#include "HostAddress.h"
#include "HostControl.h"
#include "HostStatus.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace obrin;

namespace {

// One row of the address table: the input text and the text hostAddressText must give back, or
// nullptr where parsing must fail.
struct AddressCase {
    const char *text;
    const char *canonical; // nullptr: not an address
};

class HostAddressTest : public ::testing::TestWithParam<AddressCase>
{ };

TEST_P(HostAddressTest, ParsesAndWritesBack)
{
    const AddressCase &c = GetParam();
    const std::optional<HostAddress> address = parseHostAddress(c.text);
    // Parsing must succeed exactly for the rows that have a canonical form.
    ASSERT_EQ(address.has_value(), c.canonical != nullptr) << c.text;
    if (address) {
        EXPECT_EQ(hostAddressText(*address), c.canonical) << c.text;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HostAddressTest, ::testing::Values(
    AddressCase{"127.0.0.1", "127.0.0.1"},
    AddressCase{"0.0.0.0", "0.0.0.0"},
    AddressCase{"255.255.255.255", "255.255.255.255"},
    AddressCase{"::1", "::1"},
    AddressCase{"::", "::"},
    AddressCase{"0:0:0:0:0:0:0:1", "::1"},
    AddressCase{"FE80::0:1", "fe80::1"},
    AddressCase{"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
    AddressCase{"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
    AddressCase{"::ffff:1.2.3.4", "::ffff:102:304"},
    AddressCase{"localhost", nullptr},
    AddressCase{"300.1.1.1", nullptr},
    AddressCase{"1.2.3", nullptr},
    AddressCase{"1.2.3.4.5", nullptr},
    AddressCase{"", nullptr},
    AddressCase{"1::2::3", nullptr},
    AddressCase{"1:2:3:4:5:6:7:8:9", nullptr},
    AddressCase{"1:2:3:4:5:6:7:8::", nullptr},
    AddressCase{"12345::", nullptr},
    AddressCase{":1", nullptr}));
// clang-format on

// One connection of a host with a fixed level, its time chosen by the test.
class SessionTest : public ::testing::Test
{
protected:
    // Seed 1, the default frequencies and a fixed -80 dBm make level replies predictable. Among
    // the state's numbers, 2 is the drop-after count (the Drop test gets two replies), 300 the
    // delay in ms (Slow answers 0.3 s later) and 60 the rate the flood test works from.
    SessionTest()
        : m_simulation(1, HostSimulation::kDefaultFrequencies, -80.0)
        , m_state(m_simulation, FaultMode::None, 2, 300, 60, 1)
    {
    }

    std::string joinedWrites(ConnectionSession &session)
    {
        const std::vector<std::string> writes = session.takeWrites();
        // Joining the writes compares only the bytes sent, whatever the write boundaries were.
        return std::accumulate(writes.begin(), writes.end(), std::string());
    }

    // m_state is built from m_simulation, so the simulation must be declared, and so constructed,
    // first.
    HostSimulation m_simulation;
    HostState m_state;
};

// The level reply for receiver index 0 at the fixed -80 dBm is a full reply of kReplyLength
// characters; the flood test relies on two of them together making 32.
const std::string kLevel1 = "RX00-00000080.0;";
// The frequency reply for receiver index 0 at its default of 7074000 Hz.
const std::string kFrequency1 = "FX0000007074000;";

TEST_F(SessionTest, NoneAnswersEachRequestInOneWriteAndCountsItself)
{
    ConnectionSession session(m_state, 5, 0.0);
    // Constructing a session counts it in the shared state.
    EXPECT_EQ(m_state.connectionCount(), 1);
    // A request split across two reads is still answered once complete, with one write per reply
    // and no tick left pending.
    session.receive("RX00;FX", 0.0);
    session.receive("00;", 0.0);
    EXPECT_EQ(session.takeWrites(), (std::vector<std::string>{kLevel1, kFrequency1}));
    EXPECT_EQ(session.nextTick(), std::nullopt);
    EXPECT_EQ(m_state.requestCount(), 2u);
}

TEST_F(SessionTest, SplitSendsTheRestOfAReplyLaterAndHoldsTheNextRequest)
{
    // The fault mode is set before the session is made, so the session starts in it.
    m_state.setFaultMode(FaultMode::Split);
    ConnectionSession session(m_state, 5, 0.0);
    session.receive("RX00;FX00;", 1.0);
    const std::vector<std::string> first = session.takeWrites();
    ASSERT_EQ(first.size(), 1u);
    // The first write must be a proper prefix of the level reply, neither empty nor the whole
    // reply.
    EXPECT_TRUE(kLevel1.starts_with(first[0]) && first[0].size() < kLevel1.size());
    const std::optional<double> due = session.nextTick();
    ASSERT_TRUE(due);
    // The rest is due between 5 and 30 ms after the read at 1.0 s.
    EXPECT_GE(*due, 1.005);
    EXPECT_LE(*due, 1.030);
    // The second tick argument is what still waits in the socket; 0 means nothing does. A tick 1
    // ms early must send nothing.
    session.tick(*due - 0.001, 0);
    EXPECT_TRUE(session.takeWrites().empty()) << "not before its time";
    session.tick(*due, 0);
    const std::vector<std::string> rest = session.takeWrites();
    // At the due time the rest of the first reply goes out before any of the next one, so replies
    // never interleave.
    ASSERT_EQ(rest.size(), 2u) << "the rest, then the frequency reply's first part";
    EXPECT_EQ(first[0] + rest[0], kLevel1);
    EXPECT_TRUE(kFrequency1.starts_with(rest[1]));
}

TEST_F(SessionTest, SlowAnswersAfterTheDelay)
{
    m_state.setFaultMode(FaultMode::Slow);
    ConnectionSession session(m_state, 5, 0.0);
    session.receive("RX00;", 2.0);
    // In Slow nothing goes out on the read itself; the reply is due at 2.0 + 0.3 s, the fixture's
    // 300 ms delay.
    EXPECT_TRUE(session.takeWrites().empty());
    EXPECT_DOUBLE_EQ(session.nextTick().value_or(0.0), 2.3);
    session.tick(2.3, 0);
    EXPECT_EQ(joinedWrites(session), kLevel1);
}

TEST_F(SessionTest, CoalescedSendsTheFrequencyWithTheLevelAndSkipsItsRequest)
{
    m_state.setFaultMode(FaultMode::Coalesced);
    ConnectionSession session(m_state, 5, 0.0);
    session.receive("RX00;FX00;FX00;", 0.0);
    // "RX00;FX00;FX00;" gives two writes: the level and frequency replies joined for the first two
    // requests, with the first FX00 not answered again, and then the second FX00 on its own.
    EXPECT_EQ(session.takeWrites(), (std::vector<std::string>{kLevel1 + kFrequency1, kFrequency1}));
}

TEST_F(SessionTest, DropClosesAfterItsCountAndSilentAnswersNothing)
{
    m_state.setFaultMode(FaultMode::Drop);
    ConnectionSession dropping(m_state, 5, 0.0);
    // With the fixture's drop-after of 2, three requests get two replies and the session then asks
    // to be closed.
    dropping.receive("RX00;RX00;RX00;", 0.0);
    EXPECT_EQ(joinedWrites(dropping), kLevel1 + kLevel1);
    EXPECT_TRUE(dropping.closing());

    // The mode lives in the shared state, so a session made after the change starts in Silent; it
    // writes nothing yet stays open.
    m_state.setFaultMode(FaultMode::Silent);
    ConnectionSession silent(m_state, 6, 0.0);
    silent.receive("RX00;FX00;", 0.0);
    EXPECT_TRUE(silent.takeWrites().empty());
    EXPECT_FALSE(silent.closing());
}

TEST_F(SessionTest, FloodKeepsToItsRateAndBacklogInWholeReplies)
{
    m_state.setFaultMode(FaultMode::FloodReplies);
    ConnectionSession session(m_state, 5, 0.0);
    // Flood has a tick due as soon as the session exists, with no request needed.
    ASSERT_TRUE(session.nextTick());
    session.tick(0.010, 0); // 60 MB/s for 10 ms: 600000 bytes
    const std::string flood = joinedWrites(session);
    // Only whole replies are sent, so the count may fall short of 600000 by less than one
    // 16-character reply.
    EXPECT_NEAR(double(flood.size()), 600000.0, 16.0);
    EXPECT_EQ(flood.size() % kReplyLength, 0u);
    EXPECT_EQ(flood.substr(0, 32), kLevel1 + kFrequency1);
    // With the socket reporting kFloodBacklog bytes still waiting, nothing more is written;
    // floodedBytes counts only what was written.
    session.tick(0.020, ConnectionSession::kFloodBacklog);
    EXPECT_TRUE(session.takeWrites().empty()) << "nothing while the socket holds the backlog";
    EXPECT_EQ(m_state.floodedBytes(), flood.size());

    m_state.setFaultMode(FaultMode::None);
    // Changing the mode in the state is not enough; faultModeChanged lets the session drop its
    // pending flood tick.
    session.faultModeChanged(0.03);
    EXPECT_EQ(session.nextTick(), std::nullopt);
}

// One control line, the text it must answer and the action left for the caller to carry out.
struct ControlCase {
    const char *line;
    const char *answer;
    ControlAction action;
};

class ControlLineTest : public ::testing::TestWithParam<ControlCase>
{ };

TEST_P(ControlLineTest, AnswersAndLeavesTheRestToTheFrontEnd)
{
    const ControlCase &c = GetParam();
    HostSimulation simulation(1);
    // A fresh simulation and state per row keeps the stats row at zero.
    HostState state(simulation, FaultMode::None, 30, 300, 60, 1);
    const ControlOutcome outcome = applyControlLine(state, c.line);
    EXPECT_EQ(outcome.answer, c.answer);
    EXPECT_EQ(outcome.action, c.action);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ControlLineTest, ::testing::Values(
    ControlCase{"", "", ControlAction::None},
    ControlCase{"  level -55.5 ", "ok level -55.5", ControlAction::None},
    ControlCase{"fault silent", "ok fault silent", ControlAction::FaultChanged},
    ControlCase{"reset-connections", "ok reset-connections", ControlAction::ResetConnections},
    ControlCase{"close-window", "ok close-window", ControlAction::CloseWindow},
    ControlCase{"quit", "ok quit", ControlAction::Quit},
    ControlCase{"stats", "ok stats connections=0 requests=0 flooded=0", ControlAction::None},
    ControlCase{"explode", "error: unknown command 'explode'", ControlAction::None}));
// clang-format on

TEST(HostControl, CommandsChangeTheState)
{
    HostSimulation simulation(1);
    HostState state(simulation, FaultMode::None, 30, 300, 60, 1);
    for (const char *line :
         {"level -55.5", "frequency 3=3600000", "delay 450", "drop-after 3", "fault drop"})
        applyControlLine(state, line);
    EXPECT_EQ(simulation.fixedLevel(), -55.5);
    // "frequency 3=" sets receiver index 2.
    EXPECT_EQ(simulation.frequency(2), 3600000u);
    EXPECT_EQ(state.delayMs(), 450);
    EXPECT_EQ(state.dropAfter(), 3);
    EXPECT_EQ(state.faultMode(), FaultMode::Drop);
    applyControlLine(state, "level drift");
    // "level drift" clears the fixed level so the model drifts again.
    EXPECT_EQ(simulation.fixedLevel(), std::nullopt);
}

TEST(HostControl, LinesAreCutAtLineEndsAndOverlongOnesThrownAway)
{
    ControlLineReader reader;
    // Lines are cut at '\n' and a partial line is kept until its end arrives; finish hands over an
    // unterminated rest once, then nullopt.
    EXPECT_EQ(reader.feed("sta"), std::vector<std::string>{});
    EXPECT_EQ(reader.feed("ts\nquit\nlev"), (std::vector<std::string>{"stats", "quit"}));
    EXPECT_FALSE(reader.takeOverflow());
    EXPECT_EQ(reader.finish(), "lev");
    EXPECT_EQ(reader.finish(), std::nullopt);
    // A run longer than kMaxLine with no line end is thrown away, and takeOverflow reports it once
    // then clears, after which lines are read as before.
    EXPECT_TRUE(reader.feed(std::string(ControlLineReader::kMaxLine + 1, 'x')).empty());
    EXPECT_TRUE(reader.takeOverflow());
    EXPECT_FALSE(reader.takeOverflow());
    EXPECT_EQ(reader.feed("stats\n"), std::vector<std::string>{"stats"});
}

TEST(HostStatus, DescribesReceiversAndServer)
{
    HostSimulation simulation(7, HostSimulation::kDefaultFrequencies, -80.0);
    HostState state(simulation, FaultMode::Drop, 30, 300, 60, 7);
    const HostStatus status = describeHost(state, "127.0.0.1:6969");
    // Levels are written with one decimal and "dBm".
    EXPECT_EQ(status.receivers[0].level, "-80.0 dBm");
    EXPECT_DOUBLE_EQ(status.receivers[0].barFraction, 0.5);
    // frequencyText groups digits in threes with spaces, so 999 has none and 1000 gives "1 000".
    EXPECT_EQ(status.receivers[3].frequency, "10 136 000 Hz");
    EXPECT_EQ(status.listening, "Listening on 127.0.0.1:6969");
    EXPECT_EQ(status.levelSource, "Level: fixed at -80.0 dBm");
    // The fault line in Drop mode shows the state's drop-after count, here 30.
    EXPECT_EQ(status.fault, "Fault mode: drop (after 30 replies)");
    EXPECT_EQ(status.connections, "Connections: 0");
    simulation.setFixedLevel(std::nullopt);
    // With no fixed level the source line names the seed instead, here 7, and an empty endpoint is
    // accepted.
    EXPECT_EQ(describeHost(state, "").levelSource, "Level: drifting (seed 7)");
    EXPECT_EQ(frequencyText(999), "999 Hz");
    EXPECT_EQ(frequencyText(1000), "1 000 Hz");
}

} // namespace
