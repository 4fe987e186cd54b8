#include "platform/datagrid/DataGridModel.h"

#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"

#include <QBrush>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace platform {

DataGridModel::DataGridModel(DataGrid* grid)
    : QAbstractTableModel(grid)
    , m_grid(grid)
{
}

int DataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DataGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columnCount; }

GridRow* DataGridModel::rowAt(int row) { return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr; }

const GridRow* DataGridModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

const StyleSet* DataGridModel::cellStyle(const GridRow& row, int column) const
{
    if (column < 0 || column >= row.cellStyles.size() || row.cellStyles[column].isEmpty())
        return nullptr;
    return m_grid->styleSet(row.cellStyles[column]);
}

const StyleSet* DataGridModel::rowStyle(const GridRow& row) const
{
    return row.rowStyle.isEmpty() ? nullptr : m_grid->styleSet(row.rowStyle);
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    const GridRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    const DataGridColumn* column = index.isValid() ? m_grid->column(index.column()) : nullptr;
    if (!row || !column)
        return {};
    if (!row->hasData && !row->absent)
        m_grid->scheduleLoad(); // shown before it was read: read it outside the paint
    const QVariant value = index.column() < row->values.size() ? row->values[index.column()] : QVariant();
    const StyleSet* cell = cellStyle(*row, index.column());
    const StyleSet* whole = rowStyle(*row);

    switch (role) {
    case Qt::DisplayRole:
        return formatValue(value, column->numberFormat());
    case Qt::EditRole:
        return value.toString();
    case Qt::BackgroundRole:
        if (cell && cell->backColor)
            return QBrush(storedColor(*cell->backColor));
        if (whole && whole->backColor)
            return QBrush(storedColor(*whole->backColor));
        return {};
    case Qt::ForegroundRole:
        if (cell && cell->foreColor)
            return QBrush(storedColor(*cell->foreColor));
        if (whole && whole->foreColor)
            return QBrush(storedColor(*whole->foreColor));
        return QBrush(storedColor(m_grid->foreColor()));
    case Qt::FontRole:
        if (cell && cell->font)
            return *cell->font;
        if (whole && whole->font)
            return *whole->font;
        return {};
    case Qt::TextAlignmentRole: {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (column->alignment() == DataGridColumn::AlignRight)
            horizontal = Qt::AlignRight;
        else if (column->alignment() == DataGridColumn::AlignCenter)
            horizontal = Qt::AlignHCenter;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case PictureRole:
        if (cell && !cell->picture.isNull())
            return cell->picture;
        if (whole && !whole->picture.isNull())
            return whole->picture;
        return {};
    case ButtonCellRole:
        return column->style() == DataGridColumn::StyleButton
            && (column->buttonsAlways() || (m_grid->row() == index.row() && m_grid->col() == index.column()));
    case SelectedColumnRole:
        return column->isSelected();
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const DataGridColumn* column = m_grid->column(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return column->caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    const DataGridColumn* column = index.isValid() ? m_grid->column(index.column()) : nullptr;
    if (row && column && row->hasData && !column->isLocked() && column->style() != DataGridColumn::StyleButton)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_grid->setCellOf(index.row(), index.column(), value);
    return true;
}

void DataGridModel::setRowCount(int count)
{
    const int current = int(m_rows.size());
    if (count > current) {
        beginInsertRows(QModelIndex(), current, count - 1);
        m_rows.resize(size_t(count));
        endInsertRows();
    } else if (count < current) {
        beginRemoveRows(QModelIndex(), count, current - 1);
        m_rows.resize(size_t(count));
        endRemoveRows();
    }
}

void DataGridModel::insertRow(int before, GridRow row)
{
    before = std::clamp(before, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), before, before);
    m_rows.insert(m_rows.begin() + before, std::move(row));
    endInsertRows();
}

void DataGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void DataGridModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void DataGridModel::forgetRows()
{
    beginResetModel();
    for (GridRow& row : m_rows)
        row = GridRow();
    endResetModel();
}

void DataGridModel::forgetLooks()
{
    for (GridRow& row : m_rows) {
        row.rowStyle.clear();
        row.cellStyles.clear();
        row.loadedShown = false;
    }
    everythingChanged();
}

void DataGridModel::insertColumnAt(int column)
{
    beginInsertColumns(QModelIndex(), column, column);
    ++m_columnCount;
    for (GridRow& row : m_rows) {
        if (column < row.values.size())
            row.values.insert(column, QVariant());
        if (column < row.cellStyles.size())
            row.cellStyles.insert(column, QString());
    }
    endInsertColumns();
}

void DataGridModel::removeColumnAt(int column)
{
    beginRemoveColumns(QModelIndex(), column, column);
    --m_columnCount;
    for (GridRow& row : m_rows) {
        if (column < row.values.size())
            row.values.removeAt(column);
        if (column < row.cellStyles.size())
            row.cellStyles.removeAt(column);
    }
    endRemoveColumns();
}

void DataGridModel::removeAllColumns()
{
    beginResetModel();
    m_columnCount = 0;
    for (GridRow& row : m_rows) {
        row.values.clear();
        row.cellStyles.clear();
    }
    endResetModel();
}

void DataGridModel::rowChanged(int row)
{
    if (row >= 0 && row < int(m_rows.size()) && m_columnCount > 0)
        emit dataChanged(index(row, 0), index(row, m_columnCount - 1));
}

void DataGridModel::columnChanged(int column)
{
    if (!m_rows.empty() && column >= 0 && column < m_columnCount)
        emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

void DataGridModel::headingChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

void DataGridModel::everythingChanged()
{
    if (!m_rows.empty() && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, m_columnCount - 1));
}

QString DataGridModel::formatValue(const QVariant& value, const QString& format)
{
    const QString text = value.toString();
    if (format.isEmpty())
        return text;
    bool numeric = false;
    const double number = text.trimmed().toDouble(&numeric);
    if (!numeric)
        return text;
    const QLocale locale = QLocale::system();
    if (format.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0) {
        if (locale.currencySymbol().isEmpty())
            return QString::number(number, 'f', 2);
        return locale.toCurrencyString(number, locale.currencySymbol(), 2);
    }
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? format : format.left(point);
    const QString fraction = point < 0 ? QString() : format.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return text;
    for (QChar c : whole + fraction)
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(','))
            return text;
    const int decimals = int(fraction.size());
    const int minDigits = int(whole.count(QLatin1Char('0')));
    QString digits = QString::number(std::abs(number), 'f', decimals);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integral = dot < 0 ? digits : digits.left(dot);
    const QString fractional = dot < 0 ? QString() : digits.mid(dot + 1);
    if (integral == QLatin1String("0") && minDigits == 0)
        integral.clear();
    while (integral.size() < minDigits)
        integral.prepend(QLatin1Char('0'));
    if (whole.contains(QLatin1Char(','))) {
        for (qsizetype i = integral.size() - 3; i > 0; i -= 3)
            integral.insert(i, QLatin1Char(','));
    }
    QString result = integral;
    if (decimals > 0)
        result += QLatin1Char('.') + fractional;
    const bool negative
        = number < 0 && std::any_of(result.begin(), result.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return negative ? QLatin1Char('-') + result : result;
}

} // namespace platform
