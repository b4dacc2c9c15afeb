// The meter window's menu, its switches, dragging by the gauge and following the host, on a
// desktop whose windows the test sets up by hand.

#include "FakeDesktopServices.h"

#include "controls/KemSMeter.h"
#include "frmMain/MainForm.h"
#include "posix/PosixSettingsStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using test::FakeDesktopServices;

// Exercises the meter window, a TMainForm built on a FakeDesktopServices desktop that lists a host
// process, the host's window and the meter's own window. Menu tests trigger QActions and read back
// settings, captions, check marks, window flags and the gauge. Drag tests call the controller's
// gauge press, drag and release, or send Qt mouse events to the gauge. Follow tests pass mouse
// messages through the desktop's hook and deliver what it posts to the message handler, while
// host-move tests call the desktop's move handler. Every case starts with the host at 400,300 to
// 900,700 and the meter built on that desktop.
constexpr WindowHandle kHost = 10;
// The meter's listed window; the hook test expects every post addressed to it, and a message
// handed straight to the handler names it as its target.
constexpr WindowHandle kMeter = 20;

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host window belongs to process 100 and spans left 400, top 300, right 900, bottom
        // 700, that is 500 by 400, the size dragHostTo and moveHostTo keep.
        desktop.addProcess(100, "ObrinRGX");
        desktop.addProcess(200, "Dialora");
        desktop.addWindow({kHost, 100, "Obrin RGX", true, {400, 300, 900, 700}});
        meter = std::make_unique<TMainForm>(desktop);
        // The meter's own window as the desktop lists it, for the mouse hook's search.
        desktop.addWindow({kMeter, 200, meter->controller().caption(), true, {}});
    }

    // The host is the first listed window; tests that erase begin() drop the host, after which
    // front() is the meter's own window, while pop_back() drops the meter's window instead.
    FakeDesktopServices::Window &host() { return desktop.windows.front(); }

    FakeDesktopServices desktop;
    std::unique_ptr<TMainForm> meter;
};

