// The popup menu with its commands and switches, stay-on-top, and dragging the meter (and a
// locked host) by the gauge.
#include "frmMain/MainForm.h"

#include "app/HelpDocument.h"
#include "controls/KemSMeter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

namespace dialora {

namespace {

QAction *addItem(QMenu *menu, const char *caption, bool checkable = false)
{
    QAction *item = menu->addAction(QString::fromLatin1(caption));
    item->setCheckable(checkable);
    return item;
}

void setItem(QAction *item, const char *caption, bool checked)
{
    item->setText(QString::fromLatin1(caption));
    item->setChecked(checked);
}

} // namespace

void TMainForm::ConfigureMenu()
{
    PopupMenu1 = new QMenu(this);
    Items.Help1 = addItem(PopupMenu1, "&Help");
    Items.Setup = addItem(PopupMenu1, "&Setup");
    Items.ScaleDB1 = PopupMenu1->addMenu(QStringLiteral("&dBm text"));
    Items.SelectDBColor1 = addItem(Items.ScaleDB1, "Color White");
    Items.On1 = addItem(Items.ScaleDB1, "On", true);
    Items.Minimize1 = addItem(PopupMenu1, "&Minimize");
    Items.QrgVisibleIs = addItem(PopupMenu1, "QRG Visible ON", true);
    Items.QrgOffsetIs = addItem(PopupMenu1, "&QRG Offset OFF", true);
    Items.NeedlePeakIs = addItem(PopupMenu1, "Needle &Peak is OFF", true);
    Items.Receiver = PopupMenu1->addMenu(QStringLiteral("Select &Receiver"));
    Items.RX1 = addItem(Items.Receiver, "RX1", true);
    Items.RX2 = addItem(Items.Receiver, "RX2", true);
    Items.RX3 = addItem(Items.Receiver, "RX3", true);
    Items.RX4 = addItem(Items.Receiver, "RX4", true);
    Items.LockWindow = addItem(PopupMenu1, "&Lock Window", true);
    Items.StayOnTop = addItem(PopupMenu1, "S&tay On Top", true);
    Items.N2 = PopupMenu1->addSeparator();
    Items.Exit1 = addItem(PopupMenu1, "&Exit");

    const auto on = [this](QAction *item, void (TMainForm::*handler)()) {
        connect(item, &QAction::triggered, this, handler);
    };
    on(Items.Help1, &TMainForm::Help1Click);
    on(Items.Setup, &TMainForm::SetupClick);
    on(Items.SelectDBColor1, &TMainForm::SelectDBColor1Click);
    on(Items.On1, &TMainForm::On1Click);
    on(Items.Minimize1, &TMainForm::Minimize1Click);
    on(Items.QrgVisibleIs, &TMainForm::QrgVisibleIsClick);
    on(Items.QrgOffsetIs, &TMainForm::QrgOffsetIsClick);
    on(Items.NeedlePeakIs, &TMainForm::NeedlePeakIsClick);
    on(Items.LockWindow, &TMainForm::LockWindowClick);
    on(Items.StayOnTop, &TMainForm::StayOnTopClick);
    on(Items.Exit1, &TMainForm::Exit1Click);
    for (QAction *rx : {Items.RX1, Items.RX2, Items.RX3, Items.RX4}) {
        rx->setObjectName(rx->text());
        connect(rx, &QAction::triggered, this, [this, rx] { RXClick(rx); });
    }
    KemSMeter1->installEventFilter(this);
}

void TMainForm::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}

// Start-up brings every item in line with the loaded settings, in this order.
void TMainForm::RefreshAll()
{
    RefreshNeedlePeak();
    RefreshQrgOffset();
    RefreshQrgVisible();
    RefreshStayOnTop();
    RefreshLockWindow();
    RefreshDbmText();
    RefreshDbmColor();
}

void TMainForm::RefreshStayOnTop()
{
    if (StayOnTop) {
        ApplyStayOnTop(true);
        setItem(Items.StayOnTop, "On Top Off", true);
    } else {
        setItem(Items.StayOnTop, "On Top On", false);
        ApplyStayOnTop(false);
    }
}

// Changed on the native window itself: hiding and showing the window again, as a change of
// the widget's flags would, makes it flicker and lose its place.
void TMainForm::ApplyStayOnTop(bool on)
{
    if (!windowHandle())
        create();
    windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
}

void TMainForm::RefreshLockWindow()
{
    setItem(Items.LockWindow, WindowLocked ? "Unlock Window" : "Lock Window", WindowLocked);
}

void TMainForm::RefreshNeedlePeak()
{
    if (PeakActive) {
        KemSMeter1->Neddle2()->SetEnabled(true);
        setItem(Items.NeedlePeakIs, "Needle Peak Off", true);
    } else {
        setItem(Items.NeedlePeakIs, "Needle Peak On", false);
        KemSMeter1->Neddle2()->SetEnabled(false);
    }
}

void TMainForm::RefreshQrgOffset()
{
    setItem(Items.QrgOffsetIs, QrgOffsetOn ? "Qrg Offset Off" : "Qrg Offset On", QrgOffsetOn);
}

void TMainForm::RefreshQrgVisible()
{
    setItem(Items.QrgVisibleIs, QrgVisible ? "Qrg Visible Off" : "Qrg Visible On", QrgVisible);
}

