#pragma once

namespace core {

// The File menu entries and tool commands of a configuration (New, Open, Save, Save As, Reset
// All) on the main frame; the files themselves are the model's (core/model/ConfigurationFiles.h).
void mNew_Click();
void mOpen_Click();
void mSave_Click();
void mSaveAs_Click();
void mReset_Click();

// Hands the five commands to the main frame; call before the frame loads.
void InstallConfigurationCommands();

// What the frame, its tree and the window form show after the configuration changed: a new
// configuration (bare caption, empty window and tree, the secondary forms closed), Reset All
// (empty window and tree), and a new name (the root's text and the caption).
void ShowNewConfiguration();
void ShowResetConfiguration();
void ShowConfigurationName();

} // namespace core
