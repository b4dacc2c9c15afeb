/*
 * Reads the program's command line into HostOptions and holds the value parsers that the control
 * commands share. parseHostOptions walks the arguments, separates a "--name=value" into name and
 * value, and sorts each name into a bare flag or an option that takes a value. Values go to
 * applyValue, which checks them with the bounded parsers below and stores them, or returns a
 * one-line message. The result carries Run, Help or Error, and answerInsteadOfRunning turns Help
 * and Error into printed text and an exit code.
 */
#include "HostOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace obrin {

namespace {

// The only names that parseHostOptions accepts; any other argument beginning with '-' is reported
// as an unknown option.
constexpr std::array<std::string_view, 3> kFlagOptions{"--hidden", "--headless", "--stdin-control"};
constexpr std::array<std::string_view, 11> kValueOptions{
    "--title",     "--geometry", "--address",    "--port",  "--seed",      "--level",
    "--frequency", "--fault",    "--drop-after", "--delay", "--flood-rate"};

// Linear search, which is enough for these few names; it works with any container of string_views.
bool contains(const auto &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Decimal digits only, the whole text: no sign, no blanks.
std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    // from_chars reports values above the uint64 range as out of range, so "18446744073709551616"
    // gives nullopt rather than a wrapped number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Takes exactly four comma-separated fields, each trimmed, so "10, 20, 480, 300" parses. X and Y
// may be -100000..100000; width and height must be 1..100000.
std::optional<dialora::Rect> parseGeometry(std::string_view text)
{
    int values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first three fields must each be followed by a comma and the fourth must not, so
        // "1,2,3" and "1,2,3,4,5" are both rejected.
        if ((i < 3) != (comma != std::string_view::npos))
            return std::nullopt;
        const std::optional<int> value = parseBoundedInt(trimmed(text.substr(start, comma - start)),
                                                         i < 2 ? -100000 : 1, 100000);
        if (!value)
            return std::nullopt;
        values[i] = *value;
        start = comma + 1;
    }
    return dialora::Rect{values[0], values[1], values[2], values[3]};
}

// Stores a checked value in options and returns an empty string on success, or the message to
// show. A name that matches no branch is ignored, but callers only pass names from kValueOptions.
std::string applyValue(HostOptions &options, std::string_view name, const std::string &value)
{
    // Builds messages such as "--port needs a port number 0..65535, not 'abc'".
    const auto bad = [&](std::string_view what) {
        return std::string(name) + " needs " + std::string(what) + ", not '" + value + "'";
    };
    if (name == "--title") {
        if (value.empty())
            return "--title needs a non-empty text";
        options.title = value;
    } else if (name == "--geometry") {
        const std::optional<dialora::Rect> geometry = parseGeometry(value);
        if (!geometry)
            return bad("X,Y,W,H with a width and height of at least 1");
        options.geometry = geometry;
    } else if (name == "--address") {
        const std::optional<HostAddress> address = parseHostAddress(value);
        if (!address)
            return bad("an IP address such as 127.0.0.1");
        options.address = *address;
    } else if (name == "--port") {
        const std::optional<int> port = parseBoundedInt(value, 0, 65535);
        if (!port)
            return bad("a port number 0..65535");
        // The cast cannot truncate because parseBoundedInt already limited the value to 0..65535.
        options.port = static_cast<std::uint16_t>(*port);
    } else if (name == "--seed") {
        const std::optional<std::uint64_t> seed = parseUnsigned(value);
        if (!seed)
            return bad("an unsigned integer");
        options.seed = seed;
    } else if (name == "--level") {
        const std::optional<double> level = parseLevelValue(value);
        if (!level)
            return bad("a level in dBm such as -73.5");
        options.level = level;
    } else if (name == "--frequency") {
        const auto assignment = parseFrequencyAssignment(value);
        if (!assignment)
            return bad("HZ or RX=HZ (RX 1..4, HZ 0..99999999999)");
        // The receiver index comes back 0-based and within the receiver count, so it indexes the
        // array directly. "--frequency 2=14074000" sets element 1, and each receiver keeps its
        // last value when the option is given several times.
        options.frequencies[static_cast<std::size_t>(assignment->first)] = assignment->second;
    } else if (name == "--fault") {
        const std::optional<FaultMode> mode = parseFaultMode(value);
        if (!mode)
            return bad("one of " + faultModeNames());
        options.fault = *mode;
    } else if (name == "--drop-after") {
        const std::optional<int> count = parseBoundedInt(value, 0, 1000000000);
        if (!count)
            return bad("a count of replies 0..1000000000");
        options.dropAfter = *count;
    } else if (name == "--delay") {
        const std::optional<int> delay = parseBoundedInt(value, 0, 600000);
        if (!delay)
            return bad("milliseconds 0..600000");
        options.delayMs = *delay;
    } else if (name == "--flood-rate") {
        const std::optional<int> rate = parseBoundedInt(value, 1, 1000);
        if (!rate)
            return bad("megabytes per second 1..1000");
        options.floodRate = *rate;
    }
    return {};
}

} // namespace

