#pragma once

// What the tool tests share: the demo installation in a temporary folder, the main program
// started on it with the real engine in process, and pictures of the tool windows to look at.

#include "DemoInstall.h"

#include <QString>

#include <memory>

class QWidget;

namespace toolkit {

class ToolProgram {
public:
    // Writes the demo installation (the current folder moves into it), registers the engine,
    // points the Windows folder at the installation's and installs every tool command.
    ToolProgram();
    ~ToolProgram();
    ToolProgram(const ToolProgram&) = delete;
    ToolProgram& operator=(const ToolProgram&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    DemoInstall& install() { return *m_install; }
    QString path(const QString& name) const { return m_install->path(name); }

    // Starts the main program; false when start-up failed.
    bool start();
    // Exits the program (when it runs), deletes its forms and forgets its state.
    void stop();

private:
    std::unique_ptr<DemoInstall> m_install;
    QString m_error;
};

// Lets posted events, deferred deletions included, run.
void settle();

// A PNG of the widget under /tmp, for looking at.
QString screenshot(QWidget* widget, const QString& name);

} // namespace toolkit
