#pragma once

#include "controller/MeterWindow.h"
#include "link/LinkProtocol.h"
#include "link/LinkSocket.h"
#include "link/NeedleBallistics.h"
#include "link/ReplyBuffer.h"
#include "link/RequestCycle.h"
#include "meter/Placement.h"
#include "platform/DesktopServices.h"
#include "settings/Settings.h"
#include "setup/SetupSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialora {

class SettingsStore;
class TSMeterGauge;

// Thrown by the start-up when this copy must not run; the program entry ends with the code.
struct StartupAborted {
    int exitCode = 1;
};

// One meter serving one receiver of the host, whatever the platform: the start-up's identity
// and placement, the request cycle on the link and the needles' steps, the readout on the
// gauge, the menu's commands and their settings, following the host's window, and the close
// with its save. The front end owns the window, the gauge, the socket and the timers, and
// hands their events to the functions below.
class MeterController final : public SetupMeter
{
public:
    static constexpr char kHostExe[] = "ObrinRGX.exe";
    static constexpr char kOwnExe[] = "Dialora.exe";
    static constexpr int kMaxCopies = 4;
    static constexpr int kTickIntervalMs = 10;

    // `programFolder` is where the help document ships (UTF-8).
    MeterController(MeterWindow &window, TSMeterGauge &gauge, LinkSocket &socket,
                    DesktopServices &services, const SettingsStore &store,
                    std::string programFolder);
    MeterController(const MeterController &) = delete;
    MeterController &operator=(const MeterController &) = delete;

    // Finds the host and this copy's receiver, loads its settings, places the window and opens
    // the link. Throws StartupAborted when the host is not running or too many copies run.
    void start();

    // The front end's events.
    void timerFired(MeterTimer timer);
    void menuCommand(MenuItem item);
    // Dragging the meter by its gauge with the left button: `grab` in the window's pixels,
    // `cursor` in screen pixels.
    void gaugePressed(Point grab);
    void gaugeDragged(Point cursor);
    void gaugeReleased();
    // The window system gave the window a new native window: the mouse hook finds it again.
    void nativeWindowChanged() { m_hookWindow = 0; }

    // The window is closing: stops the link and saves the settings, once. `unattended` when
    // nobody may answer a box (a termination signal): a save error then goes to the standard
    // error.
    void closeQuery(bool unattended);
    // Stops and saves as the close does, without touching the display, which is gone.
    void saveWithoutDisplay();

    // The link's parts, also driven by the tests.
    void openLink();
    void tick();
    void receiveBytes(std::string_view bytes);
    void socketError(int errorCode);
    std::string requestText() const;
    void moveNeedles();
    void updateHostOffset();
    // Watches the desktop's mouse and the host's moves; done by every connect.
    void installHostFollowing();

    // The readout of one value of each kind, as the host writes it.
    void handleLevel(std::string_view value);
    float parseLevel(std::string_view text) const;
    void handleFrequency(std::string_view value);

    // The setup dialog's view of the meter.
    SetupValues CurrentValues() const override;
    std::string ReceiverName() const override { return m_rxName; }
    void ApplyTimings(std::uint32_t refreshNeedle, std::uint32_t readFromRgx,
                      std::uint32_t resetPeak) override;
    void ApplySizeFactor(int xfactor) override { m_settings.Xfactor = xfactor; }
    void ResizeBy(int steps) override { resizeMeter(steps); }
    void ApplyOffset(std::uint64_t offset) override { m_settings.QrgOffset = offset; }
    void ReopenLink(const std::string &host, int port) override;

    // State, for the front end and the tests.
    TMeterSettings &settings() { return m_settings; }
    const TMeterSettings &settings() const { return m_settings; }
    link::RequestCycle &cycle() { return m_cycle; }
    readout::NeedleBallistics &needles() { return m_needles; }
    const meter::GaugeDrag &drag() const { return m_drag; }
    const meter::HostFollow &follow() const { return m_follow; }
    const std::string &caption() const { return m_caption; }
    const std::string &rxName() const { return m_rxName; }
    const std::string &hostTitle() const { return m_hostTitle; }
    WindowHandle hostWindow() const { return m_hostWindow; }
    const std::vector<std::uint32_t> &hostPids() const { return m_hostPids; }
    const std::vector<std::uint32_t> &ownPids() const { return m_ownPids; }
    bool closingDone() const { return m_closingDone; }
    bool settingsSaveAllowed() const { return m_settingsSaveAllowed; }
    // The help document that ships beside the program.
    std::string helpPath() const;

private:
    void selectReceiver(const std::string &name);
    void resizeMeter(int steps);
    void placeBesideHost(const WindowRect &host);
    void moveTo(Point topLeft);
    ErrorReport settingsErrorReport();
    void stopAndSave(const ErrorReport &report);

    // Link.
    void socketConnected();
    void socketDisconnected();
    void showLinkTrouble(const std::string &status);
    void sendRequest();
    void answerRequest(const std::optional<link::Reply> &reply);
    bool showValue(const link::Reply &reply);
    void showUnaskedReplies();
    void forgetUnaskedReplies();
    void showDbmText(float dbm);

    // Menu.
    struct SwitchItem;
    static const SwitchItem kSwitches[];
    void refreshAll();
    void refreshStayOnTop();
    void refreshLockWindow();
    void refreshNeedlePeak();
    void refreshQrgOffset();
    void refreshQrgVisible();
    void refreshDbmText();
    void refreshDbmColor();
    void showHelp();
    void runSetup();
    void toggleLockWindow();
    void selectReceiverItem(MenuItem item);

    // Following the host's window.
    void mouseHookEvent(int code, std::uint32_t message, std::uintptr_t event);
    void followMessage(const PostedMessage &message);
    void followHost(Point cursor);
    void hostWindowMoved();

    MeterWindow &m_window;
    TSMeterGauge &m_gauge;
    LinkSocket &m_socket;
    DesktopServices &m_services;
    const SettingsStore &m_store;
    const std::string m_programFolder;

    TMeterSettings m_settings;
    // Receiver identity and the host, found at start-up.
    std::vector<std::uint32_t> m_hostPids;
    std::vector<std::uint32_t> m_ownPids;
    std::string m_hostTitle; // UTF-8, as the desktop gives and takes it
    WindowHandle m_hostWindow = 0;
    std::string m_rxName;
    std::string m_caption; // such as "Dialora_Rx2": the mouse hook finds the window by it
    char m_decimalSep = '.';
    bool m_closingDone = false;
    // False when the settings file was refused at start-up: the defaults then in use must not
    // be saved over it.
    bool m_settingsSaveAllowed = true;

    meter::GaugeDrag m_drag;
    meter::HostFollow m_follow;
    // The meter's own window, which the mouse hook posts to; found by its caption.
    WindowHandle m_hookWindow = 0;

    // What to send and when, and what the replies start.
    link::RequestCycle m_cycle;
    // The level and peak needles' steps toward the newest level.
    readout::NeedleBallistics m_needles;
    link::ReplyBuffer m_received;
    // By link::ReplyKind: a value of that kind failed to convert and was reported. It is not
    // reported again until a good value of its kind comes in or the link is opened again.
    bool m_valueErrorReported[2] = {false, false};
    // The newest reply of each kind (by link::ReplyKind) that answered no request. They are
    // shown once a tick's time after the first of them came, so that a host flooding the
    // link with replies costs a copy of each and repaints the meter no more often than its
    // own polling does.
    struct UnaskedReply {
        bool present = false;
        char bytes[link::kReplyLength];
    } m_unasked[2];
    std::string m_sUnitLabel;
};

} // namespace dialora
