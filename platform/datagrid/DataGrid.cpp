#include "platform/datagrid/DataGrid.h"

#include "platform/datagrid/DataGridDelegate.h"
#include "platform/datagrid/DataGridHeader.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/datagrid/DataGridView.h"
#include "platform/datagrid/ScrollBarStyle.h"
#include "platform/desktop/FormMetrics.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// The character code of a key press, as the key-press event gives it; -1 for keys that type
// nothing.
int keyAscii(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return -1;
    return text.at(0).unicode();
}

} // namespace

DataGrid::DataGrid(DataMode mode, QWidget* parent)
    : QFrame(parent)
    , m_mode(mode)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_caption->setAutoFillBackground(true);
    m_caption->setMargin(2);
    m_caption->hide();
    m_caption->installEventFilter(this);
    layout->addWidget(m_caption);

    m_model = new DataGridModel(this);
    m_view = new DataGridView(this);
    m_header = new DataGridHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_delegate = new DataGridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setGridStyle(Qt::SolidLine);
    ScrollBarStyle::apply(m_view->verticalScrollBar());
    ScrollBarStyle::apply(m_view->horizontalScrollBar());
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->viewport()->installEventFilter(this);
    layout->addWidget(m_view, 1);

    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::sectionResizedByUser);
    connect(m_header, &QHeaderView::sectionMoved, this, &DataGrid::sectionMoved);
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::headingClickedAt);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::currentCellChanged);

    applyColours();
    applyRowHeight();
}

DataGrid::~DataGrid()
{
    // The view and model read the columns and style sets: they go first.
    disconnect(m_view->selectionModel(), nullptr, this, nullptr);
    disconnect(m_header, nullptr, this, nullptr);
    delete m_view;
    m_view = nullptr;
    delete m_model;
    m_model = nullptr;
}

int DataGrid::toPixels(int twips) const { return twipsToPixels(twips, this); }

int DataGrid::toTwips(int pixels) const { return pixelsToTwips(pixels, this); }

// ---- data mode and add-item rows ----

void DataGrid::setDataMode(DataMode mode)
{
    m_mode = mode;
    ++m_generation;
    m_model->clearRows();
}

QStringList DataGrid::splitItem(const QString& text) const
{
    if (m_separator.isEmpty())
        return {text};
    if (m_delimiter.isEmpty())
        return text.split(m_separator);
    QStringList fields;
    qsizetype pos = 0;
    for (;;) {
        QString field;
        if (QStringView(text).mid(pos).startsWith(m_delimiter)) {
            // A wrapped field runs to its closing delimiter; anything after that up to the next
            // separator belongs to it as well.
            const qsizetype open = pos + m_delimiter.size();
            const qsizetype close = text.indexOf(m_delimiter, open);
            if (close < 0) {
                fields << text.mid(open);
                break;
            }
            field = text.mid(open, close - open);
            pos = close + m_delimiter.size();
            const qsizetype next = text.indexOf(m_separator, pos);
            if (next < 0) {
                fields << field + text.mid(pos);
                break;
            }
            fields << field + text.mid(pos, next - pos);
            pos = next + m_separator.size();
            continue;
        }
        const qsizetype next = text.indexOf(m_separator, pos);
        if (next < 0) {
            fields << text.mid(pos);
            break;
        }
        fields << text.mid(pos, next - pos);
        pos = next + m_separator.size();
    }
    return fields;
}

void DataGrid::addItem(const QString& text, int index)
{
    if (m_mode != AddItem)
        return;
    GridRow row;
    const QStringList fields = splitItem(text);
    for (const QString& field : fields)
        row.values << field;
    row.hasData = true;
    m_model->insertRow(index < 0 ? rows() : index, std::move(row));
    scheduleLoad();
}

void DataGrid::removeItem(int index)
{
    if (m_mode != AddItem)
        return;
    m_model->removeRowAt(index);
    scheduleLoad();
}

void DataGrid::removeAllRows()
{
    ++m_generation;
    m_model->clearRows();
}

// ---- rows, current row and bookmarks ----

int DataGrid::rows() const { return int(m_model->rows().size()); }

void DataGrid::setRows(int count)
{
    if (m_mode != Unbound)
        return;
    m_model->setRowCount(std::max(count, 0));
    scheduleLoad();
}

