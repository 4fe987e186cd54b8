#pragma once

// The demo catalogue: one engine model of a small PC catalogue (windows, controls with their
// views and items, rules) plus the layout extras the layout database carries beside it
// (pictures, message boxes, item messages, the tool bar, memory programs). Every file of the
// demo installation is written from one Catalogue value, so they cannot disagree.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace demo {

// One view property of a control: its name and the type letter of the product data file
// ("N" whole number, "f" floating point, "S" text).
struct ViewProp {
    QString name;
    QChar type = u'S';
};

struct Item {
    QStringList values;  // one per view property, in view order; values[0] is the part number
    QStringList jnsExtra;  // values of the data file's extra fields (Control::jnsExtraFields)
    QString launch;        // the pick asks for the memory-upgrade launcher with this text
    QString msgbox;        // the pick shows this message
    QString name() const { return values.value(0); }
};

struct Control {
    QString name;  // engine control name; also its product table's name
    QString caption;
    QString file;  // base name of the product data file
    bool multiSelect = false;
    bool showEliminated = false;
    QStringList clears;  // criteria controls whose user picks a pick here drops
    QList<ViewProp> view;
    QStringList jnsExtraFields;  // fields of the data file that the engine view does not know
    QVector<Item> items;
    bool priced = false;  // selection type two blanks: a priced product class

    int viewIndex(const QString& prop) const;
    int itemIndex(const QString& itemName) const;  // 0-based, -1 when absent
};

// A control placed on a window; geometry in stored layout units (the model's own units).
struct Placement {
    QString control;
    QString kind;  // "ctrl3", "ctrl7", "ctrl8"
    int x = 0, y = 0, w = 0, h = 0;
    QString caption;
};

struct WindowMessage {
    QString text;
    int top = 0, left = 0, width = 0, height = 0;  // stored layout units
    qint32 backColor = 0;                          // 0x00BBGGRR; 0: the face colour
    qint32 foreColor = 0;
    double fontSize = 0;
};

struct Window {
    QString caption;  // as the engine reports it; underscores stand for blanks
    QVector<Placement> places;
    // Layout extras.
    int parent = -1;        // WINDOW_PARENT: -1 top-level, else the parent's index
    QString pictureBase;    // picture file base name under pictures/
    QVector<WindowMessage> messages;
};

struct Rule {
    enum Kind { Requires, Excludes } kind = Requires;
    QString fromControl, fromItem, toControl, toItem;
};

struct ItemMessage {
    int window = 0;
    QString control;
    QString item;  // part number
    QString message;
};

struct ToolButton {
    QString name;     // command key and tool tip; unique, separators too
    QString picture;  // picture base name; empty for a separator (stored as "Spacer")
};

struct MemoryProgram {
    QString name;
    QString description;
    QString picture;   // picture base name
    QString vendorArg; // shown by the memory configurator as its maker
};

struct Catalogue {
    QVector<Window> windows;
    QVector<Control> controls;
    QVector<Rule> rules;
    QVector<ItemMessage> itemMessages;
    QVector<ToolButton> toolButtons;
    QVector<MemoryProgram> memoryPrograms;

    const Control* control(const QString& name) const;
    QStringList pricedClasses() const;
};

// The selection type the layout builder derives from a control name.
QString selectionTypeOf(const QString& controlName);

// Builds the catalogue. scale 0 gives the hand-made catalogue; scale N gives exactly N items in
// every priced class (the hand-made ones first, then generated ones). Rules naming an item that
// a small scale leaves out are dropped.
Catalogue buildCatalogue(int scale);

constexpr int MaxScale = 30000;  // item numbers are 16-bit in the layout

}  // namespace demo
