// The real ObrinRGX over TCP on 127.0.0.1 (headless): replies, several clients, request
// framing, options, start-up errors and the standard-input control.

#include "HostProcess.h"
#include "ReplyFormat.h"

#include <QProcessEnvironment>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace hostsim_test;

namespace {

// Starts every host without a window on a port the system chooses, then adds the test's own
// options.
QStringList headless(QStringList more)
{
    return QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0")}
    + more;
}

// A macro because ASSERT_* can end only the test body it is expanded in.
#define START_HOST(host)                                                                           \
    ASSERT_TRUE((host).start()) << (host).error().toStdString();                                   \
    ASSERT_NE((host).port(), 0)

TEST(HostProcessProtocol, PrintsListeningLineWithTheRealPort)
{
    HostProcess host(headless({}));
    START_HOST(host);
    // The printed port must be the real one the system chose, not the 0 that was asked for.
    EXPECT_EQ(host.listenLine(), QStringLiteral("listening on 127.0.0.1:%1").arg(host.port()));
}

TEST(HostProcessProtocol, AnswersLevelAndFrequencyOfEachReceiver)
{
    // One fixed level is shared by all four receivers, while each receiver keeps its own default
    // frequency.
    HostProcess host(headless({"--level", "-73.5"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000073.5;"));
    EXPECT_EQ(ask(*socket, "FX00;"), QByteArray("FX0000007074000;"));
    EXPECT_EQ(ask(*socket, "RX01;"), QByteArray("RX01-00000073.5;"));
    EXPECT_EQ(ask(*socket, "FX01;"), QByteArray("FX0100014074000;"));
    EXPECT_EQ(ask(*socket, "RX02;"), QByteArray("RX02-00000073.5;"));
    EXPECT_EQ(ask(*socket, "FX02;"), QByteArray("FX0200003573000;"));
    EXPECT_EQ(ask(*socket, "RX03;"), QByteArray("RX03-00000073.5;"));
    EXPECT_EQ(ask(*socket, "FX03;"), QByteArray("FX0300010136000;"));
}

TEST(HostProcessProtocol, FrequencyAndLevelOptions)
{
    // A bare frequency sets receiver 1, "4=" sets receiver 4 and "3=0" shows that zero is
    // accepted. Receiver 2 keeps its default.
    HostProcess host(headless({"--level", "0", "--frequency", "14250000", "--frequency",
                               "4=99999999999", "--frequency=3=0"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // A level of zero is written with a '+' sign.
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00+00000000.0;"));
    EXPECT_EQ(ask(*socket, "FX00;"), QByteArray("FX0000014250000;"));
    EXPECT_EQ(ask(*socket, "FX01;"), QByteArray("FX0100014074000;"));
    EXPECT_EQ(ask(*socket, "FX02;"), QByteArray("FX0200000000000;"));
    EXPECT_EQ(ask(*socket, "FX03;"), QByteArray("FX0399999999999;"));
}

TEST(HostProcessProtocol, DriftingLevelsAreWellFormedAndSane)
{
    // Without --level the level drifts. The seed makes the run repeatable, and requests cycle
    // through receivers 0 to 3.
    HostProcess host(headless({"--seed", "1234"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    for (int i = 0; i < 40; ++i) {
        const QByteArray reply =
            ask(*socket,
                QByteArray::fromStdString(obrin::formatRequest({obrin::Command::Level, i % 4})));
        ASSERT_TRUE(obrin::isWellFormedReply(reply.toStdString())) << reply.constData();
        // Takes the 11 characters after the prefix, the sign and the number, for example
        // "-00000073.5", as a double. Each drifting value must stay between -120 and -35.
        const double level = reply.mid(4, 11).toDouble();
        EXPECT_GE(level, -120.0);
        EXPECT_LE(level, -35.0);
    }
}

TEST(HostProcessProtocol, RequestSplitOverSeveralWrites)
{
    HostProcess host(headless({"--level", "-80"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // Bytes gather until a ';'. Partial requests must give no reply within 100 ms, and the last
    // piece completes RX02.
    ASSERT_TRUE(sendBytes(*socket, "R"));
    EXPECT_TRUE(readFor(*socket, 100).isEmpty());
    ASSERT_TRUE(sendBytes(*socket, "X0"));
    EXPECT_TRUE(readFor(*socket, 100).isEmpty());
    ASSERT_TRUE(sendBytes(*socket, "2;"));
    EXPECT_EQ(readAtLeast(*socket, 16), QByteArray("RX02-00000080.0;"));
}

TEST(HostProcessProtocol, SeveralRequestsInOneWriteGetOneReplyEach)
{
    HostProcess host(headless({"--level", "-80"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    ASSERT_TRUE(sendBytes(*socket, "RX00;FX00;RX03;FX03;"));
    EXPECT_EQ(readAtLeast(*socket, 64),
              QByteArray("RX00-00000080.0;FX0000007074000;RX03-00000080.0;FX0300010136000;"));
    // No extra reply may follow the four answers.
    EXPECT_TRUE(readFor(*socket, 200).isEmpty());
}

TEST(HostProcessProtocol, MalformedRequestsAreIgnored)
{
    HostProcess host(headless({"--level", "-80"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // sizeof minus 1 drops only the final terminator and keeps the embedded NULs, which a plain
    // C-string constructor would cut off at. Of all the pieces only "RX01;" is valid, so it gets
    // the only reply.
    static const char kGarbage[] = "rx00;RX04;;;RX0;RX000;\0\0\0;FY00;\xff\xfe;RX00\r\n;RX01;";
    ASSERT_TRUE(sendBytes(*socket, QByteArray(kGarbage, sizeof kGarbage - 1)));
    EXPECT_EQ(readAtLeast(*socket, 16), QByteArray("RX01-00000080.0;"));
    EXPECT_TRUE(readFor(*socket, 200).isEmpty());

    // A flood without ';' does not grow a buffer without end, and the link still works.
    ASSERT_TRUE(sendBytes(*socket, QByteArray(1 << 20, 'A')));
    ASSERT_TRUE(sendBytes(*socket, ";FX00;"));
    EXPECT_EQ(readAtLeast(*socket, 16, 10000), QByteArray("FX0000007074000;"));
    EXPECT_EQ(host.process().state(), QProcess::Running);
}

TEST(HostProcessProtocol, SeveralClientsAreAnsweredIndependently)
{
    HostProcess host(headless({"--level", "-91.2"}));
    START_HOST(host);
    auto a = connectTo(host.port());
    auto b = connectTo(host.port());
    auto c = connectTo(host.port());
    ASSERT_TRUE(a && b && c);
    // a sends only "RX0", so a's input must not get in the way of the complete requests on b and
    // c.
    ASSERT_TRUE(sendBytes(*a, "RX0")); // a's request stays incomplete for a while
    ASSERT_TRUE(sendBytes(*b, "FX01;"));
    ASSERT_TRUE(sendBytes(*c, "RX03;FX03;"));
    EXPECT_EQ(readAtLeast(*b, 16), QByteArray("FX0100014074000;"));
    EXPECT_EQ(readAtLeast(*c, 32), QByteArray("RX03-00000091.2;FX0300010136000;"));
    EXPECT_TRUE(readFor(*a, 100).isEmpty());
    // Completing a's request gives "RX00", showing that each connection keeps its own partial
    // bytes.
    ASSERT_TRUE(sendBytes(*a, "0;"));
    EXPECT_EQ(readAtLeast(*a, 16), QByteArray("RX00-00000091.2;"));
    // One client leaving does not disturb the others.
    b->disconnectFromHost();
    // Destroys the socket, so the host sees one client go while the others keep asking.
    b.reset();
    EXPECT_EQ(ask(*c, "FX00;"), QByteArray("FX0000007074000;"));
    EXPECT_EQ(ask(*a, "RX01;"), QByteArray("RX01-00000091.2;"));
}

TEST(HostProcessProtocol, ListensOnlyOnTheGivenAddress)
{
    HostProcess host(headless({"--address", "127.0.0.2"}));
    START_HOST(host);
    EXPECT_EQ(host.listenAddress(), QStringLiteral("127.0.0.2"));
    auto right = connectTo(host.port(), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(right);
    EXPECT_TRUE(obrin::isWellFormedReply(ask(*right, "RX00;").toStdString()));
    auto wrong = connectTo(host.port(), QStringLiteral("127.0.0.1"), 2000);
    EXPECT_FALSE(wrong) << "the server must not listen on 127.0.0.1";
}

TEST(HostProcessProtocol, BusyPortGivesOneLineErrorAndExitCode1)
{
    QTcpServer blocker;
    // Port 0 on localhost makes the system pick a free port, which stays taken for the whole test.
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(blocker.serverPort());
    HostProcess host({"--headless", "--port", port});
    ASSERT_TRUE(host.runToEnd());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(host.standardError()).trimmed();
    // The single error line must name the address and port that could not be used, and nothing may
    // be printed to stdout as "listening".
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:") + port)) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    EXPECT_FALSE(host.standardOutput().contains("listening"));
}

class BadCommandLineTest : public ::testing::TestWithParam<QStringList>
{ };

TEST_P(BadCommandLineTest, GivesOneLineErrorAndExitCode2)
{
    HostProcess host(GetParam());
    ASSERT_TRUE(host.runToEnd());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    // Command-line errors use exit code 2, unlike the code 1 of start-up failures, and nothing
    // goes to stdout.
    EXPECT_EQ(host.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(host.standardError()).trimmed();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    EXPECT_TRUE(host.standardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, BadCommandLineTest,
                         ::testing::Values(QStringList{"--bogus"}, QStringList{"--port", "x"},
                                           QStringList{"--fault", "weird"}, QStringList{"--level"},
                                           QStringList{"--geometry", "1,2,3"},
                                           QStringList{"--headless", "extra"}),
                         [](const ::testing::TestParamInfo<QStringList> &info) {
                             // Same naming as in the options table: every non-alphanumeric
                             // character becomes '_', and the index keeps names unique.
                             QString name = info.param.join(QLatin1Char('_'));
                             for (QChar &c : name)
                                 if (!c.isLetterOrNumber())
                                     c = QLatin1Char('_');
                             return QStringLiteral("%1_%2").arg(info.index).arg(name).toStdString();
                         });

TEST(HostProcessProtocol, HelpExplainsEveryOption)
{
    HostProcess host({"--help"});
    ASSERT_TRUE(host.runToEnd());
    // --help exits 0 and prints to stdout.
    EXPECT_EQ(host.exitCode(), 0);
    const QByteArray help = host.standardOutput();
    for (const char *option :
         {"--address", "--port", "--title", "--geometry", "--hidden", "--headless", "--seed",
          "--level", "--frequency", "--fault", "--drop-after", "--delay", "--stdin-control"})
        EXPECT_TRUE(help.contains(option)) << option;
}

TEST(HostProcessProtocol, NoDisplayGivesOneLineErrorAndExitCode1)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the platform and Wayland variables leaves only DISPLAY to decide. The host is not
    // headless, so it needs a display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Runs once without DISPLAY and once with ":12345". The environment is reused, so the second
    // run keeps the removals made above.
    for (const QString &display : {QString(), QStringLiteral(":12345")}) {
        if (display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), display);
        HostProcess host({"--port", "0"}, environment);
        ASSERT_TRUE(host.runToEnd());
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << "no crash, no abort";
        // A missing display must be a clean exit with code 1 and a one-line message that mentions
        // "display".
        EXPECT_EQ(host.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(host.standardError()).trimmed();
        EXPECT_TRUE(error.contains(QStringLiteral("display"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    }
}

TEST(HostProcessProtocol, OffscreenPlatformIsHonoured)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform and no DISPLAY, the host with its window must start and answer
    // normally.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    HostProcess host({"--port", "0", "--level", "-60"}, environment);
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000060.0;"));
}

TEST(HostProcessProtocol, StdinControlChangesLevelFrequencyAndFaultAndQuits)
{
    HostProcess host(headless({"--stdin-control", "--level", "-80"}));
    START_HOST(host);
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000080.0;"));

    EXPECT_EQ(host.control("level -55.5"), QStringLiteral("ok level -55.5"));
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000055.5;"));

    // "3=" means the third receiver, so FX02 answers with the new value.
    EXPECT_EQ(host.control("frequency 3=3600000"), QStringLiteral("ok frequency 3=3600000"));
    EXPECT_EQ(ask(*socket, "FX02;"), QByteArray("FX0200003600000;"));

    EXPECT_EQ(host.control("fault silent"), QStringLiteral("ok fault silent"));
    ASSERT_TRUE(sendBytes(*socket, "RX00;"));
    // While silent, the RX00 request gets no answer. The RX01 reply after "fault none" shows that
    // the unanswered request is not held back and sent later.
    EXPECT_TRUE(readFor(*socket, 400).isEmpty());
    EXPECT_EQ(host.control("fault none"), QStringLiteral("ok fault none"));
    EXPECT_EQ(ask(*socket, "RX01;"), QByteArray("RX01-00000055.5;"));

    EXPECT_EQ(host.control("level drift"), QStringLiteral("ok level drift"));
    const QByteArray drifting = ask(*socket, "RX00;");
    EXPECT_TRUE(obrin::isWellFormedReply(drifting.toStdString()));
    // After "level drift" the level no longer stays at the fixed -55.5.
    EXPECT_NE(drifting, QByteArray("RX00-00000055.5;"));

    EXPECT_TRUE(host.control("explode").startsWith(QLatin1String("error: ")));

    EXPECT_EQ(host.control("quit"), QStringLiteral("ok quit"));
    ASSERT_TRUE(host.waitForExit(5000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(HostProcessProtocol, ClosedStandardInputDoesNotStopTheHost)
{
    HostProcess host(headless({"--stdin-control", "--level", "-80"}));
    START_HOST(host);
    // Closes the host's standard input, so it reads end-of-input on its control channel.
    host.process().closeWriteChannel();
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    // The 300 ms read gives the host time to notice the end of input before the test checks that
    // it still answers and runs.
    EXPECT_TRUE(readFor(*socket, 300).isEmpty()); // time for the host to see the end of input
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000080.0;"));
    EXPECT_EQ(host.process().state(), QProcess::Running);
}

} // namespace
