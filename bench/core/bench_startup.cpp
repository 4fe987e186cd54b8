// Start-up until the program is ready for input, seen from outside as a user sees it: the
// program `vantor` started as a user starts it on a demo installation (the demo with its loading
// display, and the demo catalogue at 1,000, 10,000 and 30,000 items per priced class), on an X
// server of the benchmark's own, ready at the last moment its main thread is busy before a quiet
// spell (ReadyProbe.h). Beside the demo, in turn with it, a bare Qt Widgets window measured the
// same way: the demo's runs and the bare window's alternate, so a change of the machine's load
// reaches both, and their ratio is taken pair by pair.

#include "bench/ProgramBench.h"
#include "bench/core/ReadyProbe.h"
#include "demo/Catalogue.h"
#include "demo/Demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Scale {
    int items;
    int runs;
    double targetMs; // 0: none
};

struct Figures {
    std::vector<double> ms;
    std::vector<double> peakMb;
};

bench::Launch programOn(const QString& dir)
{
    const demo::DemoLayout layout(dir);
    bench::Launch launch;
    launch.program = QDir(bench::binDir()).filePath(QStringLiteral("vantor"));
    launch.workingDirectory = dir;
    launch.environment = QProcessEnvironment::systemEnvironment();
    launch.environment.insert(QStringLiteral("VANTOR_INI"), layout.iniFile);
    launch.environment.insert(QStringLiteral("VANTOR_REGISTRY"), layout.registryFile);
    launch.environment.insert(QStringLiteral("WINDIR"), layout.windowsDir);
    return launch;
}

bench::Launch bareWindow()
{
    bench::Launch launch;
    launch.program = QDir(bench::binDir()).filePath(QStringLiteral("bench_bare_window"));
    launch.workingDirectory = QDir::currentPath();
    launch.environment = QProcessEnvironment::systemEnvironment();
    return launch;
}

bool runOnce(bench::ReadyProbe& probe, const bench::Launch& launch, Figures* figures)
{
    const bench::ReadyRun run = probe.run(launch);
    if (run.ms < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(run.failure));
        return false;
    }
    if (figures) {
        figures->ms.push_back(run.ms);
        figures->peakMb.push_back(run.peakMb);
    }
    return true;
}

int itemRows(int scale)
{
    int rows = 0;
    for (const demo::Control& control : demo::buildCatalogue(scale).controls)
        rows += int(control.items.size());
    return rows;
}

QString label(int items)
{
    return items == 0 ? QStringLiteral("demo") : QStringLiteral("%1_items").arg(items);
}

void spread(const QString& name, const std::vector<double>& values, const char* unit)
{
    const double low = bench::quantile(values, 0.25);
    const double high = bench::quantile(values, 0.75);
    bench::reference((name + QStringLiteral("_spread")).toUtf8(), high - low, unit,
                     QStringLiteral("interquartile range of %1 runs, %2 to %3")
                         .arg(values.size())
                         .arg(low, 0, 'f', low < 10 ? 3 : 1)
                         .arg(high, 0, 'f', high < 10 ? 3 : 1));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    bench::VirtualScreen screen;
    bench::ReadyProbe probe(screen);
    if (!probe.ok()) {
        std::fprintf(stderr, "bench_core_startup: %s\n", qPrintable(probe.error()));
        return 1;
    }
    const Scale scales[] = {{0, 9, 0}, {1000, 5, 0}, {10000, 5, 300}, {30000, 7, 400}};
    double readyMs[4] = {};
    double peakMb = 0;
    for (int s = 0; s < 4; ++s) {
        QTemporaryDir dir;
        QString error;
        if (!demo::writeDemo(dir.path(), scales[s].items, bench::binDir(), &error)) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            return 1;
        }
        const bench::Launch program = programOn(dir.path());
        const bool withBare = scales[s].items == 0;
        // Warm-up: the files in the page cache, as after an earlier start.
        if (!runOnce(probe, program, nullptr) || (withBare && !runOnce(probe, bareWindow(), nullptr)))
            return 1;
        Figures figures;
        Figures bare;
        for (int run = 0; run < scales[s].runs; ++run) {
            if (!runOnce(probe, program, &figures) || (withBare && !runOnce(probe, bareWindow(), &bare)))
                return 1;
        }
        readyMs[s] = bench::median(figures.ms);
        const QString name = QStringLiteral("ready_for_input_") + label(scales[s].items);
        if (withBare) {
            std::vector<double> ratios;
            for (size_t i = 0; i < figures.ms.size(); ++i)
                ratios.push_back(figures.ms[i] / bare.ms[i]);
            const double ratio = bench::median(ratios);
            const double bareMs = bench::median(bare.ms);
            bench::line(name.toUtf8(), readyMs[s], "ms",
                        QStringLiteral("<= 2 x the bare window, run by run: the ratio below"), ratio <= 2.0);
            spread(name, figures.ms, "ms");
            bench::reference("ready_bare_qt_window", bareMs, "ms",
                             QStringLiteral("a main window with a menu bar, two tool bars, a tree and a status bar, "
                                            "%1 runs in turn with the demo's")
                                 .arg(bare.ms.size()));
            spread(QStringLiteral("ready_bare_qt_window"), bare.ms, "ms");
            bench::line("ready_ratio_demo_to_bare", ratio, "", QStringLiteral("<= 2.0, the median of %1 pairs").arg(ratios.size()),
                        ratio <= 2.0);
            bench::reference("peak_rss_when_ready_bare_qt_window", bench::median(bare.peakMb), "MB",
                             QStringLiteral("VmHWM at ready"));
        } else if (scales[s].targetMs > 0) {
            bench::line(name.toUtf8(), readyMs[s], "ms", QStringLiteral("<= %1 ms from process start").arg(scales[s].targetMs),
                        readyMs[s] <= scales[s].targetMs);
            spread(name, figures.ms, "ms");
        } else {
            bench::reference(name.toUtf8(), readyMs[s], "ms", QStringLiteral("for the slope"));
        }
        peakMb = bench::median(figures.peakMb);
        bench::reference(("peak_rss_when_ready_" + label(scales[s].items)).toUtf8(), peakMb, "MB",
                         QStringLiteral("VmHWM at ready"));
    }
    bench::line("peak_rss_when_ready_30000_target", peakMb, "MB", QStringLiteral("<= 200 MB"), peakMb <= 200);
    const int rows[4] = {itemRows(0), itemRows(1000), itemRows(10000), itemRows(30000)};
    const auto slope = [&](int from, int to) { return (readyMs[to] - readyMs[from]) / ((rows[to] - rows[from]) / 1000.0); };
    bench::reference("ready_slope_demo_to_10000", slope(0, 2), "ms per 1000 rows",
                     QStringLiteral("item rows of the lists: %1 on the demo").arg(rows[0]));
    bench::reference("ready_slope_10000_to_30000", slope(2, 3), "ms per 1000 rows",
                     QStringLiteral("linear when close to the one before"));
    return 0;
}
