// The Edit Grid dialog and the item message editor opened from an item grid window, on the demo
// installation in design mode with the real engine in process.

#include "DesignSession.h"
#include "ProgramDriver.h"

#include "authoring/design/frmEditGrid.h"
#include "authoring/design/frmEditItemMessage.h"
#include "authoring/design/LayoutSave.h"
#include "core/model/ProgramState.h"
#include "core/forms/Forms.h"
#include "core/forms/frmItemGrid.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridColumn.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace core;

namespace {

const QString Criteria = QStringLiteral("System Criteria");

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList gridColumnNames(const frmItemGrid* grid)
{
    QStringList names;
    for (int g = 1; g < grid->SSDBGrid1->columnCount(); ++g)
        names << grid->SSDBGrid1->column(g)->name();
    return names;
}

void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
    });
}

} // namespace

class DesignGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlRightButtonOpens();
    void removeAndAddAgain();
    void reAddedFieldKeepsTheTableSpelling();
    void captionsChangeLive();
    void nothingSelectedDoesNothing();
    void cellClickEditsTheItemMessage();

private:
    frmItemGrid* openSystems();
    WindowControl& record(const frmItemGrid* grid)
    {
        return model().ModelWindows[size_t(grid->windowIx())].Controls[size_t(grid->controlIx())];
    }

    DesignSession m_session;
};

void DesignGridTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
}

void DesignGridTest::init()
{
    m_session.begin();
}

void DesignGridTest::cleanup()
{
    m_session.end();
}

frmItemGrid* DesignGridTest::openSystems()
{
    if (!driver::startProgram() || !session().InDesignMode)
        return nullptr;
    if (!driver::showWindow(driver::windowIndex(Criteria)))
        return nullptr;
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Systems"));
    driver::settle();
    return grid;
}

void DesignGridTest::ctrlRightButtonOpens()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    QString title;
    int shownEntries = -1;
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* dialog = qobject_cast<authoring::frmEditGrid*>(modal)) {
            shownEntries = dialog->lstGridColumn->count();
            driver::screenshot(dialog, QStringLiteral("design-edit-grid"));
        }
        static_cast<QDialog*>(modal)->reject();
    });
    QWidget* viewport = driver::viewOf(grid->SSDBGrid1)->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::ControlModifier, QPoint(40, 10));
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::ControlModifier, QPoint(40, 10));
    QCOMPARE(title, QStringLiteral("Edit Grid"));
    QVERIFY(shownEntries > 0);
    QCOMPARE(formState().EditedControl.data(), static_cast<QWidget*>(grid->SSDBGrid1));
    QVERIFY(session().LayoutChanged);

    // Ctrl with Shift does not open it.
    title.clear();
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::mousePress(viewport, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(40, 10));
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(40, 10));
    QCoreApplication::processEvents();
    QVERIFY(title.isEmpty());
}

void DesignGridTest::removeAndAddAgain()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    WindowControl& wc = record(grid);
    authoring::frmEditGrid dialog;
    QVERIFY(session().LayoutChanged);
    dialog.PopulateListBoxes(grid, grid->windowIx(), grid->controlIx());
    const QStringList shown = entries(dialog.lstGridColumn);
    QVERIFY(shown.size() >= 2);
    QVERIFY(!shown.contains(QStringLiteral("ITEM_INDEX")));
    const QStringList inTable = entries(dialog.lstTableColumn);
    const qint16 count = wc.GridColumnCount;
    const QString last = shown.last();

    dialog.lstGridColumn->setCurrentRow(int(shown.size()) - 1);
    dialog.lstGridColumn_Click();
    const qint16 removedIx = dialog.ArrayColIx;
    QTest::mouseClick(dialog.cmdRemove, Qt::LeftButton);
    QCOMPARE(wc.GridColumnCount, qint16(count - 1));
    QCOMPARE(entries(dialog.lstGridColumn), shown.mid(0, shown.size() - 1));
    QVERIFY(entries(dialog.lstTableColumn).contains(last));
    QVERIFY(!gridColumnNames(grid).contains(wc.GridColumns[size_t(removedIx)].FieldName));
    QCOMPARE(grid->SSDBGrid1->columnCount() - 1, int(wc.GridColumnCount));

    dialog.lstTableColumn->setCurrentRow(int(entries(dialog.lstTableColumn).indexOf(last)));
    QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
    QCOMPARE(wc.GridColumnCount, count);
    const GridColumn& added = wc.GridColumns[size_t(count - 1)];
    QCOMPARE(added.FieldName.toUpper(), last);
    QCOMPARE(added.Caption, last);
    QCOMPARE(added.Width, qint16(1000));
    QCOMPARE(wc.GridColumns.size(), size_t(count) + 1);
    QCOMPARE(entries(dialog.lstGridColumn), shown);
    QCOMPARE(entries(dialog.lstTableColumn), inTable);
    QVERIFY(gridColumnNames(grid).contains(added.FieldName, Qt::CaseSensitive));
}

