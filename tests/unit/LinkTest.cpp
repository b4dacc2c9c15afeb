// The request cycle over real TCP on 127.0.0.1 against a host whose answers the test writes.
// The tests drive the 10 ms ticks themselves, so the rates are counted in ticks.

#include "LinkTestSupport.h"

#include "controls/KemSMeter.h"
#include "platform/qt/ClientSocket.h"
#include "platform/qt/ErrorReport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using namespace test;
using namespace std::chrono_literals;

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter = connectMeter(desktop.desktop, host.port());
        ASSERT_NE(meter, nullptr) << "the meter did not connect";
    }

    // One tick, then the events it sets off, until the cycle it may have started is complete.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            meter->controller().tick();
            pumpUntil([&] { return !meter->controller().cycle().RequestPending; }, 500ms);
        }
    }

    // Ticks while the host stays silent: nothing to wait for.
    void silentTick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            meter->controller().tick();
            QCoreApplication::processEvents();
        }
    }

    int handled(link::ReplyKind kind) const
    {
        return kind == link::ReplyKind::Level ? levelReplies : frequencyReplies;
    }

    void countReplies()
    {
        QObject::connect(meter.get(), &TMainForm::replyHandled, meter.get(),
                         [this](link::ReplyKind kind) {
                             ++(kind == link::ReplyKind::Level ? levelReplies : frequencyReplies);
                         });
    }

    ScriptedHost host;
    MeterDesktop desktop;
    std::unique_ptr<TMainForm> meter;
    int levelReplies = 0;
    int frequencyReplies = 0;
};

TEST_F(LinkTest, ConnectShowsTheStatusAndTheTimerRunsFromTheOpen)
{
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), "RGX connected!");
    EXPECT_TRUE(meter->controller().cycle().LinkReady);
    auto fresh = std::make_unique<TMainForm>(desktop.desktop);
    fresh->controller().settings().HostAddress = "127.0.0.1";
    fresh->controller().settings().HostPort = host.port();
    fresh->controller().openLink();
    EXPECT_TRUE(fresh->timer(MeterTimer::Tick).isActive())
        << "the host's window is watched before the connect";
    EXPECT_EQ(fresh->timer(MeterTimer::Tick).interval(), 10);
    ASSERT_TRUE(pumpUntil([&] { return fresh->socket().Connected(); }));
    EXPECT_TRUE(fresh->timer(MeterTimer::Tick).isActive());
}

TEST_F(LinkTest, LevelEveryTwentyMillisecondsEachFollowedAtOnceByFrequency)
{
    countReplies();
    tick(100);
    QList<QByteArray> expected;
    for (int i = 0; i < 50; ++i)
        expected << "RX00;"
                 << "FX00;";
    EXPECT_EQ(host.requests, expected);
    EXPECT_EQ(handled(link::ReplyKind::Level), 50);
    EXPECT_EQ(handled(link::ReplyKind::Frequency), 50);
}

TEST_F(LinkTest, AtMostOneRequestOutstandingUntilTheReplyCountsAsLost)
{
    host.answer = [](const QByteArray &) { return QByteArray(); };
    silentTick(2);
    ASSERT_TRUE(pumpUntil([&] { return host.requests.size() == 1; }));
    // The waiting starts with the request and counts the ticks after it: given up after a
    // second, lost after one and a half.
    silentTick(99);
    EXPECT_FALSE(meter->controller().cycle().RequestAbandoned);
    silentTick(1);
    EXPECT_TRUE(meter->controller().cycle().RequestAbandoned);
    silentTick(49);
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(host.requests.size(), 1);
    silentTick(1);
    ASSERT_TRUE(pumpUntil([&] { return host.requests.size() == 2; }));
    EXPECT_EQ(host.requests, (QList<QByteArray>{"RX00;", "RX00;"}));
}

// Bytes without a ';' were an answer, garbled: the time-out clears them and the cycle goes on.
TEST_F(LinkTest, ReplyWithoutItsEndIsClearedByTheTimeOut)
{
    host.answer = [](const QByteArray &request) {
        return request.startsWith("RX") ? QByteArray("RX00-0000") : QByteArray();
    };
    silentTick(2);
    ASSERT_TRUE(pumpUntil([&] { return host.requests.size() == 1; }));
    silentTick(99);
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(host.requests.size(), 1);
    silentTick(1);
    ASSERT_TRUE(pumpUntil([&] { return host.requests.size() == 2; }));
    // The next answer is whole: nothing of the cleared bytes sticks to it.
    host.answer = ScriptedHost::realReply;
    countReplies();
    silentTick(110);
    ASSERT_TRUE(pumpUntil([&] { return handled(link::ReplyKind::Level) > 0; }, 1s));
}