int DataGrid::row() const
{
    if (!m_view)
        return -1;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DataGrid::col() const
{
    if (!m_view)
        return -1;
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void DataGrid::setRow(int row)
{
    if (row < 0 || row >= rows()) {
        m_view->selectionModel()->clearCurrentIndex();
        return;
    }
    int column = col();
    if (column < 0) {
        for (int i = 0; i < columnCount() && column < 0; ++i)
            if (m_columns[size_t(i)]->isVisible())
                column = i;
        if (column < 0)
            column = columnCount() > 0 ? 0 : -1;
    }
    if (column < 0)
        return;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::setCol(int column)
{
    const int current = row();
    if (current < 0 || column < 0 || column >= columnCount())
        return;
    m_view->selectionModel()->setCurrentIndex(m_model->index(current, column), QItemSelectionModel::NoUpdate);
}

QVariant DataGrid::rowBookmark(int row) const
{
    const GridRow* data = m_model->rowAt(row);
    if (!data)
        return {};
    if (m_mode == AddItem)
        return row;
    ensureRowData(row);
    return data->bookmark;
}

int DataGrid::rowOfBookmark(const QVariant& bookmark) const
{
    if (bookmark.isNull() || !bookmark.isValid())
        return -1;
    bool ok = false;
    const int number = bookmark.toInt(&ok);
    const int count = rows();
    if (m_mode == AddItem)
        return ok && number >= 0 && number < count ? number : -1;
    if (ok && number >= 0 && number < count) {
        const GridRow& data = m_model->rows()[size_t(number)];
        if (!data.hasData || !data.bookmark.isValid() || data.bookmark == bookmark)
            return number;
    }
    for (int i = 0; i < count; ++i) {
        const GridRow& data = m_model->rows()[size_t(i)];
        if (data.hasData && data.bookmark == bookmark)
            return i;
    }
    return -1;
}

QVariant DataGrid::bookmark() const { return rowBookmark(row()); }

void DataGrid::setBookmark(const QVariant& bookmark)
{
    const int target = rowOfBookmark(bookmark);
    if (target >= 0)
        moveTo(target);
}

QVariant DataGrid::firstRow() const
{
    if (rows() == 0)
        return {};
    const int first = m_view->rowAt(0);
    return rowBookmark(first < 0 ? 0 : first);
}

void DataGrid::setFirstRow(const QVariant& bookmark)
{
    const int target = rowOfBookmark(bookmark);
    if (target < 0)
        return;
    m_view->layoutNow();
    m_view->verticalScrollBar()->setValue(target);
    scheduleLoad();
}

int DataGrid::visibleRows() const
{
    const int height = m_view->verticalHeader()->defaultSectionSize();
    return height > 0 ? std::max(m_view->viewport()->height() / height, 1) : 1;
}

QSize DataGrid::contentSize(int rows) const
{
    int width = 0;
    for (int section = 0; section < m_header->count(); ++section) {
        if (!m_header->isSectionHidden(section))
            width += m_header->sectionSize(section);
    }
    if (m_view->verticalHeader()->isVisible())
        width += m_view->verticalHeader()->width();
    if (this->rows() > rows)
        width += m_view->verticalScrollBar()->sizeHint().width();
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    int height = std::max(rows, 1) * rowHeight + (m_header->isVisible() ? m_header->sizeHint().height() : 0);
    if (m_caption->isVisibleTo(this))
        height += m_caption->sizeHint().height();
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    return QSize(width + margins.left() + margins.right() + 2 * frameWidth(),
                 height + margins.top() + margins.bottom() + 2 * frameWidth());
}

int DataGrid::headingWidth(int index) const
{
    const DataGridColumn* column = this->column(index);
    if (!column)
        return 0;
    // The heading draws its caption 3 pixels in from each side, inside a one-pixel bevel.
    const int pixels = m_header->fontMetrics().horizontalAdvance(column->caption()) + 8;
    int twips = toTwips(pixels);
    while (toPixels(twips) < pixels)
        ++twips;
    return twips;
}

void DataGrid::rebind()
{
    ++m_generation;
    if (m_mode == Unbound) {
        m_model->forgetRows();
        m_view->scrollToTop();
    } else {
        m_model->forgetLooks();
    }
    scheduleLoad();
}

void DataGrid::refresh()
{
    m_model->forgetLooks();
    m_view->viewport()->update();
    scheduleLoad();
}

void DataGrid::moveTo(int target)
{
    const int count = rows();
    if (count == 0)
        return;
    target = std::clamp(target, 0, count - 1);
    setRow(target);
    if (row() >= 0)
        m_view->scrollTo(m_view->currentIndex());
    scheduleLoad();
}

void DataGrid::moveFirst() { moveTo(0); }

void DataGrid::moveNext() { moveTo(row() < 0 ? 0 : row() + 1); }

void DataGrid::movePrevious() { moveTo(row() < 0 ? 0 : row() - 1); }

void DataGrid::moveLast() { moveTo(rows() - 1); }

void DataGrid::moveRows(int count) { moveTo((row() < 0 ? -1 : row()) + count); }

void DataGrid::setRedraw(bool on)
{
    setUpdatesEnabled(on);
    if (on) {
        scheduleLoad();
        update();
    }
}

// ---- settings ----

void DataGrid::setBevelColorFace(quint32 color)
{
    m_bevelColorFace = color;
    applyColours();
}

void DataGrid::setForeColor(quint32 color)
{
    m_foreColor = color;
    applyColours();
}

void DataGrid::applyColours()
{
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, storedColor(m_bevelColorFace));
    palette.setColor(QPalette::WindowText, storedColor(m_foreColor));
    m_caption->setPalette(palette);
    // The heading strip right of the last column shows the same face as the headings.
    QPalette strip = m_header->palette();
    strip.setColor(QPalette::Window, storedColor(m_bevelColorFace));
    strip.setColor(QPalette::Button, storedColor(m_bevelColorFace));
    strip.setColor(QPalette::Base, storedColor(m_bevelColorFace));
    m_header->setPalette(strip);
    m_header->viewport()->update();
    m_view->viewport()->update();
}

QString DataGrid::caption() const { return m_caption->text(); }

void DataGrid::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void DataGrid::setRowHeight(int twips)
{
    m_rowHeight = std::max(twips, 15);
    applyRowHeight();
}

void DataGrid::applyRowHeight()
{
    m_view->verticalHeader()->setDefaultSectionSize(std::max(toPixels(m_rowHeight), 1));
    scheduleLoad();
}

QVariant DataGrid::activeCellValue() const
{
    const QVariant typed = m_delegate->editText();
    return typed.isValid() ? typed : cellOf(row(), col());
}

void DataGrid::setActiveCellValue(const QVariant& value) { setCellOf(row(), col(), value); }

void DataGrid::commitRow() { m_delegate->finishEditing(); }

// ---- hit tests ----

DataGrid::HitArea DataGrid::hitTest(int x, int y) const
{
    const QPoint point(toPixels(x), toPixels(y));
    if (m_caption->isVisible() && m_caption->geometry().contains(point))
        return HitCaption;
    const QRect heading(m_header->mapTo(this, QPoint(0, 0)), m_header->size());
    if (!m_header->isHidden() && heading.contains(point))
        return HitHeading;
    const QWidget* viewport = m_view->viewport();
    const QPoint inside = viewport->mapFrom(this, point);
    if (!viewport->rect().contains(inside))
        return HitNone;
    const int row = m_view->rowAt(inside.y());
    if (row < 0)
        return HitNone;
    return m_view->columnAt(inside.x()) >= 0 ? HitCell : HitRowBeyondColumns;
}

int DataGrid::hitTestRow(int y) const
{
    const QWidget* viewport = m_view->viewport();
    const int inside = viewport->mapFrom(this, QPoint(0, toPixels(y))).y();
    return inside >= 0 && inside < viewport->height() ? m_view->rowAt(inside) : -1;
}

int DataGrid::hitTestColumn(int x) const
{
    const QWidget* viewport = m_view->viewport();
    const int inside = viewport->mapFrom(this, QPoint(toPixels(x), 0)).x();
    return inside >= 0 && inside < viewport->width() ? m_view->columnAt(inside) : -1;
}

// ---- style sets ----

StyleSet& DataGrid::addStyleSet(const QString& name)
{
    auto [it, added] = m_styleSets.try_emplace(name.toLower());
    if (added)
        it->second.name = name;
    return it->second;
}

StyleSet* DataGrid::styleSet(const QString& name)
{
    const auto it = m_styleSets.find(name.toLower());
    return it == m_styleSets.end() ? nullptr : &it->second;
}

const StyleSet* DataGrid::styleSet(const QString& name) const
{
    const auto it = m_styleSets.find(name.toLower());
    return it == m_styleSets.end() ? nullptr : &it->second;
}

QStringList DataGrid::styleSetNames() const
{
    QStringList names;
    for (const auto& [key, set] : m_styleSets)
        names << set.name;
    return names;
}

int DataGrid::styledRow(int rowArgument) const
{
    if (m_loadingRow >= 0)
        return m_loadingRow + std::max(rowArgument, 0);
    if (rowArgument < 0)
        return row();
    const int first = m_view->rowAt(0);
    return (first < 0 ? 0 : first) + rowArgument;
}

void DataGrid::setRowStyleSet(const QString& styleSet, int rowArgument)
{
    const int target = styledRow(rowArgument);
    GridRow* data = m_model->rowAt(target);
    if (!data)
        return;
    data->rowStyle = styleSet;
    m_model->rowChanged(target);
}

void DataGrid::setCellStyle(int column, const QString& styleSet, int rowArgument)
{
    const int target = styledRow(rowArgument);
    GridRow* data = m_model->rowAt(target);
    if (!data || column < 0 || column >= columnCount())
        return;
    if (data->cellStyles.size() <= column)
        data->cellStyles.resize(columnCount());
    data->cellStyles[column] = styleSet;
    m_model->rowChanged(target);
}

// ---- columns ----

DataGridColumn* DataGrid::addColumn(int index)
{
    const int count = columnCount();
    if (index < 0 || index > count)
        index = count;
    m_columns.insert(m_columns.begin() + index, std::unique_ptr<DataGridColumn>(new DataGridColumn(this, index)));
    for (int i = index + 1; i <= count; ++i)
        m_columns[size_t(i)]->m_index = i;
    m_model->insertColumnAt(index);
    columnWidthSet(index);
    return m_columns[size_t(index)].get();
}

DataGridColumn* DataGrid::column(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].get() : nullptr;
}

void DataGrid::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    m_columns.erase(m_columns.begin() + index);
    for (int i = index; i < columnCount(); ++i)
        m_columns[size_t(i)]->m_index = i;
    m_model->removeColumnAt(index);
}

