#pragma once

// Drives the main program in the test process as a user would: tool buttons, option buttons,
// drop buttons and the state buttons of item grid rows, with the real engine behind it. A tap
// between the program and the engine records every command and may change a reply.

#include "platform/com/AutoObject.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTableView;
class QTemporaryDir;

namespace platform {
class DataGrid;
}

namespace core {
class frmItemGrid;
class HBEFront1;
} // namespace core

namespace driver {

// A temporary folder of this process's own, made the temporary folder of everything in it: the
// window-by-title names and SYSTEM.TXT live there, so tests running at once do not meet.
std::unique_ptr<QTemporaryDir> ownTemporaryFolder();
// Registers the engine stand-in built beside the tests; the reason on failure.
QString registerEngine();
// Starts the main program as its start-up does and lets the first events run.
bool startProgram();
// Ends it through File > Exit and forgets its state.
void endProgram();

// The window index of the model window named `name` (names as the tree shows them); -1.
qint16 windowIndex(const QString& name);
// The control index of engine control `name` on window w; -1.
qint16 controlIndex(qint16 w, const QString& name);
// Shows window w through its components tool button; false when it did not become current.
bool showWindow(qint16 w);
// Clicks the option button of control `name` whose label reads `caption` on the shown window.
bool clickOption(const QString& name, const QString& caption);
// Presses the drop button of control `name` on the shown window; the item grid it opened, or
// null.
core::frmItemGrid* pressDrop(const QString& name);
// Every loaded item grid form.
QList<core::frmItemGrid*> openItemGrids();
// Clicks the state button of a grid row (scrolling it into view first).
bool clickRowButton(platform::DataGrid* grid, int row);
QTableView* viewOf(platform::DataGrid* grid);
// The picture and font the grid shows in a cell (rows are styled as they come into view).
QImage cellPicture(platform::DataGrid* grid, int row, int column);
bool cellItalic(platform::DataGrid* grid, int row, int column);
// Lets the grids read and style the rows they show.
void settle();
// A PNG of a widget in the test's grabs folder, for looking at.
QString screenshot(QWidget* widget, const QString& name);

// The engine's reply, asked directly (through the tap when it is installed).
QString engine(const QString& command);
// Item lines of BEviewItemsGet for a control: item number to state.
QList<QPair<qint16, qint16>> engineOffer(const QString& name);

// Sits between the program and the engine while it lives.
class EngineTap {
public:
    using Filter = std::function<QString(const QString& command, const QString& reply)>;
    EngineTap();
    ~EngineTap();
    EngineTap(const EngineTap&) = delete;
    EngineTap& operator=(const EngineTap&) = delete;

    QStringList commands() const;
    // Commands that begin with `word`.
    QStringList commands(const QString& word) const;
    void clear();
    // Replies pass through the filter; without one they come back unchanged.
    void setFilter(Filter filter);
    // Commands the predicate holds back from the engine (their reply is then empty before the
    // filter).
    void setHeldBack(std::function<bool(const QString& command)> heldBack);

private:
    com::AutoObject m_real;
};

} // namespace driver