TEST_F(LinkTest, CycleRecoversWhenTheHostAnswersAgain)
{
    bool silent = true;
    host.answer = [&](const QByteArray &request) {
        return silent ? QByteArray() : ScriptedHost::realReply(request);
    };
    countReplies();
    silentTick(50);
    silent = false;
    silentTick(160);
    // The dropped request is asked again once it counts as lost; from then on the cycle is whole.
    pumpUntil([&] { return handled(link::ReplyKind::Frequency) >= 1; }, 1s);
    EXPECT_GE(handled(link::ReplyKind::Frequency), 1);
    pumpUntil([&] { return !meter->controller().cycle().RequestPending; }, 1s);
    const int before = handled(link::ReplyKind::Frequency);
    tick(20);
    EXPECT_EQ(handled(link::ReplyKind::Frequency), before + 10);
}

// The host's contract is one reply before the next request. A reply that comes after the
// meter gave up on it still answers its request: it may show, but it starts nothing, and the
// next request waits for it.
TEST_F(LinkTest, LateReplyStartsNothingAndNoRequestOverlapsAnother)
{
    constexpr qsizetype kLateRequest = 4; // the third level request
    host.delay = [](qsizetype index) { return index == kLateRequest ? 1300ms : 0ms; };
    int levelAnswers = 0;
    host.answer = [&](const QByteArray &request) {
        if (request.startsWith("RX") && ++levelAnswers == 3)
            return QByteArray("RX00-00000050.0;");
        return ScriptedHost::realReply(request);
    };
    QList<float> levelsShown;
    QObject::connect(meter.get(), &TMainForm::replyHandled, meter.get(), [&](link::ReplyKind kind) {
        if (kind == link::ReplyKind::Level)
            levelsShown.append(meter->controller().needles().LevelTarget);
    });
    meter->timer(MeterTimer::Tick).start();
    ASSERT_TRUE(pumpUntil([&] { return meter->controller().cycle().RequestAbandoned; }, 3s));
    ASSERT_EQ(host.requests.size(), kLateRequest + 1) << "nothing goes out while the host owes";
    ASSERT_TRUE(pumpUntil([&] { return host.requests.size() > kLateRequest + 1; }, 2s));
    EXPECT_EQ(host.requests.at(kLateRequest + 1), QByteArray("RX00;"))
        << "the late level reply asked for the frequency";
    EXPECT_TRUE(levelsShown.contains(-50.0f)) << "the late level did not show";

    // The poll rate recovers: a level request every second tick, each with its frequency.
    const qsizetype sent = host.requests.size();
    pumpUntil([] { return false; }, 1s);
    const QList<QByteArray> after = host.requests.mid(sent);
    EXPECT_GE(after.count("RX00;"), 20);
    EXPECT_LE(after.count("RX00;") - after.count("FX00;"), 1);
    EXPECT_EQ(host.requestsWhileOwed, 0);
}

// A reply that fails the checks still ends with its ';': it answers its request, and the
// cycle goes on at the next tick instead of waiting out the time-out.
TEST_F(LinkTest, GarbledRepliesKeepThePollRate)
{
    bool garble = false;
    int replies = 0;
    host.answer = [&](const QByteArray &request) {
        QByteArray reply = ScriptedHost::realReply(request);
        if (garble && ++replies % 3 == 0)
            reply[3] = 'x'; // field 2 is no digit
        return reply;
    };
    const auto levelRequestsDuring = [&](std::chrono::milliseconds duration) {
        const qsizetype before = host.requests.count("RX00;");
        pumpUntil([] { return false; }, duration);
        return host.requests.count("RX00;") - before;
    };
    meter->timer(MeterTimer::Tick).start();
    const qsizetype clean = levelRequestsDuring(2s);
    garble = true;
    const qsizetype garbled = levelRequestsDuring(2s);
    std::printf("level requests in 2 s: %lld with clean replies, %lld with every third garbled\n",
                qint64(clean), qint64(garbled));
    EXPECT_GE(garbled, clean * 9 / 10);
    EXPECT_GT(clean, 40);
    EXPECT_EQ(host.requestsWhileOwed, 0);
}

