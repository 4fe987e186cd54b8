// A pick and its whole refresh cascade, engine in process, on the demo and on the demo catalogue
// with 1,000, 10,000 and 30,000 items in every priced class (denser rules: a platform pick
// eliminates a third of each class). The picks go to different rows and windows in turn. Beside
// each figure, the engine's share of the same picks: their recorded commands sent again to the
// engine with no views behind it.

#include "bench/ProgramBench.h"
#include "bench/program/VariedPicks.h"
#include "core/forms/HBEFront1.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Scale {
    int items;
    int picks;
    double targetMs; // 0: no target, the figure is printed for the scaling line
};

struct Figures {
    double pick = 0;
    double engine = 0;
};

QString targetText(double ms)
{
    return QStringLiteral("<= %1 ms").arg(ms);
}

QString label(int items)
{
    return items == 0 ? QStringLiteral("demo") : QString::number(items);
}

bool measure(const Scale& scale, Figures* figures)
{
    QTemporaryDir dir;
    if (!bench::startOnInstall(dir.path(), scale.items))
        return false;
    core::HBEFront1::instance()->resize(1280, 900);
    const bench::PickRun run = bench::runVariedPicks(scale.picks, 13u + unsigned(scale.items));
    const std::vector<double> engine = bench::replayOnProgramEngine(run.sent);
    bench::stopProgram();
    if (run.pickMs.size() <= size_t(run.warmUp)) {
        std::fprintf(stderr, "no picks could be made at %s\n", qPrintable(label(scale.items)));
        return false;
    }

    const QString name = label(scale.items);
    figures->pick = bench::median(bench::counted(run.pickMs, run.warmUp));
    figures->engine = bench::median(bench::counted(engine, run.warmUp));
    std::vector<double> whole;
    std::vector<double> commands;
    for (size_t i = size_t(run.warmUp); i < run.pickMs.size(); ++i) {
        whole.push_back(run.pickMs[i] + run.rowsMs[i]);
        commands.push_back(double(run.sent[i].size()));
    }
    const QByteArray pickName = ("pick_cascade_median_" + name).toUtf8();
    if (scale.targetMs > 0)
        bench::line(pickName, figures->pick, "ms", targetText(scale.targetMs), figures->pick <= scale.targetMs);
    else
        bench::reference(pickName, figures->pick, "ms", QStringLiteral("for the scaling line"));
    bench::reference(("engine_share_median_" + name).toUtf8(), figures->engine, "ms",
                     QStringLiteral("the same picks' commands sent to the engine with no views"));
    bench::reference(("program_own_part_median_" + name).toUtf8(), figures->pick - figures->engine, "ms",
                     QStringLiteral("the pick less the engine's share; no more than the engine's share: %1")
                         .arg(figures->pick - figures->engine <= figures->engine ? QStringLiteral("yes")
                                                                                  : QStringLiteral("no")));
    bench::reference(("pick_cascade_and_grid_rows_median_" + name).toUtf8(), bench::median(whole), "ms",
                     QStringLiteral("then the grids read and style the rows they show"));
    bench::reference(("engine_commands_per_pick_" + name).toUtf8(), bench::median(commands), "commands",
                     QStringLiteral("%1 picks after %2 to warm up").arg(whole.size()).arg(run.warmUp));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const Scale scales[] = {{0, 60, 1.0}, {1000, 40, 0}, {10000, 30, 8.0}, {30000, 20, 25.0}};
    Figures figures[4];
    for (int s = 0; s < 4; ++s) {
        if (!measure(scales[s], &figures[s]))
            return 1;
    }
    std::printf("pick_cascade_scaling: 1000 %.2f ms, 10000 %.2f ms, 30000 %.2f ms; %.3f ms per 1000 items from 1000 "
                "to 10000, %.3f from 10000 to 30000 (reference)\n",
                figures[1].pick, figures[2].pick, figures[3].pick, (figures[2].pick - figures[1].pick) / 9.0,
                (figures[3].pick - figures[2].pick) / 20.0);
    return 0;
}
