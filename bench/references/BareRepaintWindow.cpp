// The floor of showing the meter, for scripts/measure.sh to compare the meter with: a bare
// window of the meter's size that puts a ready picture on the screen so many times a second,
// or never.
//
//     bare_repaint_window [REPAINTS_PER_SECOND]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class ReadyPicture : public QWidget
{
public:
    ReadyPicture()
        : m_picture(263, 104, QImage::Format_RGB32)
    {
        m_picture.fill(Qt::black);
        setWindowFlags(Qt::FramelessWindowHint);
        setFixedSize(m_picture.size());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int perSecond = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    ReadyPicture window;
    window.show();
    QTimer repaints;
    QObject::connect(&repaints, &QTimer::timeout, &window, [&window] { window.update(); });
    if (perSecond > 0)
        repaints.start(1000 / perSecond);
    return application.exec();
}
