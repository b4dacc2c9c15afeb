// Start-up, receiver identity and closing of the meter window.
#include "frmMain/MainForm.h"

#include "controls/KemSMeter.h"
#include "gauge/SMeterFace.h"
#include "numeric/Convert.h"
#include "platform/qt/ClientSocket.h"
#include "platform/qt/LocaleDecimalMark.h"
#include "platform/qt/QPainterGdip.h"
#include "posix/PosixSettingsStore.h"

#include <QAction>
#include <QCloseEvent>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace dialora {

namespace {

constexpr int kMaxTitleLength = 255;

const PosixSettingsStore kSettingsStore;

// Where nobody may be there to answer a box: the errors go to the standard error.
ErrorReport StandardErrorReport()
{
    return [](const std::string &text, const std::string &caption) {
        std::fprintf(stderr, "Dialora: %s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    };
}

struct ReceiverLook {
    int number;
    TColor color;
};
constexpr ReceiverLook kReceiverLooks[] = {
    {1, clRed},
    {2, clYellow},
    {3, clLime},
    {4, clAqua},
};

} // namespace

TMainForm::TMainForm(DesktopServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_services(services)
{
    // The host's level and the readout's texts use the decimal mark of the user's locale.
    UseLocaleDecimalMark();
    ConfigureWindow();
    FormCreate();
}

TMainForm::~TMainForm() = default;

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

    KemSMeter1 = new TKemSMeter(this);
    ApplySMeterFace(*KemSMeter1);
    ConfigureMenu();
    ConfigureLink();
}

void TMainForm::FormCreate()
{
    HostPids = meter::ProcessesRunning(m_services, kHostExe);
    if (HostPids.empty()) {
        m_services.messageBox("Obrin RGX is not running!", "Obrin RGX software");
        throw StartupAborted{1};
    }
    HostTitle = meter::WindowTitleOfProcess(m_services, HostPids.front(), kMaxTitleLength);
    HostWindow = m_services.findWindow(HostTitle);

    const meter::Copies copies = meter::CopiesOfThisProgram(m_services, kOwnExe);
    OwnPids = copies.pids;
    RxCount = copies.startedSoFar;
    if (RxCount > kMaxCopies)
        throw StartupAborted{1};

    HelpFile = QStringLiteral("Dialora_help.html");
    HostOffset = {};
    RxName = QStringLiteral("Rx") + QString::number(RxCount);
    setWindowTitle(windowTitle() + u'_' + RxName);
    CaptionCopy = windowTitle();
    SelectReceiver(RxName);
    KemSMeter1->ComputesXFactors();
    SettingsSaveAllowed =
        LoadSettings(kSettingsStore, RxName.toStdString(), *this, SettingsErrorReport());

    ResizeMeter(Xfactor);
    PlaceBesideHost(m_services.windowRect(HostWindow).value_or(WindowRect{}));

    KemSMeter1->BaseSettings()->SetEdgePenLineJoin(false);
    ClosingDone = false;
    DecimalSep = DetectDecimalSep();
    RefreshAll();
    RGXClient->Close();
    OpenLink();
}

// Puts the window at HostOffset from the host's window, kept on the primary screen.
void TMainForm::PlaceBesideHost(const WindowRect &host)
{
    MoveTo(meter::BesideHost({host.left, host.top}, HostOffset, {width(), height()},
                             m_services.screenGeometry()));
}

void TMainForm::MoveTo(Point topLeft)
{
    move(topLeft.x, topLeft.y);
}

void TMainForm::SelectReceiver(const QString &name)
{
    // Without a digit the name counts as receiver 0, as "Rx0" does.
    const int number = meter::ReceiverNumber(name.toStdString());
    KemSMeter1->SetIdx(number);
    TText *label = KemSMeter1->Scale()->Text4();
    label->SetValue(name.toStdString());
    const QList<QAction *> receiverItems{Items.RX1, Items.RX2, Items.RX3, Items.RX4};
    for (const ReceiverLook &look : kReceiverLooks) {
        if (look.number == number) {
            label->SetColor(look.color);
            receiverItems[look.number - 1]->setChecked(true);
        }
    }
    Needles.PeakResetDue = true;
}

char TMainForm::DetectDecimalSep()
{
    const QString third = QString::fromStdString(FloatToStr(10.0 / 3.0));
    for (QChar c : third) {
        if (c == u'.' || c == u',')
            return char(c.unicode());
    }
    // A locale with another decimal mark: the readout accepts '.' whatever the locale.
    return '.';
}

// Settings errors are shown and the program carries on.
ErrorReport TMainForm::SettingsErrorReport()
{
    return [this](const std::string &text, const std::string &caption) {
        m_services.messageBox(text, caption);
    };
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
    if (canClose)
        emit closed();
}

void TMainForm::CloseUnattended()
{
    m_closeUnattended = true;
    close();
}

void TMainForm::SaveWithoutDisplay()
{
    StopAndSave(StandardErrorReport());
}

void TMainForm::FormCloseQuery(bool &canClose)
{
    StopAndSave(m_closeUnattended ? StandardErrorReport() : SettingsErrorReport());
    SetupDialog = nullptr;
    canClose = true;
}

// Marked done first: a close that comes while a save error is shown must not save again.
void TMainForm::StopAndSave(const ErrorReport &report)
{
    if (std::exchange(ClosingDone, true))
        return;
    tmrTick.stop();
    RGXClient->Close();
    if (SettingsSaveAllowed)
        SaveSettings(kSettingsStore, RxName.toStdString(), *this, KemSMeter1->height(), report);
}

} // namespace dialora
