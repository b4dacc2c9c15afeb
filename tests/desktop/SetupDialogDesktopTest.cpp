// The setup dialog and the meter's end on a real desktop under openbox, driven by real input:
// the meter closing while a modal window is open, termination signals, and what the window
// manager and the mouse do to the dialog.

#include "DesktopSession.h"
#include "MeterDesktop.h"
#include "SettingsTestSupport.h"
#include "XcbEvents.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace dialora {
namespace {

using test::waitUntil;
using namespace std::chrono_literals;

// Places in the setup dialog, in its own coordinates.
constexpr QPoint kSetupTab(22, 12);
constexpr QPoint kPortField(253, 36);
constexpr QPoint kResetPeakTrough(194, 113); // right of the handle at the bar's minimum
constexpr QPoint kSizeUp(190, 138);
constexpr QPoint kOffsetField(162, 164);
constexpr QPoint kEscButton(319, 132);

// The meter's design size, and one size step larger.
constexpr QSize kDesignFrame(263, 104);

// Public, for the tables of cases to drive.
class SetupDialogDesktopTest : public test::HostAndMeterTest
{
public:
    void SetUp() override
    {
        HostAndMeterTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startHostWindow());
        // No "Height" in the file: a save adds it.
        ASSERT_TRUE(test::writeMeterSettings(settingsFile, port, {-500, 0}));
        ASSERT_NO_FATAL_FAILURE(startMeterWindow());
        waitUntilLinked(*host);
    }

    quint32 visibleWindowNamed(const QString &title) const
    {
        return test::visibleWindowNamed(session, title);
    }

    // The setup dialog showing its "Setup" page. A meter that has only just started may not
    // take the first click yet, so a user would click again.
    quint32 openSetup()
    {
        quint32 dialog = 0;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt)
            dialog = test::openSetupThroughMenu(session, *meter);
        if (dialog)
            click(dialog, kSetupTab);
        return dialog;
    }

    void moveTo(quint32 window, QPoint at)
    {
        session.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                         QString::number(window), QString::number(at.x()),
                         QString::number(at.y())});
    }

    // A click of a mouse button. The meter takes input in the order it was made, so the
    // cases wait only where they look at its outcome.
    void click(quint32 window, QPoint at, int button = 1)
    {
        moveTo(window, at);
        session.xdotool({QStringLiteral("click"), QString::number(button)});
    }

    void key(const QString &keys) { session.xdotool({QStringLiteral("key"), keys}); }

    // Minimises `window` through the window manager, and waits until the window manager has
    // unmapped it: the meter may map it again at once, sooner than a look at its state.
    bool minimise(quint32 window)
    {
        test::XcbConnection connection(session.display());
        if (!connection.isValid())
            return false;
        connection.watch(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        session.xdotool({QStringLiteral("windowminimize"), QString::number(window)});
        const QDeadlineTimer deadline(3s);
        while (const test::XcbEvent event = connection.nextEvent(deadline)) {
            if (test::eventType(*event) == XCB_UNMAP_NOTIFY)
                return true;
        }
        return false;
    }

    // Puts `text` in the primary selection, which a middle-click pastes, held by xclip for
    // one paste after the look that sees it held; nullptr when it is not held.
    QProcess *holdPrimarySelection(const QByteArray &text)
    {
        QProcess *selection = session.startProcess(
            QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-loops"), QStringLiteral("2"),
             QStringLiteral("-selection"), QStringLiteral("primary")});
        if (!selection)
            return nullptr;
        selection->write(text);
        selection->waitForBytesWritten(3000);
        selection->closeWriteChannel();
        const bool held = waitUntil(
            [&] {
                return session
                           .runTool(QStringLiteral("xclip"),
                                    {QStringLiteral("-o"), QStringLiteral("-selection"),
                                     QStringLiteral("primary")})
                           .output.toUtf8()
                    == text;
            },
            3s);
        return held ? selection : nullptr;
    }

    // One size step up, seen on the meter's window.
    void growMeterOneStep(quint32 dialog)
    {
        click(dialog, kSizeUp);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto frame = test::meterFrame(session);
                return frame && frame->height() > kDesignFrame.height();
            },
            3s))
            << "the size arrow did not resize the meter";
    }

    void sendSignal(int signalNumber)
    {
        ASSERT_EQ(::kill(pid_t(meter->processId()), signalNumber), 0);
    }

    void expectMeterEndsWithZero()
    {
        ASSERT_TRUE(meter->waitForFinished(15000)) << "the meter is still running";
        EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(meter->exitCode(), 0);
    }

    // The value of a key in the saved file; empty when it is not there.
    QString saved(const char *key) const
    {
        QFile file(settingsFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(file.readAll())).captured(1);
    }

    QString xprop(quint32 window, const char *property) const
    {
        return session
            .runTool(QStringLiteral("xprop"),
                     {QStringLiteral("-id"), QString::number(window), QLatin1String(property)})
            .output;
    }

    bool iconic(quint32 window) const
    {
        return xprop(window, "WM_STATE").contains(QLatin1String("Iconic"));
    }
};