void TMainForm::RefreshDbmText()
{
    setItem(Items.On1, dBmTextOn ? "Off" : "On", dBmTextOn);
}

void TMainForm::RefreshDbmColor()
{
    Items.SelectDBColor1->setText(dBmTextBicolor ? QStringLiteral("White")
                                                 : QStringLiteral("Bicolor"));
}

void TMainForm::Help1Click()
{
    const QString path = HelpPath();
    const std::string shownPath = path.toStdString();
    if (!QFileInfo::exists(path))
        m_services.messageBox("The help file " + shownPath + " is missing.", "Dialora help");
    else if (!m_services.openDocument(shownPath))
        m_services.messageBox("The help file " + shownPath
                                  + " could not be opened: no viewer for HTML documents is set "
                                    "up on this desktop.",
                              "Dialora help");
}

QString TMainForm::HelpPath() const
{
    return QString::fromStdString(
        HelpDocumentPath(QCoreApplication::applicationDirPath().toStdString(),
                         HelpFile.toStdString(), InstalledDocFolder()));
}

// The meter is not kept on top while the dialog is open, so the dialog stays in view.
void TMainForm::SetupClick()
{
    StayOnTopSaved = StayOnTop;
    StayOnTop = false;
    RefreshStayOnTop();
    if (SetupDialog)
        SetupDialog->exec();
    StayOnTop = StayOnTopSaved;
    RefreshStayOnTop();
}

void TMainForm::StayOnTopClick()
{
    StayOnTop = !StayOnTop;
    RefreshStayOnTop();
}

// Locking keeps the distance the windows have now. The mouse would record it at the next
// click anywhere, before any drag of the host; but a host moved by a compositor, which the
// meter follows by the host's own moves, may come first.
void TMainForm::LockWindowClick()
{
    WindowLocked = !WindowLocked;
    if (WindowLocked)
        UpdateHostOffset();
    RefreshLockWindow();
}

void TMainForm::NeedlePeakIsClick()
{
    PeakActive = !PeakActive;
    RefreshNeedlePeak();
}

void TMainForm::QrgOffsetIsClick()
{
    QrgOffsetOn = !QrgOffsetOn;
    RefreshQrgOffset();
}

void TMainForm::QrgVisibleIsClick()
{
    QrgVisible = !QrgVisible;
    RefreshQrgVisible();
}

void TMainForm::On1Click()
{
    dBmTextOn = !dBmTextOn;
    RefreshDbmText();
}

void TMainForm::SelectDBColor1Click()
{
    dBmTextBicolor = !dBmTextBicolor;
    RefreshDbmColor();
}

void TMainForm::Minimize1Click()
{
    showMinimized();
}

// Polls another receiver of the host; the copy's identity and settings file stay as they are.
void TMainForm::RXClick(QAction *sender)
{
    for (QAction *rx : {Items.RX1, Items.RX2, Items.RX3, Items.RX4})
        rx->setChecked(false);
    sender->setChecked(true);
    SelectReceiver(sender->objectName());
}

void TMainForm::Exit1Click()
{
    close();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != KemSMeter1)
        return QWidget::eventFilter(watched, event);
    // Only mouse events may be treated as such: the gauge gets many other kinds.
    const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        KemSMeter1MouseDown(mouse()->button(), int(mouse()->position().x()),
                            int(mouse()->position().y()));
        break;
    case QEvent::MouseMove:
        KemSMeter1MouseMove(mouse()->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        KemSMeter1MouseUp();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::KemSMeter1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    std::optional<Rect> host;
    if (HostWindow && WindowLocked) {
        if (const auto rect = m_services.windowRect(HostWindow))
            host = Rect{rect->left, rect->top, rect->width(), rect->height()};
    }
    Drag.Press({x, y}, {this->x(), this->y()}, host);
}

void TMainForm::KemSMeter1MouseMove(QPoint global)
{
    const auto step = Drag.Move({global.x(), global.y()});
    if (!step)
        return;
    MoveTo(step->meterTopLeft);
    if (!HostWindow || !WindowLocked || !step->host)
        return;
    const Rect &host = *step->host;
    m_services.moveWindow(HostWindow, {host.x, host.y, host.right(), host.bottom()});
}

void TMainForm::KemSMeter1MouseUp()
{
    if (Drag.Release())
        UpdateHostOffset();
}

// Without a host window to measure, the offset stays as it was.
void TMainForm::UpdateHostOffset()
{
    if (const auto host = m_services.windowRect(HostWindow))
        HostOffset = meter::HostOffset({host->left, host->top}, {x(), y()});
}

void TMainForm::ResizeMeter(int steps)
{
    KemSMeter1->ResizeWin(steps);
    resize(KemSMeter1->width() - 1, KemSMeter1->height() - 1);
}

// The tick reads the timings afresh each time: a change holds from the next tick on.
void TMainForm::ApplyTimings(quint32 refreshNeedle, quint32 readFromRgx, quint32 resetPeak)
{
    TickRefreshNeedle = refreshNeedle;
    TickReadFromRgx = readFromRgx;
    TickResetPeak = resetPeak;
}

void TMainForm::ReopenLink(const QString &host, int port)
{
    HostAddress = host.toStdString();
    HostPort = port;
    OpenLink();
}

} // namespace dialora
