#pragma once

#include "core/model/ModelCache.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace core {

// The road of one pick, one way: a caller (option button, option grid, item grid, summary forms)
// calls MakePick; the pick session shows the pick status, InsertPick sends the pick text,
// PickItem records the pick in the model cache and makes every engine read the refresh needs
// (ReadPickCascade), then tells the views once (ModelEvents::configurationChanged). They redraw
// from the model in the cascade's order (core/forms/Cascade.h) and ask the engine nothing.

// Sends "BEinsPickByIndex " + pickText + " 1" and acts on the reply's "CMD:" lines: a launch
// request asks for the memory-upgrade launcher (ModelEvents::memoryUpgradeRequested), any other
// line is told (less its first 11 characters) when configuration messages are on.
void InsertPick(const QString& pickText);

// The pick text of an item as the engine is sent it: the control's name, a blank and the item
// number as NumText writes it ("Systems  2").
QString PickText(const QString& controlName, qint16 item);

// The one way in of a user's pick of item `item` of control c of window w: the pick session
// (nothing happens while another pick or a window build runs), the engine's pick of `pickText`
// (PickText of the control when empty), the model's record with `text` and the refresh of every
// view. `whileHeld` runs after that, still inside the session. False when the pick was refused.
bool MakePick(qint16 w, qint16 c, qint16 item, const QString& text, const QString& pickText = QString(),
              const std::function<void()>& whileHeld = {});

// Records the pick of item `item` of control c of window w (a second pick of the same item
// inverts its Wanted flag), runs ReadPickCascade and emits configurationChanged. Clears status
// panel 1 at its end.
void PickItem(qint16 w, qint16 c, qint16 item, const QString& text);

// Every engine read of the refresh after a pick of window w, in the order the program sends
// them: the window's conflicts, the wanted criteria picks sent again (`repick`), the states of
// every pick, the option buttons and item counts of the window shown, the offers of the open
// item grids, the available-first order of the lists, the product counters.
void ReadPickCascade(qint16 w, bool repick);

// The engine reads of the build of window w once its elements are drawn and their option
// buttons' states read (ReadOptionButtonStates): the picks' states, the window's conflicts, the
// item counts, the product counters (told).
void ReadBuiltWindow(qint16 w);

// The model's steps of the cascade (also run by the window build, New, Open and Reset All).
void RefreshWindowConflicts(qint16 w);
void RepickWantedItems();
void RefreshItemStates();
void WriteSystemFile(const Pick& pick);
void FloatAvailableItems();

// The item's message from ITEM_MESSAGE told, when product messages are on.
void ShowItemMessage(qint16 w, qint16 c, qint16 item);

// True while a pick or a window build runs: user input that would pick, or change what is
// drawn, waits or is ignored until it ends.
bool PickOrBuildRunning();

// A pick in progress: the busy pointer, "Please wait, processing your selection" in status panel 1,
// and the guard that refuses a second pick (or a window build) until this one is done.
class PickSession {
public:
    PickSession();
    ~PickSession();
    PickSession(const PickSession&) = delete;
    PickSession& operator=(const PickSession&) = delete;
    // False when another pick or a window build is running: the caller does nothing then.
    bool started() const { return m_started; }

private:
    bool m_started = false;
};

} // namespace core
