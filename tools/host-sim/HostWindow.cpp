/*
 * Builds the status window and keeps it current. The constructor lays out a heading, then a grid
 * with one row per receiver (level text, level bar, frequency), a separator and four status lines.
 * refresh() asks describeHost for a HostStatus snapshot and copies its texts into the widgets. It
 * runs every 200 ms and whenever the server reports a change of connections. paintEvent emits
 * firstPainted once, on the first paint.
 */
#include "HostWindow.h"

#include "HostOptions.h"
#include "HostServer.h"
#include "HostStatus.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace obrin {

HostWindow::HostWindow(HostServer &server, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_server(server)
{
    setWindowTitle(title);
    // The object name stays fixed, whatever title is given.
    setObjectName(QStringLiteral("ObrinRGXWindow"));

    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(QString::fromLatin1(kWindowHeading), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<b>Receiver</b>"), this), 0, 0);
    // The Level heading spans columns 1 and 2, over both the level text and its bar.
    grid->addWidget(new QLabel(QStringLiteral("<b>Level</b>"), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("<b>Frequency</b>"), this), 0, 3);
    for (int i = 0; i < 4; ++i) {
        ReceiverRow &row = m_rows[i];
        grid->addWidget(new QLabel(QStringLiteral("Rx%1").arg(i + 1), this), i + 1, 0);
        row.level = new QLabel(this);
        row.level->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The minimum width fits the widest level text, so the column keeps its width as values
        // change.
        row.level->setMinimumWidth(
            row.level->fontMetrics().horizontalAdvance(QStringLiteral("-000.0 dBm ")));
        grid->addWidget(row.level, i + 1, 1);
        row.bar = new QProgressBar(this);
        // The range 0..1000 maps the status fraction to per mille: a fraction of 0.4567 gives
        // lround(456.7) = 457.
        row.bar->setRange(0, 1000);
        row.bar->setTextVisible(false);
        row.bar->setMaximumHeight(12);
        grid->addWidget(row.bar, i + 1, 2);
        row.frequency = new QLabel(this);
        row.frequency->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(row.frequency, i + 1, 3);
    }
    // Only the bar column stretches, so extra width goes to the bars.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_listen = new QLabel(this);
    m_levelSource = new QLabel(this);
    m_fault = new QLabel(this);
    m_connections = new QLabel(this);
    for (QLabel *label : {m_listen, m_levelSource, m_fault, m_connections})
        layout->addWidget(label);
    layout->addStretch(1);

    resize(kDefaultWidth, kDefaultHeight);

    m_timer = new QTimer(this);
    // Levels drift over time, so the window is redrawn every 200 ms even without events.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &HostWindow::refresh);
    m_timer->start();
    connect(&m_server, &HostServer::stateChanged, this, &HostWindow::refresh);
    refresh();
}

void HostWindow::refresh()
{
    const HostStatus status =
        describeHost(m_server.state(), endpointText(m_server.address(), m_server.port()));
    // m_rows holds four rows, so the status must not list more than four receivers.
    for (std::size_t i = 0; i < status.receivers.size(); ++i) {
        const ReceiverStatus &receiver = status.receivers[i];
        m_rows[i].level->setText(QString::fromStdString(receiver.level));
        m_rows[i].bar->setValue(static_cast<int>(std::lround(receiver.barFraction * 1000.0)));
        m_rows[i].frequency->setText(QString::fromStdString(receiver.frequency));
    }
    m_listen->setText(QString::fromStdString(status.listening));
    m_levelSource->setText(QString::fromStdString(status.levelSource));
    m_fault->setText(QString::fromStdString(status.fault));
    m_connections->setText(QString::fromStdString(status.connections));
}

void HostWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // m_painted limits the signal to the first paint; later repaints emit nothing.
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
}

} // namespace obrin
