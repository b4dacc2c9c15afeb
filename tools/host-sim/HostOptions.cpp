/*
 * Parses the command line into HostOptions. A first pass looks only for a help switch. A second
 * pass walks the arguments in order. Flag options set a boolean. Value options take their value
 * after '=' or from the next argument, and applyValue checks it and stores it in one field. The
 * first error stops parsing with a one-line message. The number and frequency parsers are shared
 * helpers. endpointText formats an address and port for printing. hostHelpText returns the fixed
 * usage text.
 */
#include "HostOptions.h"

#include <cmath>

namespace obrin {

namespace {

// Options that take no value; written with '=', even "--hidden=", they are refused.
const QStringList kFlagOptions{QStringLiteral("--hidden"), QStringLiteral("--headless"),
                               QStringLiteral("--stdin-control")};
// Options that need a value; parseHostOptions uses this list to decide that the following argument
// is consumed as the value.
const QStringList kValueOptions{
    QStringLiteral("--title"),     QStringLiteral("--geometry"),  QStringLiteral("--address"),
    QStringLiteral("--port"),      QStringLiteral("--seed"),      QStringLiteral("--level"),
    QStringLiteral("--frequency"), QStringLiteral("--fault"),     QStringLiteral("--drop-after"),
    QStringLiteral("--delay"),     QStringLiteral("--flood-rate")};

// Expects "X,Y,W,H": exactly four comma-separated fields, each trimmed. X and Y must be in
// -100000..100000, W and H in 1..100000. For example, "10, 20,480,300" gives QRect(10,20,480,300),
// while "0,0,0,300" fails on the zero width.
std::optional<QRect> parseGeometry(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value =
            parseBoundedInt(parts[i].trimmed(), i < 2 ? -100000 : 1, 100000);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

// Checks one option value and stores it. It returns an empty text on success, otherwise the
// message to print. A name with no branch here changes nothing and returns empty.
QString applyValue(HostOptions &options, const QString &name, const QString &value)
{
    // Builds messages such as "--port needs a port number 0..65535, not 'abc'".
    const auto bad = [&](const QString &what) {
        return QStringLiteral("%1 needs %2, not '%3'").arg(name, what, value);
    };
    if (name == QLatin1String("--title")) {
        // An empty title gets its own message, since quoting the empty value would say nothing.
        if (value.isEmpty())
            return QStringLiteral("--title needs a non-empty text");
        options.title = value;
    } else if (name == QLatin1String("--geometry")) {
        const std::optional<QRect> geometry = parseGeometry(value);
        if (!geometry)
            return bad(QStringLiteral("X,Y,W,H with a width and height of at least 1"));
        options.geometry = geometry;
    } else if (name == QLatin1String("--address")) {
        QHostAddress address;
        // setAddress takes only a literal IPv4 or IPv6 address, so a host name such as "localhost"
        // is refused.
        if (value.isEmpty() || !address.setAddress(value))
            return bad(QStringLiteral("an IP address such as 127.0.0.1"));
        options.address = address;
    } else if (name == QLatin1String("--port")) {
        const std::optional<int> port = parseBoundedInt(value, 0, 65535);
        if (!port)
            return bad(QStringLiteral("a port number 0..65535"));
        // The range check above keeps the value within quint16.
        options.port = static_cast<quint16>(*port);
    } else if (name == QLatin1String("--seed")) {
        bool ok = false;
        // Parsed as unsigned 64-bit decimal. A leading '+' or '-' is refused as well, so only
        // plain digits pass.
        const qulonglong seed = value.toULongLong(&ok, 10);
        if (!ok || value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-')))
            return bad(QStringLiteral("an unsigned integer"));
        options.seed = seed;
    } else if (name == QLatin1String("--level")) {
        const std::optional<double> level = parseLevelValue(value);
        if (!level)
            return bad(QStringLiteral("a level in dBm such as -73.5"));
        options.level = level;
    } else if (name == QLatin1String("--frequency")) {
        const auto assignment = parseFrequencyAssignment(value);
        if (!assignment)
            return bad(QStringLiteral("HZ or RX=HZ (RX 1..4, HZ 0..99999999999)"));
        // Receivers are stored 0-based. "--frequency 2=14074000" sets frequencies[1]. Giving the
        // same receiver twice keeps the last value.
        options.frequencies[assignment->first] = assignment->second;
    } else if (name == QLatin1String("--fault")) {
        const std::optional<FaultMode> mode = parseFaultMode(value);
        // The message lists every accepted mode name from faultModeNames().
        if (!mode)
            return bad(QStringLiteral("one of ") + faultModeNames());
        options.fault = *mode;
    } else if (name == QLatin1String("--drop-after")) {
        const std::optional<int> count = parseBoundedInt(value, 0, 1000000000);
        if (!count)
            return bad(QStringLiteral("a count of replies 0..1000000000"));
        options.dropAfter = *count;
    } else if (name == QLatin1String("--delay")) {
        const std::optional<int> delay = parseBoundedInt(value, 0, 600000);
        if (!delay)
            return bad(QStringLiteral("milliseconds 0..600000"));
        options.delayMs = *delay;
    } else if (name == QLatin1String("--flood-rate")) {
        const std::optional<int> rate = parseBoundedInt(value, 1, 1000);
        if (!rate)
            return bad(QStringLiteral("megabytes per second 1..1000"));
        options.floodRate = *rate;
    }
    return {};
}

} // namespace

// The text is parsed as a 64-bit integer first, so a value beyond int range fails the bounds check
// instead of wrapping. A '+' sign is refused, but '-' is kept because geometry needs negative
// positions. With bounds 0..65535, "70000" and "-5" both give nullopt, while "6969" gives 6969.
std::optional<int> parseBoundedInt(const QString &text, int minimum, int maximum)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || text.startsWith(QLatin1Char('+')) || value < minimum || value > maximum)
        return std::nullopt;
    // The value lies between two int bounds, so the narrowing cast keeps it unchanged.
    return static_cast<int>(value);
}

// Unlike the integer parsers, this one trims whitespace and accepts a '+' sign. NaN and infinities
// are refused, as is any magnitude above kMaxLevelMagnitude. For example, " -73.5 " gives -73.5.
std::optional<double> parseLevelValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > kMaxLevelMagnitude)
        return std::nullopt;
    return value;
}

