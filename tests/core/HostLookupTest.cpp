/*
 * Checks the meter host lookup against FakeDesktopServices. It covers finding the process ids of
 * an executable by name, picking a process's window and title, cutting titles to a length, and
 * reading the receiver number from a name.
 */
#include "FakeDesktopServices.h"

#include "meter/HostLookup.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialora;
using namespace dialora::meter;
using dialora::test::FakeDesktopServices;

namespace {

TEST(HostLookupTest, FindsTheProcessesOfAnExecutable)
{
    FakeDesktopServices desktop;
    desktop.addProcess(10, "ObrinRGX.exe");
    desktop.addProcess(11, "Dialora");
    desktop.addProcess(12, "ObrinRGX.exe");
    // Ids come in snapshot order, and a name with no process gives an empty list.
    EXPECT_EQ(ProcessesRunning(desktop, "ObrinRGX.exe"), (std::vector<std::uint32_t>{10, 12}));
    EXPECT_TRUE(ProcessesRunning(desktop, "Other.exe").empty());
}

TEST(HostLookupTest, TheHostsWindowIsItsFirstVisibleTopLevelWindow)
{
    FakeDesktopServices desktop;
    desktop.addWindow({1, 7, "Hidden", false, {}});
    desktop.addWindow({2, 8, "Someone else's", true, {}});
    desktop.addWindow({3, 7, "Obrin RGX", true, {}});
    desktop.addWindow({4, 7, "Second", true, {}});
    // Window 1 is hidden and window 2 belongs to another process. So window 3, the first visible
    // one of process 7 in Z order, wins over window 4. A process with no window gives handle 0 and
    // an empty title.
    EXPECT_EQ(TopWindowOfProcess(desktop, 7), WindowHandle(3));
    EXPECT_EQ(WindowTitleOfProcess(desktop, 7, 255), "Obrin RGX");
    EXPECT_EQ(TopWindowOfProcess(desktop, 9), WindowHandle(0));
    EXPECT_EQ(WindowTitleOfProcess(desktop, 9, 255), "");
}

struct TitleCase {
    const char *title;
    std::size_t maxLength;
    const char *expected;
};

class TitleLengthTest : public ::testing::TestWithParam<TitleCase>
{ };

// The length counts as the window system counts it, in UTF-16 units, and a character is kept
// whole or left out.
TEST_P(TitleLengthTest, LongTitlesAreCutWithoutBreakingACharacter)
{
    FakeDesktopServices desktop;
    desktop.addWindow({1, 7, GetParam().title, true, {}});
    EXPECT_EQ(WindowTitleOfProcess(desktop, 7, GetParam().maxLength), GetParam().expected);
}

// The last character of "ab\U0001F4FB" lies above U+FFFF and takes two UTF-16 units. So a limit of
// 3 leaves "ab" and a limit of 4 keeps it whole.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleLengthTest,
    ::testing::Values(TitleCase{"Obrin RGX", 5, "Obrin"}, TitleCase{"Obrin RGX", 9, "Obrin RGX"},
                      TitleCase{"\u00c5se\u00e9", 2, "\u00c5s"}, TitleCase{"ab\U0001F4FB", 3, "ab"},
                      TitleCase{"ab\U0001F4FB", 4, "ab\U0001F4FB"}, TitleCase{"", 4, ""}));

struct ReceiverCase {
    const char *name;
    int number;
};

class ReceiverNumberTest : public ::testing::TestWithParam<ReceiverCase>
{ };

TEST_P(ReceiverNumberTest, TheThirdCharactersDigit)
{
    EXPECT_EQ(ReceiverNumber(GetParam().name), GetParam().number);
}

// Only the third character is read. A non-digit or a missing one gives 0, and "Rx12" gives 1.
INSTANTIATE_TEST_SUITE_P(Names, ReceiverNumberTest,
                         ::testing::Values(ReceiverCase{"Rx1", 1}, ReceiverCase{"RX4", 4},
                                           ReceiverCase{"Rx5", 5}, ReceiverCase{"Rx0", 0},
                                           ReceiverCase{"Rx", 0}, ReceiverCase{"Rx-", 0},
                                           ReceiverCase{"", 0}, ReceiverCase{"Rx12", 1}));

} // namespace
