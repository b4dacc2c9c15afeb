// The setup dialog acting on a running meter: timings, size, port, offset, Save and Esc.

#include "LinkTestSupport.h"

#include "HostProcess.h"
#include "controls/EditIPAddr.h"
#include "controls/KemMaskEdit.h"
#include "controls/KemSMeter.h"
#include "frmSetup/SetupForm.h"
#include "platform/qt/ClientSocket.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using namespace test;

// Builds a meter over MeterDesktop's desktop and a TSetupFrm bound to the meter's controller, then
// drives the dialog's widgets and checks the controller's live settings, the labels and the
// message boxes the desktop records. Bars, size arrows and the offset field act on the settings at
// once. Esc and a window-manager close put back the copy taken at opening, while Save keeps the
// dialog's values unless the port is bad. A counter on the three bars' valueChanged signals shows
// whether opening sets them. SetupLinkTest replaces the meter with one connected to a headless
// HostProcess, so replies reach the frequency line.
class SetupFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter = std::make_unique<TMainForm>(desktop.desktop);
        dialog = std::make_unique<TSetupFrm>(meter->controller(), desktop.desktop);
        // The counter's context is the bar itself, so the connection ends with the bar.
        for (QScrollBar *bar : {dialog->ScrollBar1, dialog->ScrollBar2, dialog->ScrollBar3})
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [this] { ++barHandlersRun; });
    }

    void open() { dialog->show(); }
    void clickEsc() { dialog->btnEsc->click(); }
    void clickSave() { dialog->btSave->click(); }
    QString text(QLabel *label) const { return label->text(); }
    // Counts recorded boxes whose first element equals the text; the second element is checked on
    // its own in the port test.
    int boxes(const char *text) const
    {
        return int(std::count_if(desktop.desktop.boxes.begin(), desktop.desktop.boxes.end(),
                                 [&](const auto &box) { return box.first == text; }));
    }

    // Typing into a field as the keyboard does: press and release of each character.
    static void type(QWidget *field, const QString &keys)
    {
        for (QChar c : keys) {
            // Digits get Qt::Key_0 plus their value; other characters use their Unicode value as
            // the key, and each sends its character as event text.
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
            QCoreApplication::sendEvent(field, &release);
        }
    }

    MeterDesktop desktop;
    std::unique_ptr<TMainForm> meter;
    std::unique_ptr<TSetupFrm> dialog;
    int barHandlersRun = 0;
};

