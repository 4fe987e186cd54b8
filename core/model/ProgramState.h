#pragma once

// The working state of the main program, in three groups behind accessors: the model (the layout
// loaded from the database, the engine, the picks), the session (what the user is doing now) and
// the settings (the INI file). Arrays follow the model's rule (ModelCache.h): count beside,
// count + 1 elements.

#include "core/model/ModelCache.h"
#include "platform/com/Com.h"
#include "platform/database/Database.h"

#include <QString>

#include <memory>
#include <vector>

namespace core {

// The model cache and its connections.
struct ModelState {
    std::vector<ModelWindow> ModelWindows = std::vector<ModelWindow>(1);
    qint16 ModelWindowCount = 0;
    std::vector<ModelControl> ModelControls = std::vector<ModelControl>(1);
    qint16 ModelControlCount = 0;
    std::vector<ToolButtonRec> ToolButtons = std::vector<ToolButtonRec>(1);
    qint16 ToolButtonCount = 0;

    std::unique_ptr<platform::Database> LayoutDb; // the layout database
    com::AutoObject Engine; // the engine's automation object
    com::AutoObject BridgeCtl; // the bridge control instance TesselM1 of the main frame

    ViewCache Views; // what the views show, as read from the engine for them
};

// Configuration and display state.
struct SessionState {
    qint16 CurrentWindowIx = -2; // -2 before the first window, -1 after New or Reset All
    bool InDesignMode = false; // layout editing, and the database opened for writing
    bool LayoutChanged = false;
    bool ConfigurationSaved = false;
    QString CompanionPath;
    qint16 LastSystemIx = 0;
    qint16 DropControlIx = 0;
    bool BuildingWindow = false;
    qint16 LayoutBottom = 0;
    qint16 LayoutRight = 0;
    // The configuration tree: the root's text and the windows under it, in tree order.
    QString RootText = QStringLiteral("VanRoot");
    std::vector<ConfigurationNode> ConfigurationNodes;
};

// The settings (the INI file of the program). A switch is on when its value in the file begins
// with "Y"; the file keeps "Y" and "N".
struct ProgramSettings {
    QString StartDir;
    QString HelpFile; // the help file of the program, read when the main frame loads
    QString IniFile;
    QString ModelFilePath;
    QString ProgressIconCmd;
    QString DbPath;
    QString JnsPath;
    bool ShowProductMessages = false;
    bool ShowConfigurationMessages = false;
    bool ShowOptionInclMessages = false;
    bool AvailableOnTop = false;
    QString ProductCounterSource1;
    QString ProductCounterSource2;
    QString ProductCounterSource3;
    QString ProductCounterCaption1;
    QString ProductCounterCaption2;
    QString ProductCounterCaption3;
};

ModelState& model();
SessionState& session();
ProgramSettings& settings();

// Everything back to the state before start-up: closes the database, drops the engine object.
void ResetProgramState();

} // namespace core
