#pragma once

// Product data files (.jns) and the product tables built from them, by the same rules the
// layout builder follows: a header of names and type letters, TAB-separated data lines (a run
// of TABs is one separator), and one product table column per view property that the header
// names, "sName" first.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace demo {

struct Control;

struct JnsColumn {
    QString name;
    QChar type = u' ';  // "N", "f" or anything else (text)
    int fieldNo = 0;    // 1-based; 0 when not set (read as field 1)
};

struct JnsFile {
    QVector<JnsColumn> fields;      // the header: names of line 1 with the types of line 2
    QVector<QStringList> dataLines; // each line split into its fields
};

// The fields of one line: outer blanks ignored, a run of TABs is one separator, a leading TAB
// ends an empty first field.
QStringList splitJnsLine(const QString& line);
// Double quotes become blanks, outer blanks go, and the value ends before its first line feed.
QString stripQuotes(const QString& value);

// Writes CONTROL's data file: names, types, then one line per item (view values and the
// control's extra fields). Fails on a value that the format cannot carry (TAB, line break or
// an empty value, which would shift the fields after it).
bool writeJnsFile(const Control& control, const QString& path, QString* error);
bool readJnsFile(const QString& path, JnsFile* file, QString* error);

// The product columns of a control: "sName" first, then each view property the header names,
// in view order.
QVector<JnsColumn> itemColumns(const JnsFile& file, const QStringList& viewProps);

// The product table rows: Item_index first, then one value per item column. The item number
// of a row is its line number, replaced by the engine's number of the item with the same part
// number (the higher number when two share one). engineParts[k] is item k+1's part number.
QVector<QVariantList> productRows(const JnsFile& file, const QVector<JnsColumn>& columns,
                                  const QStringList& engineParts);

}  // namespace demo
