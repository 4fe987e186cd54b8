#pragma once

#include "core/model/ModelEvents.h"

#include <QObject>

namespace core {

// The refresh cascade: once a pick is made and the model has read what the views need
// (ModelEvents::configurationChanged), every view redraws from the model, in the one order
// RunPickCascade lists. No step asks the engine anything: the model did, in the order the
// program sends its commands (ReadPickCascade, core/model/PickProcessing.h). After Open the
// item grids and the tool windows follow the same way; the caption and the tree follow the
// configuration's life cycle through the configuration commands (ConfigurationCommands.h).
class Cascade : public QObject {
    Q_OBJECT
public:
    static Cascade& instance();

signals:
    // The step of the product tool windows (selection summary, pre-quote, part finder): each
    // connects in its Form_Load and leaves when it is unloaded.
    void toolWindowsDue();
    // After a price update: windows that show prices read them again.
    void pricesChanged();
};

// The views after a pick.
void RunPickCascade(const ConfigurationChange& change);
// The views after a saved configuration's windows and picks were read back.
void RunOpenCascade();

// The cascade's steps of the forms.
void UpdateItemGrids();
void RefreshSummaryForms();
// Status panels 2 to 4 show the product counters as the model read them last.
void ShowProductCounters();

// Connects the forms to the model's notifications and supplies the model's host (once; every
// form that shows the model calls it when it loads).
void ConnectViews();

} // namespace core
