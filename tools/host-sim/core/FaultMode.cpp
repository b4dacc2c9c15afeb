/*
 * Maps fault modes to their command-line names and back through the single table kNames, whose
 * order also sets the order of faultModeNames().
 */
#include "FaultMode.h"

#include <array>
#include <utility>

namespace obrin {

namespace {

constexpr std::array<std::pair<FaultMode, const char *>, 10> kNames{{
    {FaultMode::None, "none"},
    {FaultMode::Split, "split"},
    {FaultMode::Coalesced, "coalesced"},
    {FaultMode::Garbage, "garbage"},
    {FaultMode::Silent, "silent"},
    {FaultMode::Drop, "drop"},
    {FaultMode::Slow, "slow"},
    {FaultMode::FloodReplies, "flood-replies"},
    {FaultMode::FloodSemicolons, "flood-semicolons"},
    {FaultMode::FloodGarbage, "flood-garbage"},
}};

} // namespace

std::optional<FaultMode> parseFaultMode(std::string_view name)
{
    // Names must match exactly, case included; any other text gives nullopt.
    for (const auto &[mode, text] : kNames)
        if (name == text)
            return mode;
    return std::nullopt;
}

bool isFlood(FaultMode mode)
{
    return mode == FaultMode::FloodReplies || mode == FaultMode::FloodSemicolons
        || mode == FaultMode::FloodGarbage;
}

std::string faultModeName(FaultMode mode)
{
    for (const auto &[m, text] : kNames)
        if (m == mode)
            return text;
    // A mode missing from the table is reported as "none".
    return "none";
}

std::string faultModeNames()
{
    std::string names;
    for (const auto &[mode, text] : kNames) {
        // The separator goes only between names, so the list has none at either end.
        if (!names.empty())
            names += ", ";
        names += text;
    }
    return names;
}

} // namespace obrin
