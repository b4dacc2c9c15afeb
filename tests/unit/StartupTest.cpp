/*
 * Tests the meter's start-up against a fake desktop. It checks that start-up finds the host
 * process and its window, ends with code 1 when the host is missing or too many copies run, takes
 * its receiver number from the order the copies started, places the borderless meter beside the
 * host and keeps it on the primary monitor, and shows replies that arrive before the link is up.
 * The fixture puts init and the host, with one visible window, on the desktop. Each test adds
 * copies with addCopies, which also makes the newest copy the running one, and then builds the
 * form with start(). Placement tests write a settings file with a stored offset before they start.
 */
#include "FakeDesktopServices.h"

#include "controls/KemSMeter.h"
#include "frmMain/MainForm.h"
#include "gauge/SMeterFace.h"
#include "platform/qt/LocaleDecimalMark.h"
#include "posix/PosixSettingsStore.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace dialora;
using dialora::test::FakeDesktopServices;

namespace {

// Handle of the host's only window in the fixture; hostWindow() is compared with it.
constexpr WindowHandle kHostWindow = 10;
constexpr quint32 kHostPid = 100;

// A desktop with the host running in a window at (100, 50) and `copies` copies of the meter.
class StartupTest : public ::testing::Test
{
protected:
    // Process 1 is listed first, so the host search has to pass over a process that is not the
    // host; the host's window is visible and lies at (100, 50).
    void SetUp() override
    {
        desktop.addProcess(1, "init");
        desktop.addProcess(kHostPid, "ObrinRGX");
        desktop.addWindow({kHostWindow, kHostPid, "Obrin RGX", true, {100, 50, 600, 400}});
    }

    // Copies started one after another; this copy is the newest of them.
    void addCopies(int copies)
    {
        // Copy i gets pid 1000 + i and start time 500 + i, so each copy starts later than the one
        // before. ownPid ends on the last copy, whose receiver number then equals `copies`.
        for (int i = 0; i < copies; ++i) {
            desktop.addProcess(1000 + quint32(i), "Dialora", 500 + quint64(i));
            desktop.ownPid = 1000 + quint32(i);
        }
    }

    // Building the form runs the whole start-up; a start-up that gives up throws StartupAborted
    // from here.
    std::unique_ptr<TMainForm> start() { return std::make_unique<TMainForm>(desktop); }

    // Text4 of the scale is the receiver label; ReceiverIdentityTest compares its value and colour
    // with the case.
    TText *receiverLabel(TMainForm &form) { return form.gauge().Scale()->Text4(); }

    FakeDesktopServices desktop;
};

TEST_F(StartupTest, HostNotRunningShowsTheBoxThenEndsWithCodeOne)
{
    // Only the process goes; its window stays listed, so the box comes from the process search
    // alone.
    std::erase_if(desktop.processes, [](const ProcessEntry &p) { return p.pid == kHostPid; });
    addCopies(1);
    try {
        start();
        FAIL() << "the start-up went on without the host";
    } catch (const StartupAborted &aborted) {
        EXPECT_EQ(aborted.exitCode, 1);
    }
    // Each box is a pair of message and caption.
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes.front().first, "Obrin RGX is not running!");
    EXPECT_EQ(desktop.boxes.front().second, "Obrin RGX software");
}

TEST_F(StartupTest, HostNameIsCaseSensitive)
{
    std::erase_if(desktop.processes, [](const ProcessEntry &p) { return p.pid == kHostPid; });
    // Differs from "ObrinRGX" only in case; the later test shows that "ObrinRGX.exe" is counted as
    // a host, so the suffix is allowed but the case must match.
    desktop.addProcess(kHostPid, "obrinrgx.exe");
    addCopies(1);
    EXPECT_THROW(start(), StartupAborted);
    EXPECT_EQ(desktop.boxes.size(), 1);
}

TEST_F(StartupTest, FifthCopyEndsWithCodeOneAndNoMessage)
{
    // Five copies with this one the newest, so its rank is 5; four is the most that start, and
    // this refusal shows no box.
    addCopies(5);
    try {
        start();
        FAIL() << "a fifth copy started";
    } catch (const StartupAborted &aborted) {
        EXPECT_EQ(aborted.exitCode, 1);
    }
    EXPECT_TRUE(desktop.boxes.empty());
}

