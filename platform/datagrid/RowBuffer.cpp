#include "platform/datagrid/RowBuffer.h"

#include <algorithm>

namespace platform {

RowBuffer::RowBuffer(int requestedRows, int columnCount, int readType)
    : m_requested(std::max(requestedRows, 0))
    , m_columns(std::max(columnCount, 0))
    , m_readType(readType)
{
    m_values.resize(qsizetype(m_requested) * m_columns);
    m_bookmarks.resize(m_requested);
}

bool RowBuffer::contains(int row, int column) const
{
    return row >= 0 && row < m_requested && column >= 0 && column < m_columns;
}

void RowBuffer::setValue(int row, int column, const QVariant& value)
{
    if (contains(row, column))
        m_values[qsizetype(row) * m_columns + column] = value;
}

QVariant RowBuffer::value(int row, int column) const
{
    return contains(row, column) ? m_values[qsizetype(row) * m_columns + column] : QVariant();
}

void RowBuffer::setBookmark(int row, const QVariant& bookmark)
{
    if (row >= 0 && row < m_requested)
        m_bookmarks[row] = bookmark;
}

QVariant RowBuffer::bookmark(int row) const
{
    return row >= 0 && row < m_requested ? m_bookmarks[row] : QVariant();
}

void RowBuffer::setReturnedRowCount(int rows) { m_returned = std::clamp(rows, 0, m_requested); }

} // namespace platform
