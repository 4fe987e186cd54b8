#include "authoring/design/frmEditGrid.h"

#include "authoring/design/LayoutSave.h"
#include "core/model/ProgramState.h"
#include "core/forms/Forms.h"
#include "core/forms/frmItemGrid.h"
#include "platform/database/Database.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridColumn.h"
#include "platform/desktop/FormMetrics.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace authoring {

namespace {

constexpr qint16 NotFound = 999;
const QString ItemIndex = QStringLiteral("ITEM_INDEX");

template <class T>
T* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(platform::twipsRect(left, top, width, height, parent));
    return widget;
}

QPushButton* arrowButton(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* button = place<QPushButton>(parent, name, 2520, top, 615, 375);
    button->setText(text);
    button->setAutoDefault(false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

frmEditGrid::frmEditGrid(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditGrid"));
    setWindowTitle(QStringLiteral("Edit Grid"));
    setModal(true);
    setFixedSize(platform::twipsToPixels(5685, this), platform::twipsToPixels(3795, this));
    Label1 = place<QLabel>(this, "Label1", 120, 120, 2295, 255);
    Label1->setText(QStringLiteral("Column Caption"));
    txtCaption = place<QLineEdit>(this, "txtCaption", 120, 360, 5415, 285);
    Label2 = place<QLabel>(this, "Label2", 120, 840, 2295, 255);
    Label2->setText(QStringLiteral("Columns in table"));
    lstTableColumn = place<QListWidget>(this, "lstTableColumn", 120, 1080, 2295, 2400);
    Label3 = place<QLabel>(this, "Label3", 3240, 840, 2295, 255);
    Label3->setText(QStringLiteral("Columns to display"));
    lstGridColumn = place<QListWidget>(this, "lstGridColumn", 3240, 1080, 2295, 2400);
    cmdAdd = arrowButton(this, "cmdAdd", QStringLiteral(">"), 1800);
    cmdRemove = arrowButton(this, "cmdRemove", QStringLiteral("<"), 2280);

    connect(lstGridColumn, &QListWidget::itemClicked, this, [this] { lstGridColumn_Click(); });
    connect(txtCaption, &QLineEdit::textChanged, this, &frmEditGrid::txtCaption_Change);
    connect(cmdAdd, &QPushButton::clicked, this, &frmEditGrid::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmEditGrid::cmdRemove_Click);
    core::session().LayoutChanged = true;
}

bool frmEditGrid::shown(int i) const
{
    const core::WindowControl* wc = nullptr;
    if (WindowIx >= 0 && WindowIx < core::model().ModelWindowCount
        && ControlIx < core::model().ModelWindows[size_t(WindowIx)].ControlCount && ControlIx >= 0)
        wc = &core::model().ModelWindows[size_t(WindowIx)].Controls[size_t(ControlIx)];
    return wc && i >= 0 && i < wc->GridColumnCount && size_t(i) < wc->GridColumns.size()
        && wc->GridColumns[size_t(i)].Position < 999;
}

namespace {

core::WindowControl* editedRecord(qint16 w, qint16 c)
{
    if (w < 0 || w >= core::model().ModelWindowCount || c < 0 || c >= core::model().ModelWindows[size_t(w)].ControlCount)
        return nullptr;
    return &core::model().ModelWindows[size_t(w)].Controls[size_t(c)];
}

} // namespace

void frmEditGrid::PopulateListBoxes(core::frmItemGrid* form, qint16 windowIx, qint16 controlIx)
{
    GridForm = form;
    WindowIx = windowIx;
    ControlIx = controlIx;
    PopulateGridList();
    PopulateTableList();
    const core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!GridForm || !wc)
        return;
    platform::DataGrid* grid = GridForm->SSDBGrid1;
    for (int g = 1; g < grid->columnCount(); ++g) {
        const platform::DataGridColumn* column = grid->column(g);
        if (!column || !column->isSelected())
            continue;
        const QString n = column->name().toUpper();
        const qint16 listIx = GetListIndex(n);
        if (listIx < lstGridColumn->count()) {
            lstGridColumn->setCurrentRow(listIx);
            lstGridColumn_Click();
        }
        ArrayColIx = GetArrayColIndex(n);
        GridColIx = GetGridColIndex(n);
        if (ArrayColIx < wc->GridColumnCount)
            txtCaption->setText(wc->GridColumns[size_t(ArrayColIx)].Caption);
    }
}

void frmEditGrid::PopulateGridList()
{
    lstGridColumn->clear();
    const core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!wc)
        return;
    for (int i = 0; i < wc->GridColumnCount; ++i) {
        const QString name = wc->GridColumns[size_t(i)].FieldName.toUpper();
        if (shown(i) && name != ItemIndex)
            lstGridColumn->addItem(name);
    }
}