// An all-blank or empty text gives an empty view. For " ab\t", first is 1 and the last non-blank
// is 2, giving substr(1, 2) = "ab".
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // The result is a view into the caller's text, so it is only valid while that text lives.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Reads into long long so that numbers beyond int range can be compared with the bounds before the
// cast. For example, "70000" with bounds 0..65535 gives nullopt. A leading '-' is allowed, '+' and
// surrounding blanks are not, and any trailing character fails the end check.
std::optional<int> parseBoundedInt(std::string_view text, int minimum, int maximum)
{
    long long value = 0;
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum
        || value > maximum)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> parseLevelValue(std::string_view text)
{
    text = trimmed(text);
    // A single leading '+' is removed because from_chars does not take it; "++5" and "+-5" keep
    // their first '+' and so still fail. "+3.5" gives 3.5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // isfinite rejects the "inf" and "nan" spellings that from_chars accepts for doubles. The
    // magnitude bound keeps the value within what fits the reply's 11-character field.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()
        || !std::isfinite(value) || std::fabs(value) > kMaxLevelMagnitude)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parseHertz(std::string_view text)
{
    const std::optional<std::uint64_t> value = parseUnsigned(text);
    // The upper limit is kMaxFrequency; parseUnsigned has already rejected signs, blanks and
    // overflow.
    if (!value || *value > kMaxFrequency)
        return std::nullopt;
    return value;
}

// Without '=', the whole text is hertz for receiver 1 (index 0). With '=', the left side must be
// 1..kReceiverCount and is made 0-based, so "3=3573000" gives (2, 3573000); "=5" and "0=5" give
// nullopt.
std::optional<std::pair<int, std::uint64_t>> parseFrequencyAssignment(std::string_view text)
{
    int receiver = 0;
    std::string_view hertzText = text;
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        const std::optional<int> number =
            parseBoundedInt(text.substr(0, equals), 1, kReceiverCount);
        if (!number)
            return std::nullopt;
        receiver = *number - 1;
        hertzText = text.substr(equals + 1);
    }
    const std::optional<std::uint64_t> hertz = parseHertz(hertzText);
    if (!hertz)
        return std::nullopt;
    return std::make_pair(receiver, *hertz);
}

std::string endpointText(const HostAddress &address, std::uint16_t port)
{
    // IPv6 text already contains colons, so it is bracketed to keep the port's colon unambiguous.
    const std::string host = address.family == HostAddress::Family::IPv6
        ? "[" + hostAddressText(address) + "]"
        : hostAddressText(address);
    return host + ":" + std::to_string(port);
}

OptionsResult parseHostOptions(const std::vector<std::string> &arguments)
{
    OptionsResult result;
    // Help is searched for first and wins over every other argument, so "--port x --help" prints
    // the help instead of a port error.
    for (const std::string &argument : arguments)
        if (argument == "--help" || argument == "-h") {
            result.status = OptionsResult::Status::Help;
            return result;
        }

    // Records the message and returns a copy of the result, so each error ends the parse at the
    // first mistake.
    const auto fail = [&](const std::string &message) {
        result.status = OptionsResult::Status::Error;
        result.error = message;
        return result;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        std::string name = argument;
        std::optional<std::string> inlineValue;
        // Only "--" arguments are split at their first '='. "--port=7000" becomes the name
        // "--port" and the value "7000", and "--port=" gives an empty value that applyValue then
        // rejects.
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            if (equals != std::string::npos && equals > 0) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        }
        if (contains(kFlagOptions, name)) {
            // Flags take no value, so "--hidden=1" is an error rather than being ignored.
            if (inlineValue)
                return fail(name + " takes no value");
            if (name == "--hidden")
                result.options.hidden = true;
            else if (name == "--headless")
                result.options.headless = true;
            else
                result.options.stdinControl = true;
        } else if (contains(kValueOptions, name)) {
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like, which is what
                // lets "--level -73.5" work. It is consumed here so the loop does not read it
                // again as an option.
                value = arguments[++i];
            } else {
                return fail(name + " needs a value");
            }
            // A later option overwrites an earlier one of the same name, except --frequency, which
            // overwrites per receiver.
            const std::string error = applyValue(result.options, name, value);
            if (!error.empty())
                return fail(error);
        } else if (argument.starts_with('-')) {
            // Anything not recognised ends the parse. Single-dash forms other than -h are unknown
            // options, and plain words are unexpected because the program takes no positional
            // arguments.
            return fail("unknown option '" + argument + "'");
        } else {
            return fail("unexpected argument '" + argument + "'");
        }
    }
    return result;
}

