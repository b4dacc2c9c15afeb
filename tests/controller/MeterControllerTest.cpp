// One meter's behaviour without any toolkit: the controller on a recording window, a scripted
// socket, a desktop set up by hand and settings kept in memory. What the Qt window adds (its
// menu, timers and mouse events) is tested with the Qt front end.
#include "controller/MeterController.h"

#include "FakeDesktopServices.h"
#include "MemorySettingsStore.h"
#include "TemporaryFolder.h"
#include "TestGauge.h"
#include "app/Utf8Path.h"
#include "gauge/SMeterFace.h"
#include "gauge/SMeterGauge.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace dialora {
namespace {

using test::FakeDesktopServices;

// Handles of the two windows the fixture puts on the fake desktop: the host program's window and
// the meter's own.
constexpr WindowHandle kHost = 10;
constexpr WindowHandle kMeter = 20;

// A window that does what it is asked and remembers it.
class RecordingWindow final : public MeterWindow
{
public:
    Point windowPosition() const override { return position; }
    void moveWindow(Point topLeft) override { position = topLeft; }
    Size windowSize() const override { return size; }
    void resizeWindow(Size to) override { size = to; }
    void setCaption(const std::string &text) override { caption = text; }
    void setStayOnTop(bool on) override { stayOnTop = on; }
    void minimizeWindow() override { ++minimized; }
    void closeWindow() override { ++closes; }
    // An empty caption keeps the caption already recorded for that item, so a call that only
    // changes the check mark leaves the text the tests compare untouched. The checked flag is
    // overwritten on every call.
    void setMenuItem(MenuItem item, std::string_view caption, bool checked) override
    {
        MenuState &state = menu[item];
        if (!caption.empty())
            state.caption = caption;
        state.checked = checked;
    }
    // Running a timer that already runs replaces its interval, and stopping erases it. So
    // timerActive tells whether the last call for that timer was a run, and the map holds exactly
    // the running timers.
    void runTimer(MeterTimer timer, int intervalMs) override { timers[timer] = intervalMs; }
    void stopTimer(MeterTimer timer) override { timers.erase(timer); }
    bool timerActive(MeterTimer timer) const override { return timers.contains(timer); }
    // Records the stay-on-top state while the dialog would be open, then runs duringSetup in place
    // of the user, so a test can act on the controller from inside the dialog.
    void runSetupDialog() override
    {
        stayOnTopDuringSetup = stayOnTop;
        if (duringSetup)
            duringSetup();
    }
    // Only the message of a std::exception is kept; an exception of any other type leaves the
    // catch and propagates out of reportError.
    void reportError(const std::exception_ptr &error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            errors.push_back(e.what());
        }
    }
    void replyShown(link::ReplyKind kind) override { shown.push_back(kind); }

    struct MenuState {
        std::string caption;
        bool checked = false;
    };
    Point position;
    Size size;
    std::string caption;
    bool stayOnTop = false;
    int minimized = 0;
    int closes = 0;
    std::map<MenuItem, MenuState> menu;
    std::map<MeterTimer, int> timers; // running timers and their intervals
    bool stayOnTopDuringSetup = false;
    // Empty unless a test sets it; runSetupDialog then only records the stay-on-top state.
    std::function<void()> duringSetup;
    std::vector<std::string> errors;
    std::vector<link::ReplyKind> shown;
};

// A socket whose peer the test plays: it connects, sends and drops when told.
class ScriptedSocket final : public LinkSocket
{
public:
    // Active reports an attempt to open, Connected the peer's acceptance. Open sets only active,
    // so the controller sees a pending link until peerAccepts.
    bool Active() const override { return active; }
    bool Connected() const override { return connected; }
    void Open(const std::string &host, int port) override
    {
        opened.push_back(host + ':' + std::to_string(port));
        active = true;
    }
    void Close() override { active = connected = false; }
    // Every byte counts as sent, and each call is one entry, so sent.back() is the last request
    // the controller wrote.
    std::int64_t SendText(std::string_view text) override
    {
        sent.emplace_back(text);
        return std::int64_t(text.size());
    }
    // Hands out what the peer last sent and empties it, so a second read gets an empty string.
    std::string Receive() override { return std::exchange(incoming, {}); }

    // Each peer action first sets the state and then calls the base class's handler, so
    // Connected() and Receive() already agree with the event when the controller reacts.
    void peerAccepts()
    {
        connected = true;
        OnConnect();
    }
    void peerSends(std::string bytes)
    {
        incoming = std::move(bytes);
        OnRead();
    }
    void peerDrops()
    {
        connected = false;
        OnDisconnect();
    }

