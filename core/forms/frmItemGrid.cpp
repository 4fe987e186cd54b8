#include "core/forms/frmItemGrid.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/LookByState.h"
#include "core/model/PickProcessing.h"
#include "platform/desktop/Pointer.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "core/forms/frmOptionIncluded.h"
#include "core/forms/frmProductSpecifications.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace core {

using platform::DataGrid;
using platform::DataGridColumn;
using platform::MessageBox;
using platform::twipsRect;
using platform::twipsToPixels;
using platform::pixelsToTwips;

namespace {

// Twips of the form's layout.
constexpr int DesignWidth = 11745;
constexpr int DesignHeight = 5685;
constexpr int MultiSelectWidth = 5000;
constexpr int GridLeft = 30, GridTop = 600, GridWidth = 11775, GridHeight = 5055;
constexpr int StateColumnWidth = 360;
constexpr int DefaultColumnWidth = 1000;
constexpr qint16 RemovedPosition = 999;
constexpr qint16 SortMarker = 9999;

constexpr quint32 Red = 0x000000FF;

// While Find walks the rows it lets the message loop run, but the user's input waits until Find
// has ended, as during a pick: a Sort, a pick or a second Find inside it would change the rows it
// walks. Only the keys on the Find button get through, to stop it.
class FindInputGate : public QObject {
public:
    FindInputGate(QWidget* findButton, std::function<void(int key)> findKey)
        : m_button(findButton), m_findKey(std::move(findKey))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FindInputGate() override
    {
        open();
        // What the user did meanwhile happens now, in the order it came.
        for (auto& [receiver, event] : m_held) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        }
    }
    FindInputGate(const FindInputGate&) = delete;
    FindInputGate& operator=(const FindInputGate&) = delete;

    // Input goes its normal way again (a message box at the end takes it); held input still
    // waits for the gate to go.
    void open() { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        const bool forButton = m_button && (watched == m_button.data()
                                            || (watched->isWindowType() && QApplication::focusWidget() == m_button));
        if (forButton && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            if (event->type() == QEvent::KeyPress)
                m_findKey(static_cast<QKeyEvent*>(event)->key());
            return true;
        }
        m_held.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    static bool isUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
        }
    }

    QPointer<QWidget> m_button;
    std::function<void(int)> m_findKey;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

QFont sansFont(double points, bool bold, bool italic)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

qint16 numberOf(const QVariant& value)
{
    // Item numbers are stored as whole numbers: their text needs no making.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return RoundToInt16(double(value.toLongLong()));
    default:
        return RoundToInt16(TextNum(value.toString()));
    }
}

} // namespace

frmItemGrid* frmItemGrid::OpenItemGrid()
{
    ++formState().ItemGridCount;
    formState().ItemGridForms.resize(size_t(formState().ItemGridCount) + 1);
    QPointer<frmItemGrid> form = new frmItemGrid(HBEFront1::instance());
    formState().ItemGridForms[size_t(formState().ItemGridCount)] = form.data();
    if (!form->Form_Load() || !form)
        return nullptr;
    form->show();
    // An owned tool window gets no focus from the window manager when it is mapped.
    form->activateWindow();
    form->SetColWidth();
    form->growToColumns();
    return form.data();
}

