#pragma once

// What the product tool windows (selection summary, part finder, pre-quote) share: number tests
// and formats as their grids, prints and exports write them, add-item row texts, showing a tool
// window, and the outer size their resize rules reckon with.

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform {
class DataGrid;
}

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

// The text of an add-item row: the fields joined by the grid's field separator. A field that
// holds the separator is wrapped in the grid's field delimiter, so it stays one field.
QString JoinRow(const platform::DataGrid& grid, const QStringList& fields);

// Shows a tool window: the loaded one of that name again, as it is, or a new one from `make`.
void ShowToolForm(const QString& name, const std::function<void()>& make);

// The font of the tool windows' controls: "MS Sans Serif" 8.25 points.
QFont FormFont(bool bold = false);

// The size of a tool window in twips as its resize rules count it: the window's frame and title
// bar included, which the rules allow for.
QSize OuterTwips(const QWidget* form);

} // namespace tools