TEST_F(MenuTest, ItemsInTheirOrder)
{
    // Separators are written as "-", so the list also checks where the one separator sits, just
    // above Exit.
    QStringList captions;
    for (QAction *item : meter->popupMenu()->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // Captions of the switches are those the start-up refresh gave them from the defaults.
    EXPECT_EQ(captions,
              (QStringList{"&Help", "&Setup", "&dBm text", "&Minimize", "Qrg Visible Off",
                           "Qrg Offset Off", "Needle Peak On", "Select &Receiver", "Lock Window",
                           "On Top Off", "-", "&Exit"}));
    // A "*" marks the checked receiver; at start only RX1 carries it.
    QStringList receivers;
    for (QAction *item : meter->menuAction(MenuItem::ReceiverMenu)->menu()->actions())
        receivers << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(receivers, (QStringList{"RX1*", "RX2", "RX3", "RX4"}));
    // Compared as action pointers, so the submenu must hold the very QActions that menuAction
    // returns for the two items, colour first.
    EXPECT_EQ(meter->menuAction(MenuItem::DbmTextMenu)->menu()->actions(),
              (QList<QAction *>{meter->menuAction(MenuItem::DbmColor),
                                meter->menuAction(MenuItem::DbmText)}));
}

// One row per menu switch: the bool setting it flips, reached by pointer to member so one test
// body serves all rows, and the captions expected after a click.
struct SwitchCase {
    const char *name;
    MenuItem item;
    bool TMeterSettings::*setting;
    // Caption while the setting is true; it names what the next click does, so StayOnTop true
    // shows "On Top Off".
    const char *captionWhenOn;
    const char *captionWhenOff;
    bool checkMark; // the item shows the state with a check mark
};

class SwitchTest : public MenuTest, public ::testing::WithParamInterface<SwitchCase>
{ };

TEST_P(SwitchTest, EachClickFlipsTheSettingCaptionAndCheckMark)
{
    const SwitchCase &c = GetParam();
    QAction *item = meter->menuAction(c.item);
    // Two clicks check each switch in both directions and leave the setting as it started.
    for (int click = 0; click < 2; ++click) {
        const bool before = meter->controller().settings().*(c.setting);
        item->trigger();
        const bool now = meter->controller().settings().*(c.setting);
        EXPECT_EQ(now, !before) << c.name;
        EXPECT_EQ(item->text(), QString::fromLatin1(now ? c.captionWhenOn : c.captionWhenOff));
        // Only rows with checkMark show the state as a check; the dBm colour row stays unchecked
        // whether on or off.
        EXPECT_EQ(item->isChecked(), c.checkMark && now) << c.name;
    }
}

// Test names come from each row's name through the last lambda, so names must stay unique and
// usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTest,
    ::testing::Values(SwitchCase{"stayOnTop", MenuItem::StayOnTop, &TMeterSettings::StayOnTop,
                                 "On Top Off", "On Top On", true},
                      SwitchCase{"lock", MenuItem::LockWindow, &TMeterSettings::WindowLocked,
                                 "Unlock Window", "Lock Window", true},
                      SwitchCase{"peak", MenuItem::NeedlePeak, &TMeterSettings::PeakActive,
                                 "Needle Peak Off", "Needle Peak On", true},
                      SwitchCase{"offset", MenuItem::QrgOffset, &TMeterSettings::QrgOffsetOn,
                                 "Qrg Offset Off", "Qrg Offset On", true},
                      SwitchCase{"visible", MenuItem::QrgVisible, &TMeterSettings::QrgVisible,
                                 "Qrg Visible Off", "Qrg Visible On", true},
                      SwitchCase{"dbmText", MenuItem::DbmText, &TMeterSettings::dBmTextOn, "Off",
                                 "On", true},
                      SwitchCase{"dbmColour", MenuItem::DbmColor, &TMeterSettings::dBmTextBicolor,
                                 "White", "Bicolor", false}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

TEST_F(MenuTest, SwitchesActOnTheWindowAndTheGauge)
{
    // Peak is off by default, so the first click enables the second needle and the second click
    // disables it again.
    meter->menuAction(MenuItem::NeedlePeak)->trigger();
    EXPECT_TRUE(meter->gauge().Neddle2()->Enabled());
    meter->menuAction(MenuItem::NeedlePeak)->trigger();
    EXPECT_FALSE(meter->gauge().Neddle2()->Enabled());

    // ASSERT stops the test before the flag checks if no native window exists, since
    // windowHandle() is then null.
    ASSERT_NE(meter->windowHandle(), nullptr);
    // Stay-on-top is on by default, so the first click clears the hint.
    EXPECT_TRUE(meter->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    meter->menuAction(MenuItem::StayOnTop)->trigger();
    EXPECT_FALSE(meter->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MenuTest, TextSwitchesChangeNothingUntilTheNextReply)
{
    meter->gauge().Scale()->Text5()->SetValue("7.074.000Hz");
    // Qrg Visible is on by default; this click turns it off, yet the shown line keeps its text
    // until handleFrequency builds it anew and leaves it empty.
    meter->menuAction(MenuItem::QrgVisible)->trigger();
    EXPECT_EQ(meter->gauge().Scale()->Text5()->Value(), "7.074.000Hz");
    meter->controller().handleFrequency("00007074000");
    EXPECT_TRUE(meter->gauge().Scale()->Text5()->Value().empty());
}

TEST_F(MenuTest, SetupDialogSuspendsStayOnTop)
{
    QDialog dialog;
    meter->setSetupDialog(&dialog);
    // Starts true so that a lambda that never ran makes the check below fail.
    bool onTopWhileOpen = true;
    QString captionWhileOpen;
    // The Setup click blocks while the dialog runs, so the checks are queued beforehand; the
    // zero-delay timer fires inside the dialog's event loop, and rejecting ends it. With the
    // dialog as context the call is dropped if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&] {
        onTopWhileOpen = meter->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        captionWhileOpen = meter->menuAction(MenuItem::StayOnTop)->text();
        dialog.reject();
    });
    meter->menuAction(MenuItem::Setup)->trigger();
    EXPECT_FALSE(onTopWhileOpen);
    // While the dialog is open the window and caption read as stay-on-top off, yet the setting
    // stays true, and closing brings back the hint and the "On Top Off" caption.
    EXPECT_EQ(captionWhileOpen, QStringLiteral("On Top On"));
    EXPECT_TRUE(meter->controller().settings().StayOnTop);
    EXPECT_TRUE(meter->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(meter->menuAction(MenuItem::StayOnTop)->text(), QStringLiteral("On Top Off"));
}

TEST_F(MenuTest, ChoosingAnotherReceiverPollsItButKeepsTheIdentity)
{
    // Choosing RX3 sets the gauge index to 3, shows "RX3" in lime and polls with "RX02;", one less
    // than the index, while the name, the title and so the settings file stay those of Rx1.
    meter->menuAction(MenuItem::Rx3)->trigger();
    EXPECT_EQ(meter->gauge().Idx(), 3);
    EXPECT_EQ(meter->gauge().Scale()->Text4()->Value(), "RX3");
    EXPECT_EQ(meter->gauge().Scale()->Text4()->Color(), clLime);
    EXPECT_EQ(meter->controller().requestText(), "RX02;");
    EXPECT_EQ(meter->controller().rxName(), "Rx1");
    EXPECT_EQ(meter->windowTitle(), QStringLiteral("Dialora_Rx1"));
    QStringList checked;
    for (QAction *item : meter->menuAction(MenuItem::ReceiverMenu)->menu()->actions()) {
        if (item->isChecked())
            checked << item->text();
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("RX3")});

    // Exit saves under Rx1: the file opens with section [Rx1] and Idx=1, not 3, and no Rx3 file is
    // written; the last check holds only if no Rx3 file exists before the test.
    meter->menuAction(MenuItem::Exit)->trigger();
    QFile saved(QString::fromStdString(SettingsPath(PosixSettingsStore(), "Rx1")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "saved to the first copy's file";
    EXPECT_TRUE(saved.readAll().startsWith("[Rx1]\nIdx=1\n"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(SettingsPath(PosixSettingsStore(), "Rx3"))));
}

TEST_F(MenuTest, ExitClosesAndSaves)
{
    meter->menuAction(MenuItem::Exit)->trigger();
    EXPECT_TRUE(meter->controller().closingDone());
}

// Drags by the gauge, given as where the left button goes down (gauge pixels) and the
// distance the cursor then moves on the screen.
class DragTest : public MenuTest
{
protected:
    // Presses at a gauge point, takes the cursor's screen point as the window position plus that
    // point, moves it halfway and then the whole distance, and releases. With the window at
    // 300,250, press 40,30 and distance 30,-10, the cursor goes 340,280, then 355,275, then
    // 370,270.
    void drag(QPoint press, QPoint by)
    {
        meter->controller().gaugePressed({press.x(), press.y()});
        const QPoint cursor = meter->pos() + press;
        for (const QPoint to : {cursor + by / 2, cursor + by})
            meter->controller().gaugeDragged({to.x(), to.y()});
        meter->controller().gaugeReleased();
    }
};

TEST_F(DragTest, LockedDragCarriesTheHostAndKeepsTheOffset)
{
    meter->controller().settings().WindowLocked = true;
    meter->move(300, 250);
    meter->controller().updateHostOffset();
    const Point offset = meter->controller().settings().HostOffset;
    drag({40, 30}, {30, -10});
    // Meter 300,250 plus 30,-10 gives 330,240; locked, the host moves by the same distance, so its
    // offset from the meter stays 100,50.
    EXPECT_EQ(meter->pos(), QPoint(330, 240));
    EXPECT_EQ(host().rect, (WindowRect{430, 290, 930, 690}));
    EXPECT_EQ(meter->controller().settings().HostOffset, offset);
}

TEST_F(DragTest, UnlockedDragLeavesTheHostAndChangesTheOffset)
{
    meter->move(300, 250);
    meter->controller().updateHostOffset();
    const Point offset = meter->controller().settings().HostOffset;
    drag({40, 30}, {30, -10});
    EXPECT_EQ(meter->pos(), QPoint(330, 240));
    EXPECT_EQ(host().rect, (WindowRect{400, 300, 900, 700}));
    // Unlocked, only the meter moves, so the offset, host minus meter, goes from 100,50 to 400-330
    // and 300-240, which is 70,60.
    EXPECT_EQ(meter->controller().settings().HostOffset, offset + Point(-30, 10));
}

TEST_F(DragTest, RightButtonStartsNoDrag)
{
    meter->move(300, 250);
    // The right-button press goes through Qt to the gauge; since it starts no drag, the drag call
    // after it moves nothing.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(310, 260), Qt::RightButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&meter->gauge(), &down);
    meter->controller().gaugeDragged({500, 500});
    EXPECT_FALSE(meter->controller().drag().Active());
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
}

TEST_F(DragTest, GaugeEventsDriveTheDragAndOtherEventsPassUntouched)
{
    meter->move(300, 250);
    QWidget *gauge = &meter->gauge();
    // The gauge sees many kinds of events; only mouse events may be read as such.
    for (QEvent::Type type : {QEvent::Enter, QEvent::Leave, QEvent::FocusIn, QEvent::Hide,
                              QEvent::Show, QEvent::ToolTip, QEvent::UpdateRequest}) {
        // Plain QEvents of non-mouse types; none may start a drag or be read as a mouse event.
        QEvent event(type);
        QCoreApplication::sendEvent(gauge, &event);
    }
    EXPECT_FALSE(meter->controller().drag().Active());

    const QPointF press(40, 30);
    const QPointF pressOnScreen = QPointF(meter->pos()) + press;
    // The same press, move and release as drag(), but through the gauge's Qt events, with screen
    // points taken as the window position plus the gauge point.
    QMouseEvent down(QEvent::MouseButtonPress, press, pressOnScreen, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(gauge, &down);
    EXPECT_TRUE(meter->controller().drag().Active());
    QMouseEvent move(QEvent::MouseMove, press + QPointF(30, -10), pressOnScreen + QPointF(30, -10),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gauge, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, press + QPointF(30, -10),
                   pressOnScreen + QPointF(30, -10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gauge, &up);
    EXPECT_FALSE(meter->controller().drag().Active());
    EXPECT_EQ(meter->pos(), QPoint(330, 240));
}

TEST_F(DragTest, WithoutAHostWindowTheOffsetStays)
{
    meter->controller().settings().HostOffset = {7, 8};
    // With the host erased, the drag still runs but finds no host to measure, so the set offset of
    // 7,8 stays.
    desktop.windows.erase(desktop.windows.begin());
    drag({10, 10}, {50, 50});
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(7, 8));
}

// The host is dragged by its title bar; the mouse hook's messages reach the meter.
class FollowTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Locked, so that the host's moves carry the meter.
        meter->controller().settings().WindowLocked = true;
        meter->move(300, 250);
        meter->controller().updateHostOffset(); // (100, 50)
        meter->controller().installHostFollowing();
        // Calls made during set-up are forgotten, so tests count only their own questions to the
        // desktop.
        desktop.calls = {};
    }

    // One mouse event of the desktop, as the hook sees it, handed on as the posted message.
    void mouse(quint32 message, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // Each round hands the hook code 0, the message and the packed cursor point, then
            // delivers what it posted; std::exchange empties the queue first, so messages posted
            // during delivery wait for the next round.
            desktop.mouseHook(0, message, mouseEventParameter({cursor.x(), cursor.y()}));
            for (const PostedMessage &posted : std::exchange(desktop.posted, {}))
                desktop.messageHandler(posted);
        }
    }

    void dragHostTo(QPoint hostTopLeft, int repeats = 1)
    {
        // The cursor moves by the host's distance, so it stays on the same point of the title bar;
        // the rectangle keeps 500 by 400.
        const QPoint delta = hostTopLeft - QPoint(host().rect.left, host().rect.top);
        cursor += delta;
        host().rect = {hostTopLeft.x(), hostTopLeft.y(), hostTopLeft.x() + 500,
                       hostTopLeft.y() + 400};
        mouse(512, repeats);
    }

    // Where the pointer is, as the hook's events tell it.
    QPoint cursor;
};

TEST_F(FollowTest, MeterMovesWithTheHostAndKeepsItsDistance)
{
    cursor = {450, 310};
    mouse(513);
    dragHostTo({420, 330});
    dragHostTo({480, 360});
    // The host went from 400,300 to 480,360, a move of 80,60, so the meter goes from 300,250 to
    // 380,310 and the offset stays 100,50.
    EXPECT_EQ(meter->pos(), QPoint(380, 310));
    mouse(514);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(100, 50));
    EXPECT_FALSE(meter->controller().follow().Active());
}

TEST_F(FollowTest, RepeatedMessagesActAsOne)
{
    cursor = {450, 310};
    // Each message is delivered twice, and the outcome matches single delivery.
    mouse(513, 2);
    dragHostTo({480, 360}, 2);
    mouse(514, 2);
    EXPECT_EQ(meter->pos(), QPoint(380, 310));
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(100, 50));
}