// The list shows capitals, but a field added again is stored as the product table spells it: the
// saved layout still opens the item grid after a restart, and the part-number and description
// columns are known again. A layout saved with capitals by an earlier editor opens as well.
void DesignGridTest::reAddedFieldKeepsTheTableSpelling()
{
    static int copy = 0;
    // The other tests go on with the demo's own database.
    const auto back = qScopeGuard([this] {
        m_session.demo().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_session.demo().dbPath());
    });
    QVERIFY(m_session.demo().useDatabaseCopy(QStringLiteral("grid%1.MDB").arg(++copy), QString()));
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    const int descriptionCol = grid->DescriptionCol();
    QVERIFY(descriptionCol > 0);
    {
        authoring::frmEditGrid dialog;
        dialog.PopulateListBoxes(grid, grid->windowIx(), grid->controlIx());
        for (const QString& field : {QStringLiteral("Manufacturer_Part_No"), QStringLiteral("description")}) {
            const QString shown = field.toUpper();
            dialog.lstGridColumn->setCurrentRow(int(entries(dialog.lstGridColumn).indexOf(shown)));
            QVERIFY(dialog.lstGridColumn->currentRow() >= 0);
            dialog.lstGridColumn_Click();
            QTest::mouseClick(dialog.cmdRemove, Qt::LeftButton);
            dialog.lstTableColumn->setCurrentRow(int(entries(dialog.lstTableColumn).indexOf(shown)));
            QVERIFY(dialog.lstTableColumn->currentRow() >= 0);
            QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
            QVERIFY2(gridColumnNames(grid).contains(field, Qt::CaseSensitive), qPrintable(gridColumnNames(grid).join(u' ')));
        }
    }
    QVERIFY(grid->DescriptionCol() > 0);
    m_session.boxes().answer(platform::MessageBox::Ok);
    QVERIFY(authoring::SaveModelLayout());
    const platform::Recordset stored = model().LayoutDb->query(
        QStringLiteral("SELECT COLUMN_NAME FROM CONTROLCOLUMN WHERE WINDOW_IX = ? AND CONTROL_IX = ? AND "
                       "upper(COLUMN_NAME) IN ('MANUFACTURER_PART_NO', 'DESCRIPTION') ORDER BY COLUMN_NAME"),
        {int(grid->windowIx()), int(grid->controlIx())});
    QCOMPARE(stored.recordCount(), 2);
    QCOMPARE(stored.valueAt(0, 0).toString(), QStringLiteral("Manufacturer_Part_No"));
    QCOMPARE(stored.valueAt(1, 0).toString(), QStringLiteral("description"));

    auto reopens = [this] {
        driver::endProgram();
        ResetProgramState();
        m_session.boxes().clear();
        frmItemGrid* again = openSystems();
        QVERIFY(again);
        QCOMPARE(m_session.boxes().count(), 0);
        QVERIFY(again->DescriptionCol() > 0);
        QVERIFY(again->RecordTotal() > 0);
        QVERIFY(gridColumnNames(again).contains(QStringLiteral("Manufacturer_Part_No"), Qt::CaseSensitive));
    };
    reopens();
    if (QTest::currentTestFailed())
        return;

    driver::endProgram();
    QVERIFY(m_session.demo().useDatabaseCopy(
        QStringLiteral("grid%1.MDB").arg(++copy),
        QStringLiteral("UPDATE CONTROLCOLUMN SET COLUMN_NAME = upper(COLUMN_NAME) WHERE COLUMN_NAME IN "
                       "('description', 'Manufacturer_Part_No')")));
    reopens();
}