// ---- the meter's end ------------------------------------------------------------------------

struct ModalCase {
    const char *name;
    // Opens what stands over the dialog, if anything; true when it is on the screen.
    bool (*openOver)(SetupDialogDesktopTest &test, quint32 dialog);
};

void PrintTo(const ModalCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class ModalCloseTest : public SetupDialogDesktopTest,
                       public ::testing::WithParamInterface<ModalCase>
{ };

// The host's window goes while a modal window is open: the close saves what the meter runs
// with (the dialog's live size, stay-on-top off while the dialog is open), the modal window
// goes with the meter, and the program ends with 0.
TEST_P(ModalCloseTest, HostWindowGoingEndsTheMeterAndSavesItsLiveSettings)
{
    const quint32 dialog = openSetup();
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    ASSERT_NO_FATAL_FAILURE(growMeterOneStep(dialog));
    ASSERT_TRUE(GetParam().openOver(*this, dialog)) << "nothing opened over the dialog";

    ASSERT_TRUE(test::sendControl(*host, "close-window"));
    expectMeterEndsWithZero();
    EXPECT_EQ(saved("Xfactor"), QStringLiteral("1"));
    EXPECT_EQ(saved("Height"), QStringLiteral("106"));
    EXPECT_EQ(saved("StayOnTop"), QStringLiteral("0"));
    EXPECT_EQ(saved("IpPort"), QString::number(port)) << "the port field was not taken over";
    EXPECT_EQ(visibleWindowNamed(QStringLiteral("Rx1 Setup")), 0u);
    EXPECT_EQ(visibleWindowNamed(QStringLiteral("Port number error!")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    OpenWindows, ModalCloseTest,
    ::testing::Values(ModalCase{"setup dialog",
                                [](SetupDialogDesktopTest &, quint32) { return true; }},
                      ModalCase{"port error box over the setup dialog",
                                [](SetupDialogDesktopTest &test, quint32 dialog) {
                                    // One more digit makes the port larger than 65535.
                                    test.click(dialog, kPortField);
                                    test.key(QStringLiteral("End"));
                                    test.key(QStringLiteral("9"));
                                    return waitUntil(
                                        [&] {
                                            return test.visibleWindowNamed(
                                                       QStringLiteral("Port number error!"))
                                                != 0;
                                        },
                                        3s);
                                }}));

struct SignalCase {
    const char *name;
    int signalNumber;
    bool dialogOpen;
};

void PrintTo(const SignalCase &c, std::ostream *stream)
{
    *stream << c.name;
}

class TerminationSignalTest : public SetupDialogDesktopTest,
                              public ::testing::WithParamInterface<SignalCase>
{ };

// A termination signal closes the meter as the desktop's close does: the settings are saved
// whole, and the program ends with 0.
TEST_P(TerminationSignalTest, SavesTheSettingsAndEndsWithZero)
{
    if (GetParam().dialogOpen) {
        const quint32 dialog = openSetup();
        ASSERT_NE(dialog, 0u) << "no setup dialog";
        ASSERT_NO_FATAL_FAILURE(growMeterOneStep(dialog));
    }
    sendSignal(GetParam().signalNumber);
    expectMeterEndsWithZero();
    EXPECT_EQ(saved("Height"),
              GetParam().dialogOpen ? QStringLiteral("106") : QStringLiteral("105"));
    EXPECT_EQ(saved("StayOnTop"),
              GetParam().dialogOpen ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(saved("IpPort"), QString::number(port));
    EXPECT_EQ(settings_test::folderEntries(QFileInfo(settingsFile).path()),
              QStringList{QStringLiteral("Dialora_Rx1.ini")})
        << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminationSignalTest,
    ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false}, SignalCase{"SIGINT", SIGINT, false},
                      SignalCase{"SIGHUP", SIGHUP, false},
                      SignalCase{"SIGTERM with the setup dialog open", SIGTERM, true}));

// ---- the dialog and the window manager ------------------------------------------------------

// What the dialog asks the window manager for: a border and a title, no buttons, and moving
// only. A window manager that puts a close or a minimise button on every dialog all the same
// is handled below.
TEST_F(SetupDialogDesktopTest, DialogAsksForABorderAndATitleOnly)
{
    const quint32 dialog = openSetup();
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    const QString motifHints = xprop(dialog, "_MOTIF_WM_HINTS");
    static const QRegularExpression fields(
        QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)"));
    const QRegularExpressionMatch hints = fields.match(motifHints);
    ASSERT_TRUE(hints.hasMatch()) << motifHints.toStdString();
    const uint flags = hints.captured(1).toUInt(nullptr, 16);
    const uint functions = hints.captured(2).toUInt(nullptr, 16);
    const uint decorations = hints.captured(3).toUInt(nullptr, 16);
    constexpr uint kFunctionsGiven = 0x1, kDecorationsGiven = 0x2;
    constexpr uint kMove = 0x4;
    constexpr uint kBorder = 0x2, kTitle = 0x8;
    EXPECT_EQ(flags & (kFunctionsGiven | kDecorationsGiven), kFunctionsGiven | kDecorationsGiven)
        << motifHints.toStdString();
    EXPECT_EQ(functions, kMove) << motifHints.toStdString();
    EXPECT_EQ(decorations, kBorder | kTitle) << motifHints.toStdString();
    const QString allowed = xprop(dialog, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(allowed.contains(QLatin1String("MAXIMIZE"))) << allowed.toStdString();
    EXPECT_FALSE(allowed.contains(QLatin1String("_NET_WM_ACTION_RESIZE"))) << allowed.toStdString();
}

// Alt+F4 (the window manager's close) is "Esc & Exit": the live changes are undone.
TEST_F(SetupDialogDesktopTest, WindowManagerCloseUndoesTheLiveChangesAsEscDoes)
{
    const quint32 dialog = openSetup();
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    ASSERT_NO_FATAL_FAILURE(growMeterOneStep(dialog));
    click(dialog, kResetPeakTrough);
    session.xdotool(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(dialog)});
    key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(waitUntil([&] { return visibleWindowNamed(QStringLiteral("Rx1 Setup")) == 0; }, 3s))
        << "the dialog did not close";

    sendSignal(SIGTERM);
    expectMeterEndsWithZero();
    EXPECT_EQ(saved("Xfactor"), QStringLiteral("0"));
    EXPECT_EQ(saved("TickResetPeak"), QStringLiteral("1000"));
    EXPECT_EQ(saved("StayOnTop"), QStringLiteral("1"));
    EXPECT_EQ(saved("Height"), QStringLiteral("106")) << "Esc leaves the window its size";
}

// A minimise the window manager carries out anyway is undone: the modal dialog stays on the
// screen beside its meter and answers.
TEST_F(SetupDialogDesktopTest, MinimisedDialogComesBackAtOnce)
{
    const quint32 dialog = openSetup();
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(minimise(dialog)) << "the window manager did not minimise the dialog";
        EXPECT_TRUE(waitUntil([&] { return !iconic(dialog); }, 3s)) << "the dialog stays minimised";
        EXPECT_NE(visibleWindowNamed(QStringLiteral("Rx1 Setup")), 0u);
    }
    const quint32 meterWindow = session.waitForWindow(QStringLiteral("Dialora_Rx1"), 1s);
    EXPECT_FALSE(iconic(meterWindow)) << "the meter went with the dialog";

    click(dialog, kEscButton);
    EXPECT_TRUE(waitUntil([&] { return visibleWindowNamed(QStringLiteral("Rx1 Setup")) == 0; }, 3s))
        << "the dialog does not answer";
}

// ---- the dialog's controls under real input -------------------------------------------------

// A click in a timing bar's trough moves it by one, a held size arrow repeats, and a
// middle-click paste into the offset field changes the live offset, which the close saves.
TEST_F(SetupDialogDesktopTest, TroughClickHeldArrowAndMousePasteAct)
{
    const quint32 dialog = openSetup();
    ASSERT_NE(dialog, 0u) << "no setup dialog";
    click(dialog, kResetPeakTrough);

    moveTo(dialog, kSizeUp);
    session.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // How long the arrow is held is the input: long enough for it to repeat.
    QThread::msleep(1500);
    session.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    QProcess *selection = holdPrimarySelection("999999999999");
    ASSERT_NE(selection, nullptr) << "xclip does not hold the selection";
    click(dialog, kOffsetField, 2);
    EXPECT_TRUE(selection->waitForFinished(3000)) << "nothing was pasted";

    sendSignal(SIGTERM);
    expectMeterEndsWithZero();
    EXPECT_EQ(saved("TickResetPeak"), QStringLiteral("1001"));
    const int size = saved("Xfactor").toInt();
    EXPECT_GE(size, 4) << "the held arrow did not repeat";
    EXPECT_LE(size, 25);
    EXPECT_NE(saved("QrgOffset"), QStringLiteral("0")) << "the paste did not reach the offset";
    EXPECT_FALSE(saved("QrgOffset").isEmpty());
}

} // namespace
} // namespace dialora
