#pragma once

#include "platform/DesktopServices.h"

#include <QObject>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;

namespace dialora {

// Watches every mouse event of the desktop through XInput 2 raw events on a connection of its
// own, and hands each on as a mouse message number. Raw events carry no position and take
// nothing away from other programs: the mouse works on as before. Version 2.2 is asked for
// because with 2.0 nothing arrives while a window manager holds its grab during a title-bar
// drag.
class X11MouseHook final : public QObject
{
public:
    // Nothing when the display or its XInput 2.2 cannot be used.
    static std::unique_ptr<X11MouseHook> open(const QByteArray &displayName);
    ~X11MouseHook() override;

    void setHook(DesktopServices::MouseHook hook) { m_hook = std::move(hook); }

private:
    X11MouseHook(xcb_connection_t *connection, uint8_t inputOpcode);
    void readEvents();
    void handle(const xcb_generic_event_t &event);

    xcb_connection_t *const m_connection;
    const uint8_t m_inputOpcode;
    QSocketNotifier *m_notifier;
    DesktopServices::MouseHook m_hook;
};

} // namespace dialora
