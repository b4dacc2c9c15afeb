#pragma once

#include "frmSetup/MeterSetup.h"
#include "link/LinkProtocol.h"
#include "link/LinkSocket.h"
#include "link/NeedleBallistics.h"
#include "link/ReplyBuffer.h"
#include "link/RequestCycle.h"
#include "meter/HostLookup.h"
#include "meter/Placement.h"
#include "platform/DesktopServices.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <string>

class QAction;
class QDialog;
class QMenu;

namespace dialora {

class TKemSMeter;

// Thrown by the start-up when this copy must not run; the program entry ends with the code.
struct StartupAborted {
    int exitCode = 1;
};

// The meter's full window caption, such as "Dialora_Rx2". The mouse hook finds the meter's
// window by it, from code that has no pointer to the window.
inline QString CaptionCopy;

// The meter window: a borderless window filled by the gauge, serving one receiver of the host.
// It runs the receiver's request cycle and moves its needles, wiring both to the socket, the
// 10 ms timer and the gauge, and offers the setup dialog its operations.
class TMainForm : public QWidget, public TMeterSettings, public MeterSetup
{
    Q_OBJECT

public:
    // Runs the start-up; throws StartupAborted when the host is not running or too many
    // copies run.
    explicit TMainForm(DesktopServices &services, QWidget *parent = nullptr);
    ~TMainForm() override;

    static constexpr char kHostExe[] = "ObrinRGX.exe";
    static constexpr char kOwnExe[] = "Dialora.exe";
    static constexpr int kMaxCopies = 4;

    TKemSMeter *KemSMeter1 = nullptr;

    // The popup menu that a right click anywhere on the window opens.
    QMenu *PopupMenu1 = nullptr;
    struct MenuItems {
        QAction *Help1, *Setup;
        QMenu *ScaleDB1;
        QAction *SelectDBColor1, *On1, *Minimize1, *QrgVisibleIs, *QrgOffsetIs, *NeedlePeakIs;
        QMenu *Receiver;
        QAction *RX1, *RX2, *RX3, *RX4, *LockWindow, *StayOnTop, *N2, *Exit1;
    } Items{};

    // The setup dialog the Setup command shows; the close query lets go of it.
    QDialog *SetupDialog = nullptr;

    // Receiver identity and the host, found at start-up.
    std::vector<std::uint32_t> HostPids;
    std::vector<std::uint32_t> OwnPids;
    std::string HostTitle; // UTF-8, as the desktop gives and takes it
    WindowHandle HostWindow = 0;
    QString RxName;
    char DecimalSep = '.';
    bool ClosingDone = false;
    // False when the settings file was refused at start-up: the defaults then in use must not
    // be saved over it.
    bool SettingsSaveAllowed = true;
    QString HelpFile;

    // Dragging the meter by its gauge, and following the host while the user drags it.
    meter::GaugeDrag Drag;
    meter::HostFollow Follow;
    bool StayOnTopSaved = false;

    // The link to the host, and the 10 ms timer that paces the request cycle on it.
    LinkSocket *RGXClient = nullptr;
    QTimer tmrTick;
    // What to send and when, and what the replies start: display-free, driven by the tick
    // and the replies.
    link::RequestCycle Cycle;
    // The level and peak needles' steps toward the newest level.
    readout::NeedleBallistics Needles;
    // By link::ReplyKind: a value of that kind failed to convert and was reported. It is not
    // reported again until a good value of its kind comes in or the link is opened again.
    bool ValueErrorReported[2] = {false, false};

    // Readout.
    std::string SUnitLabel;

    void SelectReceiver(const QString &name);
    static char DetectDecimalSep();

    // The request that the next SendRequest sends, from the cycle's command and the receiver.
    std::string RequestText() const;
    void SendRequest();
    // The bytes of one read: each complete reply in them in turn, through the reply checks
    // and then its effect on the request cycle.
    void ReceiveBytes(std::string_view bytes);
    // Shows the newest reply of each kind that answered no request, and forgets them.
    void ShowUnaskedReplies();

    void OpenLink();
    void RGXClientConnect();
    void RGXClientDisconnect();
    void RGXClientRead();
    void RGXClientError(int errorCode);
    void ShowLinkTrouble(const QString &status);
    void tmrTickTimer();