frmItemGrid::frmItemGrid(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmItemGrid"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" "));
    resize(twipsToPixels(DesignWidth, this), twipsToPixels(DesignHeight, this));
    Forms::add(this);

    SSFormFX1 = new platform::FormCaption(this);
    SSFormFX1->setObjectName(QStringLiteral("SSFormFX1"));
    SSFormFX1->setGeometry(twipsRect(0, 0, DesignWidth, 285, this));
    SSFormFX1->show();

    Text_Query = new QLineEdit(this);
    Text_Query->setObjectName(QStringLiteral("Text_Query"));
    Text_Query->setGeometry(twipsRect(120, 300, 2895, 285, this));

    Command_Find = new QPushButton(QStringLiteral("Find"), this);
    Command_Find->setObjectName(QStringLiteral("Command_Find"));
    Command_Find->setGeometry(twipsRect(3120, 285, 975, 315, this));
    Command_Sort = new QPushButton(QStringLiteral("Sort"), this);
    Command_Sort->setObjectName(QStringLiteral("Command_Sort"));
    Command_Sort->setGeometry(twipsRect(4200, 285, 975, 315, this));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFlat(true);
    Frame1->setGeometry(twipsRect(5280, 270, 3000, 330, this));
    auto* options = new QHBoxLayout(Frame1);
    options->setContentsMargins(4, 0, 4, 0);
    optAscending = new QRadioButton(QStringLiteral("Ascending"), Frame1);
    optAscending->setObjectName(QStringLiteral("optAscending"));
    optAscending->setChecked(true);
    optDescending = new QRadioButton(QStringLiteral("Descending"), Frame1);
    optDescending->setObjectName(QStringLiteral("optDescending"));
    options->addWidget(optAscending);
    options->addWidget(optDescending);
    connect(Text_Query, &QLineEdit::textChanged, this, [this] { RestartFind = true; });
    Command_Find->installEventFilter(this);
    connect(Command_Find, &QPushButton::clicked, this, &frmItemGrid::Command_Find_Click);
    connect(Command_Sort, &QPushButton::clicked, this, &frmItemGrid::Command_Sort_Click);

    SSDBGrid1 = new DataGrid(DataGrid::Unbound, this);
    SSDBGrid1->setObjectName(QStringLiteral("SSDBGrid1"));
    SSDBGrid1->setGeometry(twipsRect(GridLeft, GridTop, GridWidth, GridHeight, this));
    makeStyleSets();

    connect(SSDBGrid1, &DataGrid::unboundRead, this, &frmItemGrid::unboundRead);
    connect(SSDBGrid1, &DataGrid::rowLoaded, this, [this](const QVariant& bookmark) {
        if (bookmark.isValid())
            SetGridState(bookmark, 0);
    });
    connect(SSDBGrid1, &DataGrid::buttonClicked, this, [this](int) { SSDBGrid1_BtnClick(); });
    connect(SSDBGrid1, &DataGrid::mouseDown, this, &frmItemGrid::mouseDown);
    connect(SSDBGrid1, &DataGrid::clicked, this, &frmItemGrid::SSDBGrid1_Click);
    connect(SSDBGrid1, &DataGrid::columnsMoved, this, [this](int, int) { SSDBGrid1_ColumnsMoved(); });
    // Any width change marks the layout, in design mode or not.
    connect(SSDBGrid1, &DataGrid::columnWidthChanged, this, [](int) { session().LayoutChanged = true; });
}

frmItemGrid::~frmItemGrid()
{
    // Unloading through the forms collection deletes the window without a close event.
    Form_Unload();
}

void frmItemGrid::makeStyleSets()
{
    const struct {
        const char* name;
        int picture;
    } pictures[] = {{"Check0", IconCheckEmpty},     {"Check1", IconCheckTicked},    {"CheckElim", IconCheckGreyed},
                    {"Option0", IconOptionEmpty},   {"Option1", IconOptionSelected}, {"OptionElim", IconOptionGreyed},
                    {"Conflict", IconWarning}};
    for (const auto& each : pictures)
        SSDBGrid1->addStyleSet(QString::fromLatin1(each.name)).picture = ImageIcon(each.picture);
    platform::StyleSet& eliminated = SSDBGrid1->addStyleSet(QStringLiteral("EliminatedRow"));
    eliminated.foreColor = LabelGrey;
    eliminated.backColor = Silver;
    eliminated.font = sansFont(8.25, false, true);
    SSDBGrid1->addStyleSet(QStringLiteral("NormalRow"));
    platform::StyleSet& found = SSDBGrid1->addStyleSet(QStringLiteral("SearchFound"));
    found.foreColor = Red;
    found.backColor = Silver;
    found.font = sansFont(9.75, true, false);
}

bool frmItemGrid::validControl() const
{
    if (m_windowIx < 0 || m_windowIx >= model().ModelWindowCount)
        return false;
    const ModelWindow& window = model().ModelWindows[size_t(m_windowIx)];
    if (m_controlIx < 0 || m_controlIx >= window.ControlCount || size_t(m_controlIx) >= window.Controls.size())
        return false;
    const qint16 m = window.Controls[size_t(m_controlIx)].ModelControlIx;
    return m >= 0 && m < model().ModelControlCount;
}

bool frmItemGrid::Form_Load()
{
    m_windowIx = session().CurrentWindowIx;
    m_controlIx = session().DropControlIx;
    if (!validControl()) {
        closeWindow();
        return false;
    }
    const WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
    m_modelControlIx = control.ModelControlIx;
    m_multiSelect = control.MultiSelect;
    if (m_multiSelect)
        resize(twipsToPixels(MultiSelectWidth, this), height());
    SSFormFX1->setTitleColors(platform::storedColor(quint32(control.BackColor)),
                              platform::storedColor(quint32(control.ForeColor)));
    if (!RecordsetInitOpen()) {
        closeWindow();
        return false;
    }
    SortGridColumns();
    AddColumns();
    m_offer = OpenItemOffer(m_modelControlIx);
    RebindGrid();
    return !m_closing;
}