// Decimal hertz with no sign, up to kMaxFrequency, the same bound formatFrequencyValue clamps to.
std::optional<std::uint64_t> parseHertz(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))
        || value > kMaxFrequency)
        return std::nullopt;
    return value;
}

// "HZ" alone means receiver 0; "RX=HZ" takes RX in 1..kReceiverCount and returns it 0-based.
// "3=3573000" gives (2, 3573000). "=5" fails because the receiver text is empty. Only the first
// '=' splits, so in "1=2=3" the hertz text "2=3" fails parseHertz.
std::optional<std::pair<int, std::uint64_t>> parseFrequencyAssignment(const QString &text)
{
    int receiver = 0;
    QString hertzText = text;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        const std::optional<int> number = parseBoundedInt(text.left(equals), 1, kReceiverCount);
        if (!number)
            return std::nullopt;
        receiver = *number - 1;
        hertzText = text.mid(equals + 1);
    }
    const std::optional<std::uint64_t> hertz = parseHertz(hertzText);
    if (!hertz)
        return std::nullopt;
    return std::make_pair(receiver, *hertz);
}

QString endpointText(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

// A help switch anywhere wins over every error. Even "--title --help" shows help, since the first
// pass does not know which arguments are values.
OptionsResult parseHostOptions(const QStringList &arguments)
{
    OptionsResult result;
    for (const QString &argument : arguments)
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.status = OptionsResult::Status::Help;
            return result;
        }

    // Marks the result as an error with the message and returns a copy of it, so each failure is a
    // single return.
    const auto fail = [&](const QString &message) {
        result.status = OptionsResult::Status::Error;
        result.error = message;
        return result;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        QString name = argument;
        std::optional<QString> inlineValue;
        // Only arguments starting with "--" are split at '='. The index is then at least 2, so
        // "--port=7000" gives name "--port" and value "7000". "--port=" gives an empty value,
        // which the value checks refuse.
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            if (equals > 0) {
                name = argument.left(equals);
                inlineValue = argument.mid(equals + 1);
            }
        }
        if (kFlagOptions.contains(name)) {
            if (inlineValue)
                return fail(QStringLiteral("%1 takes no value").arg(name));
            if (name == QLatin1String("--hidden"))
                result.options.hidden = true;
            else if (name == QLatin1String("--headless"))
                result.options.headless = true;
            else
                result.options.stdinControl = true;
        } else if (kValueOptions.contains(name)) {
            QString value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like, so "--title
                // --hidden" sets the title to "--hidden".
                value = arguments[++i];
            } else {
                return fail(QStringLiteral("%1 needs a value").arg(name));
            }
            const QString error = applyValue(result.options, name, value);
            if (!error.isEmpty())
                return fail(error);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // An unknown name is reported with the whole argument, including any "=value".
            return fail(QStringLiteral("unknown option '%1'").arg(argument));
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(argument));
        }
    }
    // Every argument was accepted; the status keeps its initial value and the options carry the
    // defaults plus what was given.
    return result;
}

QString hostHelpText()
{
    return QStringLiteral(R"(Usage: ObrinRGX [OPTION]...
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
                     (runs on QCoreApplication; implies --hidden)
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

Without --headless it needs an X display (DISPLAY); the Qt platform is xcb unless
QT_QPA_PLATFORM is set. Exit codes: 0 normal end, 1 no display or the port cannot be
bound, 2 bad command line.
)");
}

} // namespace obrin