    // One step of the level needle toward LevelTarget, and of the peak needle, on the gauge.
    void MoveNeedles();

    // The readout of the replies' values.
    void HandleLevel(int field1, int field2, const QString &value);
    float ParseLevel(const QString &text) const;
    void ShowDbmText(float dbm);
    void HandleFrequency(int field1, int field2, const QString &value);

    // The switches' menu items (and the window or gauge) made to match the settings.
    void RefreshStayOnTop();
    void RefreshLockWindow();
    void RefreshNeedlePeak();
    void RefreshQrgOffset();
    void RefreshQrgVisible();
    void RefreshDbmText();
    void RefreshDbmColor();

    // Menu commands.
    void Help1Click();
    void SetupClick();
    void StayOnTopClick();
    void LockWindowClick();
    void NeedlePeakIsClick();
    void QrgOffsetIsClick();
    void QrgVisibleIsClick();
    void On1Click();
    void SelectDBColor1Click();
    void Minimize1Click();
    void RXClick(QAction *sender);
    void Exit1Click();

    // Dragging the meter by the gauge; X and Y in gauge pixels, `global` in screen pixels.
    void KemSMeter1MouseDown(Qt::MouseButton button, int x, int y);
    void KemSMeter1MouseMove(QPoint global);
    void KemSMeter1MouseUp();

    // Closes the meter where nobody may answer a box (a termination signal): a save error goes
    // to the standard error instead, and the close goes on.
    void CloseUnattended();
    // Stops the link and saves the settings, as the close does, without touching the display,
    // which is gone; a save error goes to the standard error. Does nothing once the close has
    // saved.
    void SaveWithoutDisplay();

    void UpdateHostOffset();
    void ResizeMeter(int steps);

    // What the setup dialog may change.
    const TMeterSettings &CurrentSettings() const override { return *this; }
    QString ReceiverName() const override { return RxName; }
    void ApplyTimings(quint32 refreshNeedle, quint32 readFromRgx, quint32 resetPeak) override;
    void ApplySizeFactor(int xfactor) override { Xfactor = xfactor; }
    void ResizeBy(int steps) override { ResizeMeter(steps); }
    void ApplyOffset(quint64 offset) override { QrgOffset = offset; }
    void ReopenLink(const QString &host, int port) override;

    // Following the host's window: every mouse event of the desktop comes back to this window
    // as the posted message kFollowMessage.
    void InstallHostFollowing();
    void MouseHookProc(int code, std::uint32_t message, std::uintptr_t event);
    void AppMessage(const PostedMessage &message);
    void FollowHost(Point cursor);
    // The host's window moved or changed its size.
    void HostWindowMoved();

    // The help document that ships beside the program.
    QString HelpPath() const;

signals:
    // A reply passed the checks and its value was shown, whether it answered a request or not.
    void replyHandled(link::ReplyKind kind);
    // The close query has run and the window is closing: the program ends with it.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void ConfigureWindow();
    void PlaceBesideHost(const WindowRect &host);
    void FormCloseQuery(bool &canClose);
    void StopAndSave(const ErrorReport &report);
    ErrorReport SettingsErrorReport();
    void AnswerRequest(const std::optional<link::Reply> &reply);
    bool ShowValue(const link::Reply &reply);
    void ConfigureLink();
    void ConfigureMenu();
    void RefreshAll();
    void ApplyStayOnTop(bool on);
    void MoveTo(Point topLeft);

    void ForgetUnaskedReplies();

    DesktopServices &m_services;
    bool m_closeUnattended = false;
    // The window the mouse hook posts to, and the caption it was found by.
    struct HookTarget {
        QString caption;
        WindowHandle window = 0;
    } m_hookTarget;
    link::ReplyBuffer m_received;
    // The newest reply of each kind (by link::ReplyKind) that answered no request. They are
    // shown once a tick's time after the first of them came, so that a host flooding the
    // link with replies costs a copy of each and repaints the meter no more often than its
    // own polling does.
    struct UnaskedReply {
        bool present = false;
        char bytes[link::kReplyLength];
    } m_unasked[2];
    QTimer m_unaskedTimer;
};

} // namespace dialora
