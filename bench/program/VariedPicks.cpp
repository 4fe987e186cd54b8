#include "bench/program/VariedPicks.h"

#include "bench/ProgramBench.h"
#include "core/model/EngineCommands.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmWindow.h"
#include "core/tests/WindowKit.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/PictureButton.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <random>

namespace bench {

namespace {

// A place a pick is made: the option buttons of a window (grid 0) or one of its option grids.
struct PickPlace {
    qint16 window = 0;
    int grid = 0;
};

void settleRows()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

void showWindow(qint16 w)
{
    if (core::session().CurrentWindowIx == w)
        return;
    core::frmWindow::form()->BuildWindow(w);
    settleRows();
}

std::vector<PickPlace> pickPlaces()
{
    std::vector<PickPlace> places;
    for (qint16 w = 0; w < core::model().ModelWindowCount; ++w) {
        showWindow(w);
        if (core::frmWindow::loaded()->OptionButtonsUsed > 0)
            places.push_back({w, 0});
        for (int g = 1; g <= core::frmWindow::loaded()->GridsUsed; ++g)
            places.push_back({w, g});
    }
    return places;
}

// The widget and point a click on the place lands on, the row scrolled into view first.
bool aim(const PickPlace& place, std::mt19937& rows, QWidget** target, QPoint* point)
{
    showWindow(place.window);
    core::frmWindow* form = core::frmWindow::loaded();
    if (!form)
        return false;
    if (place.grid == 0) {
        const int b = 1 + int(rows() % unsigned(core::frmWindow::loaded()->OptionButtonsUsed));
        *target = form->Command_Option[size_t(b)];
        *point = (*target)->rect().center();
        return true;
    }
    platform::DataGrid* grid = form->grdOption[size_t(place.grid)];
    auto* view = grid->findChild<QTableView*>();
    if (!view || grid->rows() <= 0)
        return false;
    const QModelIndex index = view->model()->index(int(rows() % unsigned(grid->rows())), 2);
    view->scrollTo(index);
    settleRows();
    const QRect cell = view->visualRect(index);
    if (!cell.isValid())
        return false;
    *target = view->viewport();
    *point = cell.center();
    return true;
}

} // namespace

PickRun runVariedPicks(int count, unsigned seed)
{
    PickRun run;
    const std::vector<PickPlace> places = pickPlaces();
    if (places.empty())
        return run;
    run.warmUp = int(places.size());
    std::mt19937 rows(seed);
    kit::EngineTap& tap = kit::EngineTap::install();
    for (int pick = 0; pick < run.warmUp + count; ++pick) {
        QWidget* target = nullptr;
        QPoint point;
        if (!aim(places[size_t(pick) % places.size()], rows, &target, &point))
            continue;
        tap.clear();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
        run.pickMs.push_back(milliseconds(timer));
        run.sent.push_back(tap.commands());
        timer.restart();
        settleRows();
        run.rowsMs.push_back(milliseconds(timer));
    }
    return run;
}

std::vector<double> replayOnProgramEngine(const std::vector<QStringList>& sent)
{
    return replay(sent, [](const QString& command) { core::CallEngine(command); });
}

} // namespace bench
