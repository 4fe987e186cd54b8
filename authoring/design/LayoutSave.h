#pragma once

// Bringing design-mode edits back: StoreEditedControl turns the form geometry of the element just
// moved or resized into stored layout units in the model cache; SaveModelLayout writes the whole
// cache's layout into the layout database.

#include <QDateTime>

#include <functional>

namespace core {
struct WindowControl;
struct WindowMessage;
} // namespace core

namespace authoring {

// Control or message ix of the current window (CurrentWindowIx), or null.
core::WindowControl* CurrentWindowControl(int ix);
core::WindowMessage* CurrentWindowMessage(int ix);

// The geometry and caption (or a message box's geometry and text) of EditedControl go into its
// record of the current window, in stored layout units. Any other element changes nothing.
void StoreEditedControl();

// Asks first; then rewrites CONTROLCOLUMN and WINDOW_MESSAGE and updates the CONTROL rows from the
// cache, all in one transaction: a save that fails part-way reports why and leaves the database
// as it was (and the layout still marked changed). True when the layout was written.
bool SaveModelLayout();

// The clock of the save stamp; an empty function restores the system clock.
void setSaveClock(std::function<QDateTime()> clock);

} // namespace authoring