std::string hostHelpText()
{
    // The option ranges and defaults in this text repeat the bounds used in applyValue and the
    // constants in HostOptions.h, so they must be changed together.
    return R"(Usage: ObrinRGX [OPTION]...
A stand-in for the host program Obrin RGX, for demos and tests of the Dialora meter.
It shows a window titled "Obrin RGX" with the simulated receivers 1-4 and serves the
meter's TCP protocol:
  request  "RX0n;" (level) or "FX0n;" (frequency), n = 0..3 for receiver 1..4, no line end;
  reply    15 characters and ";": command, "0", n, an 11-character value, e.g.
           "RX00-00000073.5;" (dBm, one decimal, sign first, zero-padded; '+' when >= 0)
           "FX0000007074000;" (hertz, 11 digits, zero-padded).
Requests may arrive split or several in one read; they are cut at ';', and anything that is
not a well-formed request is ignored. Each reply goes out in one write (unless a fault mode
says otherwise) before the next request is taken up. Several clients may connect at once.
Once listening (and, with a window, once the window is shown or after 3 s at most) it prints
one line "listening on ADDRESS:PORT" to standard output.

Options (a value follows as the next argument or after '=', e.g. --port=7000):
  --address ADDR     listen only on this IP address (default 127.0.0.1)
  --port N           TCP port (default 6969); 0 picks a free port, and the line
                     "listening on ..." shows the real one
  --title TEXT       the window's title (default "Obrin RGX"; not empty)
  --geometry X,Y,W,H place the window: the outer frame's top-left at X,Y when a window
                     manager runs (the window itself there otherwise), client size WxH
                     (default size 480x300, position chosen by the window manager)
  --hidden           do not show the window (the process runs without a visible window)
  --headless         no window and no display at all: only the TCP server
                     (implies --hidden)
  --seed N           seed of the drifting levels (unsigned integer); the same seed gives
                     the same level at the same time since start. Default: random
  --level DBM        fix every receiver's level at DBM (no drift), e.g. --level -73.5
  --frequency HZ     receiver 1's frequency in hertz (0..99999999999)
  --frequency RX=HZ  receiver RX's (1..4) frequency; may be given several times.
                     Defaults: 1=7074000 2=14074000 3=3573000 4=10136000
  --fault MODE       how the link misbehaves (default none):
       none       every request is answered at once in one write
       split      each reply is written in two parts with 5..30 ms between them
       coalesced  a level request "RX0n;" is answered with the level reply and the
                  frequency reply of receiver n together in one write; the next "FX0n;"
                  request on that connection is then answered with nothing (an "FX0n;"
                  that does not follow such a level reply is answered normally)
       garbage    random bytes (NULs, lower-case commands, wrong lengths, stray ';')
                  are written before, after or instead of some replies; never more than
                  two clean replies in a row
       silent     connections are accepted and requests read, but never answered
       drop       the connection is closed after --drop-after replies on it
       slow       each reply is written --delay milliseconds after its request
       flood-replies     unasked valid replies of receiver 1 at --flood-rate, as fast
                         as the peer reads them; requests are still answered in between
       flood-semicolons  the same with ';' only
       flood-garbage     the same with printable characters and no ';'
  --drop-after N     replies per connection before "drop" closes it (default 30; 0 closes
                     at the first request)
  --delay MS         delay of "slow" in milliseconds (default 300)
  --flood-rate MBPS  megabytes per second of the flood modes, 1..1000 (default 60)
  --stdin-control    read commands line by line from standard input, each acknowledged
                     with a line "ok COMMAND" or "error: TEXT" on standard output:
       fault MODE           switch the fault mode (affects all connections)
       level DBM            fix every level at DBM
       level drift          let the levels drift again
       frequency [RX=]HZ    set a frequency (receiver 1 without RX=)
       delay MS             set the delay of "slow"
       drop-after N         set the count of "drop"
       reset-connections    end every connection at once with a TCP reset
       stats                answer "ok stats connections=N requests=M flooded=B"
                            (requests taken and bytes flooded since the start)
       close-window         close the window; the server keeps serving
       quit                 exit with code 0
     End of input only stops the reading; the program goes on.
  -h, --help         show this help and exit

On Linux, without --headless it needs an X display (DISPLAY); the Qt platform is xcb
unless QT_QPA_PLATFORM is set. Exit codes: 0 normal end, 1 no display or the port cannot be
bound, 2 bad command line.
)";
}

void printHostError(const std::string &message)
{
    std::fprintf(stderr, "ObrinRGX: %s\n", message.c_str());
    // Flushed at once so the message is out before the program goes on or exits.
    std::fflush(stderr);
}

std::optional<int> answerInsteadOfRunning(const OptionsResult &parsed)
{
    // Help prints to standard output and gives 0; an error goes to standard error with a pointer
    // to --help and gives 2; Run gives nullopt so the caller starts the host.
    switch (parsed.status) {
    case OptionsResult::Status::Help:
        std::fputs(hostHelpText().c_str(), stdout);
        return 0;
    case OptionsResult::Status::Error:
        printHostError(parsed.error + " (see --help)");
        return 2;
    case OptionsResult::Status::Run:
        break;
    }
    return std::nullopt;
}

} // namespace obrin
