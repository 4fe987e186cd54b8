#include "core/ProgramStart.h"
#include "core/forms/Startup.h"
#include "core/model/ProgramState.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    core::BeginStartup();
    QApplication app(argc, argv);
    core::InstallProgramCommands();
    const int code = core::RunProgram();
    // Engine object and database go while the application still exists.
    core::ResetProgramState();
    return code;
}
