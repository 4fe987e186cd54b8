#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace core {

// What changed of the configuration, told once the model has done every engine read the views
// need: the views redraw from the model alone.
struct ConfigurationChange {
    enum What {
        Pick, // a pick of a control of `window` was recorded; `repick`: the picked control is a
              // priced product class, whose pick called the wanted criteria picks back in
        New, // a new configuration: no window in the tree, no pick (also the start of Open)
        ResetAll, // Reset All: no window in the tree, no pick; the configuration's file stays
        Open, // a saved configuration's windows and picks were read back
        Name, // the configuration was saved under a name: the tree's root text
    };
    What what = Pick;
    qint16 window = -1;
    bool repick = false;
};

// What the model tells the views. The model never reaches a form: it changes its state and
// emits; the forms connect (the refresh cascade, the main frame's status panels). A handler may
// yield to the message loop, so an emitter reads its state again after the signal returns.
class ModelEvents : public QObject {
    Q_OBJECT
public:
    static ModelEvents& instance();

signals:
    void configurationChanged(const core::ConfigurationChange& change);
    // Status panel 1: what the program is busy with ("" when it is done).
    void statusTextChanged(const QString& text);
    // The three product counters, each "caption: count", read outside a pick.
    void productCountersChanged(const QStringList& texts);
    // The engine asked for the memory-upgrade launcher; the current folder is the start folder.
    void memoryUpgradeRequested();
};

inline ModelEvents& modelEvents()
{
    return ModelEvents::instance();
}

// Status panel 1 of the main frame (nothing without a frame).
void SetStatusText(const QString& text);

} // namespace core