TEST_F(FollowTest, HorizontalDragMovesNothingButTheOffsetFollows)
{
    cursor = {450, 310};
    mouse(513);
    dragHostTo({480, 300});
    // Moving only sideways leaves the meter in place during the follow, and the release records
    // the new offset, 480-300 and 300-250, which is 180,50.
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
    mouse(514);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(180, 50));
}

TEST_F(FollowTest, MeterStopsAtTheLeftEdge)
{
    cursor = {450, 310};
    mouse(513);
    dragHostTo({-100, 320});
    // The host moved by -500,20, which would put the meter at -200,270; it stops at x 0, and the
    // release records -100-0 and 320-270, that is -100,50.
    EXPECT_EQ(meter->pos(), QPoint(0, 270));
    mouse(514);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(-100, 50));
}

TEST_F(FollowTest, UnlockedNothingFollowsAndUnlockingStopsAFollow)
{
    meter->controller().settings().WindowLocked = false;
    cursor = {450, 310};
    mouse(513);
    dragHostTo({480, 360});
    // Unlocked at the press, the drag moves nothing and the release records nothing.
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
    mouse(514);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(100, 50))
        << "a press while unlocked ends in nothing";

    meter->controller().settings().WindowLocked = true;
    // Locked at the press but unlocked while dragging: the meter stays, yet the release records
    // 520-300 and 400-250, that is 220,150.
    mouse(513);
    meter->controller().settings().WindowLocked = false;
    dragHostTo({520, 400});
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
    mouse(514);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(220, 150))
        << "the release still records the offset";
}

