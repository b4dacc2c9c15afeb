/*
 * Checks parseHostOptions, which turns a list of arguments into an OptionsResult with a status of
 * Run, Help or Error, the parsed options and a one-line error text. It also covers the help text,
 * endpointText, the round trip of fault mode names, and parseControlCommand, which parses one
 * control line into a kind and its values.
 */
#include "HostOptions.h"
#include "ControlCommand.h"
#include "FaultMode.h"

#include <gtest/gtest.h>

using namespace obrin;

namespace {

OptionsResult parse(const QStringList &arguments)
{
    return parseHostOptions(arguments);
}

TEST(HostOptions, Defaults)
{
    const OptionsResult result = parse({});
    ASSERT_EQ(result.status, OptionsResult::Status::Run);
    const HostOptions &o = result.options;
    EXPECT_EQ(o.address, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(o.port, 6969);
    EXPECT_EQ(o.title, QStringLiteral("Obrin RGX"));
    EXPECT_FALSE(o.geometry.has_value());
    EXPECT_FALSE(o.hidden);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.stdinControl);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.level.has_value());
    // Receivers 1 to 4 each have their own default frequency in hertz.
    EXPECT_EQ(o.frequencies, (std::array<std::uint64_t, 4>{7074000, 14074000, 3573000, 10136000}));
    EXPECT_EQ(o.fault, FaultMode::None);
    // The defaults for drop-after (30 replies) and delay (300 ms) are the ones the fault process
    // tests rely on when they omit those options.
    EXPECT_EQ(o.dropAfter, 30);
    EXPECT_EQ(o.delayMs, 300);
}

TEST(HostOptions, AllOptionsBothForms)
{
    // Mixes "--name value" and "--name=value". "--frequency 14250000" has no receiver prefix and
    // so sets receiver 1, while "4=" sets receiver 4.
    const OptionsResult result = parse({"--address",
                                        "127.0.0.2",
                                        "--port=7000",
                                        "--title",
                                        "My Host",
                                        "--geometry=10,-20,640,400",
                                        "--hidden",
                                        "--headless",
                                        "--stdin-control",
                                        "--seed",
                                        "18446744073709551615",
                                        "--level=-73.5",
                                        "--frequency",
                                        "14250000",
                                        "--frequency=4=99999999999",
                                        "--fault",
                                        "garbage",
                                        "--drop-after=5",
                                        "--delay",
                                        "1200"});
    ASSERT_EQ(result.status, OptionsResult::Status::Run) << result.error.toStdString();
    const HostOptions &o = result.options;
    EXPECT_EQ(o.address, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(o.port, 7000);
    EXPECT_EQ(o.title, QStringLiteral("My Host"));
    EXPECT_EQ(o.geometry, QRect(10, -20, 640, 400));
    EXPECT_TRUE(o.hidden);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.stdinControl);
    // The largest 64-bit unsigned value is accepted as a seed.
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.level, -73.5);
    EXPECT_EQ(o.frequencies,
              (std::array<std::uint64_t, 4>{14250000, 14074000, 3573000, 99999999999ULL}));
    EXPECT_EQ(o.fault, FaultMode::Garbage);
    EXPECT_EQ(o.dropAfter, 5);
    EXPECT_EQ(o.delayMs, 1200);
}

TEST(HostOptions, PortZeroAndFaultNames)
{
    EXPECT_EQ(parse({"--port", "0"}).options.port, 0);
    // Every accepted fault name must map back to the same text through faultModeName.
    for (const char *name : {"none", "split", "coalesced", "garbage", "silent", "drop", "slow"}) {
        const OptionsResult result = parse({"--fault", name});
        ASSERT_EQ(result.status, OptionsResult::Status::Run) << name;
        EXPECT_EQ(faultModeName(result.options.fault), QString::fromLatin1(name));
    }
}