void DesignGridTest::captionsChangeLive()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    WindowControl& wc = record(grid);
    authoring::frmEditGrid dialog;
    dialog.PopulateListBoxes(grid, grid->windowIx(), grid->controlIx());
    // Typing before a column was chosen changes nothing.
    const GridColumn first = wc.GridColumns[0];
    dialog.txtCaption->setText(QStringLiteral("typed first"));
    QCOMPARE(wc.GridColumns[0].Caption, first.Caption);

    dialog.lstGridColumn->setCurrentRow(0);
    dialog.lstGridColumn_Click();
    const qint16 a = dialog.ArrayColIx;
    const qint16 g = dialog.GridColIx;
    QVERIFY(a < wc.GridColumnCount);
    QVERIFY(g >= 1 && g < grid->SSDBGrid1->columnCount());
    QCOMPARE(dialog.txtCaption->text(), wc.GridColumns[size_t(a)].Caption);
    dialog.txtCaption->clear();
    QTest::keyClicks(dialog.txtCaption, QStringLiteral("Part \"no\""));
    QCOMPARE(wc.GridColumns[size_t(a)].Caption, QStringLiteral("Part \"no\""));
    QCOMPARE(grid->SSDBGrid1->column(g)->caption(), QStringLiteral("Part \"no\""));
}

void DesignGridTest::nothingSelectedDoesNothing()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    WindowControl& wc = record(grid);
    authoring::frmEditGrid dialog;
    dialog.PopulateListBoxes(grid, grid->windowIx(), grid->controlIx());
    const qint16 count = wc.GridColumnCount;
    QTest::mouseClick(dialog.cmdRemove, Qt::LeftButton);
    QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
    QCOMPARE(wc.GridColumnCount, count);
    QCOMPARE(dialog.GetListIndex(QStringLiteral("NO_SUCH")), qint16(999));
    QCOMPARE(dialog.GetArrayColIndex(QStringLiteral("NO_SUCH")), qint16(999));
    QCOMPARE(dialog.GetGridColIndex(QStringLiteral("NO_SUCH")), qint16(999));
}

void DesignGridTest::cellClickEditsTheItemMessage()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    const int column = std::max(grid->PartNoCol(), 2);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    QVERIFY(cell.isValid());
    const QString partNo = grid->SSDBGrid1->column(grid->PartNoCol())->cellValue(grid->SSDBGrid1->rowBookmark(0)).toString();
    const qint16 itemIx = qint16(grid->rowItemNo(0));
    QString title;
    QString text;
    bool addEnabled = false;
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* editor = qobject_cast<authoring::frmEditItemMessage*>(modal)) {
            text = editor->txtMessage->toPlainText();
            addEnabled = editor->cmdAdd->isEnabled();
        }
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(title, QStringLiteral("Edit Message for ") + partNo);
    const platform::Recordset stored = model().LayoutDb->query(
        QStringLiteral("SELECT MESSAGE FROM ITEM_MESSAGE WHERE WINDOW_IX = ? AND CONTROL_IX = ? AND ITEM_IX = ?"),
        {int(grid->windowIx()), int(grid->controlIx()), int(itemIx)});
    QCOMPARE(addEnabled, stored.recordCount() == 0);
    QCOMPARE(text, stored.recordCount() > 0 ? stored.valueAt(0, 0).toString() : QString());
}

QTEST_MAIN(DesignGridTest)
#include "tst_design_grid.moc"
