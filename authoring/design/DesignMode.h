#pragma once

namespace authoring {

// Supplies design mode to the program: the main frame's "Save Model layout" command
// (core::frameCommands()) and the design-mode handlers of the window form and the item grid
// windows. Call it once, before the main frame loads; the handlers act only while InDesignMode is
// "Y".
void installDesignMode();

} // namespace authoring
