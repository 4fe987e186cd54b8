#pragma once

#include <QString>
#include <QStringList>

#include <limits>
#include <utility>
#include <vector>

namespace core {

// The records of the in-memory model: the window layout loaded once from the layout database and
// the configuration's picks. Whole numbers are 16-bit unless marked; flags are bool. Every array
// is kept with its count beside it and holds count + 1 elements, the last one a spare that is all
// zeros and empty texts, so an index equal to the count (the "not found" answer of the look-ups)
// still names an element.

// One column of a list grid or item grid (a row of CONTROLCOLUMN).
struct GridColumn {
    QString FieldName; // product-table column
    QString Caption;
    qint16 Width = 0; // twips; 0 or less is drawn as 1000
    qint16 Position = 0; // COLUMN_IX at load; 999 removed, above 998 free, 9999 sort marker
};

// A text box on a model window (a row of WINDOW_MESSAGE); "%ERASED" marks a deleted one.
struct WindowMessage {
    QString Text;
    qint16 Top = 0;
    qint16 Left = 0;
    qint16 Width = 0;
    qint16 Height = 0;
    qint32 BackColor = 0;
    qint32 ForeColor = 0;
    double FontSize = 0.0;
};

// One control placed on a model window (a row of CONTROL). Geometry is in stored layout units.
struct WindowControl {
    QString Caption;
    QString Name; // engine control name and product table name
    QString ControlType; // "ctrl3", "ctrl7", "ctrl8" or "none"
    QString SelectionType; // two characters: "SS", "MO", "MA" or two blanks
    qint32 BackColor = 0;
    qint32 ForeColor = 0;
    qint16 Top = 0;
    qint16 Left = 0;
    qint16 Width = 0;
    qint16 Height = 0;
    std::vector<GridColumn> GridColumns;
    qint16 GridColumnCount = 0;
    qint16 ModelControlIx = 0;
    bool MultiSelect = false;
};

// One model window (a row of WINDOW), indexed by WINDOW_IX.
struct ModelWindow {
    QString Name; // cleaned: "_" turned into blanks, trimmed
    qint16 ControlCount = 0;
    bool HasConflict = false;
    QString ConflictPicturePath;
    QString PicturePath;
    qint16 ParentIx = 0; // below 0: a top-level window
    std::vector<WindowControl> Controls; // indexed by CONTROL_IX
    qint16 MessageCount = 0;
    std::vector<WindowMessage> Messages;
};

// An item the configuration touched.
struct Pick {
    qint16 ItemIx = 0; // engine item number
    bool Selected = false; // the engine's last state was 1, 2, 4, 5, 6 or 7
    bool Wanted = false; // the user's own pick; each new pick of the item toggles it
    QString Text;
    qint32 Quantity = 0;
    qint16 State = 0; // the engine state code last read
};

// Selected engine item states: 1, 2, 4 and, in conflict, 5, 6, 7.
inline bool IsSelectedState(int state)
{
    return state == 1 || state == 2 || state == 4 || state == 5 || state == 6 || state == 7;
}

// One item of a list control.
struct ListItem {
    qint16 ItemIx = 0; // Item_index of the product-table row
    QString Description;
};

// One engine control, shared by every window control of its name.
struct ModelControl {
    QString Caption;
    QString Name;
    QString SelectionType;
    bool HasConflict = false;
    qint16 ItemTotal = 0;
    qint16 PickCount = 0;
    std::vector<Pick> Picks;
    qint16 CurrentItemIx = -1; // -1 none, 0 after New, else an item number
    std::vector<ListItem> ListItems;
};

// One row of TOOLBAR.
struct ToolButtonRec {
    QString Name; // key, tooltip and command
    qint16 Ix = 0;
    QString PicturePath; // picture file, or "Spacer" for a separator
};

// What the views show that the model reads from the engine for them: the elements of the window
// shown that follow the engine (its option buttons, the item counts of its priced pop-up boxes),
// the offer of every open item grid and the three product counters. A form says what it draws
// (ViewState.h), the model reads the engine, and the form redraws from here. These are lists of
// their own, not arrays of the layout: no spare element.

// An option button of the window shown, in the order the form drew them: its window control,
// its item, and its tag, both the item's pick text and its state query as the engine is sent
// them. StateRead is false when the last query found no state to read.
struct ShownOptionButton {
    qint16 ControlIx = 0;
    qint16 ItemIx = 0;
    QString Tag;
    bool StateRead = false;
    qint16 State = 0;
};

// The count shown beside a priced pop-up box of the window shown: the items the engine offers
// of the control Name.
struct ShownItemCount {
    QString Name;
    qint16 Count = 0;
};

// The engine's offer of an open item grid's control: how many items it counts and its item
// lines in the engine's order (item number and state each). Read is false until the first read.
struct ItemOffer {
    int Id = 0; // the grid's key, from OpenItemOffer
    qint16 ModelControlIx = 0;
    bool Read = false;
    qint16 Count = 0;
    std::vector<qint16> ItemNos;
    std::vector<qint16> States;
};

struct ViewCache {
    std::vector<ShownOptionButton> OptionButtons;
    std::vector<ShownItemCount> ItemCounts;
    int ShownGeneration = 0; // grows whenever the window shown loses its elements
    std::vector<ItemOffer> ItemOffers; // in the order the grids opened
    QStringList ProductCounterTexts; // "caption: count" of the three counters, as last read
};

// A node of the configuration tree under its root: the window the user added (keyed by its
// index followed by "Win": 0Win, 7Win, 12Win), or one of its child windows, whose ParentKey is
// the added window's key ("" for a node under the root).
struct ConfigurationNode {
    QString Key;
    qint16 WindowIx = 0;
    QString ParentKey;
};

// Appends an element to an array kept with its count, keeping the spare behind the last one.
// False (and nothing appended) when the count would leave the 16-bit range.
template <class T>
bool AppendElement(std::vector<T>& array, qint16& count, T element)
{
    if (count < 0 || count == std::numeric_limits<qint16>::max())
        return false;
    array.resize(size_t(count) + 2);
    array[size_t(count)] = std::move(element);
    ++count;
    return true;
}

} // namespace core
