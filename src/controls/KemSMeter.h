#pragma once

#include "gauge/SMeterGauge.h"

#include <QWidget>

class QPainter;

namespace dialora {

// The analogue meter as a Qt control: the gauge (TSMeterGauge) with the widget's size, painted
// in the widget's paint events, its repaints in the widget's update cycle and its receiver
// number announced by changed().
class TKemSMeter : public QWidget, public TSMeterGauge
{
    Q_OBJECT

public:
    explicit TKemSMeter(QWidget *parent = nullptr);
    ~TKemSMeter() override;

    // Paints the gauge with `painter`, as the gauge paints itself on its parent.
    void PaintOn(QPainter &painter);

    Size GaugeSize() const override;
    void ResizeGauge(Size size) override;
    void SetHint(const std::string &hint) override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void Invalidate() override;
    void QueueLookCheck() override;
    void IdxChanged() override;
};

} // namespace dialora