void DataGrid::removeAllColumns()
{
    m_columns.clear();
    m_model->removeAllColumns();
}

void DataGrid::columnHeadingChanged(int index) { m_model->headingChanged(index); }

void DataGrid::columnWidthSet(int index)
{
    const DataGridColumn* column = this->column(index);
    if (!column)
        return;
    ++m_programmaticHeader;
    m_header->resizeSection(index, toPixels(column->width()));
    --m_programmaticHeader;
}

void DataGrid::columnVisibilitySet(int index)
{
    const DataGridColumn* column = this->column(index);
    if (!column)
        return;
    ++m_programmaticHeader;
    m_header->setSectionHidden(index, !column->isVisible());
    if (column->isVisible())
        m_header->resizeSection(index, toPixels(column->width()));
    --m_programmaticHeader;
    scheduleLoad();
}

void DataGrid::columnLookChanged(int index) { m_model->columnChanged(index); }

void DataGrid::columnSelectionChanged()
{
    m_header->viewport()->update();
    m_model->everythingChanged();
}

int DataGrid::columnPosition(int index) const { return m_header->visualIndex(index); }

void DataGrid::setColumnPosition(int index, int position)
{
    if (index < 0 || index >= columnCount())
        return;
    ++m_programmaticHeader;
    m_header->moveSection(m_header->visualIndex(index), std::clamp(position, 0, columnCount() - 1));
    --m_programmaticHeader;
}

