#pragma once

#include <QtGlobal>

namespace core {

// The steps of start-up that need no application object, begun ahead of it: the start folder
// and the settings paths read, then the loading of the layout and of the engine's model started
// on threads of their own. `main` calls it before it makes the application object, so that they
// run beside that too; Main begins them itself when they were not begun, and reports a failure.
void BeginStartup();

// The start-up of the main program: settings, layout, main frame, engine model, loading display.
// True when the main frame is up and the event loop should run. False when start-up failed (the
// message was shown and the frame, when it was loaded, unloaded; exit status 1), or when the
// frame was closed before start-up ended (exit status 0).
bool Main(int* exitStatus = nullptr);

// Start-up, then the event loop while the main frame lives; the program's exit status.
int RunProgram();

// Closes the loading display this program started when its window is up, then lets the
// program's own windows repaint for 5000 passes of the message loop. A display that is not up
// yet is ended at once, so that it never shows; one that has ended is left alone.
void EndDisplayApp();

// The process id of the loading display the main frame started (0: none).
void LoadingDisplayStarted(qint64 pid);

} // namespace core