    bool active = false;
    bool connected = false;
    std::vector<std::string> opened; // "host:port" of each attempt
    std::vector<std::string> sent;
    std::string incoming;
};

class MeterControllerTest : public ::testing::Test
{
protected:
    // The host's process 100 owns a visible window spanning 400,300 to 900,700. The test's own
    // process 200 owns the meter window, whose title Dialora_Rx1 the start test expects back as
    // the caption, with Rx1 as the receiver.
    MeterControllerTest()
    {
        desktop.addProcess(100, "ObrinRGX.exe");
        desktop.addProcess(200, "Dialora.exe");
        desktop.ownPid = 200;
        desktop.addWindow({kHost, 100, "Obrin RGX", true, {400, 300, 900, 700}});
        desktop.addWindow({kMeter, 200, "Dialora_Rx1", true, {}});
        // Gives the gauge the face whose Text3 and Text5 are read by status() and frequency().
        ApplySMeterFace(gauge);
    }

    MeterController &start()
    {
        // emplace destroys any controller built before, so a test can call start again, as the
        // copies test does after a refusal. If start() throws, meter keeps the constructed
        // controller.
        meter.emplace(window, gauge, socket, desktop, store, programFolder);
        meter->start();
        return *meter;
    }

    // Ticks until `done` holds, at most `limit` times; false when it never did.
    bool tickUntil(const std::function<bool()> &done, int limit = 500)
    {
        // The condition is checked before each tick, so no tick is spent when it already holds;
        // the final call gives the answer even when the limit ran out.
        for (int i = 0; i < limit && !done(); ++i)
            meter->timerFired(MeterTimer::Tick);
        return done();
    }

    // Connected, with the first level request sent.
    void connectAndAsk()
    {
        start();
        socket.peerAccepts();
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(tickUntil([&] { return !socket.sent.empty(); }));
    }

    std::string status() const { return gauge.Scale()->Text3()->Value(); }
    std::string frequency() const { return gauge.Scale()->Text5()->Value(); }

    FakeDesktopServices desktop;
    MemorySettingsStore store;
    RecordingWindow window;
    ScriptedSocket socket;
    test::TestGauge gauge;
    // Handed to the controller in start(), so a test must change it before starting.
    std::string programFolder = "/opt/dialora";
    // Empty until start(), so each test builds the controller after setting up the desktop and
    // store.
    std::optional<MeterController> meter;
};

