/*
 * Builds the meter's borderless Qt window and connects it to the MeterController. The constructor
 * sets up the gauge, the popup menu built from kMeterMenu and two timers, then emplaces the
 * controller and starts it. Menu actions, timer timeouts and the gauge's mouse events call into
 * the controller. The MeterWindow overrides carry the controller's requests back to the widget.
 * The close runs the controller's close query and emits closed.
 */
#include "frmMain/MainForm.h"

#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"
#include "platform/qt/ClientSocket.h"
#include "platform/qt/ErrorReport.h"
#include "platform/qt/LocaleDecimalMark.h"
#include "platform/qt/QPainterGdip.h"
#include "posix/PosixSettingsStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

namespace dialora {

namespace {

// Has static storage and is passed by reference to the controller, so it stays valid for the
// window's whole life.
const PosixSettingsStore kSettingsStore;

} // namespace

TMainForm::TMainForm(DesktopServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_socket(std::make_unique<TClientSocket>())
{
    // The host's level and the readout's texts use the decimal mark of the user's locale.
    UseLocaleDecimalMark();
    ConfigureWindow();
    ConfigureMenu();
    ConfigureTimers();
    // Emplaced last, because it takes the gauge made in ConfigureWindow and the socket. The menu
    // and timer lambdas only reach it when they fire.
    m_controller.emplace(*this, *m_gauge, *m_socket, services, kSettingsStore,
                         QCoreApplication::applicationDirPath().toStdString());
    m_controller->start();
}

TMainForm::~TMainForm() = default;

LinkSocket &TMainForm::socket()
{
    return *m_socket;
}

void TMainForm::ConfigureWindow()
{
    setWindowTitle(QStringLiteral("Dialora"));
    QPalette silver = palette();
    silver.setColor(QPalette::Window, toQColor(clSilver));
    setPalette(silver);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);

    m_gauge = new TKemSMeter(this);
    ApplySMeterFace(*m_gauge);
    m_gauge->installEventFilter(this);
}

void TMainForm::ConfigureMenu()
{
    m_popupMenu = new QMenu(this);
    std::map<MenuItem, QMenu *> submenus;
    for (const MenuEntry &entry : kMeterMenu) {
        // An entry whose parent is itself goes in the top menu. Any other entry needs its parent
        // submenu listed earlier, or at() throws.
        QMenu *menu = entry.parent == entry.item ? m_popupMenu : submenus.at(entry.parent);
        const QString caption = QString::fromLatin1(entry.caption);
        QAction *action = nullptr;
        switch (entry.kind) {
        case MenuEntry::Kind::Submenu:
            submenus[entry.item] = menu->addMenu(caption);
            action = submenus[entry.item]->menuAction();
            break;
        case MenuEntry::Kind::Separator:
            action = menu->addSeparator();
            break;
        case MenuEntry::Kind::Command:
        case MenuEntry::Kind::Switch:
            action = menu->addAction(caption);
            // Only a Switch entry shows a check mark; setMenuItem sets it.
            action->setCheckable(entry.kind == MenuEntry::Kind::Switch);
            connect(action, &QAction::triggered, this,
                    [this, item = entry.item] { m_controller->menuCommand(item); });
            break;
        }
        // Every entry, separators included, is recorded so menuAction can find it by item; an
        // unknown item makes at() throw.
        m_menuActions[entry.item] = action;
    }
}

void TMainForm::ConfigureTimers()
{
    // The tick repeats at the interval runTimer gives, while m_unasked fires once per start.
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this,
            [this] { m_controller->timerFired(MeterTimer::Tick); });
    m_unasked.setSingleShot(true);
    connect(&m_unasked, &QTimer::timeout, this,
            [this] { m_controller->timerFired(MeterTimer::UnaskedReplies); });
}

void TMainForm::setCaption(const std::string &caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

// Changed on the native window itself: hiding and showing the window again, as a change of
// the widget's flags would, makes it flicker and lose its place.
void TMainForm::setStayOnTop(bool on)
{
    if (!windowHandle())
        create();
    windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
}

void TMainForm::setMenuItem(MenuItem item, std::string_view caption, bool checked)
{
    QAction *action = menuAction(item);
    // An empty caption keeps the action's current text, and only the check state changes.
    if (!caption.empty())
        action->setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    action->setChecked(checked);
}

void TMainForm::runTimer(MeterTimer timer, int intervalMs)
{
    // Starting an active QTimer restarts it with the new interval.
    this->timer(timer).start(intervalMs);
}

bool TMainForm::timerActive(MeterTimer timer) const
{
    return (timer == MeterTimer::Tick ? m_tick : m_unasked).isActive();
}

void TMainForm::runSetupDialog()
{
    // Shows nothing before a dialog is set or after the close has let go of it.
    if (m_setupDialog)
        m_setupDialog->exec();
}

void TMainForm::reportError(const std::exception_ptr &error)
{
    ShowException(error);
}

void TMainForm::contextMenuEvent(QContextMenuEvent *event)
{
    m_popupMenu->popup(event->globalPos());
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_gauge)
        return QWidget::eventFilter(watched, event);
    // Only mouse events may be treated as such: the gauge gets many other kinds.
    const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only the left button starts a press, at the position inside the gauge. Moves pass the
        // cursor's screen position, and a release of any button ends the press.
        if (mouse()->button() == Qt::LeftButton)
            m_controller->gaugePressed(
                {int(mouse()->position().x()), int(mouse()->position().y())});
        break;
    case QEvent::MouseMove: {
        const QPoint cursor = mouse()->globalPosition().toPoint();
        m_controller->gaugeDragged({cursor.x(), cursor.y()});
        break;
    }
    case QEvent::MouseButtonRelease:
        m_controller->gaugeReleased();
        break;
    default:
        break;
    }
    // The base result is returned, so the gauge still gets each of these events itself.
    return QWidget::eventFilter(watched, event);
}

bool TMainForm::event(QEvent *event)
{
    // Qt may give the window a new native window; the mouse hook then has to find it again.
    if (event->type() == QEvent::WinIdChange && m_controller)
        m_controller->nativeWindowChanged();
    return QWidget::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    m_controller->closeQuery(m_closeUnattended);
    // Cleared so that runSetupDialog shows nothing once the close has begun.
    m_setupDialog = nullptr;
    event->accept();
    emit closed();
}

void TMainForm::CloseUnattended()
{
    // Set before close() so that closeEvent passes it to the close query.
    m_closeUnattended = true;
    close();
}

} // namespace dialora