bool frmItemGrid::RecordsetInitOpen()
{
    if (!validControl())
        return false;
    WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
    auto refuse = [&](const QString& reason) {
        MessageBox::show(QStringLiteral("The items of %1 cannot be listed.\n%2").arg(control.Caption, reason),
                         MessageBox::OkOnly | MessageBox::Critical, QString(), this);
        return false;
    };
    if (!model().LayoutDb)
        return refuse(QStringLiteral("The layout database is not open."));
    // Table and field names come from the layout: they must name what the database holds.
    QString error;
    if (!model().LayoutDb->checkTable(control.Name, &error))
        return refuse(error);
    // Column names are one name whatever their letter case, as in the database; a field the
    // layout spells otherwise (an earlier grid editor stored capitals) takes the table's spelling.
    QStringList columns;
    for (const platform::ColumnInfo& column : model().LayoutDb->columns(control.Name))
        columns << column.name;
    auto tableSpelling = [&columns](const QString& name) {
        if (columns.contains(name))
            return name;
        for (const QString& column : columns) {
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        }
        return QString();
    };
    QStringList fields;
    const int count = std::min<int>(control.GridColumnCount, int(control.GridColumns.size()));
    for (int i = 0; i < count; ++i) {
        GridColumn& column = control.GridColumns[size_t(i)];
        if (column.Position >= RemovedPosition && i != count - 1)
            continue;
        const QString spelling = tableSpelling(column.FieldName);
        if (spelling.isEmpty())
            return refuse(QStringLiteral("The table \"%1\" has no column \"%2\"").arg(control.Name, column.FieldName));
        column.FieldName = spelling;
        fields << platform::Database::quoteIdentifier(column.FieldName);
    }
    if (fields.isEmpty())
        return refuse(QStringLiteral("The control has no grid columns."));
    platform::Recordset records =
        model().LayoutDb->query(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                        + platform::Database::quoteIdentifier(control.Name));
    if (!records.isValid())
        return refuse(records.error());
    records.moveLast();
    records.moveFirst();
    m_itemRecords = records;
    m_recordTotal = m_itemRecords.recordCount();
    m_currentRow = -1;
    return true;
}

void frmItemGrid::SortGridColumns()
{
    if (!validControl())
        return;
    std::vector<GridColumn>& columns = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)].GridColumns;
    if (columns.size() < 2)
        return;
    // A stable selection sort by Position over every entry but the spare last one.
    const size_t n = columns.size() - 1;
    std::vector<GridColumn> sorted;
    sorted.reserve(n);
    std::vector<bool> taken(n, false);
    for (size_t slot = 0; slot < n; ++slot) {
        size_t best = n;
        for (size_t k = 0; k < n; ++k) {
            if (!taken[k] && (best == n || columns[k].Position < columns[best].Position))
                best = k;
        }
        taken[best] = true;
        sorted.push_back(columns[best]);
    }
    for (size_t k = 0; k < n; ++k)
        columns[k] = sorted[k];
    Q_UNUSED(SortMarker);
}

void frmItemGrid::AddColumns()
{
    m_descriptionCol = 0;
    m_partNoCol = 0;
    m_building = true;
    SSDBGrid1->removeAllColumns();
    DataGridColumn* state = SSDBGrid1->addColumn(0);
    state->setVisible(true);
    state->setCaption(QString());
    state->setWidth(StateColumnWidth);
    state->setStyle(DataGridColumn::StyleButton);
    state->setButtonsAlways(true);
    if (validControl()) {
        const WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
        const int count = std::min<int>(control.GridColumnCount, int(control.GridColumns.size()));
        for (int i = 0; i < count; ++i) {
            const GridColumn& definition = control.GridColumns[size_t(i)];
            if (definition.Position >= RemovedPosition)
                continue;
            DataGridColumn* column = SSDBGrid1->addColumn(i + 1);
            column->setVisible(true);
            const platform::FieldType type =
                i < m_itemRecords.fieldCount() ? m_itemRecords.fieldType(i) : platform::FieldType::Unknown;
            if (type == platform::FieldType::Double) {
                column->setAlignment(DataGridColumn::AlignRight);
                column->setNumberFormat(QStringLiteral("##,##0.00"));
            } else if (type == platform::FieldType::Integer) {
                column->setAlignment(DataGridColumn::AlignRight);
            }
            column->setCaption(definition.Caption);
            column->setName(definition.FieldName);
            if (definition.FieldName == QLatin1String("description"))
                m_descriptionCol = i + 1;
            if (definition.FieldName == QLatin1String("sName"))
                m_partNoCol = i + 1;
        }
    }
    if (m_partNoCol == 0)
        m_partNoCol = 2;
    if (DataGridColumn* itemNumber = SSDBGrid1->column(1))
        itemNumber->setVisible(false);
    SSDBGrid1->setRows(validControl() ? model().ModelControls[size_t(m_modelControlIx)].ItemTotal : 0);
    m_building = false;
}