// Replies the meter did not ask for may show, the newest of each kind, but they send nothing.
TEST_F(LinkTest, UnaskedRepliesShowTheNewestAndAskNothing)
{
    countReplies();
    QByteArray flood;
    for (int i = 0; i < 2000; ++i)
        flood += "RX00-00000080.0;FX0000007074000;";
    flood += "RX00-00000050.0;FX0000014074000;";
    host.send(flood);
    ASSERT_TRUE(pumpUntil([&] { return meter->controller().needles().LevelTarget == -50.0f; }));
    pumpUntil([] { return false; }, 50ms);
    EXPECT_TRUE(host.requests.isEmpty()) << host.requests.size() << " requests";
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), "S9+20 -50.0 dBm");
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "14.074.000Hz");
    EXPECT_LT(handled(link::ReplyKind::Level), 2001) << "every unasked reply was shown";
    EXPECT_TRUE(meter->controller().cycle().LinkReady);
    tick(2);
    EXPECT_EQ(host.requests, (QList<QByteArray>{"RX00;", "FX00;"}));
}

// Unasked replies from many reads within a tick's time are shown once, the newest of each
// kind: a host that floods the link cannot make the meter repaint at the rate it reads.
TEST_F(LinkTest, UnaskedRepliesOfManyReadsAreShownOncePerTick)
{
    countReplies();
    for (int read = 0; read < 100; ++read)
        meter->controller().receiveBytes("RX00-00000080.0;FX0000007074000;");
    meter->controller().receiveBytes("FX0000014074000;RX00-00000050.0;");
    EXPECT_EQ(handled(link::ReplyKind::Level), 0) << "shown before a tick's time";
    ASSERT_TRUE(pumpUntil([&] { return handled(link::ReplyKind::Level) > 0; }));
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(handled(link::ReplyKind::Level), 1);
    EXPECT_EQ(handled(link::ReplyKind::Frequency), 1);
    EXPECT_EQ(meter->controller().needles().LevelTarget, -50.0f);
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "14.074.000Hz");
}

// A value that keeps failing is reported once; again only after a good value or a new link.
TEST_F(LinkTest, ConversionErrorIsReportedOnceUntilAGoodValueOrANewLink)
{
    QStringList shown;
    SetErrorDisplay([&](const QString &message) { shown.append(message); });
    bool bad = true;
    host.answer = [&](const QByteArray &request) {
        return bad && request.startsWith("RX") ? QByteArray("RX00-0000x073.5;")
                                               : ScriptedHost::realReply(request);
    };
    const auto reportsAfter = [&](int ticks) {
        tick(ticks);
        QCoreApplication::processEvents();
        return shown.size();
    };
    EXPECT_EQ(reportsAfter(40), 1);
    EXPECT_EQ(host.requests.count("RX00;"), 20) << "a bad value stopped the cycle";
    bad = false;
    EXPECT_EQ(reportsAfter(4), 1);
    bad = true;
    EXPECT_EQ(reportsAfter(40), 2) << "a good value came in between";
    meter->controller().openLink();
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }));
    meter->timer(MeterTimer::Tick).stop();
    EXPECT_EQ(reportsAfter(40), 3) << "the link was opened again";
    EXPECT_EQ(shown.first(), QStringLiteral("'-0000x073.5' is not a valid floating point value"));
    SetErrorDisplay({});
}

TEST_F(LinkTest, NeedlesStepEveryFiftyMilliseconds)
{
    host.answer = [](const QByteArray &) { return QByteArray(); };
    meter->controller().cycle().NeedleAcc = 0;
    meter->controller().needles().LevelTarget = -100.0f;
    meter->controller().needles().LevelShown = -121.0f;
    const QList<float> expected{-117, -113, -109, -107, -105, -104, -103, -102, -101, -100};
    QList<float> shown;
    for (int t = 1; t <= 50; ++t) {
        const float before = meter->controller().needles().LevelShown;
        silentTick();
        if (t % 5 == 0)
            shown.append(meter->controller().needles().LevelShown);
        else
            EXPECT_EQ(meter->controller().needles().LevelShown, before)
                << "needle moved at tick " << t;
    }
    EXPECT_EQ(shown, expected);
}

