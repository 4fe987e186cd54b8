#include "core/forms/Startup.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/ConfigurationCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/frmItemGrid.h"
#include "core/forms/frmWindow.h"
#include "core/model/ConfigurationFiles.h"
#include "core/model/EngineCommands.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "core/model/StartupError.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"
#include "platform/desktop/ProcessIdentity.h"
#include "platform/desktop/TopWindow.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <chrono>
#include <exception>
#include <future>
#include <system_error>
#include <utility>

namespace core {

namespace {

const QString LoadingDisplayTitle = QStringLiteral("Waitpane");

// The display this program started; other instances have displays of their own.
platform::ProcessIdentity loadingDisplay;

// The engine object and its model, loaded on a thread of its own, and the failure to throw where
// start-up takes them over.
struct EngineLoad {
    com::AutoObject engine;
    std::exception_ptr failure;
};

// What BeginStartup began, for Main to take over.
struct Begun {
    bool begun = false;
    std::exception_ptr failure; // of reading the settings paths
    std::future<void> layout;
    std::future<EngineLoad> engine;
};

Begun& begunStartup()
{
    static Begun begun;
    return begun;
}

void showFailure(const StartupError& failure)
{
    platform::RestorePointer();
    platform::MessageBox::show(failure.text, failure.style, failure.title);
}

// Work run on a thread of its own, or where it is joined when no thread can be had.
template <class Work>
auto beside(Work work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

} // namespace

void BeginStartup()
{
    Begun& begun = begunStartup();
    begun = Begun();
    begun.begun = true;
    settings().StartDir = QDir::currentPath();
    try {
        ReadIniPaths();
    } catch (...) {
        begun.failure = std::current_exception();
        return;
    }
    // What needs no window runs beside the making of the application object and the building of
    // the frame: the layout database's key set-up with the reading of the layout into the model
    // cache, and the engine's model load. Each is given what it reads of the settings now;
    // nothing else reads or writes the model until it is joined.
    session().InDesignMode = IniSwitchOn(QStringLiteral("DesignMode"), QStringLiteral("N"));
    begun.layout = beside([password = LayoutDbPasswordSetting(), design = session().InDesignMode] {
        LoadModelLayout(password, design);
    });
    begun.engine = beside([model = settings().ModelFilePath, data = ModelDataDir()] {
        EngineLoad load;
        try {
            LoadEngineModel(load.engine, model, data);
        } catch (...) {
            load.failure = std::current_exception();
        }
        return load;
    });
}

bool Main(int* exitStatus)
{
    if (exitStatus)
        *exitStatus = 1;
    if (!begunStartup().begun)
        BeginStartup();
    Begun begun = std::exchange(begunStartup(), Begun());
    platform::ShowHourglass();
    QPointer<HBEFront1> frame;
    try {
        if (begun.failure)
            std::rethrow_exception(begun.failure);
        // The frame's construction reads nothing of the model; the layout and the engine are
        // joined where start-up first needs them, and a failure is reported there, as if it had
        // happened there.
        frame = new HBEFront1;
        try {
            begun.layout.get();
        } catch (...) {
            // The frame was made only: it was never shown, and goes without its unload.
            delete frame;
            throw;
        }
        ReadIniOptions();
        InstallConfigTree(frame);
        InstallConfigurationCommands();
        SetItemGridOpener([] { frmItemGrid::OpenItemGrid(); });
        frame->MDIForm_Load();
        EngineLoad load = begun.engine.get();
        model().Engine = load.engine;
        if (load.failure)
            std::rethrow_exception(load.failure);
    } catch (const StartupError& failure) {
        // A layout that failed ends start-up before the engine's turn: its model load is waited
        // for and dropped.
        if (begun.engine.valid() && begun.engine.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            begun.engine.wait();
        // The loading display would otherwise stay up after the program has ended.
        EndDisplayApp();
        showFailure(failure);
        if (frame)
            frame->close();
        return false;
    }
    EndDisplayApp();
    platform::RestorePointer();
    // The frame may have been closed while the display closed: the program has ended then, and
    // an event loop without a window would never end.
    if (!frame || frame->isHidden()) {
        if (exitStatus)
            *exitStatus = 0;
        return false;
    }
    return true;
}

int RunProgram()
{
    int status = 1;
    if (!Main(&status))
        return status;
    return QApplication::exec();
}

void LoadingDisplayStarted(qint64 pid)
{
    loadingDisplay = platform::processIdentity(pid);
}

void EndDisplayApp()
{
    const platform::ProcessIdentity display = std::exchange(loadingDisplay, {});
    if (!platform::isRunning(display))
        return;
    // A display that is not up yet is told not to show at all, rather than waited for.
    if (!platform::TopWindow::postClose(platform::TopWindow::titleOfProcess(LoadingDisplayTitle, display.pid))) {
        platform::killProcess(display);
        return;
    }
    QCoreApplication::processEvents();
    for (int pass = 0; pass < 5000; ++pass)
        QCoreApplication::processEvents();
}

} // namespace core
