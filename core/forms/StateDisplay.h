#pragma once

#include <QVariant>

namespace core {

// The drawn controls of the shown window follow the model: state pictures of option buttons
// and option-grid rows, pop-up box texts and conflict pictures, item counts, grid positions.
// What comes from the engine the model has read (core/model/ViewState.h); an option-grid row
// asks the model for its item's state as it comes into view.

// Gives option button ButtonIx the look of State (a state outside 0 to 7 changes nothing).
void SetOptionButtonState(qint16 State, qint16 ControlIx, qint16 ButtonIx);
// Asks the model for the engine's state of the item in the row with that bookmark of option
// grid GridIx and styles the row's cells; Row is passed on to the cell style call.
void SetGridRowStyle(qint16 GridIx, const QVariant& Bookmark, int Row);

// Every option button takes the look of its state as the model read it last; a button whose
// state was not read stays as it is.
void ShowOptionButtonStates();
// The model reads the option buttons' states (ReadOptionButtonStates), then they are shown.
void RefreshOptionButtons();
void RefreshOptionGrids();
void RefreshDropCaptions();
void RefreshDropConflictIcons();
void RefreshItemCounts();

} // namespace core
