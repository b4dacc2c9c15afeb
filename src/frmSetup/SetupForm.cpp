#include "frmSetup/SetupForm.h"

#include "controls/EditIPAddr.h"
#include "controls/KemMaskEdit.h"
#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"
#include "platform/DesktopServices.h"
#include "platform/Version.h"
#include "platform/x11/X11WindowFrameHints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace dialora {

namespace {

// A label's height holds a line of the dialog's font.
constexpr int kLabelHeight = 14;
// The labels right of the bars and arrows reach the page's right edge.
constexpr int kValueLabelWidth = 56;
// The labels left of the bars reach the bars.
constexpr int kNameLabelWidth = 105;

constexpr SetupSession::Bar kTimingBars[] = {SetupSession::Bar::Needle, SetupSession::Bar::Read,
                                             SetupSession::Bar::ResetPeak};

// A label keeps the width it is given here: sized by its text at the first showing, it would
// cut off a longer text set later ("14 points" after "0 points").
QLabel *addLabel(QWidget *page, const char *text, int left, int top, int width)
{
    auto *label = new QLabel(QString::fromLatin1(text), page);
    label->setGeometry(left, top, width, kLabelHeight);
    return label;
}

// A click in the trough moves by one, as an arrow does; the bar is a tab stop and takes the
// arrow keys when it has the focus.
QScrollBar *addTimingBar(QWidget *page, QRect geometry, SetupSession::Bar timing)
{
    const SetupSession::Range range = SetupSession::kBarRanges[std::size_t(timing)];
    auto *bar = new QScrollBar(Qt::Horizontal, page);
    bar->setGeometry(geometry);
    bar->setRange(range.minimum, range.maximum);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    bar->setValue(range.minimum);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// One half of the size arrows; held down, it clicks again and again.
QToolButton *addSizeArrow(QWidget *page, Qt::ArrowType arrow, QRect geometry)
{
    auto *button = new QToolButton(page);
    button->setArrowType(arrow);
    button->setGeometry(geometry);
    button->setAutoRepeat(true);
    return button;
}

QString msec(quint32 value)
{
    return QString::number(value) + QStringLiteral(" msec");
}

QString releaseHistory()
{
    return QStringLiteral(
        "Release 1.0.0.X\n"
        "  First release.\n"
        "\n"
        "Release 1.1.0.X\n"
        "  Frequency offset: a fixed offset can be added to the shown frequency "
        "(for converters and transverters), set in the setup.\n"
        "  After a connection error the frequency line says to press the right mouse "
        "button: the menu leads to the setup.\n"
        "  The settings file is kept in the roaming application-data folder under "
        "\\Tarvik\\Dialora.\n");
}

} // namespace

// A title and no border icons: the window manager is asked for no close, minimise or
// maximise (see showEvent). Those it offers anyway are handled below.
TSetupFrm::TSetupFrm(SetupMeter &meter, DesktopServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_meter(meter)
    , m_session(meter, kMinSizeStep, kMaxSizeStep)
    , m_services(services)
{
    setWindowTitle(QStringLiteral("KemSmeter Setup"));
    setFixedSize(369, 183);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    pageSetup = new QTabWidget(this);
    pageSetup->setGeometry(1, 1, 279, 180);
    CreateSetupPage();
    CreateAboutPage();
    CreateReleasePage();
    pageSetup->setCurrentWidget(tabRelease);
    CreateKeptAddressNote();
    CreateButtons();
}

void TSetupFrm::CreateSetupPage()
{
    tabSetup = new QWidget;
    pageSetup->addTab(tabSetup, QStringLiteral("Setup"));

    addLabel(tabSetup, "IP Address:", 3, 6, 58);
    RGXIpAddress = new CEditIPAddr(tabSetup);
    RGXIpAddress->setGeometry(62, 5, 124, 18);
    RGXIpAddress->setMinimumWidth(45);
    RGXIpAddress->setFocusPolicy(Qt::ClickFocus);
    RGXIpAddress->SetText(QStringLiteral("255.255.255.255"));
    addLabel(tabSetup, "IP Port:", 190, 6, 39);
    edRGXIpPort = new QLineEdit(QStringLiteral("6969"), tabSetup);
    edRGXIpPort->setGeometry(230, 3, 38, 21);

    addLabel(tabSetup, "Tick time:", 3, 35, kNameLabelWidth);
    ScrollBar1 = addTimingBar(tabSetup, {110, 30, 101, 18}, SetupSession::Bar::Needle);
    lblTickNeedle = addLabel(tabSetup, "10 msec", 217, 35, kValueLabelWidth);
    addLabel(tabSetup, "Refresh Time:", 3, 60, kNameLabelWidth);
    ScrollBar2 = addTimingBar(tabSetup, {110, 55, 100, 18}, SetupSession::Bar::Read);
    lblRefreshTime = addLabel(tabSetup, "40 msec", 217, 60, kValueLabelWidth);
    addLabel(tabSetup, "Delay reset peack:", 3, 85, kNameLabelWidth);
    ScrollBar3 = addTimingBar(tabSetup, {110, 80, 101, 18}, SetupSession::Bar::ResetPeak);
    lblResetPeakTime = addLabel(tabSetup, "40 msec", 217, 85, kValueLabelWidth);

    addLabel(tabSetup, "Resize form:", 3, 110, kNameLabelWidth);
    UpDownPrevious = addSizeArrow(tabSetup, Qt::LeftArrow, {110, 105, 50, 18});
    UpDownNext = addSizeArrow(tabSetup, Qt::RightArrow, {161, 105, 50, 18});
    lblSize = addLabel(tabSetup, "25", 217, 110, kValueLabelWidth);

    addLabel(tabSetup, "Frequency Offset:", 3, 133, kNameLabelWidth);
    KemMaskEdit1 = new TKemMaskEdit(tabSetup);
    KemMaskEdit1->setGeometry(110, 130, 96, 21);
    // Shown until the first opening fills the field; Value stays 0 until a change takes the
    // text.
    KemMaskEdit1->setText(QStringLiteral("111.111.111.111"));
    addLabel(tabSetup, "Hz", 217, 133, kValueLabelWidth);

    for (const SetupSession::Bar bar : kTimingBars) {
        connect(TimingBar(bar), &QScrollBar::valueChanged, this,
                [this, bar](int position) { TimingBarChange(bar, position); });
    }
    connect(UpDownPrevious, &QToolButton::clicked, this,
            [this] { UpDownFactorClick(Arrow::Previous); });
    connect(UpDownNext, &QToolButton::clicked, this, [this] { UpDownFactorClick(Arrow::Next); });
    connect(edRGXIpPort, &QLineEdit::textChanged, this, &TSetupFrm::edRGXIpPortChange);
    connect(KemMaskEdit1, &TKemMaskEdit::keyReleased, this, &TSetupFrm::KemMaskEdit1KeyUp);
    connect(KemMaskEdit1, &TKemMaskEdit::editedWithoutKey, this, &TSetupFrm::KemMaskEdit1KeyUp);
}

// A picture of the meter itself and the credits.
void TSetupFrm::CreateAboutPage()
{
    tabAbout = new QWidget;
    pageSetup->addTab(tabAbout, QStringLiteral("About"));
    TKemSMeter meter;
    ApplySMeterFace(meter);
    auto *picture = new QLabel(tabAbout);
    picture->setGeometry(2, 2, 264, 104);
    picture->setPixmap(meter.grab(QRect(0, 0, 264, 104)));
    addLabel(tabAbout, "Dialora, an S-meter for Obrin RGX", 3, 109, 190);
    addLabel(tabAbout, "by the Dialora developers", 91, 128, 180);
    lblRelease = addLabel(tabAbout, "Release x.x", 198, 111, 75);
}

void TSetupFrm::CreateReleasePage()
{
    tabRelease = new QWidget;
    pageSetup->addTab(tabRelease, QStringLiteral("Release"));
    tMemo = new QPlainTextEdit(releaseHistory(), tabRelease);
    tMemo->setGeometry(3, 0, 265, 149);
    tMemo->setReadOnly(true);
    tMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(12);
    tMemo->setFont(memoFont);
}

// Beside the pages, above the buttons that act on it: the note is about what Save does.
void TSetupFrm::CreateKeptAddressNote()
{
    lblKeptAddress = new QLabel(this);
    lblKeptAddress->setGeometry(283, 4, 84, 112);
    lblKeptAddress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblKeptAddress->setWordWrap(true);
    lblKeptAddress->hide();
}

// Neither button is the default: Enter and Esc press nothing.
void TSetupFrm::CreateButtons()
{
    btnEsc = new QPushButton(QStringLiteral("Esc && Exit"), this);
    btnEsc->setGeometry(282, 120, 75, 25);
    btnEsc->setAutoDefault(false);
    btSave = new QPushButton(QStringLiteral("Save && Exit"), this);
    btSave->setGeometry(282, 152, 75, 25);
    btSave->setAutoDefault(false);
    connect(btnEsc, &QPushButton::clicked, this, &TSetupFrm::btnEscClick);
    connect(btSave, &QPushButton::clicked, this, &TSetupFrm::btSaveClick);
}

// The window exists but is not mapped yet: the window manager frames it as asked.
void TSetupFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    RequestBorderAndTitleOnly(*this);
    FormShow();
}

// The dialog has no cancel button: Esc closes nothing (only "Esc && Exit" does).
void TSetupFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// A close from the window manager (a close button the dialog did not ask for, Alt+F4) is
// "Esc && Exit": the live changes are undone and nothing is taken over.
void TSetupFrm::closeEvent(QCloseEvent *event)
{
    if (isVisible())
        btnEscClick();
    event->accept();
}

// The modal dialog must not vanish while its meter waits for it: a minimise that the window
// manager carries out anyway is undone at once.
void TSetupFrm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            },
            Qt::QueuedConnection);
    }
}

