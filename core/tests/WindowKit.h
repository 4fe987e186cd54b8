#pragma once

// What the window, pick and tree tests share: a small installation (layout database, engine
// model and INI file) whose rules eliminate items, imply picks and make contradictions; the
// real engine started through the registry; a tap between the program and the engine that
// records every command and may answer a command itself.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace platform {
class DataGrid;
}

namespace kit {

// Registers the engine's automation server of the build in the test's registry.
bool registerEngine(QString* error);

// The small installation. Windows: 0 "Criteria" (Platform option buttons, Usage_MO check
// boxes, Options_MA grid, Systems pop-up box), 1 "Solutions" (Systems grid, Cases option
// buttons), 2 "Details", a child of Criteria (Cases pop-up box).
// Rules: Systems 50010 requires Options_MA CD; Systems 50030 and Platform TOWER exclude each
// other; Systems 50050 and Cases C1 exclude each other. A pick in Systems clears the user picks
// of Usage_MO and Options_MA. Picking Cases C2 answers a message and then a launch request.
class SmallInstall {
public:
    SmallInstall();
    ~SmallInstall();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool setOption(const QString& key, const QString& value);
    // Starts the program on the installation: the main frame, the layout, the engine model.
    bool start();
    static QString password();

private:
    QTemporaryDir m_dir;
    QString m_error;
};

// Closes the program a test started and forgets its state.
void stopProgram();

// Stands between the program and its engine.
class EngineTap {
public:
    // Wraps the program's engine (core::Engine) from now on.
    static EngineTap& install();
    QStringList commands() const;
    void clear();
    // The command is answered with `reply` instead of by the engine.
    void answer(const QString& command, const QString& reply);
    void forget();
};

// Lets timers and the grids' row reads run.
void settle();
// Saves a PNG of the widget in the test's grabs folder (for looking at), returns its path.
QString screenshot(QWidget* widget, const QString& name);
// What a grid cell shows.
QImage cellPicture(platform::DataGrid* grid, int row, int column);
QFont cellFont(platform::DataGrid* grid, int row, int column);
QColor cellForeground(platform::DataGrid* grid, int row, int column);
QString cellText(platform::DataGrid* grid, int row, int column);
// Clicks a data row of a grid as a user would.
bool clickGridRow(platform::DataGrid* grid, int row);

// On the shown model window: the option button whose label reads `caption` (0 when none), a
// click on it, the option grid of engine control `name` (null when none) and its row showing
// `text` (-1 when none).
int optionButton(const QString& caption);
bool clickOption(const QString& caption);
platform::DataGrid* optionGrid(const QString& name);
int gridRowOf(platform::DataGrid* grid, const QString& text);

} // namespace kit
