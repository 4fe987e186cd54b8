#include "core/Startup.h"

#include "core/EngineLink.h"
#include "core/HBEFront1.h"
#include "core/LayoutLoader.h"
#include "core/Pointer.h"
#include "core/ProgramState.h"
#include "core/Settings.h"
#include "core/StartupError.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/TopWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace core {

namespace {

const QString LoadingDisplayTitle = QStringLiteral("Waitpane");

void showFailure(const StartupError& failure)
{
    RestorePointer();
    platform::MessageBox::show(failure.text, failure.style, failure.title);
}

} // namespace

bool Main()
{
    StartDir = QDir::currentPath();
    ShowHourglass();
    QPointer<HBEFront1> frame;
    try {
        ReadIniPaths();
        LoadModelLayout();
        ReadIniOptions();
        frame = new HBEFront1;
        frame->MDIForm_Load();
        OpenEngineModel();
    } catch (const StartupError& failure) {
        // The loading display would otherwise stay up after the program has ended.
        EndDisplayApp();
        showFailure(failure);
        if (frame)
            frame->close();
        return false;
    }
    EndDisplayApp();
    RestorePointer();
    return true;
}

void EndDisplayApp()
{
    if (!platform::TopWindow::postClose(LoadingDisplayTitle))
        return;
    QCoreApplication::processEvents();
    for (int pass = 0; pass < 5000; ++pass)
        QCoreApplication::processEvents();
}

} // namespace core