QVariant DataGrid::cellOf(int row, int column) const
{
    const GridRow* data = m_model->rowAt(row);
    if (!data || column < 0 || column >= columnCount())
        return {};
    ensureRowData(row);
    return column < data->values.size() ? data->values[column] : QVariant();
}

void DataGrid::setCellOf(int row, int column, const QVariant& value)
{
    GridRow* data = m_model->rowAt(row);
    if (!data || column < 0 || column >= columnCount())
        return;
    ensureRowData(row);
    if (data->values.size() <= column)
        data->values.resize(columnCount());
    data->values[column] = value;
    m_model->rowChanged(row);
}

// ---- selection ----

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::selectRow(int row)
{
    if (row >= 0 && row < rows())
        m_view->selectRow(row);
}

void DataGrid::clearSelection() { m_view->clearSelection(); }

// ---- reading and loading rows ----

void DataGrid::scheduleLoad()
{
    if (m_loadPending)
        return;
    m_loadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_loadPending = false;
        loadVisibleRows();
    });
}

std::pair<int, int> DataGrid::visibleRange() const
{
    const int count = rows();
    if (count == 0 || columnCount() == 0)
        return {-1, -1};
    int first = m_view->rowAt(0);
    if (first < 0)
        first = 0;
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    if (last < 0)
        last = count - 1;
    return {first, last};
}

