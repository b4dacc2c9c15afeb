// The request cycle against the stand-in host in each of its fault modes, on the real
// 10 ms timer: whatever the host does, the meter keeps going and recovers once it behaves.

#include "LinkTestSupport.h"

#include "HostProcess.h"
#include "controls/KemSMeter.h"
#include "platform/qt/ClientSocket.h"

#include <gtest/gtest.h>

namespace dialora {
namespace {

using namespace test;
using namespace std::chrono_literals;
using hostsim_test::HostProcess;

class LinkFaultTest : public ::testing::Test
{
protected:
    void startHost(const QStringList &fault)
    {
        host = std::make_unique<HostProcess>(
            QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--stdin-control")}
            + fault);
        ASSERT_TRUE(host->start()) << host->error().toStdString();
        meter = connectMeter(desktop.desktop, host->port());
        ASSERT_NE(meter, nullptr);
        QObject::connect(meter.get(), &TMainForm::replyHandled, meter.get(),
                         [this](link::ReplyKind kind) {
                             if (kind == link::ReplyKind::Frequency)
                                 ++cycles;
                         });
        meter->timer(MeterTimer::Tick).start();
    }

    // Complete request cycles during `duration` of real time.
    int cyclesDuring(std::chrono::milliseconds duration)
    {
        const int before = cycles;
        pumpUntil([] { return false; }, duration);
        return cycles - before;
    }

    QString status() const
    {
        return QString::fromStdString(meter->gauge().Scale()->Text3()->Value());
    }

    MeterDesktop desktop;
    std::unique_ptr<HostProcess> host;
    std::unique_ptr<TMainForm> meter;
    int cycles = 0;
};

struct FaultCase {
    const char *mode;
    QStringList extra;
    int minimumCycles; // within 2.5 seconds
};

class FaultModeTest : public LinkFaultTest, public ::testing::WithParamInterface<FaultCase>
{ };

TEST_P(FaultModeTest, CycleKeepsGoingAndRecoversWhenTheFaultEnds)
{
    const FaultCase &c = GetParam();
    startHost(QStringList{QStringLiteral("--fault"), QString::fromLatin1(c.mode)} + c.extra);
    const int duringFault = cyclesDuring(2500ms);
    std::printf("%s: %d cycles in 2.5 s\n", c.mode, duringFault);
    EXPECT_GE(duringFault, c.minimumCycles) << c.mode;
    ASSERT_TRUE(host->control("fault none").startsWith(QStringLiteral("ok")));
    // A request the host dropped counts as lost within one and a half seconds, and a flood
    // still queued is read; then the cycle runs at full rate.
    cyclesDuring(1700ms);
    EXPECT_GE(cyclesDuring(1s), 15) << "after " << c.mode;
    EXPECT_TRUE(meter->socket().Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FaultModeTest,
    ::testing::Values(FaultCase{"none", {}, 40}, FaultCase{"split", {}, 10},
                      FaultCase{"coalesced", {}, 10},
                      // The seed fixes which replies are garbled, so the count is repeatable.
                      FaultCase{"garbage", {QStringLiteral("--seed"), QStringLiteral("1")}, 1},
                      FaultCase{"slow", {QStringLiteral("--delay"), QStringLiteral("100")}, 5},
                      FaultCase{"silent", {}, 0}, FaultCase{"flood-replies", {}, 0},
                      FaultCase{"flood-semicolons", {}, 0}, FaultCase{"flood-garbage", {}, 0}),
    [](const ::testing::TestParamInfo<FaultCase> &info) {
        return QString::fromLatin1(info.param.mode).remove(u'-').toStdString();
    });

// The meter shows the loss, keeps its tick and is back on the link by itself.
TEST_F(LinkFaultTest, DroppedConnectionIsShownAndTheLinkComesBack)
{
    startHost({QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--drop-after"),
               QStringLiteral("10")});
    ASSERT_TRUE(pumpUntil([&] { return status() == QStringLiteral("RGX link lost!"); }));
    EXPECT_GE(cycles, 4);
    EXPECT_TRUE(meter->timer(MeterTimer::Tick).isActive());
    EXPECT_FALSE(meter->controller().closingDone());
    ASSERT_TRUE(host->control("fault none").startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }, 5s))
        << "the link was not opened again";
    EXPECT_GE(cyclesDuring(1s), 15);
}

// A host whose server ends and starts again on the same port is read again without the user.
TEST_F(LinkFaultTest, RestartedHostIsReadAgain)
{
    startHost({});
    EXPECT_GE(cyclesDuring(300ms), 3);
    const quint16 port = host->port();
    host.reset();
    ASSERT_TRUE(pumpUntil([&] { return status() == QStringLiteral("RGX link lost!"); }));
    EXPECT_FALSE(meter->controller().closingDone());
    host = std::make_unique<HostProcess>(
        QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(host->start()) << host->error().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return meter->socket().Connected(); }, 5s))
        << "the link was not opened again";
    EXPECT_GE(cyclesDuring(1s), 15);
}

} // namespace
} // namespace dialora