void TSetupFrm::FormShow()
{
    m_session.Open(m_meter.CurrentValues());
    // The session moved the bars already; following it, their handlers find nothing to do.
    for (const SetupSession::Bar bar : kTimingBars)
        TimingBar(bar)->setValue(m_session.BarPosition(bar));
    ShowTimingLabels();
    ShowSizeLabel();
    ShowHostAddress();
    edRGXIpPort->setText(QString::number(m_session.Edited().hostPort));
    lblRelease->setText(QStringLiteral("Rel.") + QString::fromLatin1(kFileVersion));
    setWindowTitle(QString::fromStdString(m_meter.ReceiverName()) + QStringLiteral(" Setup"));
    KemMaskEdit1->SetValue(m_session.Edited().qrgOffset);
}

// The editor shows dotted IPv4 addresses only. A host name or an IPv6 address from the
// settings file, which the link takes as well, is named beside it and kept unless the user
// types an address.
void TSetupFrm::ShowHostAddress()
{
    RGXIpAddress->SetText(QString::fromStdString(m_session.AddressToShow()));
    const QString kept = QString::fromStdString(m_session.KeptAddress());
    lblKeptAddress->setVisible(!kept.isEmpty());
    if (kept.isEmpty())
        return;
    const QString shown =
        lblKeptAddress->fontMetrics().elidedText(kept, Qt::ElideMiddle, lblKeptAddress->width());
    lblKeptAddress->setText(QStringLiteral("The host address\n%1\ncannot be edited here. Save "
                                           "keeps it unless a new dotted address is typed.")
                                .arg(shown));
    lblKeptAddress->setToolTip(kept);
}

