#pragma once

#include "engine/automation/EngineProgId.h"

#include <QString>

namespace com {
class AutoObject;
}

namespace core {

using brant::EngineProgId;

// Creates Engine from the registered automation server and loads the model. Throws StartupError
// when the engine is not registered or cannot start.
void OpenEngineModel();

// The same into `engine` for the model file and data folder given, writing nothing of the program
// state and reading of it only the settings file's name (for a message), so that it can run on a
// thread of its own: the engine object is put into `engine` as soon as it is made, before the
// model commands are sent.
void LoadEngineModel(com::AutoObject& engine, const QString& modelPath, const QString& dataDir);

// Sends one command through the engine's Call method and returns the reply ("" without an engine
// or when the call fails).
QString CallEngine(const QString& command);

// Sends "clear": the engine drops its model.
void CloseEngine();

// The number of items the engine shows for an engine control.
qint16 EngineItemCount(const QString& name);

// Back to the empty configuration, then the counters are redrawn.
void ResetEngineConfiguration();

// The three product counters with the engine's item counts, as status panels 2 to 4 show them
// (the view cache's ProductCounterTexts).
void ReadProductCounters();
// ReadProductCounters, then the panels told (productCountersChanged).
void RefreshProductCounters();

// The folder of ModelFilePath up to and including its last separator, followed by "Data" and
// the same separator.
QString ModelDataDir();

} // namespace core
