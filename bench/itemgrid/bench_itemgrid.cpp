// The item grid of a 10,000-item class on the demo catalogue at that scale (denser rules: a
// platform pick eliminates a third of each class), engine in process: opening the window (its rows
// read as far as they are shown) and picks from it with the grid open, a different row each time.
// Beside the pick, the engine's share of the same picks: their recorded commands sent again to
// the engine with no views behind it. Then a Find that walks every row to a hit on the last.

#include "bench/ProgramBench.h"
#include "bench/program/VariedPicks.h"
#include "core/forms/HBEFront1.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmItemGrid.h"
#include "core/forms/frmWindow.h"
#include "core/tests/WindowKit.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/RowBuffer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Scale = 10000;
const QString ClassName = QStringLiteral("Systems");

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The Solutions window and the index of the class's pop-up box on it.
bool findDropControl(qint16* window, qint16* control)
{
    for (qint16 w = 0; w < core::model().ModelWindowCount; ++w) {
        const core::ModelWindow& model = core::model().ModelWindows[size_t(w)];
        for (qint16 c = 0; c < model.ControlCount; ++c) {
            const core::WindowControl& wc = model.Controls[size_t(c)];
            if (wc.Name == ClassName && wc.ControlType == QLatin1String("ctrl3")) {
                *window = w;
                *control = c;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::startOnInstall(dir.path(), Scale))
        return 1;
    qint16 window = 0;
    qint16 control = 0;
    if (!findDropControl(&window, &control)) {
        std::fprintf(stderr, "no drop box for %s\n", qPrintable(ClassName));
        return 1;
    }
    core::frmWindow::form()->BuildWindow(window);
    settle();

    kit::EngineTap& tap = kit::EngineTap::install();
    constexpr int WarmUp = 2;
    constexpr int Runs = 15;
    std::vector<double> opens;
    std::vector<double> picks;
    std::vector<double> rows;
    std::vector<double> refreshes;
    std::vector<QStringList> sent;
    int rowsRead = 0;
    int rowsShown = 0;
    for (int run = 0; run < WarmUp + Runs; ++run) {
        core::session().CurrentWindowIx = window;
        core::session().DropControlIx = control;
        QElapsedTimer timer;
        timer.start();
        QPointer<core::frmItemGrid> grid = core::frmItemGrid::OpenItemGrid();
        if (!grid) {
            std::fprintf(stderr, "the item grid did not open\n");
            return 1;
        }
        int read = 0;
        QObject::connect(grid->SSDBGrid1, &platform::DataGrid::unboundRead, grid,
                         [&read](platform::RowBuffer* buffer, const QVariant&, bool) { read += buffer->returnedRowCount(); });
        settle();
        opens.push_back(bench::milliseconds(timer));
        rowsRead = read;
        rowsShown = grid->SSDBGrid1->visibleRows();

        // The grid's own refresh, as every pick runs it on every open grid.
        timer.restart();
        grid->UpdateGridState();
        settle();
        refreshes.push_back(bench::milliseconds(timer));

        // A pick from the grid, a different row each time, scrolled into view first as a user
        // does: the engine, the whole cascade with this grid open; the single-select window
        // closes at its end.
        const int row = 1 + (run * 997) % (Scale - 1);
        grid->SSDBGrid1->setFirstRow(row);
        settle();
        grid->SSDBGrid1->setRow(row);
        settle();
        tap.clear();
        timer.restart();
        grid->SSDBGrid1_BtnClick();
        picks.push_back(bench::milliseconds(timer));
        sent.push_back(tap.commands());
        timer.restart();
        settle();
        rows.push_back(bench::milliseconds(timer));
        if (grid)
            grid->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Find on a freshly read grid: the part number of the last row, so the walk reads and
    // examines every row of the class before its hit.
    std::vector<double> finds;
    int walked = 0; // rows the Find examined
    {
        core::session().CurrentWindowIx = window;
        core::session().DropControlIx = control;
        QPointer<core::frmItemGrid> grid = core::frmItemGrid::OpenItemGrid();
        if (!grid) {
            std::fprintf(stderr, "the item grid did not open for Find\n");
            return 1;
        }
        settle();
        const int partNo = grid->PartNoCol();
        for (int col = 0; col < grid->SSDBGrid1->columnCount(); ++col)
            grid->SSDBGrid1->column(col)->setSelected(col == partNo);
        const int last = grid->SSDBGrid1->rows() - 1;
        const QString query = grid->SSDBGrid1->column(partNo)->cellValue(last).toString();
        for (int run = 0; run < WarmUp + Runs && grid; ++run) {
            grid->RebindGrid();
            settle();
            grid->Text_Query->setText(query);
            QElapsedTimer timer;
            timer.start();
            grid->Command_Find_Click();
            finds.push_back(bench::milliseconds(timer));
            if (grid->SSDBGrid1->row() != last) {
                std::fprintf(stderr, "Find ended on row %d, not %d\n", grid->SSDBGrid1->row(), last);
                return 1;
            }
            walked = last + 1;
            settle();
        }
        if (grid)
            grid->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const std::vector<double> engine = bench::replayOnProgramEngine(sent);
    bench::stopProgram();

    const double open = bench::median(bench::counted(opens, WarmUp));
    const double refresh = bench::median(bench::counted(refreshes, WarmUp));
    const double pick = bench::median(bench::counted(picks, WarmUp));
    const double share = bench::median(bench::counted(engine, WarmUp));
    bench::line("item_grid_open_10000", open, "ms", QStringLiteral("<= 300 ms"), open <= 300.0);
    bench::line("item_grid_refresh_after_a_pick_10000", refresh, "ms", QStringLiteral("<= 50 ms"), refresh <= 50.0);
    bench::line("item_grid_pick_cascade_median_10000", pick, "ms", QStringLiteral("<= 15 ms"), pick <= 15.0);
    bench::reference("item_grid_pick_engine_share_median_10000", share, "ms",
                     QStringLiteral("the same picks' commands sent to the engine with no views"));
    bench::reference("item_grid_pick_then_rows_median_10000", bench::median(bench::counted(rows, WarmUp)), "ms",
                     QStringLiteral("the grids reading and styling the rows they show after the pick"));
    bench::line("item_grid_rows_read_to_show_the_window", rowsRead, "rows",
                QStringLiteral("no more than the rows shown + 20"), rowsRead <= rowsShown + 20);
    const double find = bench::median(bench::counted(finds, WarmUp));
    if (walked != Scale) {
        std::fprintf(stderr, "Find walked %d rows, not %d\n", walked, Scale);
        return 1;
    }
    bench::line("item_grid_find_walking_10000_rows", find, "ms", QStringLiteral("<= 100 ms"), find <= 100.0);
    return 0;
}
