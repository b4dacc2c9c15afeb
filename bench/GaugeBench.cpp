// Time of one full paint of the S-meter face (background, arc, two bands, 16 ticks with
// numbers, five labels, two needles, frame) into an ARGB32 image, at the design size and at
// the largest size the stepped resizing allows.
#include "gauge/GaugeText.h"
#include "gauge/KemSMeter.h"
#include "gauge/SMeterFace.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using dialora::TKemSMeter;

void paintFace(benchmark::State &state, int sizeStep)
{
    TKemSMeter gauge;
    dialora::ApplySMeterFace(gauge);
    gauge.ComputesXFactors();
    gauge.ResizeWin(sizeStep);
    gauge.Neddle1()->SetValue(40);
    gauge.Neddle2()->SetValue(64);
    QImage image(gauge.size(), QImage::Format_ARGB32);
    for (auto _ : state) {
        gauge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(gauge.width()).arg(gauge.height()).toStdString());
}

void BM_PaintFaceDesignSize(benchmark::State &state)
{
    paintFace(state, 0);
}
BENCHMARK(BM_PaintFaceDesignSize)->Unit(benchmark::kMicrosecond);

void BM_PaintFaceLargestSize(benchmark::State &state)
{
    paintFace(state, TKemSMeter::kMaxHeight - 105);
}
BENCHMARK(BM_PaintFaceLargestSize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dialora::RegisterGaugeFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