// One case per copy count: the expected caption, receiver label, label colour, gauge Idx and level
// request.
struct IdentityCase {
    int copies;
    const char *caption;
    const char *label;
    std::optional<TColor> color; // nothing: the label keeps its design colour
    int idx;
    std::string levelRequest;
};

class ReceiverIdentityTest : public StartupTest, public ::testing::WithParamInterface<IdentityCase>
{ };

TEST_P(ReceiverIdentityTest, CaptionLabelAndReceiverFollowTheCount)
{
    const IdentityCase &c = GetParam();
    addCopies(c.copies);
    // The design colour comes from a meter styled the same way, so the case without a colour needs
    // no hard-coded value.
    TKemSMeter designed;
    ApplySMeterFace(designed);
    const TColor designColor = designed.Scale()->Text4()->Color();
    const auto form = start();

    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(form->controller().caption(), c.caption);
    EXPECT_EQ(form->controller().rxName(), c.label);
    EXPECT_EQ(form->controller().settings().RxCount, 1u)
        << "the count is replaced by the stored Idx, 1 without a file";
    EXPECT_EQ(receiverLabel(*form)->Value(), c.label);
    EXPECT_EQ(receiverLabel(*form)->Color(), c.color.value_or(designColor));
    EXPECT_EQ(form->gauge().Idx(), c.idx);
    // The request names the receiver by its number less one, in two digits: Rx3 asks "RX02;".
    EXPECT_EQ(form->controller().requestText(), c.levelRequest);
    // A fresh start always has a peak reset due.
    EXPECT_TRUE(form->controller().needles().PeakResetDue);
    EXPECT_TRUE(desktop.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReceiverIdentityTest,
    ::testing::Values(IdentityCase{1, "Dialora_Rx1", "Rx1", clRed, 1, "RX00;"},
                      IdentityCase{2, "Dialora_Rx2", "Rx2", clYellow, 2, "RX01;"},
                      IdentityCase{3, "Dialora_Rx3", "Rx3", clLime, 3, "RX02;"},
                      IdentityCase{4, "Dialora_Rx4", "Rx4", clAqua, 4, "RX03;"},
                      // A copy whose executable has another name counts no copies.
                      IdentityCase{0, "Dialora_Rx0", "Rx0", std::nullopt, 1, "RX00;"}));

// The process list decides, not the window list: kHostPid was added in SetUp before 200, so its
// window is chosen although 200's window is listed first.
TEST_F(StartupTest, FirstHostProcessInTheListDecidesTheWindow)
{
    desktop.addProcess(200, "ObrinRGX.exe");
    // The second host's window lies above the first's.
    desktop.windows.insert(desktop.windows.begin(), {20, 200, "Second host", true, {0, 0, 10, 10}});
    addCopies(1);
    const auto form = start();
    EXPECT_EQ(form->controller().hostPids(), (std::vector<std::uint32_t>{kHostPid, 200}));
    EXPECT_EQ(form->controller().hostTitle(), "Obrin RGX");
    EXPECT_EQ(form->controller().hostWindow(), kHostWindow);
}

TEST_F(StartupTest, HostTitleComesFromTheTopmostVisibleWindowOfTheHost)
{
    // A hidden window listed first and a visible one listed last; the title comes from the first
    // visible host window in list order.
    desktop.windows.insert(desktop.windows.begin(),
                           {11, kHostPid, "Hidden tool window", false, {}});
    desktop.windows.push_back({12, kHostPid, "Lower window", true, {}});
    addCopies(1);
    const auto form = start();
    EXPECT_EQ(form->controller().hostTitle(), "Obrin RGX");
}

TEST_F(StartupTest, HostWithoutVisibleWindowGivesEmptyTitle)
{
    desktop.windows.front().visible = false;
    // Window 30 belongs to pid 7, which is no host, and has an empty title.
    desktop.addWindow({30, 7, std::string(), true, {400, 300, 500, 350}});
    addCopies(1);
    const auto form = start();
    EXPECT_TRUE(form->controller().hostTitle().empty());
    // The lookup by the empty title finds whichever window has no title.
    EXPECT_EQ(form->controller().hostWindow(), WindowHandle(30));
}

TEST_F(StartupTest, OwnProcessIdsAreCollected)
{
    addCopies(3);
    const auto form = start();
    // Collected in the order the processes are listed, here their pid order.
    EXPECT_EQ(form->controller().ownPids(), (std::vector<std::uint32_t>{1000, 1001, 1002}));
}

// `self` is the pid of the running copy; `rxName` is the receiver it should take.
struct StartOrderCase {
    const char *name;
    QList<std::pair<quint32, quint64>> copies; // pid, start time in clock ticks
    quint32 self;
    const char *rxName;
};

class StartOrderTest : public StartupTest, public ::testing::WithParamInterface<StartOrderCase>
{ };

// The rank counts the copies that started earlier, plus those that started in the same tick with a
// pid no higher. In sameTickThirdPid, 1000, 1001 and 1002 all started at tick 100 with pids up to
// 1002, which gives 3 and so Rx3. In olderCopyListedLater, 1001 (tick 100) and 1002 itself give
// Rx2.
TEST_P(StartOrderTest, ReceiverIsTheCountOfCopiesStartedNoLater)
{
    const StartOrderCase &c = GetParam();
    std::vector<std::uint32_t> copyPids;
    for (const auto &[pid, startTime] : c.copies) {
        desktop.addProcess(pid, "Dialora", startTime);
        copyPids.push_back(pid);
    }
    desktop.ownPid = c.self;
    const auto form = start();
    EXPECT_EQ(form->controller().rxName(), c.rxName);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Dialora_") + QString::fromLatin1(c.rxName));
    // Every copy named Dialora is collected in list order, whatever its rank.
    EXPECT_EQ(form->controller().ownPids(), copyPids) << "every running copy is collected";
}

INSTANTIATE_TEST_SUITE_P(
    Copies, StartOrderTest,
    ::testing::Values(
        StartOrderCase{"newestOfThree", {{1000, 100}, {1001, 200}, {1002, 300}}, 1002, "Rx3"},
        // Not the lowest free receiver: copy 1 has ended, 2 and 3 still run.
        StartOrderCase{"afterCopyOneEnded", {{1001, 200}, {1002, 300}, {1003, 400}}, 1003, "Rx3"},
        StartOrderCase{
            "sameTickLowestPid", {{1000, 100}, {1001, 100}, {1002, 100}, {1003, 100}}, 1000, "Rx1"},
        StartOrderCase{
            "sameTickThirdPid", {{1000, 100}, {1001, 100}, {1002, 100}, {1003, 100}}, 1002, "Rx3"},
        StartOrderCase{"sameTickHighestPid",
                       {{1000, 100}, {1001, 100}, {1002, 100}, {1003, 100}},
                       1003,
                       "Rx4"},
        // Process ids wrap around: the start time decides before the id.
        StartOrderCase{"olderWithHigherPid", {{30000, 100}, {200, 101}}, 30000, "Rx1"},
        StartOrderCase{"newerWithLowerPid", {{30000, 100}, {200, 101}}, 200, "Rx2"},
        StartOrderCase{
            "olderCopyListedLater", {{1000, 300}, {1001, 100}, {1002, 200}}, 1002, "Rx2"}),
    [](const ::testing::TestParamInfo<StartOrderCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(StartupTest, FifthOfFiveCopiesStartedTogetherEndsWithCodeOne)
{
    // All five start in the same tick, so only the pid ranks them.
    for (quint32 pid = 1000; pid < 1005; ++pid)
        desktop.addProcess(pid, "Dialora", 100);
    // Pid 1004 ranks fifth and is refused; pid 1003 ranks fourth and gets Rx4. The limit is on a
    // copy's own rank, not on how many copies run.
    desktop.ownPid = 1004;
    EXPECT_THROW(start(), StartupAborted);
    desktop.ownPid = 1003;
    EXPECT_EQ(start()->controller().rxName(), "Rx4");
}

// `expected` is the meter's top-left corner; `screen` is x, y, width and height.
struct PlacementCase {
    const char *name;
    std::optional<WindowRect> host; // nothing: the host has no window
    QPoint expected;
    Point storedOffset;            // host minus meter, as the settings file holds it
    Rect screen{0, 0, 1280, 1024}; // the primary monitor
};

class PlacementTest : public StartupTest, public ::testing::WithParamInterface<PlacementCase>
{ };

// The meter goes to the host's top-left corner minus the stored offset and is then moved fully
// onto the screen. In pastBottom, 1024 - 104 gives y = 920; in pastRightEdge, 1280 - 263 gives x =
// 1017.
TEST_P(PlacementTest, BesideTheHostAndOnTheScreen)
{
    const PlacementCase &c = GetParam();
    if (c.host)
        desktop.windows.front().rect = *c.host;
    else
        desktop.windows.clear();
    desktop.screen = c.screen;
    // One copy runs, so start-up reads the file for Rx1; the file is written before start() for
    // that reason.
    QFile settings(QString::fromStdString(SettingsPath(PosixSettingsStore(), "Rx1")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The offsets are written as decimal integers, so INT_MIN and INT_MAX reach the reader as they
    // are.
    settings.write(QStringLiteral("[Form]\nRGX_SM_offset_X=%1\nRGX_SM_offset_Y=%2\n")
                       .arg(c.storedOffset.x)
                       .arg(c.storedOffset.y)
                       .toLatin1());
    settings.close();
    addCopies(1);
    const auto form = start();
    ASSERT_EQ(form->controller().settings().HostOffset, c.storedOffset);
    // The form's own size, which the screen clamping uses.
    EXPECT_EQ(form->size(), QSize(263, 104));
    EXPECT_EQ(form->pos(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PlacementTest,
    ::testing::Values(PlacementCase{"atHost", WindowRect{300, 200, 800, 600}, {300, 200}, {}},
                      PlacementCase{"leftOfScreen", WindowRect{-50, 20, 450, 420}, {0, 20}, {}},
                      PlacementCase{"aboveScreen", WindowRect{40, -30, 450, 420}, {40, 0}, {}},
                      PlacementCase{
                          "pastRightEdge", WindowRect{1200, 20, 1700, 420}, {1017, 20}, {}},
                      PlacementCase{"pastBottom", WindowRect{10, 1000, 500, 1400}, {10, 920}, {}},
                      PlacementCase{"noHostWindow", std::nullopt, {0, 0}, {}}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) {
        return std::string(info.param.name);
    });

// Offsets at the ends of the 32-bit range, and hosts far off, put the meter far beyond any
// screen before it is kept on the primary monitor.
constexpr Point kMinOffset{INT_MIN, INT_MIN};
// Host minus INT_MIN goes past INT_MAX; the expected corners show it ends at the right and bottom
// edges, and the result is not taken as a wrapped negative.
constexpr Point kMaxOffset{INT_MAX, INT_MAX};
constexpr WindowRect kHost{300, 200, 780, 500};

INSTANTIATE_TEST_SUITE_P(
    StoredOffsets, PlacementTest,
    ::testing::Values(PlacementCase{"smallestOffset", kHost, {1017, 920}, kMinOffset},
                      PlacementCase{"largestOffset", kHost, {0, 0}, kMaxOffset},
                      PlacementCase{
                          "noHostWindowSmallestOffset", std::nullopt, {1017, 920}, kMinOffset},
                      PlacementCase{"hostFarRightSmallestOffset",
                                    WindowRect{INT_MAX - 500, INT_MAX - 400, INT_MAX, INT_MAX},
                                    {1017, 920},
                                    kMinOffset},
                      PlacementCase{"hostFarLeftLargestOffset",
                                    WindowRect{INT_MIN, INT_MIN, INT_MIN + 500, INT_MIN + 400},
                                    {0, 0},
                                    kMaxOffset}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) {
        return std::string(info.param.name);
    });

// The primary monitor is a rectangle of the whole desktop, not always at its origin.
constexpr Rect kPrimaryRightOfOrigin{1280, 0, 800, 600};

// Clamping uses the primary monitor's own rectangle. In primaryAboveAndLeftOfTheOrigin, the right
// edge is -800 + 800 = 0, so x = 0 - 263 = -263 and y = 0 - 104 = -104. In
// screenSmallerThanTheMeter, x is first clamped to 0 and then to 200 - 263 = -63, while y becomes
// 100 - 104 = -4.
INSTANTIATE_TEST_SUITE_P(
    PrimaryMonitors, PlacementTest,
    ::testing::Values(
        // 800 x 600 with a second monitor right of it: the meter stays on the primary one.
        PlacementCase{
            "primaryOfTwo", WindowRect{850, 550, 1330, 850}, {537, 496}, {}, Rect{0, 0, 800, 600}},
        PlacementCase{
            "hostLeftOfAPrimaryRightOfTheOrigin", kHost, {1280, 200}, {}, kPrimaryRightOfOrigin},
        PlacementCase{"hostPastAPrimaryRightOfTheOrigin",
                      WindowRect{2000, 550, 2480, 850},
                      {1817, 496},
                      {},
                      kPrimaryRightOfOrigin},
        PlacementCase{"smallestOffsetOnAPrimaryRightOfTheOrigin",
                      kHost,
                      {1817, 496},
                      kMinOffset,
                      kPrimaryRightOfOrigin},
        PlacementCase{"largestOffsetOnAPrimaryRightOfTheOrigin",
                      kHost,
                      {1280, 0},
                      kMaxOffset,
                      kPrimaryRightOfOrigin},
        PlacementCase{"primaryAboveAndLeftOfTheOrigin",
                      WindowRect{100, 100, 580, 400},
                      {-263, -104},
                      {},
                      Rect{-800, -600, 800, 600}},
        // Left edge first, then right: a meter wider and taller than the screen ends flush
        // with its right and bottom edges.
        PlacementCase{"screenSmallerThanTheMeter",
                      WindowRect{50, 50, 530, 350},
                      {-63, -4},
                      {},
                      Rect{0, 0, 200, 100}}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(StartupTest, WindowIsBorderless)
{
    addCopies(1);
    const auto form = start();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The gauge fills the form from its corner.
    EXPECT_EQ(form->gauge().geometry(), QRect(0, 0, 264, 105));
}

// Before the link is up no request is owed: replies show, and start no request cycle.
TEST_F(StartupTest, RepliesBeforeTheLinkStartNothing)
{
    // The second copy is Rx2, so its request reads "RX01;".
    addCopies(2);
    const auto form = start();
    EXPECT_EQ(form->controller().cycle().CmdIndex, 0);
    EXPECT_FALSE(form->controller().cycle().LinkReady);

    // A level reply, an unreadable piece and a frequency reply come in one chunk. The level sets
    // the needle target to -73.5, the frequency label shows "7.074.000Hz", and the unreadable
    // piece between them is passed over.
    form->controller().receiveBytes("RX01-00000073.5;garbage;FX0100007074000;");
    form->controller().timerFired(MeterTimer::UnaskedReplies); // what a tick's time later brings
    // CmdIndex stays 0 and nothing is pending, because no request was sent before the link was
    // ready.
    EXPECT_EQ(form->controller().cycle().CmdIndex, 0);
    EXPECT_EQ(form->controller().requestText(), "RX01;");
    EXPECT_FALSE(form->controller().cycle().LinkReady);
    EXPECT_FALSE(form->controller().cycle().RequestPending);
    EXPECT_EQ(form->controller().needles().LevelTarget, -73.5f);
    EXPECT_EQ(form->gauge().Scale()->Text5()->Value(), "7.074.000Hz");
}

// close() returns true, and the controller reports that its closing work is done.
TEST_F(StartupTest, CloseIsNeverRefused)
{
    addCopies(1);
    const auto form = start();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(form->controller().closingDone());
}

} // namespace