TEST_F(FollowTest, OtherButtonsAndMessagesAreIgnored)
{
    cursor = {450, 310};
    // Messages 516 and 517 start no follow, so the drag between them moves nothing.
    mouse(516);
    dragHostTo({480, 360});
    mouse(517);
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
    EXPECT_FALSE(meter->controller().follow().Active());
    // A message handed to the handler with type 1234 starts no follow even though its wParam is
    // 513.
    desktop.messageHandler({kMeter, 1234, 513, 0});
    EXPECT_FALSE(meter->controller().follow().Active());
}

TEST_F(FollowTest, HookPostsOnlyToTheMetersOwnWindow)
{
    // The hook posts kFollowMessage to the meter's window, passing the mouse message as wParam and
    // the parameter 77 as lParam unchanged.
    desktop.mouseHook(0, 513, 77);
    ASSERT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(desktop.posted.front().window, kMeter);
    EXPECT_EQ(desktop.posted.front().message, kFollowMessage);
    EXPECT_EQ(desktop.posted.front().wParam, 513u);
    EXPECT_EQ(desktop.posted.front().lParam, 77u);
    desktop.posted.clear();
    // A negative hook code posts nothing, nor does code 0 once the meter's window is gone from the
    // list.
    desktop.mouseHook(-1, 513, 0);
    desktop.windows.pop_back();
    desktop.mouseHook(0, 513, 0);
    EXPECT_TRUE(desktop.posted.empty());
}

