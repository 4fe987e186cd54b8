#include "platform/datagrid/DataGridColumn.h"

#include "platform/datagrid/DataGrid.h"

namespace platform {

void DataGridColumn::setCaption(const QString& caption)
{
    m_caption = caption;
    m_grid->columnHeadingChanged(m_index);
}

void DataGridColumn::setWidth(int twips)
{
    m_width = std::max(twips, 0);
    m_grid->columnWidthSet(m_index);
}

void DataGridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->columnVisibilitySet(m_index);
}

int DataGridColumn::position() const { return m_grid->columnPosition(m_index); }

void DataGridColumn::setPosition(int position) { m_grid->setColumnPosition(m_index, position); }

void DataGridColumn::setSelected(bool selected)
{
    m_selected = selected;
    m_grid->columnSelectionChanged();
}

void DataGridColumn::setAlignment(int alignment)
{
    m_alignment = alignment;
    m_grid->columnLookChanged(m_index);
}

void DataGridColumn::setNumberFormat(const QString& format)
{
    m_numberFormat = format;
    m_grid->columnLookChanged(m_index);
}

void DataGridColumn::setStyle(int style)
{
    m_style = style;
    m_grid->columnLookChanged(m_index);
}

void DataGridColumn::setButtonsAlways(bool always)
{
    m_buttonsAlways = always;
    m_grid->columnLookChanged(m_index);
}

QVariant DataGridColumn::value() const { return m_grid->cellOf(m_grid->row(), m_index); }

void DataGridColumn::setValue(const QVariant& value) { m_grid->setCellOf(m_grid->row(), m_index, value); }

QVariant DataGridColumn::cellValue(const QVariant& bookmark) const
{
    return m_grid->cellOf(m_grid->rowOfBookmark(bookmark), m_index);
}

void DataGridColumn::setCellStyleSet(const QString& styleSet, int row) { m_grid->setCellStyle(m_index, styleSet, row); }

} // namespace platform
