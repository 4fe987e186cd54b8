#include "core/forms/Cascade.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/FormsHost.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/StateDisplay.h"
#include "core/forms/frmItemGrid.h"
#include "core/model/ProgramState.h"
#include "platform/desktop/MessageLoop.h"

#include <QPointer>

namespace core {

Cascade& Cascade::instance()
{
    static Cascade cascade;
    return cascade;
}

void RunPickCascade(const ConfigurationChange& change)
{
    Q_UNUSED(change);
    RefreshDropCaptions();
    ShowOptionButtonStates();
    RefreshItemCounts();
    RefreshDropConflictIcons();
    RefreshTreeImages();
    UpdateItemGrids();
    RefreshSummaryForms();
    RefreshOptionGrids();
    ShowProductCounters();
}

void RunOpenCascade()
{
    UpdateItemGrids();
    RefreshSummaryForms();
}

void UpdateItemGrids()
{
    // A grid's update may show a message: one closed meanwhile is passed over.
    QList<QPointer<frmItemGrid>> grids;
    for (QWidget* form : Forms::all()) {
        if (auto* grid = qobject_cast<frmItemGrid*>(form))
            grids.append(grid);
    }
    for (const QPointer<frmItemGrid>& grid : grids) {
        if (grid)
            grid->UpdateGridState();
    }
}

void RefreshSummaryForms()
{
    emit Cascade::instance().toolWindowsDue();
}

void ShowProductCounters()
{
    HBEFront1* frame = HBEFront1::instance();
    const QStringList& texts = model().Views.ProductCounterTexts;
    for (int i = 0; i < 3 && i < texts.size() && frame; ++i)
        frame->SetPanelText(i + 2, texts.at(i));
}

void ConnectViews()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    InstallFormsHost();
    ModelEvents& events = modelEvents();
    // The life cycle's own views (the caption, the tree) follow New, Reset All, Open and Save
    // through the configuration commands.
    QObject::connect(&events, &ModelEvents::configurationChanged, &Cascade::instance(),
                     [](const ConfigurationChange& change) {
                         if (change.what == ConfigurationChange::Pick)
                             RunPickCascade(change);
                         else if (change.what == ConfigurationChange::Open)
                             RunOpenCascade();
                     });
    QObject::connect(&events, &ModelEvents::memoryUpgradeRequested, &Cascade::instance(), [] {
        // The messages waiting are handled once before the launcher shows.
        platform::YieldToMessageLoop();
        if (frameCommands().showUpgradeMemory)
            frameCommands().showUpgradeMemory();
    });
}

} // namespace core