void DataGrid::loadVisibleRows()
{
    // Rows are read and styled only for a grid on screen with its redraw on, as it paints them.
    if (!m_view || !isVisible() || !updatesEnabled())
        return;
    if (m_inLoad) {
        scheduleLoad();
        return;
    }
    m_inLoad = true;
    QPointer<DataGrid> alive(this);
    m_view->layoutNow();
    const auto [first, last] = visibleRange();
    if (first >= 0 && m_mode == Unbound) {
        int i = first;
        while (i <= last && i < rows()) {
            const GridRow& data = m_model->rows()[size_t(i)];
            if (data.hasData || data.absent) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 <= last && j + 1 < rows() && !m_model->rows()[size_t(j + 1)].hasData
                   && !m_model->rows()[size_t(j + 1)].absent)
                ++j;
            readBlock(i, j, RowBuffer::ReadForDisplay);
            if (!alive)
                return;
            i = j + 1;
        }
    }
    if (first >= 0) {
        for (int r = first; r <= last; ++r) {
            GridRow* data = m_model->rowAt(r);
            if (!data || !data->hasData || data->loadedShown)
                continue;
            data->loadedShown = true;
            m_loadingRow = r;
            emit rowLoaded(rowBookmark(r));
            if (!alive)
                return;
            m_loadingRow = -1;
        }
    }
    m_inLoad = false;
}

bool DataGrid::ensureRowData(int row) const
{
    const GridRow* data = m_model->rowAt(row);
    if (!data)
        return false;
    if (data->hasData || data->absent || m_mode != Unbound)
        return data->hasData;
    // Read from this row on, a page at a time, up to the next row already here.
    const int count = rows();
    int last = row;
    const int limit = std::min(row + std::max(visibleRows(), 20) - 1, count - 1);
    while (last + 1 <= limit && !m_model->rows()[size_t(last + 1)].hasData && !m_model->rows()[size_t(last + 1)].absent)
        ++last;
    const_cast<DataGrid*>(this)->readBlock(row, last, RowBuffer::ReadForValue);
    const GridRow* after = m_model->rowAt(row);
    return after && after->hasData;
}

void DataGrid::readBlock(int first, int last, int readType)
{
    const int count = rows();
    if (first < 0 || last < first || last >= count)
        return;
    const auto known = [this](int row) {
        const GridRow* data = m_model->rowAt(row);
        return data && data->hasData;
    };
    const auto startAt = [this](int row) {
        const GridRow& data = m_model->rows()[size_t(row)];
        return data.hasData && data.bookmark.isValid() ? data.bookmark : QVariant(row);
    };
    // Forwards after the row before the block, or from the start; backwards from the end, or
    // before the row after the block; else forwards, bookmarks being row numbers.
    bool backwards = false;
    QVariant start;
    if (first == 0) {
    } else if (known(first - 1)) {
        start = startAt(first - 1);
    } else if (last == count - 1) {
        backwards = true;
    } else if (known(last + 1)) {
        backwards = true;
        start = startAt(last + 1);
    } else {
        start = QVariant(first - 1);
    }

    const int wanted = last - first + 1;
    RowBuffer buffer(wanted, columnCount(), readType);
    const int generation = m_generation;
    QPointer<DataGrid> alive(this);
    emit unboundRead(&buffer, start, backwards);
    if (!alive)
        return;
    if (generation != m_generation)
        return; // the rows were dropped while the handler ran

    const int returned = buffer.returnedRowCount();
    for (int k = 0; k < wanted; ++k) {
        const int target = backwards ? last - k : first + k;
        GridRow* data = m_model->rowAt(target);
        if (!data)
            continue;
        if (data->hasData)
            continue; // the handler itself filled it meanwhile
        if (k < returned) {
            data->values.resize(buffer.columnCount());
            for (int c = 0; c < buffer.columnCount(); ++c)
                data->values[c] = buffer.value(k, c);
            data->bookmark = buffer.bookmark(k);
            data->hasData = true;
            data->absent = false;
        } else {
            data->absent = true;
        }
    }
    const int top = std::max(0, std::min(first, rows() - 1));
    const int bottom = std::min(last, rows() - 1);
    for (int r = top; r <= bottom; ++r)
        m_model->rowChanged(r);
}

