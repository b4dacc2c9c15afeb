/*
 * Turns one line of control input into a ControlCommand. The line is trimmed and split on runs of
 * whitespace, and the first word picks the verb. The bare verbs must stand alone, and every other
 * verb takes exactly one argument, which is checked by the parsers from HostOptions. A blank line
 * gives a default command, and any failure gives kind Error with a usage text or a message that
 * quotes the bad word.
 */
#include "ControlCommand.h"

#include "HostOptions.h"

#include <QList>
#include <QRegularExpression>

#include <utility>

namespace obrin {

ControlCommand parseControlCommand(const QString &line)
{
    ControlCommand command;
    // The pattern is compiled once. With the line trimmed and empty parts skipped, no word is
    // empty.
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList words = line.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    // A blank or whitespace-only line gives the command exactly as default-constructed.
    if (words.isEmpty())
        return command;

    // Captures `command` by reference, so it marks the shared result as an error and also returns
    // a copy of it for early returns.
    const auto fail = [&](const QString &message) {
        command.kind = ControlCommand::Kind::Error;
        command.error = message;
        return command;
    };
    const QString &verb = words[0];
    // Accepts exactly one argument. On any other count the command is already an Error, and the
    // caller just returns it; for example "delay" or "delay 5 6" gives "usage: delay MS".
    const auto needOne = [&](const QString &usage) -> bool {
        if (words.size() == 2)
            return true;
        fail(QStringLiteral("usage: ") + usage);
        return false;
    };

    static const QList<std::pair<QLatin1String, ControlCommand::Kind>> kBareVerbs = {
        {QLatin1String("quit"), ControlCommand::Kind::Quit},
        {QLatin1String("close-window"), ControlCommand::Kind::CloseWindow},
        {QLatin1String("reset-connections"), ControlCommand::Kind::ResetConnections},
        {QLatin1String("stats"), ControlCommand::Kind::Stats},
    };
    for (const auto &[name, kind] : kBareVerbs) {
        if (verb != name)
            continue;
        // An extra word is an error, so "stats now" gives "usage: stats".
        if (words.size() != 1)
            return fail(QStringLiteral("usage: ") + name);
        command.kind = kind;
        return command;
    }

    if (verb == QLatin1String("fault")) {
        if (!needOne(QStringLiteral("fault MODE")))
            return command;
        const std::optional<FaultMode> mode = parseFaultMode(words[1]);
        if (!mode)
            return fail(QStringLiteral("fault mode must be one of ") + faultModeNames());
        command.kind = ControlCommand::Kind::Fault;
        command.fault = *mode;
    } else if (verb == QLatin1String("level")) {
        if (!needOne(QStringLiteral("level DBM|drift")))
            return command;
        // The word "drift" is matched before any attempt to read a number.
        if (words[1] == QLatin1String("drift")) {
            command.kind = ControlCommand::Kind::Drift;
        } else {
            const std::optional<double> level = parseLevelValue(words[1]);
            if (!level)
                return fail(QStringLiteral("bad level '%1'").arg(words[1]));
            command.kind = ControlCommand::Kind::Level;
            command.level = *level;
        }
    } else if (verb == QLatin1String("frequency")) {
        if (!needOne(QStringLiteral("frequency [RX=]HZ")))
            return command;
        // The pair holds the receiver and the hertz value, taken in that order into the command.
        const auto assignment = parseFrequencyAssignment(words[1]);
        if (!assignment)
            return fail(QStringLiteral("bad frequency '%1'").arg(words[1]));
        command.kind = ControlCommand::Kind::Frequency;
        command.receiver = assignment->first;
        command.hertz = assignment->second;
    } else if (verb == QLatin1String("delay")) {
        if (!needOne(QStringLiteral("delay MS")))
            return command;
        const std::optional<int> delay = parseBoundedInt(words[1], 0, 600000);
        if (!delay)
            return fail(QStringLiteral("bad delay '%1'").arg(words[1]));
        command.kind = ControlCommand::Kind::Delay;
        command.number = *delay;
    } else if (verb == QLatin1String("drop-after")) {
        if (!needOne(QStringLiteral("drop-after N")))
            return command;
        const std::optional<int> count = parseBoundedInt(words[1], 0, 1000000000);
        if (!count)
            return fail(QStringLiteral("bad count '%1'").arg(words[1]));
        command.kind = ControlCommand::Kind::DropAfter;
        command.number = *count;
    } else {
        // Any verb not matched above is rejected with its text quoted.
        return fail(QStringLiteral("unknown command '%1'").arg(verb));
    }
    return command;
}

} // namespace obrin