TEST(HostOptions, Help)
{
    EXPECT_EQ(parse({"--help"}).status, OptionsResult::Status::Help);
    EXPECT_EQ(parse({"-h"}).status, OptionsResult::Status::Help);
    // --help wins even when an earlier argument is invalid.
    EXPECT_EQ(parse({"--port", "x", "--help"}).status, OptionsResult::Status::Help);
    const QString help = hostHelpText();
    for (const char *option :
         {"--address",       "--port",  "--title",     "--geometry", "--hidden",     "--headless",
          "--seed",          "--level", "--frequency", "--fault",    "--drop-after", "--delay",
          "--stdin-control", "--help",  "none",        "split",      "coalesced",    "garbage",
          "silent",          "drop",    "slow",        "Obrin RGX",  "listening on"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

class BadOptionsTest : public ::testing::TestWithParam<QStringList>
{ };

TEST_P(BadOptionsTest, GiveOneLineError)
{
    const OptionsResult result = parse(GetParam());
    // Each bad list must give Error with a non-empty message on one line.
    EXPECT_EQ(result.status, OptionsResult::Status::Error) << GetParam().join(' ').toStdString();
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadOptionsTest,
    ::testing::Values(
        QStringList{"--bogus"}, QStringList{"extra"}, QStringList{"--port"},
        QStringList{"--port", "x"}, QStringList{"--port", "65536"}, QStringList{"--port", "-1"},
        QStringList{"--address", "localhost"}, QStringList{"--address", "300.1.1.1"},
        QStringList{"--address="}, QStringList{"--title", ""}, QStringList{"--geometry", "1,2,3"},
        QStringList{"--geometry", "1,2,0,5"}, QStringList{"--geometry", "a,b,c,d"},
        QStringList{"--seed", "-5"}, QStringList{"--seed", "x"}, QStringList{"--level", "loud"},
        QStringList{"--level", "nan"}, QStringList{"--level", "inf"}, QStringList{"--level", "1e9"},
        QStringList{"--frequency", "-1"}, QStringList{"--frequency", "100000000000"},
        QStringList{"--frequency", "5=7000000"}, QStringList{"--frequency", "0=7000000"},
        QStringList{"--frequency", "x=1"}, QStringList{"--fault", "weird"},
        QStringList{"--fault", "NONE"}, QStringList{"--drop-after", "-1"},
        QStringList{"--delay", "x"}, QStringList{"--hidden=yes"}),
    [](const ::testing::TestParamInfo<QStringList> &info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. The index prefix keeps the names unique if two lists turn into the same
        // text. For example, case 3, {"--port","x"}, becomes "3___port_x".
        QString name = info.param.join(QLatin1Char('_'));
        for (QChar &c : name)
            if (!c.isLetterOrNumber())
                c = QLatin1Char('_');
        return QStringLiteral("%1_%2").arg(info.index).arg(name).toStdString();
    });

TEST(HostOptions, EndpointText)
{
    EXPECT_EQ(endpointText(QHostAddress(QStringLiteral("127.0.0.1")), 6969),
              QStringLiteral("127.0.0.1:6969"));
    // IPv6 addresses are put in brackets, so the colon before the port stays unambiguous.
    EXPECT_EQ(endpointText(QHostAddress(QStringLiteral("::1")), 80), QStringLiteral("[::1]:80"));
}

TEST(FaultModeNames, RoundTrip)
{
    for (FaultMode mode : {FaultMode::None, FaultMode::Split, FaultMode::Coalesced,
                           FaultMode::Garbage, FaultMode::Silent, FaultMode::Drop, FaultMode::Slow})
        EXPECT_EQ(parseFaultMode(faultModeName(mode)), mode);
    // Names are case-sensitive: "Split" is not a fault mode.
    EXPECT_FALSE(parseFaultMode(u"Split").has_value());
}

TEST(ControlCommands, Parse)
{
    using Kind = ControlCommand::Kind;
    EXPECT_EQ(parseControlCommand(QString()).kind, Kind::Empty);
    EXPECT_EQ(parseControlCommand(QStringLiteral("   ")).kind, Kind::Empty);
    EXPECT_EQ(parseControlCommand(QStringLiteral("quit")).kind, Kind::Quit);
    EXPECT_EQ(parseControlCommand(QStringLiteral("close-window")).kind, Kind::CloseWindow);
    EXPECT_EQ(parseControlCommand(QStringLiteral("reset-connections")).kind,
              Kind::ResetConnections);
    // Leading and trailing spaces are ignored, and so are repeated spaces between words (see the
    // fault line below).
    EXPECT_EQ(parseControlCommand(QStringLiteral(" stats ")).kind, Kind::Stats);

    ControlCommand c = parseControlCommand(QStringLiteral("  fault   garbage "));
    EXPECT_EQ(c.kind, Kind::Fault);
    EXPECT_EQ(c.fault, FaultMode::Garbage);

    c = parseControlCommand(QStringLiteral("level -80"));
    EXPECT_EQ(c.kind, Kind::Level);
    EXPECT_EQ(c.level, -80.0);
    EXPECT_EQ(parseControlCommand(QStringLiteral("level drift")).kind, Kind::Drift);

    c = parseControlCommand(QStringLiteral("frequency 3=3600000"));
    EXPECT_EQ(c.kind, Kind::Frequency);
    // The receiver written in the command counts from 1, but the parsed receiver counts from 0, so
    // "3=" becomes 2. Without a prefix the receiver is 0.
    EXPECT_EQ(c.receiver, 2);
    EXPECT_EQ(c.hertz, 3600000u);
    c = parseControlCommand(QStringLiteral("frequency 7100000"));
    EXPECT_EQ(c.receiver, 0);
    EXPECT_EQ(c.hertz, 7100000u);

    c = parseControlCommand(QStringLiteral("delay 450"));
    EXPECT_EQ(c.kind, Kind::Delay);
    EXPECT_EQ(c.number, 450);
    c = parseControlCommand(QStringLiteral("drop-after 3"));
    EXPECT_EQ(c.kind, Kind::DropAfter);
    EXPECT_EQ(c.number, 3);

    // Covers missing or extra arguments, a receiver out of range, a negative delay and unknown
    // words. Each must give Error with a message.
    for (const char *bad :
         {"fault", "fault weird", "level", "level loud", "level -80 -70", "frequency 9=1",
          "delay -1", "drop-after x", "quit now", "close-window now", "stats all", "explode"}) {
        c = parseControlCommand(QString::fromLatin1(bad));
        EXPECT_EQ(c.kind, Kind::Error) << bad;
        EXPECT_FALSE(c.error.isEmpty()) << bad;
    }
}

} // namespace