QScrollBar *TSetupFrm::TimingBar(SetupSession::Bar bar) const
{
    switch (bar) {
    case SetupSession::Bar::Needle:
        return ScrollBar1;
    case SetupSession::Bar::Read:
        return ScrollBar2;
    case SetupSession::Bar::ResetPeak:
        break;
    }
    return ScrollBar3;
}

void TSetupFrm::ShowTimingLabels()
{
    lblTickNeedle->setText(msec(m_session.ShownTiming(SetupSession::Bar::Needle)));
    lblRefreshTime->setText(msec(m_session.ShownTiming(SetupSession::Bar::Read)));
    lblResetPeakTime->setText(msec(m_session.ShownTiming(SetupSession::Bar::ResetPeak)));
}

void TSetupFrm::ShowSizeLabel()
{
    lblSize->setText(QString::number(m_session.Edited().xfactor) + QStringLiteral(" points"));
}

void TSetupFrm::TimingBarChange(SetupSession::Bar bar, int position)
{
    m_session.MoveBar(bar, position);
    ShowTimingLabels();
}

void TSetupFrm::UpDownFactorClick(Arrow arrow)
{
    m_session.StepSize(arrow == Arrow::Next ? 1 : -1);
    ShowSizeLabel();
}

std::optional<int> TSetupFrm::ValidPort() const
{
    return SetupSession::PortOf(edRGXIpPort->text().toStdString());
}

void TSetupFrm::ShowPortError()
{
    m_services.messageBox("Invalid ip port number!", "Port number error!");
}

void TSetupFrm::edRGXIpPortChange()
{
    if (!ValidPort())
        ShowPortError();
}

// Runs after every change of the field, by a key or by the mouse (a paste, a drop).
void TSetupFrm::KemMaskEdit1KeyUp()
{
    m_session.EditOffset(KemMaskEdit1->Value());
}

// A port that is not a whole number in 1..65535 changes nothing: the link stays as it is
// and the dialog stays open. The address is read only then: reading it tidies the editor.
void TSetupFrm::btSaveClick()
{
    const std::optional<int> port = ValidPort();
    if (!port) {
        ShowPortError();
        return;
    }
    m_session.Save(RGXIpAddress->GetText().toStdString(), *port);
    accept();
}

void TSetupFrm::btnEscClick()
{
    m_session.Cancel();
    reject();
}

} // namespace dialora
