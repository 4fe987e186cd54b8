#pragma once

// Product data files (.jns): one product a line, named TAB-separated fields.
//
//   line 1      the field names, up to the first empty field
//   line 2      one type a name: "N" whole number, "f" floating point, anything else text
//   header      further lines whose first field begins "Enumeration" or is one of
//               "N", "e", "n", "p", "0", "S", "none", "!"
//   data        one product a line, up to the first empty line or the end of the file
//
// Field rule of every line: blanks at both ends are ignored, a run of TABs is one separator
// (so no empty field stands between two values), a TAB at the very start ends an empty first
// field, and a field past the last one is empty. Fields are numbered from 1.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

namespace authoring {

// One column known to the builder: a name of the header with its type letter and field number.
struct JnsColumn {
    QString Name;
    QChar TypeCode = u' '; // "N", "f" or anything else (text)
    qint16 FieldNo = 0; // 1-based field of a data line; 0 when not set (read as field 1)
};

// The fields of one line by the field rule.
QStringList JnsLineFields(const QString& line);
// Field n (from 1) of a split line; n of 1 or less gives field 1, beyond the last "".
QString JnsField(const QStringList& fields, int n);

// A value cleaned for the product table: every double quote becomes a blank, the blanks at both
// ends go, and the value ends before its first line feed.
QString StripQuotes(const QString& text);

// Whether a line after the type line is one of the optional header lines.
bool IsJnsHeaderLine(const QStringList& fields);

// The first column of the header named exactly `name`: its type letter and 1-based position;
// an empty type letter (QChar()) and 0 when the header has no such name.
struct JnsFieldMatch {
    QChar TypeCode;
    qint16 FieldNo = 0;
    bool found() const { return !TypeCode.isNull(); }
};
JnsFieldMatch FindJnsField(const QVector<JnsColumn>& fields, const QString& name);

// The caption a new grid column gets (names compared exactly).
QString DefaultColumnCaption(const QString& columnName);

// The selection type of a control from its name: the ending "_SS", "_MO" or "_MA" gives its last
// two characters, "Platform" is "SS" whatever its ending, any other name two blanks.
QString SelectionTypeOf(const QString& controlName);

// The builder's one open data file. The whole file is read when it opens; the header and the
// data lines are then taken from it in order.
class JnsDataFile {
public:
    // False, with the reason, when the file cannot be read.
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }

    // Lines 1 and 2: the names with their types. Leaves the file at line 3.
    QVector<JnsColumn> readHeader();
    // The next data line, split by the field rule, and its number among the data lines (from
    // 1). The header lines are passed over first; false at the first empty line or the end.
    bool nextDataLine(QStringList* fields, int* lineNo = nullptr);
    // The line of the file (from 1) that the last data line came from.
    int lastFileLine() const { return int(m_next); }

private:
    QString m_path;
    QStringList m_lines;
    qsizetype m_next = 0;
    int m_dataLineNo = 0;
    bool m_open = false;
    bool m_inData = false;
    bool m_ended = false;
};

} // namespace authoring
