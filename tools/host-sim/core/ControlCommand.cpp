/*
 * Parses one control line into a ControlCommand. The line is split into blank-separated words; the
 * first chooses the command and the rest is checked against its usage. Verbs without arguments
 * come from a table, and the others take exactly one argument, parsed and bounded by helpers from
 * HostOptions.h. Any mismatch gives Kind::Error with a message, and a blank line gives
 * Kind::Empty.
 */
#include "ControlCommand.h"

#include "HostOptions.h"

#include <array>
#include <utility>
#include <vector>

namespace obrin {

namespace {

std::vector<std::string> splitWords(std::string_view line)
{
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    std::vector<std::string> result;
    std::size_t start = line.find_first_not_of(kBlanks);
    // With "  fault  slow\n" this yields "fault" and "slow". After the last word, end is npos, so
    // substr takes the rest of the line, and searching from npos returns npos, which ends the
    // loop.
    while (start != std::string_view::npos) {
        const std::size_t end = line.find_first_of(kBlanks, start);
        result.emplace_back(line.substr(start, end - start));
        start = line.find_first_not_of(kBlanks, end);
    }
    return result;
}

} // namespace

ControlCommand parseControlCommand(std::string_view line)
{
    ControlCommand command;
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return command;

    // fail stores the error in the shared command and returns a copy. needOne ignores that copy,
    // so its callers return command itself after a failure.
    const auto fail = [&](const std::string &message) {
        command.kind = ControlCommand::Kind::Error;
        command.error = message;
        return command;
    };
    const std::string &verb = words[0];
    // Accepts only the verb plus exactly one argument; "delay" alone or "delay 5 6" gives the
    // usage error.
    const auto needOne = [&](std::string_view usage) -> bool {
        if (words.size() == 2)
            return true;
        fail("usage: " + std::string(usage));
        return false;
    };

    static constexpr std::array<std::pair<std::string_view, ControlCommand::Kind>, 4> kBareVerbs{{
        {"quit", ControlCommand::Kind::Quit},
        {"close-window", ControlCommand::Kind::CloseWindow},
        {"reset-connections", ControlCommand::Kind::ResetConnections},
        {"stats", ControlCommand::Kind::Stats},
    }};
    for (const auto &[name, kind] : kBareVerbs) {
        if (verb != name)
            continue;
        // Extra words after a bare verb are an error, so "quit now" does not quit.
        if (words.size() != 1)
            return fail("usage: " + std::string(name));
        command.kind = kind;
        return command;
    }

    if (verb == "fault") {
        if (!needOne("fault MODE"))
            return command;
        const std::optional<FaultMode> mode = parseFaultMode(words[1]);
        if (!mode)
            return fail("fault mode must be one of " + faultModeNames());
        command.kind = ControlCommand::Kind::Fault;
        command.fault = *mode;
    } else if (verb == "level") {
        if (!needOne("level DBM|drift"))
            return command;
        // "drift" is matched before any number parsing, so it never reaches parseLevelValue.
        if (words[1] == "drift") {
            command.kind = ControlCommand::Kind::Drift;
        } else {
            const std::optional<double> level = parseLevelValue(words[1]);
            if (!level)
                return fail("bad level '" + words[1] + "'");
            command.kind = ControlCommand::Kind::Level;
            command.level = *level;
        }
    } else if (verb == "frequency") {
        if (!needOne("frequency [RX=]HZ"))
            return command;
        const auto assignment = parseFrequencyAssignment(words[1]);
        if (!assignment)
            return fail("bad frequency '" + words[1] + "'");
        command.kind = ControlCommand::Kind::Frequency;
        command.receiver = assignment->first;
        command.hertz = assignment->second;
    } else if (verb == "delay") {
        if (!needOne("delay MS"))
            return command;
        // The delay is in milliseconds, from 0 to 600000 inclusive.
        const std::optional<int> delay = parseBoundedInt(words[1], 0, 600000);
        if (!delay)
            return fail("bad delay '" + words[1] + "'");
        command.kind = ControlCommand::Kind::Delay;
        command.number = *delay;
    } else if (verb == "drop-after") {
        if (!needOne("drop-after N"))
            return command;
        const std::optional<int> count = parseBoundedInt(words[1], 0, 1000000000);
        if (!count)
            return fail("bad count '" + words[1] + "'");
        command.kind = ControlCommand::Kind::DropAfter;
        command.number = *count;
    } else {
        // Verbs are matched exactly and case-sensitively, so "Quit" lands here.
        return fail("unknown command '" + verb + "'");
    }
    return command;
}

} // namespace obrin