DataGridColumn* frmItemGrid::gridColumnNamed(const QString& name) const
{
    for (int col = 1; col < SSDBGrid1->columnCount(); ++col) {
        if (SSDBGrid1->column(col)->name() == name)
            return SSDBGrid1->column(col);
    }
    return nullptr;
}

void frmItemGrid::SSDBGrid1_ColumnsMoved()
{
    if (!session().InDesignMode || !validControl())
        return;
    session().LayoutChanged = true;
    WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
    const int count = std::min<int>(control.GridColumnCount, int(control.GridColumns.size()));
    for (int i = 0; i < count; ++i) {
        GridColumn& definition = control.GridColumns[size_t(i)];
        const DataGridColumn* column = gridColumnNamed(definition.FieldName);
        if (!column)
            continue;
        // The item number always stays first.
        definition.Position = column->name() == QLatin1String("Item_index") ? qint16(0) : qint16(column->position() + 1);
        definition.Width = qint16(std::clamp(column->width(), 0, 32767));
    }
    SortGridColumns();
}

void frmItemGrid::captureColumnWidths()
{
    if (!session().InDesignMode || !validControl() || !SSDBGrid1)
        return;
    WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
    const int count = std::min<int>(control.GridColumnCount, int(control.GridColumns.size()));
    for (int i = 0; i < count; ++i) {
        GridColumn& definition = control.GridColumns[size_t(i)];
        if (const DataGridColumn* column = gridColumnNamed(definition.FieldName))
            definition.Width = qint16(std::clamp(column->width(), 0, 32767));
    }
}

void frmItemGrid::SetColWidth()
{
    if (!validControl())
        return;
    const WindowControl& control = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)];
    const int count = std::min<int>(control.GridColumnCount, int(control.GridColumns.size()));
    for (int i = 0; i < count; ++i) {
        const qint16 width = control.GridColumns[size_t(i)].Width;
        DataGridColumn* column = SSDBGrid1->column(i + 1);
        if (!column)
            continue;
        // The stored widths were measured in a smaller font: a heading still shows whole.
        const int shown = width > 0 ? width : DefaultColumnWidth;
        column->setWidth(column->isVisible() ? std::max(shown, SSDBGrid1->headingWidth(i + 1)) : shown);
    }
}

void frmItemGrid::growToColumns()
{
    // A multi-select window stays narrow: it is kept open beside the model window for picks.
    if (m_multiSelect)
        return;
    const int missing = SSDBGrid1->contentSize(SSDBGrid1->visibleRows()).width() - SSDBGrid1->width();
    if (missing <= 0)
        return;
    int width = this->width() + missing;
    if (const QScreen* screen = this->screen()) {
        // The window stays on the screen, frame and all, moving left rather than run off it.
        const QRect available = screen->availableGeometry();
        const int frame = frameGeometry().width() - this->width();
        width = std::min(width, available.width() - frame);
        const int right = available.right() - width - frame;
        if (x() > right)
            move(std::max(available.left(), right), y());
    }
    resize(width, height());
}

bool frmItemGrid::GetAvailableItems()
{
    m_rowBookmarks.assign(size_t(m_recordTotal) + 1, -1);
    m_availableItemNos.clear();
    m_availableStates.clear();
    m_availableItemNos.reserve(size_t(std::max<qint16>(m_availableCount, 0)));
    m_availableStates.reserve(size_t(std::max<qint16>(m_availableCount, 0)));
    m_offerIndex.clear();
    static const ItemOffer none;
    const ItemOffer* offer = FindItemOffer(m_offer);
    if (!offer)
        offer = &none;
    for (size_t i = 0; i < offer->ItemNos.size() && i < offer->States.size(); ++i) {
        const qint16 item = offer->ItemNos[i];
        const qint16 state = offer->States[i];
        if (item >= 0) {
            if (size_t(item) >= m_offerIndex.size())
                m_offerIndex.resize(size_t(item) + 1, -1);
            if (m_offerIndex[size_t(item)] < 0)
                m_offerIndex[size_t(item)] = int(m_availableItemNos.size());
        }
        m_availableItemNos.push_back(item);
        m_availableStates.push_back(state);
    }
    const int entries = int(m_availableItemNos.size());
    if (entries > m_availableCount)
        m_availableCount = qint16(std::min(entries, 32767));
    m_nextAvailableRow = 0;
    m_nextOtherRow = m_availableCount;
    if (entries == m_availableCount)
        return true;
    MessageBox::show(QStringLiteral("AvailableItemCount (") + NumText(qint64(m_availableCount))
                         + QStringLiteral(") is not equal to no of available items (") + NumText(qint64(entries))
                         + QStringLiteral(")"),
                     MessageBox::OkOnly, QString(), this);
    return false;
}

