// Cost of one paint of the S-meter face as replies arrive (the needle and the status line
// change between paints), at the design size and at the largest size the stepped resizing
// allows: drawn anew; drawn from the composed face while the status line alternates between
// two texts, as it does for a level hovering about a value; drawn from the composed face with
// a status text not shown lately; and, for scale, the blit of the finished frame. All land on
// a premultiplied ARGB32 surface, the window system's backing-store format, each through one
// painter. CPU time is the process's, so fills that the raster engine hands to its worker
// threads count. Ends with the ratios of the paints from the composed face to the blit.
#include "controls/KemSMeter.h"
#include "gauge/GaugeText.h"
#include "gauge/SMeterFace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using dialora::TKemSMeter;

constexpr int kDesignStep = 0;
constexpr int kLargestStep = dialora::kMaxSizeStep;

QImage surfaceFor(const TKemSMeter &gauge)
{
    QImage image(gauge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The main window's gauge as it runs at `sizeStep`.
void startRunning(TKemSMeter &gauge, int sizeStep)
{
    dialora::ApplySMeterFace(gauge);
    gauge.ComputesXFactors();
    gauge.ResizeWin(sizeStep);
    gauge.BaseSettings()->SetEdgePenLineJoin(false);
    gauge.Neddle2()->SetValue(64);
}

// One reply's worth of change: the level needle and the status line alternate.
void nextReply(TKemSMeter &gauge, bool odd)
{
    gauge.Neddle1()->SetValue(odd ? 40 : 41);
    gauge.Scale()->Text3()->SetValue(odd ? "S7 -85.0 dBm" : "S7 -84.0 dBm");
}

// A reply whose status line was not shown lately: the level climbs by a tenth of a dB.
void newReply(TKemSMeter &gauge, int count)
{
    gauge.Neddle1()->SetValue(count % 2 ? 40 : 41);
    gauge.Scale()->Text3()->SetValue(
        QStringLiteral("S7 %1 dBm").arg(-100.0 + (count % 900) / 10.0, 0, 'f', 1).toStdString());
}

void setLabel(benchmark::State &state, const TKemSMeter &gauge)
{
    state.SetLabel(QStringLiteral("%1x%2").arg(gauge.width()).arg(gauge.height()).toStdString());
}

enum class Texts { Alternating, New };

void paint(benchmark::State &state, int sizeStep, bool faceCached, Texts texts = Texts::Alternating)
{
    TKemSMeter gauge;
    startRunning(gauge, sizeStep);
    gauge.SetFaceCached(faceCached);
    QImage surface = surfaceFor(gauge);
    int count = 0;
    for (auto _ : state) {
        if (texts == Texts::New)
            newReply(gauge, ++count);
        else
            nextReply(gauge, ++count % 2);
        QPainter painter(&surface);
        gauge.PaintOn(painter);
    }
    if (faceCached && !gauge.PaintedFromFace())
        state.SkipWithError("the face was not reused");
    setLabel(state, gauge);
}

void BM_FullPaint(benchmark::State &state, int sizeStep)
{
    paint(state, sizeStep, false);
}

void BM_CachedPaint(benchmark::State &state, int sizeStep)
{
    paint(state, sizeStep, true);
}

void BM_CachedPaintNewText(benchmark::State &state, int sizeStep)
{
    paint(state, sizeStep, true, Texts::New);
}

void BM_Blit(benchmark::State &state, int sizeStep)
{
    TKemSMeter gauge;
    startRunning(gauge, sizeStep);
    QImage frame = surfaceFor(gauge);
    {
        QPainter painter(&frame);
        gauge.PaintOn(painter);
    }
    QImage surface = surfaceFor(gauge);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(0, 0, frame);
    }
    setLabel(state, gauge);
}

BENCHMARK_CAPTURE(BM_FullPaint, design, kDesignStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedPaint, design, kDesignStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedPaintNewText, design, kDesignStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Blit, design, kDesignStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullPaint, largest, kLargestStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedPaint, largest, kLargestStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedPaintNewText, largest, kLargestStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Blit, largest, kLargestStep)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The console report, then the ratio of a paint from the composed face to the blit, per size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                m_cpu[run.benchmark_name()] = run.GetAdjustedCPUTime() * 1e6
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *size : {"design", "largest"}) {
            const auto time = [&](const char *what) {
                const auto found = m_cpu.find(std::string(what) + "/" + size + "/process_time");
                return found == m_cpu.end() ? 0.0 : found->second;
            };
            const double full = time("BM_FullPaint");
            const double cached = time("BM_CachedPaint");
            const double newText = time("BM_CachedPaintNewText");
            const double blit = time("BM_Blit");
            if (cached > 0 && blit > 0)
                std::printf("%-8s full %.1f us, from the face %.1f us (a new status text "
                            "%.1f us), blit %.1f us: face / blit = %.1f (new text %.1f), "
                            "full / face = %.1f\n",
                            size, full, cached, newText, blit, cached / blit, newText / blit,
                            full / cached);
        }
    }

private:
    std::map<std::string, double> m_cpu; // microseconds
};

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
