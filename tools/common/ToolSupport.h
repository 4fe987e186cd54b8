#pragma once

// What the product tool windows (selection summary, part finder, pre-quote) share: number tests
// and formats as their grids, prints and exports write them, add-item row texts, and the resize
// rule of their grids (the window skeleton itself is ToolWindow.h).

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>


class QWidget;

namespace platform {
class DataGrid;
class FormCaption;
} // namespace platform

namespace tools {

// A text that reads as one number as a whole (blanks around it allowed): "12", " 2.5", "-3",
// "1e3". Empty text, "12abc" and "1,5" are not numbers.
bool IsNumericText(const QString& text);
// Null is not a number; a number is; a text as above.
bool IsNumericValue(const QVariant& value);
// The number of a value that IsNumericValue accepts (0 otherwise).
double NumberOf(const QVariant& value);

// A field value as text: Null gives an empty text.
QString FieldText(const QVariant& value);
// The number form of grid rows (" 5", "-1", " 2.5") of a numeric value; any other value as text.
QString NumFieldText(const QVariant& value);
// A numeric value with a fixed number of decimals ("0.00": 1189 -> "1189.00"), rounded to the
// nearest, a half away from zero as written in decimals; any other value as it stands.
QString FormatDecimals(const QVariant& value, int decimals);
// A numeric value as a whole number of at least `digits` digits ("000000": 1234 -> "001234");
// any other value as it stands.
QString FormatDigits(const QVariant& value, int digits);

// A key cell of a row (a number in NumText form) as the index it holds.
qint16 KeyOf(const QVariant& cell);

// The text of an add-item row: the fields joined by the grid's field separator. A field that
// holds the separator is wrapped in the grid's field delimiter, so it stays one field.
QString JoinRow(const platform::DataGrid& grid, const QStringList& fields);

// What every tool window is made of: its caption helper (whose caption is the window's title)
// and its add-item grid, whose rows join their fields with "!" and wrap a field that holds "!"
// in "|".
struct ToolWindowParts {
    platform::FormCaption* caption = nullptr;
    platform::DataGrid* grid = nullptr;
};
// Names a tool window, gives it its title, font, caption helper and grid (in `gridParent`, at
// the place given in twips), and enters it in the program's forms collection.
ToolWindowParts MakeToolWindow(QWidget* form, const QString& name, const QString& title, QWidget* gridParent,
                               const QRect& gridTwips);

// The font of the tool windows' controls: "MS Sans Serif" 8.25 points.
QFont FormFont(bool bold = false);

// The resize rule of the tool windows: the grid is 100 twips narrower than the window, and, when
// the window is higher than `heightAllowance` twips, that much lower than it (else it keeps its
// height). The window's size counts its frame and title bar, which the allowances take in.
void FitGrid(const QWidget* form, QWidget* grid, int heightAllowance);

// Grows a tool window until its grid shows every visible column and up to `rows` rows (the
// grid's own rows when fewer, at least one) without scrolling, as far as the screen allows. The
// stored sizes were drawn for a smaller font; a window that fits stays as it is. The grid follows
// through the window's resize rule.
void GrowToGrid(QWidget* form, platform::DataGrid* grid, int rows);

// Widens every visible text column of the grid (not its button columns) until its heading and
// each of its cells show whole, in the grid's font or a style set's; no column gets narrower.
void WidenColumnsToContent(platform::DataGrid* grid);

// The folder of the configuration's file while the configuration has one (it was saved or
// opened); empty otherwise. Prints and exports go there first.
QString ConfigurationFolder();

} // namespace tools
