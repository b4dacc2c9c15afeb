/*
 * Bridges the gauge to Qt: each paint wraps the widget's QPainter in a GpGraphics handle for the
 * gauge to draw on, and the gauge's size, repaint, deferred look check, change notice and hint
 * become widget calls.
 */
#include "controls/KemSMeter.h"

#include "platform/qt/QPainterGdip.h"

#include <QPaintEvent>
#include <QPainter>

namespace dialora {

TKemSMeter::TKemSMeter(QWidget *parent)
    : QWidget(parent)
{
}

TKemSMeter::~TKemSMeter() = default;

void TKemSMeter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    GdipPtr<GpGraphics> graphics;
    GdipCreateFromHDC(&painter, graphics);
    // The flag is true when this paint covers the whole visible part of the widget, nothing
    // visible lying outside the repainted region.
    PaintWindow(graphics.get(), visibleRegion().subtracted(event->region()).isEmpty());
}

void TKemSMeter::PaintOn(QPainter &painter)
{
    GdipPtr<GpGraphics> graphics;
    GdipCreateFromHDC(&painter, graphics);
    Paint(graphics.get());
}

Size TKemSMeter::GaugeSize() const
{
    return {width(), height()};
}

void TKemSMeter::ResizeGauge(Size size)
{
    resize(size.width, size.height);
}

void TKemSMeter::Invalidate()
{
    update();
}

void TKemSMeter::QueueLookCheck()
{
    // Queued, so the check runs later from the event loop, not inside the current call.
    QMetaObject::invokeMethod(
        this, [this] { CheckPaintedLook(); }, Qt::QueuedConnection);
}

void TKemSMeter::IdxChanged()
{
    emit changed();
}

void TKemSMeter::SetHint(const std::string &hint)
{
    setToolTip(QString::fromStdString(hint));
}

} // namespace dialora
