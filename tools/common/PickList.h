#pragma once

// What the two lists of picks share, the selection summary and the pre-quote: their locked
// columns with a button column for the pick's state, the look of that button by the pick's
// state, and the button's pick again.

#include "platform/datagrid/DataGridColumn.h"

#include <QtGlobal>

#include <initializer_list>

namespace core {
struct Pick;
} // namespace core

namespace platform {
class DataGrid;
class FormCaption;
} // namespace platform

namespace tools {

// One column of a pick list, as it is set up: locked against typing.
struct PickListColumn {
    const char* name;
    const char* caption;
    int width; // twips
    bool visible;
    int alignment = platform::DataGridColumn::AlignLeft;
    const char* numberFormat = "";
};

// Adds the columns in order; `stateColumn` is the button column that shows the pick's state.
void AddPickListColumns(platform::DataGrid* grid, std::initializer_list<PickListColumn> columns, int stateColumn);

// The style sets of the state button: "Check" (the picture of a selected item) and "Conflict"
// (the picture of a selected item in conflict), as the look by state draws them.
void AddPickStyleSets(platform::DataGrid* grid);

// In the row-loaded event: the state cell of the loaded row gets "Conflict" when its pick is in
// conflict (states 5, 6 and 7), else "Check".
void ShowPickState(platform::DataGrid* grid, int stateColumn, const core::Pick& pick);

// The state button's click: the engine gets the same pick of item `item` of control c of window w
// again, the model cache withdraws the user's wish and the refresh that follows refills the list.
// The form's caption helper then has its setting 6 set, unless the window went meanwhile.
void PickAgain(qint16 w, qint16 c, qint16 item, platform::FormCaption* caption);

} // namespace tools
