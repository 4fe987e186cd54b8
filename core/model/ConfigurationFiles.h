#pragma once

#include "core/model/ModelHost.h"

#include <QString>

namespace core {

// The life cycle of a configuration: New/Reset, Reset All, Save, Save As and Open. A saved
// configuration is the engine's ".qfg" file and its companion ".hbs" file (the tree's windows and
// the selected picks, CompanionFile.h); both are always handled together. The save question and
// the file dialogs go to the model's host; what went wrong comes back as the result, for the
// forms to show; the views follow ModelEvents::configurationChanged.

// What a step came to: whether it went ahead, and what to tell the user (nothing when the text
// is empty: a dialog cancelled, or no failure).
struct FileResult {
    bool done = false;
    Message message;
};

// The file dialog remembers the file last chosen (its FileName): the current configuration file
// while CompanionPath is set.
QString ConfigurationFileName();
void SetConfigurationFileName(const QString& path);

// Before the configuration is closed (New, Exit, closing the main window): asks to save an
// unsaved configuration that holds a window. Not done when the user cancelled there or the save
// it asked for did not complete; done when the configuration may go.
FileResult AskToSaveConfiguration();

// Starts a new configuration after the save question: the engine's reset, no picks, no windows,
// the root "VanRoot" (ConfigurationChange::New), the lists in their available-first order. Not
// done when the question stopped it.
FileResult NewConfiguration();

// Reset All: the engine's reset, no picks, no windows, the root "HBRoot" or the configuration
// file's name (ConfigurationChange::ResetAll), the lists in their available-first order.
void ResetAllConfiguration();

// Saves the configuration; saveAs always asks for the file, as does a configuration without one.
// Done once the engine wrote the ".qfg" file and the companion file is in place; the root then
// takes the file's name (ConfigurationChange::Name). A save that fails or is cancelled leaves
// both earlier files and the configuration's file as they were (the earlier ".qfg" waits on
// disk, renamed beside itself, while the engine writes).
FileResult SaveConfiguration(bool saveAs);

// Asks for a file and loads the chosen configuration. The companion file is read and checked
// against the layout first: when it is missing or damaged, or names a window or control the
// layout does not have, the result says so and the current configuration stays; it is read again
// after New's save question, which may have written it. When the engine cannot read the
// configuration file, the result gives its error and a new configuration without a file is left.
// Done when a configuration was loaded (ConfigurationChange::Open).
FileResult OpenConfiguration();

// The path with every backslash written twice, as the engine's quoted path arguments expect.
QString DoubleBackslashes(const QString& path);

// A path the engine can be sent between double quotes: it holds no double quote and no line
// break.
bool IsQuotablePath(const QString& path);

// Every model control's picks dropped; resetCurrentItem also sets each current item to 0.
void ClearPicks(bool resetCurrentItem);

} // namespace core
