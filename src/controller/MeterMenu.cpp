// The popup menu's commands and switches, and dragging the meter (and a locked host) by the
// gauge.
#include "controller/MeterController.h"

#include "app/HelpDocument.h"
#include "app/Utf8Path.h"
#include "gauge/SMeterGauge.h"

namespace dialora {

// The switches whose click flips their setting and brings their item (and what they act on)
// in line with it.
struct MeterController::SwitchItem {
    MenuItem item;
    bool TMeterSettings::*setting;
    void (MeterController::*refresh)();
};

const MeterController::SwitchItem MeterController::kSwitches[] = {
    {MenuItem::DbmColor, &TMeterSettings::dBmTextBicolor, &MeterController::refreshDbmColor},
    {MenuItem::DbmText, &TMeterSettings::dBmTextOn, &MeterController::refreshDbmText},
    {MenuItem::QrgVisible, &TMeterSettings::QrgVisible, &MeterController::refreshQrgVisible},
    {MenuItem::QrgOffset, &TMeterSettings::QrgOffsetOn, &MeterController::refreshQrgOffset},
    {MenuItem::NeedlePeak, &TMeterSettings::PeakActive, &MeterController::refreshNeedlePeak},
    {MenuItem::StayOnTop, &TMeterSettings::StayOnTop, &MeterController::refreshStayOnTop},
};

void MeterController::menuCommand(MenuItem item)
{
    for (const SwitchItem &flip : kSwitches) {
        if (flip.item == item) {
            m_settings.*flip.setting = !(m_settings.*flip.setting);
            (this->*flip.refresh)();
            return;
        }
    }
    switch (item) {
    case MenuItem::Help:
        showHelp();
        break;
    case MenuItem::Setup:
        runSetup();
        break;
    case MenuItem::Minimize:
        m_window.minimizeWindow();
        break;
    case MenuItem::Rx1:
    case MenuItem::Rx2:
    case MenuItem::Rx3:
    case MenuItem::Rx4:
        selectReceiverItem(item);
        break;
    case MenuItem::LockWindow:
        toggleLockWindow();
        break;
    case MenuItem::Exit:
        m_window.closeWindow();
        break;
    default:
        break;
    }
}

// Start-up brings every item in line with the loaded settings, in this order.
void MeterController::refreshAll()
{
    refreshNeedlePeak();
    refreshQrgOffset();
    refreshQrgVisible();
    refreshStayOnTop();
    refreshLockWindow();
    refreshDbmText();
    refreshDbmColor();
}

void MeterController::refreshStayOnTop()
{
    const bool on = m_settings.StayOnTop;
    if (on)
        m_window.setStayOnTop(true);
    m_window.setMenuItem(MenuItem::StayOnTop, on ? "On Top Off" : "On Top On", on);
    if (!on)
        m_window.setStayOnTop(false);
}

void MeterController::refreshLockWindow()
{
    const bool on = m_settings.WindowLocked;
    m_window.setMenuItem(MenuItem::LockWindow, on ? "Unlock Window" : "Lock Window", on);
}

void MeterController::refreshNeedlePeak()
{
    const bool on = m_settings.PeakActive;
    if (on)
        m_gauge.Neddle2()->SetEnabled(true);
    m_window.setMenuItem(MenuItem::NeedlePeak, on ? "Needle Peak Off" : "Needle Peak On", on);
    if (!on)
        m_gauge.Neddle2()->SetEnabled(false);
}

void MeterController::refreshQrgOffset()
{
    const bool on = m_settings.QrgOffsetOn;
    m_window.setMenuItem(MenuItem::QrgOffset, on ? "Qrg Offset Off" : "Qrg Offset On", on);
}

void MeterController::refreshQrgVisible()
{
    const bool on = m_settings.QrgVisible;
    m_window.setMenuItem(MenuItem::QrgVisible, on ? "Qrg Visible Off" : "Qrg Visible On", on);
}

void MeterController::refreshDbmText()
{
    const bool on = m_settings.dBmTextOn;
    m_window.setMenuItem(MenuItem::DbmText, on ? "Off" : "On", on);
}

void MeterController::refreshDbmColor()
{
    m_window.setMenuItem(MenuItem::DbmColor, m_settings.dBmTextBicolor ? "White" : "Bicolor",
                         false);
}

void MeterController::showHelp()
{
    const std::string path = helpPath();
    if (!FileExists(path))
        m_services.messageBox("The help file " + path + " is missing.", "Dialora help");
    else if (!m_services.openDocument(path))
        m_services.messageBox("The help file " + path
                                  + " could not be opened: no viewer for HTML documents is set "
                                    "up on this desktop.",
                              "Dialora help");
}

std::string MeterController::helpPath() const
{
    return HelpDocumentPath(m_programFolder, "Dialora_help.html", InstalledDocFolder());
}

// The meter is not kept on top while the dialog is open, so the dialog stays in view.
void MeterController::runSetup()
{
    const bool stayOnTop = m_settings.StayOnTop;
    m_settings.StayOnTop = false;
    refreshStayOnTop();
    m_window.runSetupDialog();
    m_settings.StayOnTop = stayOnTop;
    refreshStayOnTop();
}

// Locking keeps the distance the windows have now. The mouse would record it at the next
// click anywhere, before any drag of the host; but a host moved by a compositor, which the
// meter follows by the host's own moves, may come first.
void MeterController::toggleLockWindow()
{
    m_settings.WindowLocked = !m_settings.WindowLocked;
    if (m_settings.WindowLocked)
        updateHostOffset();
    refreshLockWindow();
}

void MeterController::gaugePressed(Point grab)
{
    std::optional<Rect> host;
    if (m_hostWindow && m_settings.WindowLocked) {
        if (const auto rect = m_services.windowRect(m_hostWindow))
            host = Rect{rect->left, rect->top, rect->width(), rect->height()};
    }
    m_drag.Press(grab, m_window.windowPosition(), host);
}

void MeterController::gaugeDragged(Point cursor)
{
    const auto step = m_drag.Move(cursor);
    if (!step)
        return;
    moveTo(step->meterTopLeft);
    if (!m_hostWindow || !m_settings.WindowLocked || !step->host)
        return;
    const Rect &host = *step->host;
    m_services.moveWindow(m_hostWindow, {host.x, host.y, host.right(), host.bottom()});
}

void MeterController::gaugeReleased()
{
    if (m_drag.Release())
        updateHostOffset();
}

// Without a host window to measure, the offset stays as it was.
void MeterController::updateHostOffset()
{
    if (const auto host = m_services.windowRect(m_hostWindow))
        m_settings.HostOffset =
            meter::HostOffset({host->left, host->top}, m_window.windowPosition());
}

} // namespace dialora
