#pragma once
// The host's main window: shows per receiver the simulated level and the tuned frequency, the
// listen address and port, the fault mode and the number of connections.

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QTimer;

namespace obrin {

class HostServer;

class HostWindow : public QWidget
{
    Q_OBJECT
public:
    HostWindow(HostServer &server, const QString &title, QWidget *parent = nullptr);

signals:
    // Emitted once, when the window is painted for the first time (it is on screen).
    void firstPainted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    struct ReceiverRow {
        QLabel *level = nullptr;
        QProgressBar *bar = nullptr;
        QLabel *frequency = nullptr;
    };

    HostServer &m_server;
    std::array<ReceiverRow, 4> m_rows;
    QLabel *m_listen = nullptr;
    QLabel *m_fault = nullptr;
    QLabel *m_connections = nullptr;
    QLabel *m_levelSource = nullptr;
    QTimer *m_timer = nullptr;
    bool m_painted = false;
};

} // namespace obrin