void frmEditGrid::PopulateTableList()
{
    lstTableColumn->clear();
    const core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!wc || !core::model().LayoutDb || !core::model().LayoutDb->checkTable(wc->Name))
        return;
    QStringList displayed;
    for (int i = 0; i < wc->GridColumnCount; ++i) {
        if (shown(i))
            displayed << wc->GridColumns[size_t(i)].FieldName.toUpper();
    }
    for (const platform::ColumnInfo& field : core::model().LayoutDb->columns(wc->Name)) {
        const QString name = field.name.toUpper();
        if (name != ItemIndex && !displayed.contains(name)) {
            // The list shows capitals; the definition takes the table's own spelling.
            auto* entry = new QListWidgetItem(name, lstTableColumn);
            entry->setData(Qt::UserRole, field.name);
        }
    }
}

qint16 frmEditGrid::GetListIndex(const QString& ColName) const
{
    for (int i = 0; i < lstGridColumn->count(); ++i) {
        if (lstGridColumn->item(i)->text() == ColName)
            return qint16(i);
    }
    return NotFound;
}

qint16 frmEditGrid::GetArrayColIndex(const QString& ColName) const
{
    const core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    for (int i = 0; wc && i < wc->GridColumnCount && size_t(i) < wc->GridColumns.size(); ++i) {
        if (wc->GridColumns[size_t(i)].FieldName.toUpper() == ColName)
            return qint16(i);
    }
    return NotFound;
}

qint16 frmEditGrid::GetGridColIndex(const QString& ColName) const
{
    if (!GridForm)
        return NotFound;
    const platform::DataGrid* grid = GridForm->SSDBGrid1;
    for (int g = 1; g < grid->columnCount(); ++g) {
        if (grid->column(g)->name().toUpper() == ColName)
            return qint16(g);
    }
    return NotFound;
}

void frmEditGrid::lstGridColumn_Click()
{
    const QListWidgetItem* entry = lstGridColumn->currentItem();
    const core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!entry || !wc)
        return;
    const QString t = entry->text();
    ArrayColIx = GetArrayColIndex(t);
    GridColIx = GetGridColIndex(t);
    m_chosen = true;
    if (ArrayColIx < wc->GridColumnCount)
        txtCaption->setText(wc->GridColumns[size_t(ArrayColIx)].Caption);
}

void frmEditGrid::txtCaption_Change()
{
    core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!m_chosen || !wc)
        return;
    if (ArrayColIx < wc->GridColumnCount)
        wc->GridColumns[size_t(ArrayColIx)].Caption = txtCaption->text();
    if (GridForm) {
        if (platform::DataGridColumn* column = GridForm->SSDBGrid1->column(GridColIx))
            column->setCaption(txtCaption->text());
    }
}

void frmEditGrid::cmdRemove_Click()
{
    core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    if (!wc || !lstGridColumn->currentItem() || !lstGridColumn->currentItem()->isSelected())
        return;
    if (ArrayColIx >= wc->GridColumnCount)
        return;
    wc->GridColumns[size_t(ArrayColIx)].Position = 999;
    --wc->GridColumnCount;
    refreshGrid();
}

void frmEditGrid::cmdAdd_Click()
{
    core::WindowControl* wc = editedRecord(WindowIx, ControlIx);
    const QListWidgetItem* entry = lstTableColumn->currentItem();
    if (!wc || !entry || !entry->isSelected())
        return;
    const qint16 c = wc->GridColumnCount;
    int slot = -1;
    for (int i = 0; i < c && slot < 0; ++i) {
        if (wc->GridColumns[size_t(i)].Position > 998)
            slot = i;
    }
    if (slot < 0) {
        // The shown definitions, the new one and a spare; removed ones further on are dropped.
        wc->GridColumns.resize(size_t(c) + 2);
        wc->GridColumns[size_t(c) + 1] = core::GridColumn();
        wc->GridColumnCount = qint16(c + 1);
        slot = c;
    }
    core::GridColumn& column = wc->GridColumns[size_t(slot)];
    column.FieldName = entry->data(Qt::UserRole).toString();
    column.Caption = entry->text();
    column.Width = 1000;
    column.Position = c;
    refreshGrid();
}

void frmEditGrid::refreshGrid()
{
    if (GridForm)
        GridForm->SortGridColumns();
    PopulateGridList();
    PopulateTableList();
    m_chosen = false;
    if (!GridForm)
        return;
    GridForm->RecordsetInitOpen();
    GridForm->AddColumns();
    GridForm->RebindGrid();
    GridForm->SetColWidth();
}

void EditGrid(core::frmItemGrid* GridForm)
{
    if (!GridForm)
        return;
    core::formState().EditedControl = GridForm->SSDBGrid1;
    core::session().LayoutChanged = true;
    frmEditGrid dialog(GridForm);
    dialog.PopulateListBoxes(GridForm, GridForm->windowIx(), GridForm->controlIx());
    dialog.exec();
}

} // namespace authoring
