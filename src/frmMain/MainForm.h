#pragma once

#include "controller/MeterController.h"
#include "controller/MeterWindow.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QMenu;

namespace dialora {

class TClientSocket;
class TKemSMeter;

// The meter's Qt window: borderless, filled by the gauge, with the popup menu a right click
// opens. It is the MeterController's window on Linux: it hands the controller the user's,
// the socket's and the timers' events, and does what the controller asks of a window.
class TMainForm : public QWidget, public MeterWindow
{
    Q_OBJECT

public:
    // Runs the start-up; throws StartupAborted when the host is not running or too many
    // copies run.
    explicit TMainForm(DesktopServices &services, QWidget *parent = nullptr);
    ~TMainForm() override;

    MeterController &controller() { return *m_controller; }
    TKemSMeter &gauge() { return *m_gauge; }
    LinkSocket &socket();
    QMenu *popupMenu() const { return m_popupMenu; }
    QAction *menuAction(MenuItem item) const { return m_menuActions.at(item); }
    QTimer &timer(MeterTimer timer) { return timer == MeterTimer::Tick ? m_tick : m_unasked; }

    // The dialog the Setup command shows; the close lets go of it.
    void setSetupDialog(QDialog *dialog) { m_setupDialog = dialog; }

    // Closes the meter where nobody may answer a box (a termination signal): a save error goes
    // to the standard error instead, and the close goes on.
    void CloseUnattended();
    // Stops the link and saves the settings, as the close does, without touching the display,
    // which is gone; a save error goes to the standard error. Does nothing once the close has
    // saved.
    void SaveWithoutDisplay() { m_controller->saveWithoutDisplay(); }

    // MeterWindow.
    Point windowPosition() const override { return {x(), y()}; }
    void moveWindow(Point topLeft) override { move(topLeft.x, topLeft.y); }
    Size windowSize() const override { return {width(), height()}; }
    void resizeWindow(Size size) override { resize(size.width, size.height); }
    void setCaption(const std::string &caption) override;
    void setStayOnTop(bool on) override;
    void minimizeWindow() override { showMinimized(); }
    void closeWindow() override { close(); }
    void setMenuItem(MenuItem item, std::string_view caption, bool checked) override;
    void runTimer(MeterTimer timer, int intervalMs) override;
    void stopTimer(MeterTimer timer) override { this->timer(timer).stop(); }
    bool timerActive(MeterTimer timer) const override;
    void runSetupDialog() override;
    void reportError(const std::exception_ptr &error) override;
    void replyShown(link::ReplyKind kind) override { emit replyHandled(kind); }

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
    void ConfigureWindow();
    void ConfigureMenu();
    void ConfigureTimers();

    TKemSMeter *m_gauge = nullptr;
    std::unique_ptr<TClientSocket> m_socket;
    QMenu *m_popupMenu = nullptr;
    std::map<MenuItem, QAction *> m_menuActions;
    QDialog *m_setupDialog = nullptr;
    QTimer m_tick;
    QTimer m_unasked;
    bool m_closeUnattended = false;
    std::optional<MeterController> m_controller;
};

} // namespace dialora