TEST_F(LinkTest, PeakHoldEndsAfterOneSecondWithoutANewPeak)
{
    // A level that stays put makes no new peak.
    host.answer = [](const QByteArray &) { return QByteArray(); };
    meter->controller().needles().PeakHeldMs = 0;
    meter->controller().needles().PeakResetDue = false;
    silentTick(99);
    EXPECT_FALSE(meter->controller().needles().PeakResetDue);
    silentTick(1);
    EXPECT_TRUE(meter->controller().needles().PeakResetDue);
    EXPECT_EQ(meter->controller().needles().PeakHeldMs, 0u);
}

struct StreamCase {
    const char *name;
    QList<QByteArray> levelAnswer; // written one after another, each in its own write
    QByteArray frequencyAnswer;
    int levelReplies;
    int frequencyReplies;
    bool linkReady; // the host has answered all it was asked
};

class StreamTest : public LinkTest, public ::testing::WithParamInterface<StreamCase>
{ };

TEST_P(StreamTest, EveryCompleteReplyIsHandledInOrder)
{
    const StreamCase &c = GetParam();
    host.answer = [&](const QByteArray &request) {
        if (request.startsWith("FX"))
            return c.frequencyAnswer;
        // Separate writes a few milliseconds apart arrive as separate reads.
        int delay = 0;
        for (const QByteArray &part : c.levelAnswer) {
            QTimer::singleShot(delay, &host, [this, part] { host.send(part); });
            delay += 10;
        }
        return QByteArray();
    };
    countReplies();
    silentTick(2);
    pumpUntil(
        [&] {
            return handled(link::ReplyKind::Frequency) == c.frequencyReplies
                && handled(link::ReplyKind::Level) == c.levelReplies
                && meter->controller().cycle().LinkReady == c.linkReady;
        },
        1s);
    EXPECT_EQ(handled(link::ReplyKind::Level), c.levelReplies);
    EXPECT_EQ(handled(link::ReplyKind::Frequency), c.frequencyReplies);
    EXPECT_EQ(meter->controller().cycle().LinkReady, c.linkReady);
}

const QByteArray kLevel = "RX00-00000073.5;";
const QByteArray kFrequency = "FX0000007074000;";

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    ::testing::Values(
        StreamCase{"oneEach", {kLevel}, kFrequency, 1, 1, true},
        StreamCase{"levelInTwoReads", {"RX00-0000", "0073.5;"}, kFrequency, 1, 1, true},
        StreamCase{"levelInManyReads",
                   {"R", "X", "00-", "00000073", ".", "5", ";"},
                   kFrequency,
                   1,
                   1,
                   true},
        StreamCase{"bothInOneRead", {kLevel + kFrequency}, {}, 1, 1, true},
        StreamCase{"bothAndAHalfInOneRead", {kLevel + kFrequency + "RX00-00"}, {}, 1, 1, true},
        // The first reply answers the request, good or bad; what follows answers nothing, and
        // the newest good level of it still shows.
        StreamCase{"garbageFirst",
                   {QByteArray("\0\0xx;rx00-00000073.5;RX0;", 25) + kLevel},
                   kFrequency,
                   1,
                   0,
                   true},
        StreamCase{"wrongLengthThenGood", {"RX00-73.5;" + kLevel}, kFrequency, 1, 0, true},
        StreamCase{"babbleIsDropped", {QByteArray(5000, 'A'), kLevel}, kFrequency, 1, 1, true},
        StreamCase{"babbleSwallowsHalfAReply",
                   {"RX00-0000" + QByteArray(5000, 'A'), "0073.5;"},
                   kFrequency,
                   0,
                   0,
                   true},
        StreamCase{"noFrequencyAnswer", {kLevel}, {}, 1, 0, false}),
    [](const ::testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

struct ErrorCase {
    int code;
    const char *status;
};

class ErrorTextTest : public LinkTest, public ::testing::WithParamInterface<ErrorCase>
{ };

TEST_P(ErrorTextTest, StatusByErrorCodeAndTheHint)
{
    meter->controller().socketError(GetParam().code);
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), GetParam().status);
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "Click Right Mouse button!");
    EXPECT_FALSE(meter->controller().cycle().LinkReady);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
                         ::testing::Values(ErrorCase{10049, "Socket Error"},
                                           ErrorCase{10060, "Socket TimeOut"},
                                           ErrorCase{10061, "Check Ip Addr."}, ErrorCase{10065, ""},
                                           ErrorCase{11001, ""}, ErrorCase{10050, ""}));