// The press is handled after the pointer has gone on (the host's window manager has not yet
// moved the host): the grab is where the press was, not where the pointer is by then.
TEST_F(FollowTest, LateHandledPressGrabsWhereThePressWas)
{
    // The press at 450,310 and a move to 490,340 are both queued before either is handled, as when
    // the handler runs late.
    desktop.mouseHook(0, LeftButtonDown, mouseEventParameter({450, 310}));
    desktop.mouseHook(0, MouseMove, mouseEventParameter({490, 340}));
    for (const PostedMessage &posted : std::exchange(desktop.posted, {}))
        desktop.messageHandler(posted);
    EXPECT_EQ(meter->pos(), QPoint(300, 250)) << "the host has not moved yet";
    cursor = {510, 360};
    host().rect = {480, 360, 980, 760};
    mouse(MouseMove);
    // The meter moves by the cursor's distance from the press, 510-450 and 360-310, that is 60,50,
    // to 360,300, not by the host's 80,60.
    EXPECT_EQ(meter->pos(), QPoint(360, 300));
    mouse(LeftButtonUp);
    // The release reads the host's actual place: 480-360 and 360-300 give 120,60.
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(120, 60));
}

// The host's window is moved where the meter sees no mouse event of the drag (a Wayland
// compositor runs its title-bar drags itself); the window system tells of the move.
class HostMoveTest : public FollowTest
{
protected:
    // Moves the host, keeping 500 by 400, and runs the desktop's move handler, which the meter
    // must have installed; a failed ASSERT returns from this helper only.
    void moveHostTo(QPoint topLeft)
    {
        host().rect = {topLeft.x(), topLeft.y(), topLeft.x() + 500, topLeft.y() + 400};
        ASSERT_TRUE(desktop.moveHandler) << "the host's moves are not watched";
        desktop.moveHandler();
    }
};

