#pragma once

#include "platform/DesktopServices.h"

#include <QObject>
#include <QPoint>

#include <xcb/record.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace dialora {

// Watches the mouse events of the whole desktop, with where the pointer was at each, through
// the X server's recording of device events, and hands each on as a mouse message number and
// event parameter. Recording takes nothing away from other programs, also not while a window
// manager holds a grab during a title-bar drag: the mouse works on as before. Only pointer
// events are recorded, never keys.
//
// Motion is recorded only while a button is held: nothing the meter does depends on the
// pointer wandering with no button down, and that is most of the desktop's mouse events.
// Motion that went unrecorded is made up for: a button event that happens elsewhere than the
// last event told is preceded by a move to where it happened.
class X11MouseHook final : public QObject
{
public:
    // Nothing when the display cannot be opened or does not record device events.
    static std::unique_ptr<X11MouseHook> open(const QByteArray &displayName);
    ~X11MouseHook() override;

    // `hook` is called for each event, `batchRead` once after the events read together.
    void setHook(DesktopServices::MouseHook hook, std::function<void()> batchRead)
    {
        m_hook = std::move(hook);
        m_batchRead = std::move(batchRead);
    }

    // Hands on every event that has reached this program so far.
    void readEvents();

private:
    X11MouseHook(xcb_connection_t *control, xcb_connection_t *data, xcb_record_context_t context,
                 unsigned int recordingSequence);
    void handleRecordedEvent(const uint8_t *event);
    void recordMotion(bool on);
    void hookMouse(quint32 message, QPoint position);

    // The recording is asked for and changed on one connection; its data comes on the other,
    // which carries nothing else.
    xcb_connection_t *const m_control;
    xcb_connection_t *const m_data;
    const xcb_record_context_t m_context;
    // Every recorded batch is a reply to the one request that started the recording.
    const unsigned int m_recordingSequence;
    QSocketNotifier *m_notifier;
    DesktopServices::MouseHook m_hook;
    std::function<void()> m_batchRead;
    int m_buttonsHeld = 0;
    QPoint m_lastPosition;
};

} // namespace dialora
