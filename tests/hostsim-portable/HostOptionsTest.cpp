/*
 * Checks the host's command-line parsing, its help text, the endpoint text, the fault mode names
 * and the control-line command parser. Each options test calls parseHostOptions through a small
 * wrapper and checks the returned status (Run, Help or Error) and the options it filled in. Bad
 * argument lists come from a parameter table, and each must give an Error with a non-empty,
 * one-line message. Control commands are checked for their kind and payload, with extra spaces
 * allowed, and for arguments that turn them into errors.
 */
#include "HostOptions.h"
#include "ControlCommand.h"
#include "FaultMode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace obrin;

namespace {

using Arguments = std::vector<std::string>;

// Puts the separator between arguments but not before the first, so {"--port", "x"} with ' ' gives
// "--port x" and an empty list gives an empty string; it is used both in failure messages and to
// build test names.
std::string joined(const Arguments &arguments, char separator)
{
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        text += (i == 0 ? "" : std::string(1, separator)) + arguments[i];
    return text;
}

// Taking a vector lets each test pass a braced list of strings straight in.
OptionsResult parse(const std::vector<std::string> &arguments)
{
    return parseHostOptions(arguments);
}

// An empty argument list must still be a Run, with every field at its default.
TEST(HostOptions, Defaults)
{
    const OptionsResult result = parse({});
    ASSERT_EQ(result.status, OptionsResult::Status::Run);
    const HostOptions &o = result.options;
    EXPECT_EQ(o.address, parseHostAddress("127.0.0.1"));
    EXPECT_EQ(o.port, 6969);
    EXPECT_EQ(o.title, "Obrin RGX");
    EXPECT_FALSE(o.geometry.has_value());
    EXPECT_FALSE(o.hidden);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.stdinControl);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.level.has_value());
    // The four defaults are in receiver order, so index 0 is receiver 1.
    EXPECT_EQ(o.frequencies, (std::array<std::uint64_t, 4>{7074000, 14074000, 3573000, 10136000}));
    EXPECT_EQ(o.fault, FaultMode::None);
    EXPECT_EQ(o.dropAfter, 30);
    EXPECT_EQ(o.delayMs, 300);
}

// Every option is given once, mixing the "--name value" and "--name=value" forms, so both
// spellings are covered by one call.
TEST(HostOptions, AllOptionsBothForms)
{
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
    // The streamed error text shows the parser's reason if the status is not Run.
    ASSERT_EQ(result.status, OptionsResult::Status::Run) << result.error;
    const HostOptions &o = result.options;
    EXPECT_EQ(o.address, parseHostAddress("127.0.0.2"));
    EXPECT_EQ(o.port, 7000);
    EXPECT_EQ(o.title, "My Host");
    // Geometry takes x, y, width and height, and x and y may be negative.
    EXPECT_EQ(o.geometry, (dialora::Rect{10, -20, 640, 400}));
    EXPECT_TRUE(o.hidden);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.stdinControl);
    // The seed is 2^64 - 1, so the whole unsigned 64-bit range is accepted.
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.level, -73.5);
    // "--frequency 14250000" with no receiver sets index 0, and "4=99999999999" sets index 3
    // (receivers count from 1); 99999999999 is the largest value accepted, since 100000000000 is
    // in the error table. The middle two keep their defaults.
    EXPECT_EQ(o.frequencies,
              (std::array<std::uint64_t, 4>{14250000, 14074000, 3573000, 99999999999ULL}));
    EXPECT_EQ(o.fault, FaultMode::Garbage);
    EXPECT_EQ(o.dropAfter, 5);
    EXPECT_EQ(o.delayMs, 1200);
}

TEST(HostOptions, PortZeroAndFaultNames)
{
    // Port 0 is accepted, while 65536 and -1 are errors.
    EXPECT_EQ(parse({"--port", "0"}).options.port, 0);
    // Each fault name must parse and be written back the same by faultModeName.
    for (const char *name : {"none", "split", "coalesced", "garbage", "silent", "drop", "slow"}) {
        const OptionsResult result = parse({"--fault", name});
        ASSERT_EQ(result.status, OptionsResult::Status::Run) << name;
        EXPECT_EQ(faultModeName(result.options.fault), name);
    }
}