TEST_F(SetupFormTest, FirstOpeningRaisesTheReadIntervalToTheNeedleInterval)
{
    // Before any opening the dialog shows the release page.
    EXPECT_EQ(dialog->pageSetup->currentWidget(), dialog->tabRelease);
    open();
    // Opening raises the read interval to the needle interval, so both read 50.
    EXPECT_EQ(meter->controller().settings().TickRefreshNeedle, 50u);
    EXPECT_EQ(meter->controller().settings().TickReadFromRgx, 50u);
    EXPECT_EQ(text(dialog->lblTickNeedle), QStringLiteral("50 msec"));
    EXPECT_EQ(text(dialog->lblRefreshTime), QStringLiteral("50 msec"));
    EXPECT_EQ(text(dialog->lblResetPeakTime), QStringLiteral("1000 msec"));
    EXPECT_EQ(text(dialog->lblSize), QStringLiteral("0 points"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rx1 Setup"));
    EXPECT_EQ(text(dialog->lblRelease), QStringLiteral("Rel.1.1.0.1"));
    EXPECT_EQ(dialog->RGXIpAddress->GetText(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(dialog->edRGXIpPort->text(), QStringLiteral("6969"));
    clickEsc();
    EXPECT_EQ(meter->controller().settings().TickReadFromRgx, 50u)
        << "the opening copy was taken after the raise";
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SetupFormTest, SecondOpeningRunsNoBarHandler)
{
    open();
    clickEsc();
    // Counted from zero after the first opening, so only the second one counts.
    barHandlersRun = 0;
    open();
    EXPECT_EQ(barHandlersRun, 0);
}

TEST_F(SetupFormTest, StoredNeedleIntervalBeyondTheBarIsClampedAndEscRestoresIt)
{
    // 100 lies beyond the bar's range: opening clamps the setting to 50 while the label still
    // shows the stored 100, and Esc brings 100 back.
    meter->controller().settings().TickRefreshNeedle = 100;
    open();
    EXPECT_EQ(meter->controller().settings().TickRefreshNeedle, 50u);
    EXPECT_EQ(text(dialog->lblTickNeedle), QStringLiteral("100 msec"));
    clickEsc();
    EXPECT_EQ(meter->controller().settings().TickRefreshNeedle, 100u);
}

TEST_F(SetupFormTest, RefreshBarBelowTheTickTimeShowsTheRaiseButSaveTakesTheBar)
{
    open();
    // 20 is below the 50 tick time: the label and live setting show 50, but the bar keeps 20 and
    // Save stores it.
    dialog->ScrollBar2->setValue(20);
    EXPECT_EQ(text(dialog->lblRefreshTime), QStringLiteral("50 msec"));
    EXPECT_EQ(meter->controller().settings().TickReadFromRgx, 50u);
    EXPECT_EQ(dialog->ScrollBar2->value(), 20);
    // A valid port, so that Save passes its port check.
    dialog->edRGXIpPort->setText(QStringLiteral("6969"));
    clickSave();
    EXPECT_EQ(meter->controller().settings().TickReadFromRgx, 20u);
}

TEST_F(SetupFormTest, SizeArrowsStopAtTwentyFive)
{
    // From 20 the limit of 25 is five steps away; over them the gauge grows five pixels, and the
    // window ends one pixel lower than the gauge.
    meter->controller().settings().Xfactor = 20;
    open();
    const int height = meter->gauge().height();
    for (int i = 0; i < 10; ++i)
        dialog->UpDownNext->click();
    EXPECT_EQ(meter->controller().settings().Xfactor, 25);
    EXPECT_EQ(meter->gauge().height(), height + 5);
    EXPECT_EQ(meter->height(), height + 5 - 1);
    EXPECT_EQ(text(dialog->lblSize), QStringLiteral("25 points"));
}

TEST_F(SetupFormTest, EscAfterThreeClicksRestoresTheFactorButNotTheSize)
{
    open();
    const QSize size = meter->size();
    for (int i = 0; i < 3; ++i)
        dialog->UpDownNext->click();
    clickEsc();
    // Esc brings the factor back to 0 but leaves the window 7 wider and 3 taller.
    EXPECT_EQ(meter->controller().settings().Xfactor, 0);
    EXPECT_EQ(meter->size(), size + QSize(7, 3)) << "three steps larger: ratio 264/105";
}

TEST_F(SetupFormTest, PortBoxOnEveryBadChange)
{
    open();
    // Clearing leaves an empty field, which counts as one bad change.
    dialog->edRGXIpPort->clear();
    EXPECT_EQ(boxes("Invalid ip port number!"), 1) << "an empty field";
    // 7000 is a valid port at each digit, so no new box appears; the fifth digit makes 70000 and a
    // second box titled "Port number error!".
    type(dialog->edRGXIpPort, QStringLiteral("7000"));
    EXPECT_EQ(boxes("Invalid ip port number!"), 1);
    type(dialog->edRGXIpPort, QStringLiteral("0"));
    EXPECT_EQ(boxes("Invalid ip port number!"), 2) << "70000, at the fifth digit";
    EXPECT_EQ(desktop.desktop.boxes.back().second, "Port number error!");
    EXPECT_EQ(dialog->edRGXIpPort->text(), QStringLiteral("70000")) << "the text stays as typed";
}

TEST_F(SetupFormTest, StoredPortZeroIsReportedAtOpening)
{
    // A stored port of 0 raises the box as soon as the dialog opens.
    meter->controller().settings().HostPort = 0;
    open();
    EXPECT_EQ(boxes("Invalid ip port number!"), 1);
}

TEST_F(SetupFormTest, SaveWithABadPortChangesNothing)
{
    meter->controller().settings().HostAddress = "127.0.0.1";
    meter->controller().settings().HostPort = 6969;
    open();
    // Save with 70000 shows the box again, keeps 6969 and leaves the dialog open.
    dialog->ScrollBar3->setValue(3000);
    dialog->edRGXIpPort->setText(QStringLiteral("70000"));
    const int before = boxes("Invalid ip port number!");
    clickSave();
    EXPECT_EQ(boxes("Invalid ip port number!"), before + 1);
    EXPECT_EQ(meter->controller().settings().HostPort, 6969);
    EXPECT_TRUE(dialog->isVisible());
}

// A click in a bar's trough, beside the handle, moves the bar by one.
TEST_F(SetupFormTest, TroughClickMovesABarByOne)
{
    open();
    // The setup page is shown so the bar has its real size.
    dialog->pageSetup->setCurrentWidget(dialog->tabSetup);
    QScrollBar *bar = dialog->ScrollBar3;
    // 25 pixels from the bar's right end, half way down; with the value 1000 this lies beside the
    // handle, and one press and release step the bar to 1001, which the live setting takes.
    const QPoint trough(bar->width() - 25, bar->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, trough, bar->mapToGlobal(trough), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    EXPECT_EQ(bar->value(), 1001);
    EXPECT_EQ(meter->controller().settings().TickResetPeak, 1001u);
}

// Tab goes from the port field through the three bars to the size arrows and the offset.
TEST_F(SetupFormTest, TheBarsAreTabStops)
{
    QList<QWidget *> tabStops;
    // Walks the focus chain from the port field and keeps the first six enabled widgets that take
    // Tab focus; the loop ends only once six are found.
    for (QWidget *w = dialog->edRGXIpPort; tabStops.size() < 6; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            tabStops << w;
    }
    const QList<QWidget *> expected{dialog->edRGXIpPort,    dialog->ScrollBar1,
                                    dialog->ScrollBar2,     dialog->ScrollBar3,
                                    dialog->UpDownPrevious, dialog->UpDownNext};
    EXPECT_EQ(tabStops, expected);
}

// The window manager's close, which the dialog did not ask for, is "Esc && Exit".
TEST_F(SetupFormTest, WindowManagerCloseUndoesTheLiveChanges)
{
    open();
    dialog->ScrollBar3->setValue(3000);
    dialog->UpDownNext->click();
    ASSERT_EQ(meter->controller().settings().TickResetPeak, 3000u);
    ASSERT_EQ(meter->controller().settings().Xfactor, 1);
    // close() returns true, puts back the interval of 1000 and the factor of 0 from opening, and
    // leaves the result Rejected.
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(meter->controller().settings().TickResetPeak, 1000u);
    EXPECT_EQ(meter->controller().settings().Xfactor, 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SetupFormTest, OffsetFieldShowsItsDesignTextUntilTheFirstOpening)
{
    // Before the first opening the field shows its design text; opening fills it from the offset,
    // here zero.
    EXPECT_EQ(dialog->KemMaskEdit1->displayText(), QStringLiteral("111.111.111.111"));
    open();
    EXPECT_EQ(dialog->KemMaskEdit1->displayText(), QStringLiteral("000.000.000.000"));
}

// A paste from the field's context menu comes with no key; the live offset follows it all
// the same.
TEST_F(SetupFormTest, PasteIntoTheOffsetFieldChangesTheLiveOffset)
{
    open();
    dialog->KemMaskEdit1->setFocus();
    dialog->KemMaskEdit1->setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("123"));
    dialog->KemMaskEdit1->paste();
    EXPECT_EQ(dialog->KemMaskEdit1->Value(), 123000000000u);
    EXPECT_EQ(meter->controller().settings().QrgOffset, 123000000000u);
    dialog->btnEsc->click();
    EXPECT_EQ(meter->controller().settings().QrgOffset, 0u);
}

TEST_F(SetupFormTest, EnterAndEscPressNoButton)
{
    open();
    // Neither key sent to the dialog closes it, so no button acts as default or cancel.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.get(), &press);
        EXPECT_TRUE(dialog->isVisible()) << key;
    }
}

// The dialog over a meter linked to the stand-in host, which answers with 7074000 Hz.
class SetupLinkTest : public SetupFormTest
{
protected:
    void SetUp() override
    {
        // The base set-up builds a meter with no link; it is replaced by one connected to the
        // first host, its tick timer started so it polls, and the dialog is rebuilt on the new
        // meter's controller.
        SetupFormTest::SetUp();
        ASSERT_TRUE(first.start()) << first.error().toStdString();
        meter = connectMeter(desktop.desktop, first.port());
        ASSERT_NE(meter, nullptr);
        meter->timer(MeterTimer::Tick).start();
        dialog = std::make_unique<TSetupFrm>(meter->controller(), desktop.desktop);
        dialog->pageSetup->setCurrentWidget(dialog->tabSetup);
    }

    QString frequencyLine() const
    {
        return QString::fromStdString(meter->gauge().Scale()->Text5()->Value());
    }

    // The port the process reports through port() is the one the meter connects to; it answers
    // with 7074000 Hz.
    hostsim_test::HostProcess first{{QStringLiteral("--headless"), QStringLiteral("--port"),
                                     QStringLiteral("0"), QStringLiteral("--frequency"),
                                     QStringLiteral("7074000")}};
};

TEST_F(SetupLinkTest, SaveReconnectsToTheNewPort)
{
    hostsim_test::HostProcess second({QStringLiteral("--headless"), QStringLiteral("--port"),
                                      QStringLiteral("0"), QStringLiteral("--frequency"),
                                      QStringLiteral("3573000")});
    ASSERT_TRUE(second.start()) << second.error().toStdString();
    open();
    // Save takes the second process's port, closes the dialog and reconnects, so the line turns to
    // 3.573.000Hz, with digits grouped in threes by dots.
    dialog->edRGXIpPort->setText(QString::number(second.port()));
    clickSave();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(meter->controller().settings().HostPort, int(second.port()));
    EXPECT_TRUE(pumpUntil([&] { return frequencyLine() == QStringLiteral("3.573.000Hz"); }))
        << frequencyLine().toStdString();
}

TEST_F(SetupLinkTest, OffsetActsOnTheNextReplyAndEscUndoesIt)
{
    ASSERT_TRUE(pumpUntil([&] { return frequencyLine() == QStringLiteral("7.074.000Hz"); }));
    open();
    dialog->KemMaskEdit1->setFocus();
    dialog->KemMaskEdit1->setCursorPosition(0);
    type(dialog->KemMaskEdit1, QStringLiteral("001"));
    EXPECT_EQ(meter->controller().settings().QrgOffset, 1000000000u) << "001.000.000.000";
    EXPECT_TRUE(pumpUntil([&] { return frequencyLine() == QStringLiteral("1.007.074.000Hz"); }))
        << frequencyLine().toStdString();
    // Esc puts the offset back to 0, and the next reply shows 7.074.000Hz again.
    clickEsc();
    EXPECT_EQ(meter->controller().settings().QrgOffset, 0u);
    EXPECT_TRUE(pumpUntil([&] { return frequencyLine() == QStringLiteral("7.074.000Hz"); }));
}

} // namespace
} // namespace dialora