// ---- events ----

void DataGrid::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    scheduleLoad();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    scheduleLoad();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_header->viewport() || watched == m_caption)
            viewMousePressed(static_cast<QMouseEvent*>(event), static_cast<QWidget*>(watched));
    }
    return QFrame::eventFilter(watched, event);
}

void DataGrid::viewMousePressed(QMouseEvent* event, QWidget* source)
{
    const QPoint local = event->position().toPoint();
    const QPoint point = source ? source->mapTo(this, local) : m_view->viewport()->mapTo(this, local);
    if (!source && event->button() == Qt::LeftButton) {
        const QModelIndex index = m_view->indexAt(local);
        const DataGridColumn* column = this->column(index.column());
        if (index.isValid() && column && column->style() == DataGridColumn::StyleButton) {
            m_pressedCell = index;
            m_model->rowChanged(index.row());
        }
    }
    emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), toTwips(point.x()), toTwips(point.y()));
}

void DataGrid::viewMouseReleased(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = m_pressedCell;
    m_pressedCell = QPersistentModelIndex();
    if (pressed.isValid())
        m_model->rowChanged(pressed.row());
    if (event->button() != Qt::LeftButton)
        return;
    QPointer<DataGrid> alive(this);
    emit clicked();
    if (!alive)
        return;
    if (pressed.isValid() && m_view->indexAt(event->position().toPoint()) == QModelIndex(pressed))
        emit buttonClicked(pressed.column());
}

void DataGrid::viewKeyPressed(QKeyEvent* event)
{
    QPointer<DataGrid> alive(this);
    emit keyDown(event->key(), shiftCode(event->modifiers()));
    if (!alive)
        return;
    const int ascii = keyAscii(event);
    if (ascii >= 0)
        emit keyPressed(ascii);
}

void DataGrid::editorKeyPressed(QKeyEvent* event) { viewKeyPressed(event); }

void DataGrid::currentCellChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Buttons of columns that show them only in the current cell follow it.
    if (previous.isValid())
        m_model->rowChanged(previous.row());
    if (current.isValid())
        m_model->rowChanged(current.row());
    const QVariant lastBookmark = previous.isValid() && previous.row() < rows()
        ? (m_mode == AddItem ? QVariant(previous.row()) : m_model->rows()[size_t(previous.row())].bookmark)
        : QVariant();
    emit rowColChanged(lastBookmark, previous.isValid() ? previous.column() : -1);
}

void DataGrid::sectionResizedByUser(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    DataGridColumn* column = this->column(logical);
    if (m_programmaticHeader > 0 || !column || m_header->isSectionHidden(logical))
        return;
    column->m_width = toTwips(newSize);
    emit columnWidthChanged(logical);
}

void DataGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (m_programmaticHeader == 0)
        emit columnsMoved(oldVisual, newVisual);
}

void DataGrid::headingClickedAt(int logical)
{
    DataGridColumn* clickedColumn = column(logical);
    if (!clickedColumn)
        return;
    // A heading click chooses that column alone; with Ctrl it adds or drops it.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        clickedColumn->m_selected = !clickedColumn->m_selected;
    } else {
        for (auto& each : m_columns)
            each->m_selected = each.get() == clickedColumn;
    }
    columnSelectionChanged();
    QPointer<DataGrid> alive(this);
    emit headingClicked(logical);
    if (alive)
        emit clicked();
}

} // namespace platform
