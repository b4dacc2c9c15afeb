/*
 * Checks processRunsExecutable: a name of the process matches the executable when it equals it,
 * case included, or equals it without its ".exe" ending.
 */
#include "platform/DesktopServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialora;

namespace {

struct MatchCase {
    std::vector<std::string> names;
    const char *exe;
    bool matches;
};

class ProcessMatchTest : public ::testing::TestWithParam<MatchCase>
{ };

TEST_P(ProcessMatchTest, ComparesWholeNamesCaseSensitively)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(processRunsExecutable({1, c.names}, c.exe), c.matches);
}

// Any of the names may match, as the second does after "wine64-preloader". No names never match,
// and an empty name does not match ".exe".
INSTANTIATE_TEST_SUITE_P(
    Names, ProcessMatchTest,
    ::testing::Values(MatchCase{{"ObrinRGX.exe"}, "ObrinRGX.exe", true},
                      MatchCase{{"ObrinRGX"}, "ObrinRGX.exe", true},
                      MatchCase{{"wine64-preloader", "ObrinRGX.exe"}, "ObrinRGX.exe", true},
                      MatchCase{{"obrinrgx.exe"}, "ObrinRGX.exe", false},
                      MatchCase{{"ObrinRGX.EXE"}, "ObrinRGX.exe", false},
                      MatchCase{{"ObrinRGX2"}, "ObrinRGX.exe", false},
                      MatchCase{{"ObrinRGX.exe"}, "ObrinRGX", false},
                      MatchCase{{"Dialora"}, "Dialora.exe", true},
                      MatchCase{{}, "Dialora.exe", false}, MatchCase{{""}, ".exe", false}));

} // namespace