bool frmItemGrid::IsEliminated(qint16 itemIx) const
{
    if (itemIx >= 0)
        return size_t(itemIx) >= m_offerIndex.size() || m_offerIndex[size_t(itemIx)] < 0;
    return std::find(m_availableItemNos.begin(), m_availableItemNos.end(), itemIx) == m_availableItemNos.end();
}

qint16 frmItemGrid::GetSavedItemState(qint16 itemIx) const
{
    if (itemIx >= 0) {
        if (size_t(itemIx) < m_offerIndex.size() && m_offerIndex[size_t(itemIx)] >= 0)
            return m_availableStates[size_t(m_offerIndex[size_t(itemIx)])];
        return 3;
    }
    const auto found = std::find(m_availableItemNos.begin(), m_availableItemNos.end(), itemIx);
    return found == m_availableItemNos.end() ? qint16(3) : m_availableStates[size_t(found - m_availableItemNos.begin())];
}

void frmItemGrid::SetRecordPointer(int gridRow)
{
    if (gridRow == m_currentRow)
        return;
    if (gridRow < 0 || size_t(gridRow) >= m_rowBookmarks.size())
        return;
    // Rows are given to records lazily, in one forward scan per rebind: offered items take the
    // rows from 0 on, the others the rows from AvailableCount on, each group in snapshot order.
    if ((m_rowBookmarks[size_t(gridRow)] < 0 || m_scanBookmark < 0) && !m_scanDone) {
        int position = m_scanBookmark < 0 ? 0 : m_scanBookmark;
        auto assign = [this](int& next, int record) {
            if (next >= 0 && size_t(next) < m_rowBookmarks.size())
                m_rowBookmarks[size_t(next)] = record;
            ++next;
        };
        while (m_rowBookmarks[size_t(gridRow)] < 0 && position < m_recordTotal) {
            const qint16 item = numberOf(m_itemRecords.valueAt(position, 0));
            assign(IsEliminated(item) ? m_nextOtherRow : m_nextAvailableRow, position);
            ++position;
        }
        if (position >= m_recordTotal)
            m_scanDone = true;
        else
            m_scanBookmark = position;
    }
    // A row for which no record is left keeps no record.
    if (m_rowBookmarks[size_t(gridRow)] < 0)
        return;
    m_itemRecords.moveTo(m_rowBookmarks[size_t(gridRow)]);
    m_currentRow = gridRow;
}

qint16 frmItemGrid::rowItemNo(int gridRow)
{
    SetRecordPointer(gridRow);
    if (m_currentRow != gridRow || gridRow < 0)
        return 0;
    return numberOf(m_itemRecords.value(0));
}

void frmItemGrid::unboundRead(platform::RowBuffer* buffer, const QVariant& startBookmark, bool readBackwards)
{
    if (m_building || m_recordTotal == 0 || !validControl()) {
        buffer->setReturnedRowCount(0);
        return;
    }
    const int count = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)].GridColumnCount;
    const int step = readBackwards ? -1 : 1;
    int row = 0;
    if (!startBookmark.isValid() || startBookmark.isNull())
        row = readBackwards ? m_recordTotal - 1 : 0;
    else
        row = startBookmark.toInt() + step;
    int filled = 0;
    for (int i = 0; i < buffer->rowCount() && row >= 0 && row < m_recordTotal; ++i) {
        if (buffer->readType() == platform::RowBuffer::ReadForDisplay
            || buffer->readType() == platform::RowBuffer::ReadForValue) {
            SetRecordPointer(row);
            if (m_currentRow != row)
                break;
            for (int j = 0; j < count; ++j)
                buffer->setValue(i, j + 1, m_itemRecords.value(j));
        }
        buffer->setBookmark(i, row);
        ++filled;
        row += step;
    }
    buffer->setReturnedRowCount(filled);
}