TEST_F(HostMoveTest, MeterKeepsTheRecordedDistanceOnThePrimaryScreen)
{
    struct Case {
        QPoint host;
        QPoint meter;
    };
    // The meter starts at (300, 250), 100 left of and 50 above the host.
    const Case cases[] = {
        {{480, 360}, {380, 310}}, // down and right
        {{480, 300}, {380, 250}}, // only horizontally: unlike a followed press, it moves
        {{-100, 320}, {0, 270}},  // past the left edge: the meter stops there
        {{400, 300}, {300, 250}}, // back: the distance is kept, not the one the edge made
        {{1300, 1000}, {1280 - meter->width(), 1024 - meter->height()}},
    };
    // Each case starts where the previous one left off, so order matters: the fourth checks the
    // meter returns to 300,250 after the edge. The last takes the primary screen as 1280 by 1024:
    // the host at 1300,1000 would put the meter at 1200,950, so it stops at the bottom-right
    // corner.
    for (const Case &c : cases) {
        moveHostTo(c.host);
        EXPECT_EQ(meter->pos(), c.meter) << "host at " << c.host.x() << "," << c.host.y();
    }
    // Host moves never rewrite the offset.
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(100, 50));
}

TEST_F(HostMoveTest, PressesAndGaugeDragsDecideAloneAndUnlockedNothingMoves)
{
    cursor = {450, 310};
    mouse(LeftButtonDown);
    // During a followed press the move handler leaves the meter alone; the release then records
    // 480-300 and 300-250, that is 180,50.
    moveHostTo({480, 300});
    EXPECT_EQ(meter->pos(), QPoint(300, 250)) << "a followed press decides";
    mouse(LeftButtonUp);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(180, 50));

    // A gauge press likewise keeps host moves from moving the meter until the release.
    meter->controller().gaugePressed({10, 10});
    moveHostTo({500, 400});
    EXPECT_EQ(meter->pos(), QPoint(300, 250)) << "a gauge drag decides";
    meter->controller().gaugeReleased();

    meter->controller().settings().WindowLocked = false;
    moveHostTo({600, 500});
    EXPECT_EQ(meter->pos(), QPoint(300, 250)) << "unlocked";
}

