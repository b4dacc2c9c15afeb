// The fault modes of the real ObrinRGX over TCP on 127.0.0.1 (headless). Timing bounds are
// generous on purpose.

#include "HostProcess.h"
#include "ReplyFormat.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace hostsim_test;

namespace {

// The fixed seed and level in withFault make these the exact replies. kFrequency1 and kFrequency2
// are the default frequencies of the first two receivers.
const QByteArray kLevel1("RX00-00000080.0;");
const QByteArray kFrequency1("FX0000007074000;");
const QByteArray kLevel2("RX01-00000080.0;");
const QByteArray kFrequency2("FX0100014074000;");

// Always adds --headless, port 0, level -80 and seed 42 before the fault mode, so replies can be
// compared byte for byte. Any extra options are appended after them.
QStringList withFault(const char *mode, QStringList more = {})
{
    return QStringList{"--headless", "--port",  "0",
                       "--level",    "-80",     "--seed",
                       "42",         "--fault", QString::fromLatin1(mode)}
    + more;
}

// A macro rather than a function, because ASSERT_* returns only from the function it is written
// in, and a failed start must end the test body itself.
#define START_HOST(host)                                                                           \
    ASSERT_TRUE((host).start()) << (host).error().toStdString();                                   \
    ASSERT_NE((host).port(), 0)

// Cuts a byte stream into 16-byte pieces where it consists of well-formed replies only.
bool isOnlyReplies(const QByteArray &stream)
{
    // A stream whose length is not a multiple of the reply length cannot be whole replies. An
    // empty stream passes, because the loop below then never runs.
    if (stream.size() % obrin::kReplyLength != 0)
        return false;
    for (qsizetype i = 0; i < stream.size(); i += obrin::kReplyLength)
        if (!obrin::isWellFormedReply(stream.sliced(i, obrin::kReplyLength).toStdString()))
            return false;
    return true;
}

// With no fault, each request's reply must come in a single read of exactly the expected 16 bytes,
// ten times in a row.
TEST(HostProcessFault, NoneAnswersPromptlyInOneRead)
{
    HostProcess host(withFault("none"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(sendBytes(*socket, "RX00;"));
        const QList<QByteArray> chunks = readChunks(*socket, 16);
        ASSERT_EQ(chunks.size(), 1);
        EXPECT_EQ(chunks[0], kLevel1);
    }
}

// Level and frequency requests alternate. The joined chunks must always equal the whole reply, but
// only some rounds have to split.
TEST(HostProcessFault, SplitRepliesArriveInTwoReads)
{
    HostProcess host(withFault("split"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    int inTwoOrMoreReads = 0;
    constexpr int kRounds = 12;
    for (int i = 0; i < kRounds; ++i) {
        const bool level = i % 2 == 0;
        ASSERT_TRUE(sendBytes(*socket, level ? "RX00;" : "FX00;"));
        const QList<QByteArray> chunks = readChunks(*socket, 16);
        QByteArray whole;
        for (const QByteArray &chunk : chunks)
            whole += chunk;
        EXPECT_EQ(whole, level ? kLevel1 : kFrequency1) << "round " << i;
        if (chunks.size() >= 2) {
            ++inTwoOrMoreReads;
            // When a reply does arrive split, its first read must be a real fragment, shorter than
            // a reply.
            EXPECT_LT(chunks[0].size(), 16);
        }
    }
    // At least 6 of the 12 rounds must need two or more reads, which allows for pieces that arrive
    // together.
    EXPECT_GE(inTwoOrMoreReads, kRounds / 2) << "most split replies should need two reads";
}

TEST(HostProcessFault, SplitKeepsOrderWithSeveralRequestsInOneWrite)
{
    HostProcess host(withFault("split"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // Four requests in one write. Even when each reply is sent in pieces, the 64 bytes must come
    // back in request order.
    ASSERT_TRUE(sendBytes(*socket, "RX00;FX00;RX01;FX01;"));
    EXPECT_EQ(readAtLeast(*socket, 64), kLevel1 + kFrequency1 + kLevel2 + kFrequency2);
}

// Coalesced mode answers a level request with the level and the frequency of the same receiver
// together, and then answers the frequency request that follows with nothing.
TEST(HostProcessFault, CoalescedGivesTwoRepliesInOneRead)
{
    HostProcess host(withFault("coalesced"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(sendBytes(*socket, "RX00;"));
        const QList<QByteArray> chunks = readChunks(*socket, 32);
        ASSERT_FALSE(chunks.isEmpty());
        EXPECT_EQ(chunks[0], kLevel1 + kFrequency1) << "level and frequency reply in one read";
        // The frequency request that follows is answered with nothing.
        ASSERT_TRUE(sendBytes(*socket, "FX00;"));
        // Waits 300 ms for silence, because the frequency was already sent with the level reply.
        EXPECT_TRUE(readFor(*socket, 300).isEmpty());
    }
    // A frequency request that does not follow a level request is answered normally.
    EXPECT_EQ(ask(*socket, "FX01;"), kFrequency2);
    ASSERT_TRUE(sendBytes(*socket, "RX01;"));
    // value(0) yields an empty array when no chunk came, so the comparison fails instead of
    // indexing an empty list.
    EXPECT_EQ(readChunks(*socket, 32).value(0), kLevel2 + kFrequency2);
}

TEST(HostProcessFault, SilentAcceptsButNeverAnswers)
{
    HostProcess host(withFault("silent"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    ASSERT_TRUE(sendBytes(*socket, "RX00;FX00;"));
    // Neither request may produce a byte within 600 ms, yet the connection must stay open and new
    // connections must still be accepted.
    EXPECT_TRUE(readFor(*socket, 600).isEmpty());
    ASSERT_TRUE(sendBytes(*socket, "RX01;"));
    EXPECT_TRUE(readFor(*socket, 300).isEmpty());
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    auto second = connectTo(host.port());
    EXPECT_TRUE(second) << "new connections are still accepted";
}

TEST(HostProcessFault, DropClosesAfterNReplies)
{
    // --drop-after 5 makes the host close the connection after its fifth reply.
    HostProcess host(withFault("drop", {"--drop-after", "5"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ask(*socket, "RX00;"), kLevel1) << "reply " << i + 1;
    // The close may already have been seen, or may still be arriving. Either state passes, with up
    // to 3 s for the second.
    EXPECT_TRUE(socket->state() == QAbstractSocket::UnconnectedState
                || socket->waitForDisconnected(3000))
        << "closed after 5 replies";
    EXPECT_TRUE(socket->readAll().isEmpty());

    // Requests sent all at once: still exactly 5 replies, then the close.
    auto burst = connectTo(host.port());
    ASSERT_TRUE(burst);
    // Ten requests in one write: the five replies are level, frequency, level, frequency, level,
    // and the close follows. So the stream is two level-and-frequency pairs and one more level.
    ASSERT_TRUE(sendBytes(*burst, QByteArray("RX00;FX00;").repeated(5)));
    const QByteArray all = readFor(*burst, 3000);
    EXPECT_EQ(all, (kLevel1 + kFrequency1).repeated(2) + kLevel1);
    EXPECT_EQ(burst->state(), QAbstractSocket::UnconnectedState);
}

TEST(HostProcessFault, DropDefaultIsAFewDozen)
{
    // Without --drop-after the default of 30 applies. Of 100 requests, only 30 replies of 16 bytes
    // (480 bytes) arrive before the close.
    HostProcess host(withFault("drop"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    ASSERT_TRUE(sendBytes(*socket, QByteArray("RX00;").repeated(100)));
    const QByteArray all = readFor(*socket, 3000);
    EXPECT_EQ(all.size(), 30 * 16);
    EXPECT_TRUE(isOnlyReplies(all));
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
}

TEST(HostProcessFault, GarbageMixesNonReplyBytesIntoTheStream)
{
    HostProcess host(withFault("garbage"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // Forty requests, so a clean stream would hold exactly 40 semicolons and 640 bytes.
    ASSERT_TRUE(sendBytes(*socket, QByteArray("RX00;FX00;").repeated(20)));
    // Reads until the socket stays quiet (700 ms), with an overall limit of 10000 ms.
    const QByteArray stream = readUntilQuiet(*socket, 700, 10000);
    ASSERT_FALSE(stream.isEmpty());
    EXPECT_FALSE(isOnlyReplies(stream)) << "garbage expected";
    EXPECT_NE(stream, (kLevel1 + kFrequency1).repeated(20));
    // Some clean replies still come through.
    EXPECT_TRUE(stream.contains(kLevel1) || stream.contains(kFrequency1));
    // Bytes that cannot be part of any reply (NULs, lower case, high bytes ...) or replies of
    // the wrong length show up.
    const bool strangeBytes = stream.contains('\0') || stream.contains("rx")
        || stream.contains("fx") || std::any_of(stream.begin(), stream.end(), [](char c) {
                                  return static_cast<unsigned char>(c) >= 0x80;
                              });
    // Strange bytes may not show up in every run, so a semicolon count other than 40 also proves
    // the damage (for example a reply of the wrong length or stray semicolons). The host process
    // must still be running.
    EXPECT_TRUE(strangeBytes || stream.count(';') != 40);
    EXPECT_EQ(host.process().state(), QProcess::Running);
}

// The floods: a stream of unasked bytes of one kind, with the answer to a request whole in
// between.
struct FloodCase {
    const char *mode;
    std::function<bool(const QByteArray &withoutAnswer)> floodIsRight;
};

class HostProcessFlood : public ::testing::TestWithParam<FloodCase>
{ };

TEST_P(HostProcessFlood, FloodsAndStillAnswers)
{
    // --flood-rate 20 sets the flood speed, which the assertion message reads as 20 MB/s.
    HostProcess host(withFault(GetParam().mode, {"--flood-rate", "20"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // Reads for 100 ms first, so the flood is already running when the request goes out. Another
    // 400 ms follow after it.
    QByteArray stream = readFor(*socket, 100);
    ASSERT_TRUE(sendBytes(*socket, "FX01;"));
    stream += readFor(*socket, 400);
    // A lower bound well under what half a second at that rate would give.
    EXPECT_GT(stream.size(), 1'000'000) << "a flood at 20 MB/s";
    const qsizetype answer = stream.indexOf(kFrequency2);
    ASSERT_GE(answer, 0) << "the request was not answered";
    // Replies in a reply flood are whole, so the answer must start on a 16-byte boundary. In the
    // other floods any offset is allowed.
    EXPECT_EQ(answer % (QByteArray(GetParam().mode) == "flood-replies" ? 16 : 1), 0);
    // The answer is cut out before the check, so the check sees only flood bytes.
    EXPECT_TRUE(GetParam().floodIsRight(stream.remove(answer, kFrequency2.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostProcessFlood,
    ::testing::Values(FloodCase{"flood-replies",
                                [](const QByteArray &flood) {
                                    // The last flood reply may be cut off at the end of the read
                                    // window, so only whole 16-byte pieces are checked. For
                                    // example, 1000005 bytes are cut to 1000000.
                                    return isOnlyReplies(flood.left(flood.size() / 16 * 16))
                                        && flood.contains(kLevel1) && flood.contains(kFrequency1);
                                }},
                      FloodCase{
                          "flood-semicolons",
                          [](const QByteArray &flood) { return flood.count(';') == flood.size(); }},
                      FloodCase{"flood-garbage",
                                [](const QByteArray &flood) {
                                    // Garbage must be printable ASCII without any ';', so it can
                                    // never end a request-like piece.
                                    return !flood.contains(';')
                                        && std::all_of(flood.begin(), flood.end(), [](char c) {
                                               return c >= 0x20 && c <= 0x7E;
                                           });
                                }}),
    [](const ::testing::TestParamInfo<FloodCase> &info) {
        // Removes the dashes, because test names may hold only letters, digits and underscores;
        // "flood-replies" becomes "floodreplies".
        return QString::fromLatin1(info.param.mode).remove(u'-').toStdString();
    });

TEST(HostProcessFault, SlowAnswersAfterTheDelay)
{
    // --delay 400. Each reply must take at least 300 ms, which leaves room for timer slack, and at
    // most 5000 ms.
    HostProcess host(withFault("slow", {"--delay", "400"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(ask(*socket, "RX00;", 10000), kLevel1);
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, 300) << "too fast for a 400 ms delay";
        EXPECT_LE(elapsed, 5000);
    }
}

TEST(HostProcessFault, SlowDefaultDelayAndQueuedRequests)
{
    // Without --delay the default of 300 ms applies.
    HostProcess host(withFault("slow"));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(sendBytes(*socket, "RX00;FX00;"));
    const QList<QByteArray> chunks = readChunks(*socket, 32, 10000);
    const qint64 elapsed = clock.elapsed();
    QByteArray all;
    for (const QByteArray &chunk : chunks)
        all += chunk;
    EXPECT_EQ(all, kLevel1 + kFrequency1);
    // Both requests arrive in one write. Taking at least 450 ms shows that the second reply waits
    // for a delay of its own after the first, not at the same time as it.
    EXPECT_GE(elapsed, 450) << "two replies, each after about 300 ms";
    EXPECT_LE(elapsed, 8000);
}

TEST(HostProcessFault, FaultModeCanBeSwitchedAtRunTime)
{
    HostProcess host(withFault("none", {"--stdin-control"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    EXPECT_EQ(ask(*socket, "RX00;"), kLevel1);
    // The delay is set before switching to slow, so the first slow reply already uses 350 ms. At
    // least 250 ms is accepted for timer slack.
    EXPECT_EQ(host.control("delay 350"), QStringLiteral("ok delay 350"));
    EXPECT_EQ(host.control("fault slow"), QStringLiteral("ok fault slow"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ask(*socket, "RX00;", 10000), kLevel1);
    EXPECT_GE(clock.elapsed(), 250);
    // With drop-after 0 and the drop fault, the next request makes the host close the connection.
    EXPECT_EQ(host.control("drop-after 0"), QStringLiteral("ok drop-after 0"));
    EXPECT_EQ(host.control("fault drop"), QStringLiteral("ok fault drop"));
    ASSERT_TRUE(sendBytes(*socket, "RX00;"));
    EXPECT_TRUE(socket->waitForDisconnected(3000));
}

// A plain socket, so that a reset (ECONNRESET) can be told from an orderly end (0 bytes).
class RawClient
{
public:
    // Uses plain sockets instead of Qt's, because recv's errno is needed to tell a reset from an
    // orderly close.
    explicit RawClient(quint16 port)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0
            && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        // Set after connect; the 5 s receive timeout keeps ask and nextReadError from blocking
        // forever.
        const timeval limit{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawClient() { ::close(m_fd); }
    // Copying is deleted because the destructor closes the descriptor, and a copy would close it
    // twice.
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }
    QByteArray ask(const QByteArray &request)
    {
        // MSG_NOSIGNAL makes a send on a closed connection return an error instead of raising
        // SIGPIPE, which would end the test program. A short or failed send returns an empty
        // array.
        if (::send(m_fd, request.constData(), request.size(), MSG_NOSIGNAL) != request.size())
            return {};
        QByteArray reply;
        char chunk[64];
        // Reads until 16 bytes, a close, an error or the timeout; a partial reply is returned as
        // it stands.
        while (reply.size() < 16) {
            const ssize_t count = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (count <= 0)
                break;
            reply.append(chunk, count);
        }
        return reply;
    }
    // errno of the next read, 0 for an orderly end, -1 when data came instead.
    int nextReadError()
    {
        char byte;
        const ssize_t count = ::recv(m_fd, &byte, 1, 0);
        // A timeout also returns errno, such as EAGAIN, rather than -1, because it is a failed
        // read and not data.
        return count == 0 ? 0 : count < 0 ? errno : -1;
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST(HostProcessFault, ResetEndsEveryConnectionAtOnceAndStatsCountRequests)
{
    HostProcess host(withFault("none", {"--stdin-control"}));
    START_HOST(host);
    // connections counts the connections open now, while requests is a running total. Here both
    // start at zero.
    EXPECT_EQ(host.control("stats"), QStringLiteral("ok stats connections=0 requests=0 flooded=0"));
    RawClient first(host.port());
    RawClient second(host.port());
    ASSERT_TRUE(first.connected() && second.connected());
    EXPECT_EQ(first.ask("RX00;"), kLevel1);
    EXPECT_EQ(second.ask("FX00;"), kFrequency1);
    EXPECT_EQ(second.ask("RX00;"), kLevel1);
    // One request on the first client and two on the second make 3.
    EXPECT_EQ(host.control("stats"), QStringLiteral("ok stats connections=2 requests=3 flooded=0"));

    EXPECT_EQ(host.control("reset-connections"), QStringLiteral("ok reset-connections"));
    // Both clients must see ECONNRESET, an abortive close, and not an orderly end.
    EXPECT_EQ(first.nextReadError(), ECONNRESET);
    EXPECT_EQ(second.nextReadError(), ECONNRESET);
    // After the reset no connection is open, but the request total stays at 3.
    EXPECT_EQ(host.control("stats"), QStringLiteral("ok stats connections=0 requests=3 flooded=0"));
    auto later = connectTo(host.port());
    ASSERT_TRUE(later);
    EXPECT_EQ(ask(*later, "RX00;"), kLevel1) << "the server keeps serving";
}

} // namespace
