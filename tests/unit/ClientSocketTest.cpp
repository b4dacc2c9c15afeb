// The client socket against a peer on 127.0.0.1 that floods it or stops reading.

#include "LinkTestSupport.h"

#include "platform/qt/ClientSocket.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using namespace test;
using namespace std::chrono_literals;

class ClientSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.OnDisconnect = [this] { ++disconnects; };
        client.Open("127.0.0.1", server.serverPort());
        ASSERT_TRUE(
            pumpUntil([&] { return client.Connected() && server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
    }

    QTcpServer server;
    TClientSocket client;
    QTcpSocket *peer = nullptr;
    int disconnects = 0;
};

// A peer that sends far more than one read takes: every read brings at most a chunk, and the
// event loop serves other work between the reads.
TEST_F(ClientSocketTest, ReadsAreBoundedAndTakeTurnsWithOtherEvents)
{
    constexpr qint64 kFlood = 4 * 1024 * 1024;
    qint64 received = 0;
    qint64 largestRead = 0;
    int reads = 0;
    int readsWhenTheTimerRan = -1;
    client.OnRead = [&] {
        const qint64 size = client.Receive().size();
        received += size;
        largestRead = std::max(largestRead, size);
        if (++reads == 1)
            QTimer::singleShot(0, [&] { readsWhenTheTimerRan = reads; });
    };
    peer->write(QByteArray(kFlood, ';'));
    ASSERT_TRUE(pumpUntil([&] { return received == kFlood; }, 20s)) << received << " bytes";
    EXPECT_LE(largestRead, TClientSocket::kReadChunkBytes);
    EXPECT_GT(readsWhenTheTimerRan, 0);
    EXPECT_LT(readsWhenTheTimerRan, reads / 2) << "the timer waited for the flood to be read";
}

// A peer that reads nothing fills the system's buffers; then the unsent rest grows past its
// bound and the link counts as lost, with the disconnect event from the event loop.
TEST_F(ClientSocketTest, PeerThatStopsReadingLosesTheLink)
{
    peer->setReadBufferSize(1); // the peer's side takes no more than the system holds
    const std::string request("RX00;");
    qint64 accepted = 0;
    for (int i = 0; i < 10'000'000 && client.SendText(request) >= 0; ++i) {
        accepted += qint64(request.size());
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(disconnects, 0) << "the disconnect came from inside the send";
    EXPECT_FALSE(client.Connected());
    EXPECT_LT(accepted, 50'000'000) << "the link was never given up";
    ASSERT_TRUE(pumpUntil([&] { return disconnects == 1; }));
    EXPECT_EQ(client.SendText(request), -1);
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(disconnects, 1);
}

} // namespace
} // namespace dialora