// Moves of the host while the meter was unlocked must not bring back an older distance.
TEST_F(HostMoveTest, LockingKeepsTheDistanceOfThatMoment)
{
    meter->controller().menuCommand(MenuItem::LockWindow); // unlocks
    // While unlocked, moves change nothing; locking records the distance of that moment, 440-300
    // and 330-250, that is 140,80.
    moveHostTo({440, 330});
    meter->controller().menuCommand(MenuItem::LockWindow);
    EXPECT_EQ(meter->controller().settings().HostOffset, Point(140, 80));
    // The next move of 20,30 carries the meter to 320,280.
    moveHostTo({460, 360});
    EXPECT_EQ(meter->pos(), QPoint(320, 280));
}

TEST_F(HostMoveTest, HostWindowThatCannotBeReadMovesNothing)
{
    // With the host erased, the move handler finds no host and the meter stays.
    desktop.windows.erase(desktop.windows.begin());
    desktop.moveHandler();
    EXPECT_EQ(meter->pos(), QPoint(300, 250));
}

// What one mouse event of the desktop costs in questions to the window system.
struct HookCostCase {
    const char *name;
    bool locked;
    bool following;
    quint32 message;
    // How many desktop calls the one message costs, as counted by calls.total().
    int calls;
};

class HookCostTest : public FollowTest, public ::testing::WithParamInterface<HookCostCase>
{ };

TEST_P(HookCostTest, OnlyMessagesThatUseTheHostAskForIt)
{
    const HookCostCase &c = GetParam();
    mouse(MouseMove); // finds the meter's window by its caption
    meter->controller().settings().WindowLocked = c.locked;
    // Following needs a press while locked.
    if (c.following)
        mouse(LeftButtonDown);
    // Counting starts after the preparation, so only the message under test is charged.
    const int before = desktop.calls.total();
    mouse(c.message);
    EXPECT_EQ(desktop.calls.total() - before, c.calls);
    // SetUp cleared the counts, so the search made by the first move is the only one.
    EXPECT_EQ(desktop.calls.findWindow, 1) << "the meter's window is searched once";
}

// Only a locked press, and a move or release while following, cost one call each; every other row
// costs none.
INSTANTIATE_TEST_SUITE_P(
    Events, HookCostTest,
    ::testing::Values(HookCostCase{"moveUnlocked", false, false, MouseMove, 0},
                      HookCostCase{"moveLockedNotFollowing", true, false, MouseMove, 0},
                      HookCostCase{"pressUnlocked", false, false, LeftButtonDown, 0},
                      HookCostCase{"releaseNotFollowing", true, false, LeftButtonUp, 0},
                      HookCostCase{"rightPressLocked", true, false, RightButtonDown, 0},
                      HookCostCase{"wheelFollowing", true, true, MouseWheel, 0},
                      HookCostCase{"pressLocked", true, false, LeftButtonDown, 1},
                      HookCostCase{"moveFollowing", true, true, MouseMove, 1},
                      HookCostCase{"releaseFollowing", true, true, LeftButtonUp, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Five moves search once; a WinIdChange event makes the next move search again, and only once
// more.
TEST_F(FollowTest, MetersWindowIsSearchedAgainOnlyForANewNativeWindow)
{
    mouse(MouseMove, 5);
    EXPECT_EQ(desktop.calls.findWindow, 1);
    QEvent changed(QEvent::WinIdChange);
    QCoreApplication::sendEvent(meter.get(), &changed);
    mouse(MouseMove, 5);
    EXPECT_EQ(desktop.calls.findWindow, 2);
}

} // namespace
} // namespace dialora
