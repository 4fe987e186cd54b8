#pragma once

#include "core/model/ModelCache.h"

#include <QString>

namespace core {

// What the views show that the model reads from the engine for them (ViewCache, ModelCache.h).
// The window form tells what it draws; the model reads the engine, at a pick in the order the
// program has always sent these commands; the forms redraw from the cache.

// The window shown lost its elements: the form cleared them or went.
void ClearShownElements();
// Drawn: the option button of item `itemIx` of window control `controlIx` (engine control
// `controlName`) of the window shown. Its record: the tag the button carries.
ShownOptionButton AddShownOptionButton(qint16 controlIx, const QString& controlName, qint16 itemIx);
// Drawn: the item count beside the priced pop-up box of engine control `name`.
void AddShownItemCount(const QString& name);

// The state of every option button of the window shown. A query whose reply holds no state is
// sent once more after the waiting window messages ran; when that one fails too, the button's
// state stays unread. False when the window shown lost its elements meanwhile.
bool ReadOptionButtonStates();
// The engine's count of every item count shown.
void ReadItemCounts();

// An item grid opened on model control m: the key of its offer, read at every pick from now
// until CloseItemOffer.
int OpenItemOffer(qint16 m);
void CloseItemOffer(int id);
// The offer of that key; null when there is none.
const ItemOffer* FindItemOffer(int id);
// The engine's count and item lines of the control of one open grid (the lines in pages of 500
// items).
void ReadItemOffer(int id);
// The same for every open grid, in the order they opened.
void ReadItemOffers();

// The engine's reply to the state query of one item: a grid asks it as a row comes into view.
QString ItemStateReply(const QString& controlName, qint16 item);

} // namespace core
