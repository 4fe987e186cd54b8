#include "platform/datagrid/DataGridHeader.h"

#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"

#include <QPainter>
#include <qdrawutil.h>

namespace platform {

DataGridHeader::DataGridHeader(DataGrid* grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(1);
}

void DataGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const DataGridColumn* column = m_grid->column(logicalIndex);
    if (!column || !rect.isValid())
        return;
    painter->save();
    QPalette palette = this->palette();
    const QColor face = storedColor(m_grid->bevelColorFace());
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, face.lighter(150));
    palette.setColor(QPalette::Dark, face.darker(150));
    const bool chosen = column->isSelected();
    const QColor fill = chosen ? palette.color(QPalette::Highlight) : face;
    qDrawShadePanel(painter, rect, palette, false, 1, nullptr);
    painter->fillRect(rect.adjusted(1, 1, -1, -1), fill);
    painter->setPen(chosen ? palette.color(QPalette::HighlightedText) : storedColor(m_grid->foreColor()));
    painter->setFont(font());
    painter->drawText(rect.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextSingleLine, column->caption());
    painter->restore();
}

QSize DataGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setHeight(fontMetrics().height() + 6);
    return size;
}

} // namespace platform