void frmItemGrid::SetGridState(const QVariant& bookmark, int rowIx)
{
    DataGridColumn* itemNumber = SSDBGrid1->column(1);
    if (!itemNumber)
        return;
    const qint16 item = numberOf(itemNumber->cellValue(bookmark));
    const qint16 state = GetSavedItemState(item);
    const StateLook look = LookOfState(state, m_multiSelect);
    if (!look.known)
        MessageBox::show(QStringLiteral("Unknown State :") + NumText(qint64(state)), MessageBox::OkOnly, QString(), this);
    const QString& head = look.gridColumn0;
    const QString& rest = look.gridColumn2;
    if (DataGridColumn* stateColumn = SSDBGrid1->column(0))
        stateColumn->setCellStyleSet(head, rowIx);
    for (int col = 1; col < SSDBGrid1->columnCount(); ++col)
        SSDBGrid1->column(col)->setCellStyleSet(rest, rowIx);
    if (item == FoundItemNo && FoundCol > 0) {
        if (DataGridColumn* found = SSDBGrid1->column(FoundCol))
            found->setCellStyleSet(QStringLiteral("SearchFound"), rowIx);
    }
}

void frmItemGrid::UpdateFormCaption()
{
    if (!validControl())
        return;
    const QString caption = model().ModelWindows[size_t(m_windowIx)].Controls[size_t(m_controlIx)].Caption;
    setWindowTitle(caption);
    SSFormFX1->setCaption(m_multiSelect ? caption
                                        : caption + QStringLiteral(": ") + NumText(qint64(m_availableCount))
                                              + QStringLiteral(" remaining"));
}

void frmItemGrid::refreshTitle()
{
    SSFormFX1->setSetting(6, true);
}

void frmItemGrid::RebindGrid()
{
    if (m_closing || !validControl())
        return;
    ReadItemOffer(m_offer);
    showOffer();
}

void frmItemGrid::showOffer()
{
    if (m_closing || !validControl())
        return;
    const ModelControl& control = model().ModelControls[size_t(m_modelControlIx)];
    const ItemOffer* offer = FindItemOffer(m_offer);
    m_availableCount = offer ? offer->Count : qint16(0);
    UpdateFormCaption();
    if (!GetAvailableItems()) {
        closeWindow();
        return;
    }
    m_scanBookmark = -1;
    m_scanDone = false;
    m_currentRow = -1;
    SSDBGrid1->rebind();
    SSDBGrid1->setRows(control.ItemTotal);
    refreshTitle();
}

void frmItemGrid::UpdateGridState()
{
    showOffer();
    if (m_closing)
        return;
    if (m_pickedHere)
        PositionToIndex(m_lastPickedItemNo);
    m_pickedHere = false;
    refreshTitle();
}

void frmItemGrid::PositionToIndex(qint16 itemIx)
{
    for (int row = 0; row < m_recordTotal; ++row) {
        if (rowItemNo(row) == itemIx) {
            SSDBGrid1->setFirstRow(row);
            return;
        }
    }
}

void frmItemGrid::SSDBGrid1_BtnClick()
{
    if (m_closing || SSDBGrid1->row() < 0 || !validControl())
        return;
    QVariant bookmark = SSDBGrid1->bookmark();
    if (!bookmark.isValid() || bookmark.isNull())
        bookmark = 0;
    DataGridColumn* itemNumber = SSDBGrid1->column(1);
    DataGridColumn* partNo = SSDBGrid1->column(m_partNoCol);
    if (!itemNumber)
        return;
    const qint16 item = numberOf(itemNumber->cellValue(bookmark));
    const QString text = partNo ? partNo->cellValue(bookmark).toString() : QString();

    QPointer<frmItemGrid> alive(this);
    const qint16 windowIx = m_windowIx;
    const qint16 controlIx = m_controlIx;
    // A pick or window build already running makes this one wait. The refresh reads whether the
    // pick was made here.
    if (PickOrBuildRunning())
        return;
    m_pickedHere = true;
    m_lastPickedItemNo = item;
    MakePick(windowIx, controlIx, item, text, QString(), [=] { ShowItemMessage(windowIx, controlIx, item); });
    if (!alive || alive->m_closing)
        return;
    if (!m_multiSelect) {
        closeWindow();
        return;
    }
    refreshTitle();
}

namespace {
frmItemGrid::ItemMessageEditor& itemMessageEditor()
{
    static frmItemGrid::ItemMessageEditor editor;
    return editor;
}
} // namespace

void frmItemGrid::setItemMessageEditor(ItemMessageEditor editor)
{
    itemMessageEditor() = std::move(editor);
}