TEST_F(MeterControllerTest, StartTakesTheReceiverPlacesTheWindowAndOpensTheLink)
{
    // Worked number: the host's corner is 400,300. X offset 100 gives 400 - 100 = 300, and Y
    // offset -50 gives 300 - (-50) = 350, hence 300,350.
    store.files["/appdata/Tarvik/Dialora/Dialora_Rx1.ini"] =
        "[Form]\nRGX_SM_offset_X=100\nRGX_SM_offset_Y=-50\n"
        "[RGXIpData]\nIpAddress=127.0.0.1\nIpPort=7000\n";
    start();

    EXPECT_EQ(window.caption, "Dialora_Rx1");
    EXPECT_EQ(gauge.Scale()->Text4()->Value(), "Rx1");
    EXPECT_EQ(gauge.Idx(), 1);
    // The window is one pixel smaller than the gauge in each dimension.
    EXPECT_EQ(window.size, (Size{gauge.GaugeSize().width - 1, gauge.GaugeSize().height - 1}));
    EXPECT_EQ(window.position, (Point{300, 350})) << "the host's corner minus the offset";
    EXPECT_EQ(socket.opened, std::vector<std::string>{"127.0.0.1:7000"});
    // After start the only timer running is Tick, at 10 ms.
    EXPECT_EQ(window.timers, (std::map<MeterTimer, int>{{MeterTimer::Tick, 10}}));
    // The defaults: kept on top, not locked, dBm text on and bicolour.
    EXPECT_TRUE(window.stayOnTop);
    EXPECT_TRUE(window.menu[MenuItem::Rx1].checked);
    // The caption names what choosing the item would do, so while the meter is on top it reads "On
    // Top Off".
    EXPECT_EQ(window.menu[MenuItem::StayOnTop].caption, "On Top Off");
    EXPECT_EQ(window.menu[MenuItem::LockWindow].caption, "Lock Window");
    EXPECT_EQ(window.menu[MenuItem::DbmColor].caption, "White");
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(MeterControllerTest, StartEndsWithoutTheHostOrBeyondFourCopies)
{
    // The expected box is compared as a pair: the message first, the title second.
    desktop.processes.erase(desktop.processes.begin());
    EXPECT_THROW(start(), StartupAborted);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(
        desktop.boxes.front(),
        (std::pair<std::string, std::string>{"Obrin RGX is not running!", "Obrin RGX software"}));

    desktop.addProcess(100, "ObrinRGX.exe");
    // With pids 200 to 204 there are five Dialora.exe processes, and the test's own 204 is the
    // fifth. Neither refusal opens the link.
    for (std::uint32_t pid = 201; pid <= 204; ++pid)
        desktop.addProcess(pid, "Dialora.exe");
    desktop.ownPid = 204;
    EXPECT_THROW(start(), StartupAborted) << "the fifth copy";
    EXPECT_TRUE(socket.opened.empty());
}

TEST_F(MeterControllerTest, LevelReplyMovesTheNeedleWritesTheTextAndAsksForTheFrequency)
{
    connectAndAsk();
    EXPECT_EQ(socket.sent.back(), "RX00;");
    // -73.5 dBm is shown as S8. It is green because -73.5 is not above the -73 dBm limit for red.
    socket.peerSends("RX01-00000073.5;");
    EXPECT_EQ(status(), "S8 -73.5 dBm");
    EXPECT_EQ(gauge.Scale()->Text3()->Color(), clGreen) << "red only above -73 dBm";
    // The level reply makes the controller ask for the frequency at once, without waiting for a
    // tick.
    EXPECT_EQ(socket.sent.back(), "FX00;") << "the frequency at once";
    EXPECT_NE(gauge.Neddle1()->Value(), 0.0);

    // The frequency digits 00007074000 come out as 7.074.000Hz: leading zeros dropped and groups
    // of three joined by dots.
    socket.peerSends("FX0100007074000;");
    EXPECT_EQ(frequency(), "7.074.000Hz");
    EXPECT_EQ(window.shown, (std::vector{link::ReplyKind::Level, link::ReplyKind::Frequency}));
}

TEST_F(MeterControllerTest, ValueThatDoesNotConvertIsReportedOnceUntilAGoodOne)
{
    connectAndAsk();
    // Each pass sends a bad value, then ticks until one more request has gone out. Three bad
    // replies in a row still give a single error, and it quotes the raw text.
    for (int i = 0; i < 3; ++i) {
        socket.peerSends("RX01-0000007x.5;");
        ASSERT_TRUE(tickUntil([&] { return socket.sent.size() > std::size_t(i + 1); }));
    }
    EXPECT_EQ(window.errors.size(), 1u);
    EXPECT_NE(window.errors.front().find("-0000007x.5"), std::string::npos);
    socket.peerSends("RX01-00000073.5;");
    // Ticks until the next level request, so that the bad value after it counts as a new reply.
    ASSERT_TRUE(tickUntil([&] { return socket.sent.back() == "RX00;"; }));
    socket.peerSends("RX01-0000007x.5;");
    EXPECT_EQ(window.errors.size(), 2u) << "reported again after a good value";
}

TEST_F(MeterControllerTest, LostLinkIsShownTheNeedleSinksAndTheLinkIsOpenedAgain)
{
    connectAndAsk();
    // A reading arrives just before the drop, so the test shows the drop, not a missing reading,
    // sends the needle target to the floor. Later ticks make a second Open.
    socket.peerSends("RX01-00000050.0;");
    socket.peerDrops();
    EXPECT_EQ(status(), "RGX link lost!");
    EXPECT_EQ(frequency(), "Click Right Mouse button!");
    EXPECT_EQ(meter->needles().LevelTarget, readout::kFloorDbm);
    ASSERT_TRUE(tickUntil([&] { return socket.opened.size() == 2; }));
}

TEST_F(MeterControllerTest, SocketErrorsNameTheirCause)
{
    start();
    struct Case {
        int code;
        const char *status;
    };
    // Each code has its own status text; HostUnreachable clears it. The frequency line shows the
    // same prompt for every code.
    for (const Case &c : {Case{SocketErrorCode::ConnectionRefused, "Check Ip Addr."},
                          Case{SocketErrorCode::TimedOut, "Socket TimeOut"},
                          Case{SocketErrorCode::AddressNotAvailable, "Socket Error"},
                          Case{SocketErrorCode::HostUnreachable, ""}}) {
        socket.OnError(c.code);
        EXPECT_EQ(status(), c.status) << c.code;
        EXPECT_EQ(frequency(), "Click Right Mouse button!");
    }
}

TEST_F(MeterControllerTest, SetupRunsWithoutStayOnTopAndItsChangesAct)
{
    start();
    // Runs while the dialog is open. The second timing value, 40, becomes tickReadFromRgx, and the
    // link is reopened at the new address, all without changing the receiver.
    window.duringSetup = [&] {
        meter->ApplyTimings(30, 40, 3000);
        meter->ReopenLink("10.0.0.7", 7001);
    };
    meter->menuCommand(MenuItem::Setup);
    EXPECT_FALSE(window.stayOnTopDuringSetup);
    EXPECT_TRUE(window.stayOnTop) << "back on top afterwards";
    EXPECT_EQ(meter->CurrentValues().tickReadFromRgx, 40u);
    EXPECT_EQ(socket.opened.back(), "10.0.0.7:7001");
    EXPECT_EQ(meter->ReceiverName(), "Rx1");
}

TEST_F(MeterControllerTest, WindowCommandsAndTheHostWindowsEndCloseTheMeter)
{
    start();
    meter->menuCommand(MenuItem::Minimize);
    EXPECT_EQ(window.minimized, 1);
    meter->menuCommand(MenuItem::Exit);
    EXPECT_EQ(window.closes, 1);

    // Erasing the first window entry removes the host's window. The next tick then closes the
    // meter a second time.
    desktop.windows.erase(desktop.windows.begin());
    meter->timerFired(MeterTimer::Tick);
    EXPECT_EQ(window.closes, 2) << "the host's window has gone";
}

TEST_F(MeterControllerTest, CloseStopsTheLinkAndSavesOnce)
{
    start();
    meter->menuCommand(MenuItem::NeedlePeak);
    // The second close request must not save again: the store records exactly one replace of the
    // file.
    meter->closeQuery(false);
    meter->closeQuery(false);
    EXPECT_FALSE(window.timerActive(MeterTimer::Tick));
    EXPECT_FALSE(socket.Active());
    const std::string &saved = store.files.at("/appdata/Tarvik/Dialora/Dialora_Rx1.ini");
    // The file starts with the receiver's section and index. The peak menu command is saved as
    // PeakActive=1. The full gauge height is saved, not the window's height, which is one pixel
    // less.
    EXPECT_EQ(saved.rfind("[Rx1]\nIdx=1\n", 0), 0u);
    EXPECT_NE(saved.find("PeakActive=1"), std::string::npos);
    EXPECT_NE(saved.find("Height=" + std::to_string(gauge.GaugeSize().height)), std::string::npos);
    EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(),
                         "replace /appdata/Tarvik/Dialora/Dialora_Rx1.ini"),
              1);
}

