#pragma once

#include <QList>
#include <QVariant>

namespace platform {

// The rows an unbound grid asks for in one read. The grid sets how many rows it wants and why; the
// handler fills a value per (row, column), a bookmark per row, and says how many rows it gave.
// Rows and columns outside the buffer are ignored, so a handler cannot write past it.
class RowBuffer {
public:
    // Why the grid reads: both kinds want values.
    enum ReadType {
        ReadForDisplay = 0, // rows about to be shown
        ReadForValue = 3, // a row whose cells a caller asked for by bookmark
    };

    RowBuffer(int requestedRows, int columnCount, int readType = ReadForDisplay);

    int rowCount() const { return m_requested; }
    int columnCount() const { return m_columns; }
    int readType() const { return m_readType; }

    void setValue(int row, int column, const QVariant& value);
    QVariant value(int row, int column) const;

    void setBookmark(int row, const QVariant& bookmark);
    QVariant bookmark(int row) const;

    // Rows the handler filled, from the buffer's first row; 0 until it says otherwise.
    void setReturnedRowCount(int rows);
    int returnedRowCount() const { return m_returned; }

private:
    bool contains(int row, int column) const;

    int m_requested;
    int m_columns;
    int m_readType;
    int m_returned = 0;
    QList<QVariant> m_values;
    QList<QVariant> m_bookmarks;
};

} // namespace platform
