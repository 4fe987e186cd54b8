#pragma once

namespace core {

// The File menu entries and tool commands of a configuration (New, Open, Save, Save As, Reset
// All) on the main frame; the files themselves are the model's (core/model/ConfigurationFiles.h).
void mNew_Click();
void mOpen_Click();
void mSave_Click();
void mSaveAs_Click();
void mReset_Click();

// Hands the five commands to the main frame, and makes the frame, its tree and the window form
// follow the configuration's life cycle: after New the bare caption, an empty window and tree and
// the secondary forms closed; after Reset All an empty window and tree; after Open the tree read
// back; after Save the root's text and the caption with the configuration's name. Call before
// the frame loads.
void InstallConfigurationCommands();

} // namespace core
