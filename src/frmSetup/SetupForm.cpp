#include "frmSetup/SetupForm.h"

#include "controls/EditIPAddr.h"
#include "controls/KemMaskEdit.h"
#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"
#include "platform/DesktopServices.h"
#include "platform/Version.h"
#include "platform/x11/X11WindowFrameHints.h"
#include "setup/SetupLayout.h"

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

namespace Layout = SetupLayout;

constexpr SetupSession::Bar kTimingBars[] = {SetupSession::Bar::Needle, SetupSession::Bar::Read,
                                             SetupSession::Bar::ResetPeak};

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QRect rectOf(const Rect &rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

QLabel *addLabel(QWidget *page, const Layout::Item &item)
{
    auto *label = new QLabel(textOf(item.text), page);
    label->setGeometry(rectOf(item.bounds));
    return label;
}

// A click in the trough moves by one, as an arrow does; the bar is a tab stop and takes the
// arrow keys when it has the focus.
QScrollBar *addTimingBar(QWidget *page, SetupSession::Bar timing)
{
    const SetupSession::Range range = SetupSession::kBarRanges[std::size_t(timing)];
    auto *bar = new QScrollBar(Qt::Horizontal, page);
    bar->setGeometry(rectOf(Layout::kTimingRows[std::size_t(timing)].bar));
    bar->setRange(range.minimum, range.maximum);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    bar->setValue(range.minimum);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// One half of the size arrows; held down, it clicks again and again.
QToolButton *addSizeArrow(QWidget *page, Qt::ArrowType arrow)
{
    const QRect both = rectOf(Layout::kSizeArrows);
    const int half = both.width() / 2;
    auto *button = new QToolButton(page);
    button->setArrowType(arrow);
    if (arrow == Qt::LeftArrow)
        button->setGeometry(both.left(), both.top(), half, both.height());
    else
        button->setGeometry(both.left() + half + 1, both.top(), both.width() - half - 1,
                            both.height());
    button->setAutoRepeat(true);
    return button;
}

QString msec(quint32 value)
{
    return QString::number(value) + textOf(Layout::kTimingSuffix);
}

QFont tahoma(int pixels)
{
    QFont font(textOf(Layout::kFontFamily));
    font.setPixelSize(pixels);
    return font;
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
    setWindowTitle(textOf(Layout::kDesignCaption));
    setFixedSize(Layout::kClientSize.width, Layout::kClientSize.height);
    setFont(tahoma(Layout::kFontPixels));

    pageSetup = new QTabWidget(this);
    pageSetup->setGeometry(rectOf(Layout::kPageControl));
    CreateSetupPage();
    CreateAboutPage();
    CreateReleasePage();
    pageSetup->setCurrentIndex(int(Layout::kFirstPage));
    CreateKeptAddressNote();
    CreateButtons();
}

void TSetupFrm::CreateSetupPage()
{
    tabSetup = new QWidget;
    pageSetup->addTab(tabSetup, textOf(Layout::kPageTitles[int(Layout::Page::Setup)]));

    addLabel(tabSetup, Layout::kAddressLabel);
    RGXIpAddress = new CEditIPAddr(tabSetup);
    RGXIpAddress->setGeometry(rectOf(Layout::kAddress.bounds));
    RGXIpAddress->setMinimumWidth(45);
    RGXIpAddress->setFocusPolicy(Qt::ClickFocus);
    RGXIpAddress->SetText(textOf(Layout::kAddress.text));
    addLabel(tabSetup, Layout::kPortLabel);
    edRGXIpPort = new QLineEdit(textOf(Layout::kPort.text), tabSetup);
    edRGXIpPort->setGeometry(rectOf(Layout::kPort.bounds));

    const auto addTimingRow = [this](SetupSession::Bar bar, QScrollBar *&scrollBar,
                                     QLabel *&value) {
        const Layout::TimingRow &row = Layout::kTimingRows[std::size_t(bar)];
        addLabel(tabSetup, row.name);
        scrollBar = addTimingBar(tabSetup, bar);
        value = addLabel(tabSetup, row.value);
    };
    addTimingRow(SetupSession::Bar::Needle, ScrollBar1, lblTickNeedle);
    addTimingRow(SetupSession::Bar::Read, ScrollBar2, lblRefreshTime);
    addTimingRow(SetupSession::Bar::ResetPeak, ScrollBar3, lblResetPeakTime);

    addLabel(tabSetup, Layout::kSizeLabel);
    UpDownPrevious = addSizeArrow(tabSetup, Qt::LeftArrow);
    UpDownNext = addSizeArrow(tabSetup, Qt::RightArrow);
    lblSize = addLabel(tabSetup, Layout::kSizeValue);

    addLabel(tabSetup, Layout::kOffsetLabel);
    KemMaskEdit1 = new TKemMaskEdit(tabSetup);
    KemMaskEdit1->setGeometry(rectOf(Layout::kOffset.bounds));
    // Value stays 0 until a change takes the text.
    KemMaskEdit1->setText(textOf(Layout::kOffset.text));
    addLabel(tabSetup, Layout::kOffsetUnit);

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
    pageSetup->addTab(tabAbout, textOf(Layout::kPageTitles[int(Layout::Page::About)]));
    TKemSMeter meter;
    ApplySMeterFace(meter);
    auto *picture = new QLabel(tabAbout);
    picture->setGeometry(rectOf(Layout::kPicture));
    picture->setPixmap(meter.grab(QRect(QPoint(0, 0), picture->size())));
    addLabel(tabAbout, Layout::kCredit);
    addLabel(tabAbout, Layout::kAuthors);
    lblRelease = addLabel(tabAbout, Layout::kRelease);
}

void TSetupFrm::CreateReleasePage()
{
    tabRelease = new QWidget;
    pageSetup->addTab(tabRelease, textOf(Layout::kPageTitles[int(Layout::Page::Release)]));
    tMemo = new QPlainTextEdit(textOf(Layout::kReleaseHistory), tabRelease);
    tMemo->setGeometry(rectOf(Layout::kHistory));
    tMemo->setReadOnly(true);
    tMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tMemo->setFont(tahoma(Layout::kHistoryFontPixels));
}

// Beside the pages, above the buttons that act on it: the note is about what Save does.
void TSetupFrm::CreateKeptAddressNote()
{
    lblKeptAddress = new QLabel(this);
    lblKeptAddress->setGeometry(rectOf(Layout::kKeptAddressNote));
    lblKeptAddress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblKeptAddress->setWordWrap(true);
    lblKeptAddress->hide();
}

// Neither button is the default: Enter and Esc press nothing.
void TSetupFrm::CreateButtons()
{
    btnEsc = new QPushButton(textOf(Layout::kEscButton.text), this);
    btnEsc->setGeometry(rectOf(Layout::kEscButton.bounds));
    btnEsc->setAutoDefault(false);
    btSave = new QPushButton(textOf(Layout::kSaveButton.text), this);
    btSave->setGeometry(rectOf(Layout::kSaveButton.bounds));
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
    lblRelease->setText(textOf(Layout::kReleasePrefix) + QString::fromLatin1(kFileVersion));
    setWindowTitle(QString::fromStdString(m_meter.ReceiverName()) + textOf(Layout::kCaptionSuffix));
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
    lblKeptAddress->setText(textOf(Layout::kKeptAddressBefore) + shown
                            + textOf(Layout::kKeptAddressAfter));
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
    lblSize->setText(QString::number(m_session.Edited().xfactor) + textOf(Layout::kSizeSuffix));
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
    m_services.messageBox(std::string(Layout::kPortErrorText),
                          std::string(Layout::kPortErrorCaption));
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