// A meter that tries to connect to `hostText`:`port` and what its status line ends up with.
class FailedOpenTest : public ::testing::Test
{
protected:
    std::unique_ptr<TMainForm> openTo(const QString &hostText, int port)
    {
        auto meter = std::make_unique<TMainForm>(desktop.desktop);
        meter->controller().settings().HostAddress = hostText.toStdString();
        meter->controller().settings().HostPort = port;
        meter->controller().openLink();
        return meter;
    }

    static QString status(TMainForm &meter)
    {
        return QString::fromStdString(meter.gauge().Scale()->Text3()->Value());
    }

    MeterDesktop desktop;
};

TEST_F(FailedOpenTest, RefusedConnectionSaysCheckTheAddress)
{
    quint16 closedPort;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const auto meter = openTo(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(pumpUntil([&] { return status(*meter) == QStringLiteral("Check Ip Addr."); }));
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "Click Right Mouse button!");
    EXPECT_FALSE(meter->controller().cycle().LinkReady);
    EXPECT_TRUE(meter->timer(MeterTimer::Tick).isActive())
        << "the host's window is no longer watched";
}

// A host whose server was not up yet is asked again every two seconds until it answers.
TEST_F(FailedOpenTest, RefusedLinkIsOpenedAgainUntilTheServerIsUp)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    const auto meter = openTo(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(pumpUntil([&] { return status(*meter) == QStringLiteral("Check Ip Addr."); }));
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }, 4s));
    EXPECT_EQ(status(*meter), QStringLiteral("RGX connected!"));
}

TEST_F(FailedOpenTest, BroadcastAndAnyAddressSaySocketError)
{
    for (const char *address : {"255.255.255.255", "0.0.0.0"}) {
        const auto meter = openTo(QString::fromLatin1(address), 6969);
        EXPECT_TRUE(pumpUntil([&] { return status(*meter) == QStringLiteral("Socket Error"); }))
            << address;
    }
}

TEST_F(FailedOpenTest, PortOutOfRangeIsNotAvailableInRed)
{
    for (int port : {70000, -1}) {
        const auto meter = openTo(QStringLiteral("127.0.0.1"), port);
        EXPECT_EQ(status(*meter), QStringLiteral("RGX not avaiable!")) << port;
        EXPECT_EQ(meter->gauge().Scale()->Text3()->Color(), clRed);
        EXPECT_FALSE(meter->socket().Active());
    }
}

TEST_F(FailedOpenTest, CloseBeforeAFailureArrivesReportsNothing)
{
    const auto meter = openTo(QStringLiteral("255.255.255.255"), 6969);
    meter->gauge().Scale()->Text3()->SetValue("before");
    meter->socket().Close();
    pumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(status(*meter), QStringLiteral("before"));
}

TEST_F(LinkTest, SecondConnectStartsTheCycleAgain)
{
    meter->gauge().Scale()->Text3()->SetValue("something else");
    meter->controller().openLink();
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }));
    meter->timer(MeterTimer::Tick).stop();
    EXPECT_EQ(host.connections, 2);
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), "RGX connected!");
    host.requests.clear();
    tick(4);
    EXPECT_EQ(host.requests, (QList<QByteArray>{"RX00;", "FX00;", "RX00;", "FX00;"}));
}

// The ways a host loses the link.
struct LossCase {
    const char *name;
    void (ScriptedHost::*lose)();
};

void PrintTo(const LossCase &loss, std::ostream *stream)
{
    *stream << loss.name;
}

class LinkLossTest : public LinkTest, public ::testing::WithParamInterface<LossCase>
{ };

