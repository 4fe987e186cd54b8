#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brant {

// An item of another control, by position: the rules refer to items this way once loaded.
struct ItemRef {
    int control = -1;
    int item = -1;
    bool operator==(const ItemRef&) const = default;
};

// A line the engine sends back when an item is picked ("CMD: Launch ...", "CMD: MsgBox ...").
struct ItemCommand {
    enum Kind { Launch, MsgBox } kind = MsgBox;
    QString text;
};

struct ModelItem {
    QString name;                       // the sName value
    quint64 emptyValues = 0;            // bit i: view value i is empty (its line shows "-*****")
    std::vector<std::pair<QString, QString>> props;
    std::vector<ItemCommand> commands;
    std::vector<ItemRef> requires_;     // picking this item implies these
    std::vector<ItemRef> excludes;      // symmetric: filled for both sides
};

// An item name as the key of a control's item index. Qt's own string hash uses the processor's
// AES instructions, which are slow on some virtual machines; a model holds tens of thousands of
// names, so they are hashed without.
struct ItemName {
    QString text;
    bool operator==(const ItemName& other) const { return text == other.text; }
};
inline size_t qHash(const ItemName& name, size_t seed = 0)
{
    return qHashBits(name.text.constData(), size_t(name.text.size()) * sizeof(QChar), 0) ^ seed;
}

struct ViewProperty {
    QString name;
    QChar type;                         // 'N', 'f' or null for text
};

struct ModelControl {
    QString name;
    QString caption;
    QString file;                       // data file base name
    bool showEliminated = false;
    bool multiselect = false;
    std::vector<int> clears;            // controls whose user picks a pick here drops
    std::vector<ViewProperty> view;
    std::vector<ModelItem> items;
    // Every item's view values joined by TAB ("-*****" for an empty one), each line ended by a line
    // feed, one after the other: item k's line begins at lineStart[k] (one entry per item and one
    // past the end), so the items' lines need no allocation of their own.
    QString lines;
    std::vector<int> lineStart;
    QHash<ItemName, int> itemByName;
    int sourceLine = 0;

    int findItem(const QString& name) const;
    // The item's view values as its reply lines show them, without the line feed.
    QStringView line(int item) const;
    // View value i of the item in view order (value 0 is the name); empty when it is empty.
    QString value(int item, int i) const;
};

struct Placement {
    int control = -1;
    int kind = 0;                       // the digit of "ctrlD"
    int x = 0, y = 0, w = 0, h = 0;
    QString caption;                    // empty: the control's caption
};

struct ModelWindow {
    QString name;
    QString caption;
    std::vector<Placement> places;
};

// A loaded model file: windows, controls with their items, and the rules between items.
struct Model {
    QString path;
    std::vector<ModelWindow> windows;
    std::vector<ModelControl> controls;
    QHash<QString, int> controlByName;

    // Exact name first, then without regard to case; -1 when unknown.
    int findControl(const QString& name) const;
    // "winK" (K from 1) or the window's own name, without regard to case; -1 when unknown.
    int findWindow(const QString& name) const;
    // "CONTROL:ITEM" by the item's sName.
    std::optional<ItemRef> findRef(const QString& text) const;
};

// Parses a model file. On failure returns nothing and sets error to "FILE:LINE: message".
std::optional<Model> parseModelFile(const QString& path, QString* error);
std::optional<Model> parseModelText(const QString& text, const QString& fileName, QString* error);

// Splits a statement into words: runs of blanks and TABs separate, double quotes group
// (inside quotes \" is a quote and \\ a backslash). Returns false on an unclosed quote.
bool splitWords(const QString& text, QStringList* words);
// Quotes a word for writing when it holds blanks, quotes or backslashes.
QString quoteWord(const QString& word);

// Placeholder for an empty value in replies: no reply field is ever empty.
inline const QString EmptyValue = QStringLiteral("-*****");

} // namespace brant