void frmItemGrid::ShowProductStatus(QWidget* popup, DataGridColumn* statusColumn, const QVariant& bookmark)
{
    static const char* const lines[][2] = {
        {"Price and availability", "not found for this product"},
        {"This product is ", "NEW"},
        {"This product is ", "ACTIVE"},
        {"This product is ", "ON HOLD"},
        {"This product is ", "PHASED OUT"},
        {"This product is ", "ALLOCATED"},
        {"This product is a ", "COMPONENT"},
        {"This product is ", "HB DISCONTINUED"},
        {"This product is ", "DISCONTINUED"},
        {"This product is ", "SPECIAL ORDER"},
    };
    auto* label = popup->findChild<QLabel*>(QStringLiteral("lblStatus"));
    if (!label || !statusColumn)
        return;
    const QString code = statusColumn->cellValue(bookmark).toString();
    // Any other value leaves the last status shown.
    if (code.size() != 1 || code.at(0) < u'0' || code.at(0) > u'9')
        return;
    const auto& text = lines[code.at(0).unicode() - u'0'];
    label->setText(QString::fromLatin1(text[0]) + u'\n' + QString::fromLatin1(text[1]));
}

void frmItemGrid::SSDBGrid1_Click()
{
    if (m_closing || SSDBGrid1->row() < 0 || SSDBGrid1->col() < 1 || !validControl())
        return;
    QVariant bookmark = SSDBGrid1->bookmark();
    if (!bookmark.isValid() || bookmark.isNull())
        bookmark = 0;
    DataGridColumn* itemNumber = SSDBGrid1->column(1);
    if (!itemNumber)
        return;
    const qint16 item = numberOf(itemNumber->cellValue(bookmark));
    if (session().InDesignMode) {
        DataGridColumn* partNo = SSDBGrid1->column(m_partNoCol);
        if (itemMessageEditor())
            itemMessageEditor()(m_windowIx, m_controlIx, item, partNo ? partNo->cellValue(bookmark).toString() : QString(),
                                this);
        return;
    }
    QPointer<frmItemGrid> alive(this);
    ShowItemMessage(m_windowIx, m_controlIx, item);
    if (!alive || m_closing)
        return;
    frmOptionIncluded* small = frmOptionIncluded::instance();
    small->lblStatus->clear();
    small->lblOptionMsg->clear();

    DataGridColumn *included = nullptr, *status = nullptr, *further = nullptr, *sysInfo = nullptr;
    for (int col = SSDBGrid1->columnCount() - 1; col >= 1; --col) {
        DataGridColumn* column = SSDBGrid1->column(col);
        const QString name = column->name();
        if (name == QLatin1String("Incl_Opt"))
            included = column;
        else if (name == QLatin1String("Statu"))
            status = column;
        else if (name == QLatin1String("TRD"))
            further = column;
        else if (name == QLatin1String("SysInfo"))
            sysInfo = column;
    }
    auto lines = [&](DataGridColumn* column) {
        return column ? column->cellValue(bookmark).toString().replace(u'#', u'\n') : QString();
    };
    if (included && settings().ShowOptionInclMessages) {
        frmProductSpecifications* specifications = frmProductSpecifications::instance();
        specifications->lblOptionMsg->setText(lines(included));
        specifications->lblTRD->setText(lines(further));
        specifications->lblSysInfo->setText(lines(sysInfo));
        ShowProductStatus(specifications, status, bookmark);
        if (lOnRow) {
            // Shown with the focus, which it gives up (and so hides) at the next click elsewhere.
            specifications->show();
            specifications->raise();
            specifications->activateWindow();
        }
    } else if (status) {
        ShowProductStatus(small, status, bookmark);
        if (lOnRow) {
            small->show();
            small->raise();
            small->activateWindow();
        }
    }
}

bool frmItemGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Escape on the focused Find button stops a running Find; any other key lets it go on.
    if (watched == Command_Find && event->type() == QEvent::KeyPress)
        CancelFind = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    return QWidget::eventFilter(watched, event);
}

bool frmItemGrid::findHit(const QString& query, const QString& cell)
{
    const QString head = cell.left(query.size());
    if (query.startsWith(u'*'))
        return cell.contains(query.mid(1), Qt::CaseSensitive);
    if (query.startsWith(u'>'))
        return TextNum(query.mid(1)) < TextNum(head);
    if (query.startsWith(u'<'))
        return TextNum(query.mid(1)) > TextNum(head);
    return head == query;
}

