// Start-up, receiver identity, size and closing of the meter.
#include "controller/MeterController.h"

#include "gauge/SMeterGauge.h"
#include "meter/HostLookup.h"
#include "numeric/Convert.h"

#include <cstdio>
#include <utility>

namespace dialora {

namespace {

constexpr int kMaxTitleLength = 255;
constexpr char kHelpFile[] = "Dialora_help.html";

// Where nobody may be there to answer a box: the errors go to the standard error.
ErrorReport standardErrorReport()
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
constexpr MenuItem kReceiverItems[] = {MenuItem::Rx1, MenuItem::Rx2, MenuItem::Rx3, MenuItem::Rx4};

} // namespace

MeterController::MeterController(MeterWindow &window, TSMeterGauge &gauge, LinkSocket &socket,
                                 DesktopServices &services, const SettingsStore &store,
                                 std::string programFolder)
    : m_window(window)
    , m_gauge(gauge)
    , m_socket(socket)
    , m_services(services)
    , m_store(store)
    , m_programFolder(std::move(programFolder))
{
    m_socket.OnConnect = [this] { socketConnected(); };
    m_socket.OnDisconnect = [this] { socketDisconnected(); };
    m_socket.OnRead = [this] { receiveBytes(m_socket.Receive()); };
    m_socket.OnError = [this](int errorCode) { socketError(errorCode); };
}

void MeterController::start()
{
    m_hostPids = meter::ProcessesRunning(m_services, kHostExe);
    if (m_hostPids.empty()) {
        m_services.messageBox("Obrin RGX is not running!", "Obrin RGX software");
        throw StartupAborted{1};
    }
    m_hostTitle = meter::WindowTitleOfProcess(m_services, m_hostPids.front(), kMaxTitleLength);
    m_hostWindow = m_services.findWindow(m_hostTitle);

    const meter::Copies copies = meter::CopiesOfThisProgram(m_services, kOwnExe);
    m_ownPids = copies.pids;
    m_settings.RxCount = copies.startedSoFar;
    if (m_settings.RxCount > kMaxCopies)
        throw StartupAborted{1};

    m_rxName = "Rx" + std::to_string(m_settings.RxCount);
    m_caption = "Dialora_" + m_rxName;
    m_window.setCaption(m_caption);
    selectReceiver(m_rxName);
    m_gauge.ComputesXFactors();
    m_settingsSaveAllowed = LoadSettings(m_store, m_rxName, m_settings, settingsErrorReport());

    resizeMeter(m_settings.Xfactor);
    placeBesideHost(m_services.windowRect(m_hostWindow).value_or(WindowRect{}));

    m_gauge.BaseSettings()->SetEdgePenLineJoin(false);
    m_closingDone = false;
    m_decimalSep = DecimalMark();
    refreshAll();
    m_socket.Close();
    openLink();
}

// Puts the window at the stored offset from the host's window, kept on the primary screen.
void MeterController::placeBesideHost(const WindowRect &host)
{
    moveTo(meter::BesideHost({host.left, host.top}, m_settings.HostOffset, m_window.windowSize(),
                             m_services.screenGeometry()));
}

void MeterController::moveTo(Point topLeft)
{
    m_window.moveWindow(topLeft);
}

void MeterController::selectReceiver(const std::string &name)
{
    // Without a digit the name counts as receiver 0, as "Rx0" does.
    const int number = meter::ReceiverNumber(name);
    m_gauge.SetIdx(number);
    TText *label = m_gauge.Scale()->Text4();
    label->SetValue(name);
    for (const ReceiverLook &look : kReceiverLooks) {
        if (look.number == number) {
            label->SetColor(look.color);
            m_window.setMenuItem(kReceiverItems[look.number - 1], {}, true);
        }
    }
    m_needles.PeakResetDue = true;
}

// Polls another receiver of the host; the copy's identity and settings file stay as they are.
void MeterController::selectReceiverItem(MenuItem item)
{
    for (int i = 0; i < 4; ++i) {
        m_window.setMenuItem(kReceiverItems[i], {}, kReceiverItems[i] == item);
        if (kReceiverItems[i] == item)
            selectReceiver("RX" + std::to_string(i + 1));
    }
}

void MeterController::resizeMeter(int steps)
{
    m_gauge.ResizeWin(steps);
    const Size gauge = m_gauge.GaugeSize();
    m_window.resizeWindow({gauge.width - 1, gauge.height - 1});
}

// Settings errors are shown and the program carries on.
ErrorReport MeterController::settingsErrorReport()
{
    return [this](const std::string &text, const std::string &caption) {
        m_services.messageBox(text, caption);
    };
}

void MeterController::closeQuery(bool unattended)
{
    stopAndSave(unattended ? standardErrorReport() : settingsErrorReport());
}

void MeterController::saveWithoutDisplay()
{
    stopAndSave(standardErrorReport());
}

// Marked done first: a close that comes while a save error is shown must not save again.
void MeterController::stopAndSave(const ErrorReport &report)
{
    if (std::exchange(m_closingDone, true))
        return;
    m_window.stopTimer(MeterTimer::Tick);
    m_socket.Close();
    if (m_settingsSaveAllowed)
        SaveSettings(m_store, m_rxName, m_settings, m_gauge.GaugeSize().height, report);
}

SetupValues MeterController::CurrentValues() const
{
    return {m_settings.TickRefreshNeedle, m_settings.TickReadFromRgx, m_settings.TickResetPeak,
            m_settings.Xfactor,           m_settings.QrgOffset,       m_settings.HostAddress,
            m_settings.HostPort};
}

// The tick reads the timings afresh each time: a change holds from the next tick on.
void MeterController::ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                                   std::uint32_t resetPeak)
{
    m_settings.TickRefreshNeedle = refreshNeedle;
    m_settings.TickReadFromRgx = readFromRgx;
    m_settings.TickResetPeak = resetPeak;
}

void MeterController::ReopenLink(const std::string &host, int port)
{
    m_settings.HostAddress = host;
    m_settings.HostPort = port;
    openLink();
}

} // namespace dialora
