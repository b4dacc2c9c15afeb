#pragma once

#include "geometry/Geometry.h"
#include "link/LinkProtocol.h"

#include <exception>
#include <string>
#include <string_view>

namespace dialora {

// The popup menu's entries, in menu order.
enum class MenuItem {
    Help,
    Setup,
    DbmTextMenu,
    DbmColor,
    DbmText,
    Minimize,
    QrgVisible,
    QrgOffset,
    NeedlePeak,
    ReceiverMenu,
    Rx1,
    Rx2,
    Rx3,
    Rx4,
    LockWindow,
    StayOnTop,
    Separator,
    Exit,
};

struct MenuEntry {
    enum class Kind { Command, Switch, Submenu, Separator };
    MenuItem item;
    Kind kind;
    const char *caption; // with '&' before the access key
    // The submenu the entry is in; the entry itself for those of the menu itself.
    MenuItem parent;
};

// The menu a right click on the meter opens, as every front end builds it. A switch shows a
// check mark; the meter sets the switches' captions and marks after each change.
inline constexpr MenuEntry kMeterMenu[] = {
    {MenuItem::Help, MenuEntry::Kind::Command, "&Help", MenuItem::Help},
    {MenuItem::Setup, MenuEntry::Kind::Command, "&Setup", MenuItem::Setup},
    {MenuItem::DbmTextMenu, MenuEntry::Kind::Submenu, "&dBm text", MenuItem::DbmTextMenu},
    {MenuItem::DbmColor, MenuEntry::Kind::Command, "Color White", MenuItem::DbmTextMenu},
    {MenuItem::DbmText, MenuEntry::Kind::Switch, "On", MenuItem::DbmTextMenu},
    {MenuItem::Minimize, MenuEntry::Kind::Command, "&Minimize", MenuItem::Minimize},
    {MenuItem::QrgVisible, MenuEntry::Kind::Switch, "QRG Visible ON", MenuItem::QrgVisible},
    {MenuItem::QrgOffset, MenuEntry::Kind::Switch, "&QRG Offset OFF", MenuItem::QrgOffset},
    {MenuItem::NeedlePeak, MenuEntry::Kind::Switch, "Needle &Peak is OFF", MenuItem::NeedlePeak},
    {MenuItem::ReceiverMenu, MenuEntry::Kind::Submenu, "Select &Receiver", MenuItem::ReceiverMenu},
    {MenuItem::Rx1, MenuEntry::Kind::Switch, "RX1", MenuItem::ReceiverMenu},
    {MenuItem::Rx2, MenuEntry::Kind::Switch, "RX2", MenuItem::ReceiverMenu},
    {MenuItem::Rx3, MenuEntry::Kind::Switch, "RX3", MenuItem::ReceiverMenu},
    {MenuItem::Rx4, MenuEntry::Kind::Switch, "RX4", MenuItem::ReceiverMenu},
    {MenuItem::LockWindow, MenuEntry::Kind::Switch, "&Lock Window", MenuItem::LockWindow},
    {MenuItem::StayOnTop, MenuEntry::Kind::Switch, "S&tay On Top", MenuItem::StayOnTop},
    {MenuItem::Separator, MenuEntry::Kind::Separator, "", MenuItem::Separator},
    {MenuItem::Exit, MenuEntry::Kind::Command, "&Exit", MenuItem::Exit},
};

// The meter's two timers: the tick that paces everything, repeating until stopped, and the
// single shot after which the replies that answered no request are shown.
enum class MeterTimer { Tick, UnaskedReplies };

// What the meter asks of the window it lives in: the part of a meter that each platform's
// front end implements with its own window, menu and timers. The front end hands the user's
// and the timers' events to the MeterController.
class MeterWindow
{
public:
    virtual Point windowPosition() const = 0;
    virtual void moveWindow(Point topLeft) = 0;
    virtual Size windowSize() const = 0;
    virtual void resizeWindow(Size size) = 0;
    virtual void setCaption(const std::string &caption) = 0;
    virtual void setStayOnTop(bool on) = 0;
    virtual void minimizeWindow() = 0;
    // Closes the window as the user would; the front end's close runs
    // MeterController::closeQuery.
    virtual void closeWindow() = 0;

    // Sets a menu entry's caption and check mark (an empty caption keeps the caption).
    virtual void setMenuItem(MenuItem item, std::string_view caption, bool checked) = 0;

    virtual void runTimer(MeterTimer timer, int intervalMs) = 0;
    virtual void stopTimer(MeterTimer timer) = 0;
    virtual bool timerActive(MeterTimer timer) const = 0;

    // Runs the setup dialog and returns when the user has closed it.
    virtual void runSetupDialog() = 0;
    // Shows an error that a reply's handling raised, once the handling has returned.
    virtual void reportError(const std::exception_ptr &error) = 0;
    // A reply passed the checks and its value was shown, whether it answered a request or not.
    virtual void replyShown(link::ReplyKind kind) = 0;

protected:
    ~MeterWindow() = default;
};

} // namespace dialora