void frmItemGrid::Command_Find_Click()
{
    QPointer<frmItemGrid> alive(this);
    platform::ShowHourglass();
    CancelFind = false;
    FindInputGate gate(Command_Find, [alive](int key) {
        if (alive)
            alive->CancelFind = key == Qt::Key_Escape;
    });
    // The walk reads the cells without moving the grid, and the grid draws nothing meanwhile:
    // it shows where Find ended once, when it ends.
    SSDBGrid1->setRedraw(false);
    auto finish = [this, &gate] {
        gate.open();
        SSDBGrid1->setRedraw(true);
        platform::RestorePointer();
    };
    const int last = SSDBGrid1->rows() - 1;
    int row = SSDBGrid1->row();
    // Selected on the last hit, the walk goes on after it.
    if (row >= 0 && row == m_findAfterRow && row < last && rowItemNo(row) == FoundItemNo)
        ++row;
    m_findAfterRow = -1;
    for (int i = 1; i < SSDBGrid1->columnCount(); ++i) {
        DataGridColumn* column = SSDBGrid1->column(i);
        if (!column || !column->isSelected())
            continue;
        if (row < 0)
            row = 0;
        if (RestartFind) {
            row = 0;
            RestartFind = false;
        }
        for (; row >= 0 && row <= last; ++row) {
            // The query is read afresh for every row: it may be edited while Find runs.
            if (findHit(Text_Query->text(), column->cellValue(row).toString())) {
                FoundItemNo = numberOf(SSDBGrid1->column(1)->cellValue(row));
                FoundCol = i;
                // The hit is the selected row; the next Find goes on after it, or starts again
                // at the top after a hit on the last row.
                RestartFind = row == last;
                m_findAfterRow = row;
                SSDBGrid1->setBookmark(row);
                const QVariant first = SSDBGrid1->firstRow();
                column->setCellStyleSet(QStringLiteral("SearchFound"), row - (first.isValid() ? first.toInt() : 0));
                // The row look puts the mark on the new hit and takes it off the last one.
                SSDBGrid1->refresh();
                finish();
                return;
            }
            QCoreApplication::processEvents();
            if (!alive) {
                platform::RestorePointer();
                return;
            }
            if (CancelFind) {
                // Stopped: the grid stands where the walk had come to.
                SSDBGrid1->setBookmark(std::min(row + 1, last));
                finish();
                return;
            }
        }
        // The next selected column is examined from the row on which this walk ended.
        row = last;
    }
    SSDBGrid1->moveFirst();
    finish();
    MessageBox::show(QStringLiteral("End of column reached"), MessageBox::OkOnly, QString(), this);
}

void frmItemGrid::Command_Sort_Click()
{
    for (int i = 1; i < SSDBGrid1->columnCount(); ++i) {
        DataGridColumn* column = SSDBGrid1->column(i);
        if (!column || !column->isSelected())
            continue;
        platform::ShowHourglass();
        platform::Recordset records =
            m_itemRecords.sorted(column->name(), optAscending->isChecked() ? Qt::AscendingOrder : Qt::DescendingOrder);
        // A column the snapshot does not hold keeps the rows as they are.
        if (records.isValid()) {
            records.moveLast();
            records.moveFirst();
            m_itemRecords = records;
            m_currentRow = -1;
            RebindGrid();
        }
        platform::RestorePointer();
        return;
    }
}

void frmItemGrid::mouseDown(int button, int shift, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    lOnRow = SSDBGrid1->hitTest(x, y) != DataGrid::HitHeading;
}

void frmItemGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_building)
        return;
    const int width = pixelsToTwips(this->width(), this);
    const int height = pixelsToTwips(this->height(), this);
    SSFormFX1->resize(this->width(), SSFormFX1->height());
    SSDBGrid1->resize(twipsToPixels(std::max(width - 200, 15), this),
                      height > 1100 ? twipsToPixels(height - 1100, this) : SSDBGrid1->height());
}

void frmItemGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        refreshTitle();
}

void frmItemGrid::closeWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    Form_Unload();
    Forms::unload(this);
}

void frmItemGrid::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    Form_Unload();
    event->accept();
}

void frmItemGrid::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Unloaded with the other forms (New, Open): gone from that moment, not when it is deleted
    // later, so that what follows reads no offer for it.
    if (!event->spontaneous() && !Forms::all().contains(this))
        Form_Unload();
}

void frmItemGrid::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The model reads this window's offer no longer.
    CloseItemOffer(m_offer);
    m_offer = 0;
    // Widths the designer dragged go back into the column definitions the layout save stores.
    captureColumnWidths();
    // The pop-up of a row goes with the window; it may not be open.
    if (QWidget* popup = Forms::find<frmOptionIncluded>())
        Forms::unload(popup);
}

} // namespace core