TEST_F(MeterControllerTest, RefusedSettingsFileIsNotSavedOver)
{
    // A non-empty reason refuses the file, so closing writes nothing to the store.
    store.unsafeReason = [](const std::set<std::string> &) { return "others may write it"; };
    start();
    EXPECT_FALSE(meter->settingsSaveAllowed());
    meter->closeQuery(false);
    EXPECT_TRUE(store.files.empty());
}

TEST_F(MeterControllerTest, HelpOpensTheDocumentBesideTheProgramOrSaysItIsMissing)
{
    // The temporary folder starts empty. The first Help finds no document, the second opens the
    // file just written, and the third finds no viewer.
    const test::TemporaryFolder folder;
    programFolder = folder.path();
    start();
    meter->menuCommand(MenuItem::Help);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_NE(desktop.boxes.front().first.find("Dialora_help.html is missing"), std::string::npos);
    EXPECT_TRUE(desktop.openedDocuments.empty());

    std::ofstream(PathOfUtf8(folder.path() + "/Dialora_help.html")) << "help";
    meter->menuCommand(MenuItem::Help);
    EXPECT_EQ(desktop.openedDocuments, std::vector{folder.path() + "/Dialora_help.html"});
    desktop.documentsOpen = false;
    meter->menuCommand(MenuItem::Help);
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_NE(desktop.boxes.back().first.find("no viewer for HTML documents"), std::string::npos);
}

} // namespace
} // namespace dialora