TEST(HostOptions, Help)
{
    EXPECT_EQ(parse({"--help"}).status, OptionsResult::Status::Help);
    EXPECT_EQ(parse({"-h"}).status, OptionsResult::Status::Help);
    // Help wins even when an invalid value comes before it, so "--help" is looked for ahead of the
    // other errors.
    EXPECT_EQ(parse({"--port", "x", "--help"}).status, OptionsResult::Status::Help);
    // The help text must name every option, every fault mode, the default title and the "listening
    // on" wording.
    const std::string help = hostHelpText();
    for (const char *option :
         {"--address",       "--port",  "--title",     "--geometry", "--hidden",     "--headless",
          "--seed",          "--level", "--frequency", "--fault",    "--drop-after", "--delay",
          "--stdin-control", "--help",  "none",        "split",      "coalesced",    "garbage",
          "silent",          "drop",    "slow",        "Obrin RGX",  "listening on"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Each parameter is an argument list that must be refused.
class BadOptionsTest : public ::testing::TestWithParam<std::vector<std::string>>
{ };

TEST_P(BadOptionsTest, GiveOneLineError)
{
    const OptionsResult result = parse(GetParam());
    EXPECT_EQ(result.status, OptionsResult::Status::Error) << joined(GetParam(), ' ');
    EXPECT_FALSE(result.error.empty());
    // An error is one line, with no '\n'.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

// The rows cover an unknown option, a stray word, a missing or non-numeric value, ports out of
// range, a host name, an out-of-range IPv4 part, an empty address or title, geometry with three
// parts or zero width, a negative seed, a non-finite or too-large level, frequencies out of range
// or with a receiver outside 1..4, fault names in the wrong case, and a value given to a flag.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptionsTest,
    ::testing::Values(Arguments{"--bogus"}, Arguments{"extra"}, Arguments{"--port"},
                      Arguments{"--port", "x"}, Arguments{"--port", "65536"},
                      Arguments{"--port", "-1"}, Arguments{"--address", "localhost"},
                      Arguments{"--address", "300.1.1.1"}, Arguments{"--address="},
                      Arguments{"--title", ""}, Arguments{"--geometry", "1,2,3"},
                      Arguments{"--geometry", "1,2,0,5"}, Arguments{"--geometry", "a,b,c,d"},
                      Arguments{"--seed", "-5"}, Arguments{"--seed", "x"},
                      Arguments{"--level", "loud"}, Arguments{"--level", "nan"},
                      Arguments{"--level", "inf"}, Arguments{"--level", "1e9"},
                      Arguments{"--frequency", "-1"}, Arguments{"--frequency", "100000000000"},
                      Arguments{"--frequency", "5=7000000"}, Arguments{"--frequency", "0=7000000"},
                      Arguments{"--frequency", "x=1"}, Arguments{"--fault", "weird"},
                      Arguments{"--fault", "NONE"}, Arguments{"--drop-after", "-1"},
                      Arguments{"--delay", "x"}, Arguments{"--hidden=yes"}),
    [](const ::testing::TestParamInfo<Arguments> &info) {
        // Test names may hold only letters, digits and '_', so every other character becomes '_',
        // and the index prefix keeps names unique; row 4, {"--port", "65536"}, becomes
        // "4___port_65536".
        std::string name = joined(info.param, '_');
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return std::to_string(info.index) + "_" + name;
    });

TEST(HostOptions, EndpointText)
{
    // IPv4 is written plainly before ":port", while IPv6 goes in brackets so its colons are not
    // taken for the port's.
    EXPECT_EQ(endpointText(*parseHostAddress("127.0.0.1"), 6969), "127.0.0.1:6969");
    EXPECT_EQ(endpointText(*parseHostAddress("::1"), 80), "[::1]:80");
}

TEST(FaultModeNames, RoundTrip)
{
    for (FaultMode mode : {FaultMode::None, FaultMode::Split, FaultMode::Coalesced,
                           FaultMode::Garbage, FaultMode::Silent, FaultMode::Drop, FaultMode::Slow})
        EXPECT_EQ(parseFaultMode(faultModeName(mode)), mode);
    // Parsing is case sensitive: "Split" is refused, and only "split" is accepted.
    EXPECT_FALSE(parseFaultMode("Split").has_value());
}

TEST(ControlCommands, Parse)
{
    using Kind = ControlCommand::Kind;
    // Blank or all-space lines are Empty rather than errors.
    EXPECT_EQ(parseControlCommand("").kind, Kind::Empty);
    EXPECT_EQ(parseControlCommand("   ").kind, Kind::Empty);
    EXPECT_EQ(parseControlCommand("quit").kind, Kind::Quit);
    EXPECT_EQ(parseControlCommand("close-window").kind, Kind::CloseWindow);
    EXPECT_EQ(parseControlCommand("reset-connections").kind, Kind::ResetConnections);
    EXPECT_EQ(parseControlCommand(" stats ").kind, Kind::Stats);

    // Spaces around and between the words are ignored.
    ControlCommand c = parseControlCommand("  fault   garbage ");
    EXPECT_EQ(c.kind, Kind::Fault);
    EXPECT_EQ(c.fault, FaultMode::Garbage);

    c = parseControlCommand("level -80");
    EXPECT_EQ(c.kind, Kind::Level);
    EXPECT_EQ(c.level, -80.0);
    // "level drift" is its own kind, not a Level with a number.
    EXPECT_EQ(parseControlCommand("level drift").kind, Kind::Drift);

    c = parseControlCommand("frequency 3=3600000");
    EXPECT_EQ(c.kind, Kind::Frequency);
    // Receivers are written from 1 and stored from 0, so "3=" gives receiver 2, and a bare
    // frequency gives receiver 0.
    EXPECT_EQ(c.receiver, 2);
    EXPECT_EQ(c.hertz, 3600000u);
    c = parseControlCommand("frequency 7100000");
    EXPECT_EQ(c.receiver, 0);
    EXPECT_EQ(c.hertz, 7100000u);

    c = parseControlCommand("delay 450");
    EXPECT_EQ(c.kind, Kind::Delay);
    EXPECT_EQ(c.number, 450);
    c = parseControlCommand("drop-after 3");
    EXPECT_EQ(c.kind, Kind::DropAfter);
    EXPECT_EQ(c.number, 3);

    // A missing or unknown argument, an extra argument, a second level, receiver 9, a negative
    // delay and an unknown command word must all give Error with a message.
    for (const char *bad :
         {"fault", "fault weird", "level", "level loud", "level -80 -70", "frequency 9=1",
          "delay -1", "drop-after x", "quit now", "close-window now", "stats all", "explode"}) {
        c = parseControlCommand(bad);
        EXPECT_EQ(c.kind, Kind::Error) << bad;
        EXPECT_FALSE(c.error.empty()) << bad;
    }
}

} // namespace