// The last reading is not shown as if it were live; the tick goes on, watches the host's
// window and opens the link again two seconds later, and the readout comes back.
TEST_P(LinkLossTest, LossShowsTheLinkIsGoneAndTheLinkIsOpenedAgainTwoSecondsLater)
{
    tick(4);
    ASSERT_EQ(meter->gauge().Scale()->Text5()->Value(), "7.074.000Hz");
    meter->timer(MeterTimer::Tick).start();
    (host.*GetParam().lose)();
    ASSERT_TRUE(pumpUntil([&] { return !meter->socket().Active(); }));
    EXPECT_TRUE(meter->timer(MeterTimer::Tick).isActive()) << "the loss stopped the tick";
    meter->timer(MeterTimer::Tick).stop(); // the test drives the ticks from here
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), "RGX link lost!");
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "Click Right Mouse button!");
    EXPECT_EQ(meter->controller().needles().LevelTarget, readout::kFloorDbm)
        << "the needle still shows a level";
    EXPECT_FALSE(meter->controller().cycle().LinkReady);
    EXPECT_FALSE(meter->controller().closingDone());

    // Counted from the loss, which the real ticks before the stop have begun to count.
    silentTick(int(link::RequestCycle::kReopenAfterMs - meter->controller().cycle().DownAcc) / 10
               - 1);
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(host.connections, 1) << "opened again before two seconds";
    silentTick();
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }));
    EXPECT_EQ(host.connections, 2);
    EXPECT_EQ(meter->gauge().Scale()->Text3()->Value(), "RGX connected!");
    host.requests.clear();
    tick(2);
    EXPECT_EQ(host.requests, (QList<QByteArray>{"RX00;", "FX00;"}));
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "7.074.000Hz");
}

INSTANTIATE_TEST_SUITE_P(Ways, LinkLossTest,
                         ::testing::Values(LossCase{"Closed", &ScriptedHost::dropConnection},
                                           LossCase{"Reset", &ScriptedHost::resetConnection},
                                           LossCase{"HalfClosed", &ScriptedHost::halfClose}),
                         [](const ::testing::TestParamInfo<LossCase> &info) {
                             return std::string(info.param.name);
                         });

// The host's window going is noticed while the link is down, as while it is up.
TEST_F(LinkTest, MeterClosesWithTheHostWindowWhileTheLinkIsDown)
{
    meter->timer(MeterTimer::Tick).start();
    host.dropConnection();
    ASSERT_TRUE(pumpUntil([&] { return !meter->socket().Active(); }));
    desktop.desktop.windows.clear();
    ASSERT_TRUE(pumpUntil([&] { return meter->controller().closingDone(); }, 1s))
        << "the tick stopped";
}

TEST_F(LinkTest, MeterClosesOnTheTickAfterTheHostWindowIsGone)
{
    tick(3);
    EXPECT_FALSE(meter->controller().closingDone());
    desktop.desktop.windows.clear();
    // Everything else this tick could do is due.
    meter->controller().needles().LevelTarget = -73.0f;
    meter->controller().cycle().NeedleAcc = meter->controller().settings().TickRefreshNeedle;
    meter->controller().needles().PeakHeldMs = meter->controller().settings().TickResetPeak;
    meter->controller().needles().PeakResetDue = false;
    const float shown = meter->controller().needles().LevelShown;
    silentTick();
    EXPECT_TRUE(meter->controller().closingDone());
    EXPECT_FALSE(meter->timer(MeterTimer::Tick).isActive());
    EXPECT_FALSE(meter->socket().Active());
    EXPECT_EQ(meter->controller().needles().LevelShown, shown)
        << "the closing tick moved the needle";
    EXPECT_FALSE(meter->controller().needles().PeakResetDue)
        << "the closing tick went on to the peak hold";
}

// A hundred ticks a second: while the host's window is there, the tick only asks the watch
// about it, and searches no window.
TEST_F(LinkTest, TicksWatchTheHostWindowWithoutSearching)
{
    desktop.desktop.calls = {};
    silentTick(50);
    EXPECT_EQ(desktop.desktop.calls.findWindow, 0);
    EXPECT_EQ(desktop.desktop.calls.windowHasTitle, 50);
    EXPECT_FALSE(meter->controller().closingDone());
}

// The host closed its window and opened another with the same title: that one is the host's
// window from now on.
TEST_F(LinkTest, HostWindowReplacedUnderTheSameTitleIsFoundAgain)
{
    FakeDesktopServices::Window replacement = desktop.desktop.windows.front();
    replacement.handle += 1000;
    desktop.desktop.windows.front() = replacement;
    silentTick();
    EXPECT_FALSE(meter->controller().closingDone());
    EXPECT_EQ(meter->controller().hostWindow(), replacement.handle);
}

TEST_F(LinkTest, MeterClosesWhenTheHostWindowChangesItsTitle)
{
    desktop.desktop.windows.front().title = "Obrin RGX - another title";
    silentTick();
    EXPECT_TRUE(meter->controller().closingDone());
}

} // namespace
} // namespace dialora
