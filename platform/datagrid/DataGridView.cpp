#include "platform/datagrid/DataGridView.h"

#include "platform/datagrid/DataGrid.h"

#include <QMouseEvent>
#include <QPointer>

namespace platform {

DataGridView::DataGridView(DataGrid* grid)
    : QTableView(grid)
    , m_grid(grid)
{
}

void DataGridView::layoutNow()
{
    executeDelayedItemsLayout();
    updateGeometries();
}

void DataGridView::mousePressEvent(QMouseEvent* event)
{
    QPointer<DataGridView> alive(this);
    m_grid->viewMousePressed(event, nullptr);
    if (!alive)
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    // A press where no row lies leaves the grid without a current row.
    if (!hit.isValid() && selectionModel())
        selectionModel()->clearCurrentIndex();
}

void DataGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<DataGridView> alive(this);
    QTableView::mouseReleaseEvent(event);
    if (!alive)
        return;
    // The release that ends a double click is no second click.
    if (m_afterDoubleClick)
        m_afterDoubleClick = false;
    else
        m_grid->viewMouseReleased(event);
}

void DataGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPointer<DataGridView> alive(this);
    QTableView::mouseDoubleClickEvent(event);
    if (!alive)
        return;
    m_afterDoubleClick = true;
    emit m_grid->doubleClicked();
}

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    QPointer<DataGridView> alive(this);
    m_grid->viewKeyPressed(event);
    if (!alive)
        return;
    m_forwarding = true;
    QTableView::keyPressEvent(event);
    if (alive)
        m_forwarding = false;
}

void DataGridView::focusInEvent(QFocusEvent* event)
{
    // Taking the focus makes no row current: a grid without a current row stays without one until
    // the user or the program picks a row.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void DataGridView::keyboardSearch(const QString& search)
{
    // Typing into a locked cell goes to the key events only; it never jumps to a matching row.
    Q_UNUSED(search);
}

void DataGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        m_grid->scheduleLoad();
}

void DataGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    m_grid->scheduleLoad();
}

} // namespace platform
