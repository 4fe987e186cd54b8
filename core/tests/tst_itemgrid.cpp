// The item grid on the demo installation, with the real engine in process: the rows against the
// engine's offer, their looks, picking from the grid and the refresh of open grids.

#include "DemoInstall.h"
#include "ProgramDriver.h"

#include "core/model/EngineCommands.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/LookByState.h"
#include "platform/desktop/Pointer.h"
#include "core/model/ProgramState.h"
#include "core/forms/Startup.h"
#include "core/model/Text.h"
#include "core/forms/frmItemGrid.h"
#include "demo/Demo.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/RowBuffer.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/Profile.h"

#include <QFile>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace core;
using driver::EngineTap;
using platform::MessageBoxRecorder;

namespace {

const QString Criteria = QStringLiteral("System Criteria");
const QString Solutions = QStringLiteral("Solutions");

// Item numbers of a product table in stored order.
QList<qint16> storedItems(const QString& table)
{
    QList<qint16> items;
    const platform::Recordset rows = model().LayoutDb->openTable(table);
    for (int i = 0; i < rows.recordCount(); ++i)
        items << qint16(rows.valueAt(i, rows.fieldIndex(QStringLiteral("Item_index"))).toInt());
    return items;
}

qint16 itemOf(const QString& table, const QString& partNo)
{
    const platform::Recordset rows = model().LayoutDb->query(
        QStringLiteral("SELECT Item_index FROM %1 WHERE sName = ?").arg(platform::Database::quoteIdentifier(table)),
        {partNo});
    return rows.recordCount() > 0 ? qint16(rows.valueAt(0, 0).toInt()) : qint16(-1);
}

qint16 gridItem(frmItemGrid* grid, int row)
{
    return RoundToInt16(TextNum(grid->SSDBGrid1->column(1)->cellValue(row).toString()));
}

int rowOfItem(frmItemGrid* grid, qint16 item)
{
    for (int row = 0; row < grid->RecordTotal(); ++row) {
        if (gridItem(grid, row) == item)
            return row;
    }
    return -1;
}

QImage lookPicture(int state, bool multiSelect)
{
    return ImageIcon(LookOfState(state, multiSelect).picture).toImage();
}

const WindowControl& windowControl(frmItemGrid* grid)
{
    return model().ModelWindows[size_t(grid->windowIx())].Controls[size_t(grid->controlIx())];
}

} // namespace

class ItemGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offerOrderAndStates_data();
    void offerOrderAndStates();
    void singleSelectPick();
    void pickRefreshesOpenGrids();
    void eachPressOpensAWindow();
    void countCheckClosesTheWindow();
    void columnNamesChecked();
    void quotedColumnNames();
    void largeClassInPages();
    void screenshots();

private:
    bool start();

    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void ItemGridTest::initTestCase()
{
    m_temporary = driver::ownTemporaryFolder();
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString error = driver::registerEngine();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ItemGridTest::init()
{
    ResetProgramState();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void ItemGridTest::cleanup()
{
    driver::endProgram();
    m_boxes.reset();
    QVERIFY(m_demo->setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_demo->dbPath()));
    QDir::setCurrent(m_demo->dir());
    qputenv("VANTOR_INI", QFile::encodeName(m_demo->iniFile()));
}

bool ItemGridTest::start()
{
    return driver::startProgram();
}

void ItemGridTest::offerOrderAndStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("someEliminated");
    QTest::newRow("Systems") << "Systems" << true;
    QTest::newRow("Motherboards_Only") << "Motherboards_Only" << true;
    QTest::newRow("Cases") << "Cases" << true;
    QTest::newRow("Memory") << "Memory" << false; // every item offered: snapshot order
}

void ItemGridTest::offerOrderAndStates()
{
    QFETCH(QString, name);
    QFETCH(bool, someEliminated);
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Criteria)));
    QVERIFY(driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Desktop")));
    QVERIFY(driver::clickOption(QStringLiteral("Processor_SS"), QStringLiteral("Zephyr 133 MHz")));
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));

    frmItemGrid* grid = driver::pressDrop(name);
    QVERIFY(grid);
    QVERIFY(grid->isVisible());
    QVERIFY(!platform::HourglassShown());
    const WindowControl& control = windowControl(grid);
    QVERIFY(!control.MultiSelect);

    // The offer, its count and the title.
    QHash<qint16, qint16> offered;
    for (const auto& [item, state] : driver::engineOffer(name))
        offered.insert(item, state);
    const qint16 count = EngineItemCount(name);
    QCOMPARE(grid->AvailableCount(), count);
    QCOMPARE(int(count), int(offered.size()));
    QCOMPARE(grid->windowTitle(), control.Caption + QStringLiteral(":  ") + QString::number(count) + QStringLiteral(" remaining"));
    QCOMPARE(grid->SSFormFX1->text(), grid->windowTitle());

    // Offered items first, then the others, each group in the product table's stored order.
    QList<qint16> expected;
    QList<qint16> others;
    for (qint16 item : storedItems(name))
        (offered.contains(item) ? expected : others) << item;
    QCOMPARE(!others.isEmpty(), someEliminated);
    expected += others;
    QCOMPARE(grid->SSDBGrid1->rows(), int(model().ModelControls[size_t(grid->modelControlIx())].ItemTotal));
    QCOMPARE(grid->RecordTotal(), int(expected.size()));
    QList<qint16> shown;
    for (int row = 0; row < grid->RecordTotal(); ++row)
        shown << gridItem(grid, row);
    QCOMPARE(shown, expected);

    // Each row's look follows its state: the state picture, and grey italic text when eliminated.
    driver::settle();
    for (int row = 0; row < expected.size(); ++row) {
        const qint16 state = offered.value(expected[row], 3);
        QCOMPARE(driver::cellPicture(grid->SSDBGrid1, row, 0), lookPicture(state, false));
        QCOMPARE(driver::cellItalic(grid->SSDBGrid1, row, 2), state == 3);
    }
    // The part number column names the pick; the item number column is hidden.
    QCOMPARE(grid->SSDBGrid1->column(grid->PartNoCol())->name(), QStringLiteral("sName"));
    QVERIFY(!grid->SSDBGrid1->column(1)->isVisible());
    QCOMPARE(m_boxes->count(), 0);
}

void ItemGridTest::singleSelectPick()
{
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Cases"));
    QVERIFY(grid);
    const qint16 item = gridItem(grid, 2);
    const QString partNo = grid->SSDBGrid1->column(grid->PartNoCol())->cellValue(2).toString();
    const qint16 m = grid->modelControlIx();

    EngineTap tap;
    QVERIFY(driver::clickRowButton(grid->SSDBGrid1, 2));
    // The pick reached the engine with two blanks before the item number.
    QCOMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")),
             QStringList{QStringLiteral("BEinsPickByIndex Cases  ") + QString::number(item) + QStringLiteral(" 1")});
    // A single-select class's window closes after the pick.
    QVERIFY(!grid);
    QVERIFY(driver::openItemGrids().isEmpty());
    QVERIFY(!platform::HourglassShown());
    QCOMPARE(HBEFront1::instance()->PanelText(1), QString());

    const ModelControl& cases = model().ModelControls[size_t(m)];
    QCOMPARE(int(cases.PickCount), 1);
    QCOMPARE(cases.Picks[0].ItemIx, item);
    QCOMPARE(cases.Picks[0].Text, partNo);
    QVERIFY(cases.Picks[0].Wanted);
    QVERIFY(cases.Picks[0].Selected);

    // Opened again, the row shows the picked look.
    frmItemGrid* again = driver::pressDrop(QStringLiteral("Cases"));
    QVERIFY(again);
    driver::settle();
    const int row = rowOfItem(again, item);
    QVERIFY(row >= 0);
    QCOMPARE(driver::cellPicture(again->SSDBGrid1, row, 0), lookPicture(1, false));
}

void ItemGridTest::pickRefreshesOpenGrids()
{
    // Memory made a multi-select class: its window stays open after a pick.
    QVERIFY2(m_demo->useDatabaseCopy(QStringLiteral("multi.mdb"),
                                     QStringLiteral("UPDATE CONTROL SET CONTROL_SELECTIONTYPE = 'MA' WHERE CONTROL_NAME = 'Memory'")),
             qPrintable(m_demo->error()));
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    QPointer<frmItemGrid> systems = driver::pressDrop(QStringLiteral("Systems"));
    QPointer<frmItemGrid> memory = driver::pressDrop(QStringLiteral("Memory"));
    QVERIFY(systems && memory);
    QVERIFY(windowControl(memory).MultiSelect);
    QCOMPARE(memory->width(), platform::twipsToPixels(5000, memory));
    QCOMPARE(memory->windowTitle(), windowControl(memory).Caption);

    const qint16 excludedSystem = itemOf(QStringLiteral("Systems"), QStringLiteral("500050"));
    const qint16 memoryItem = itemOf(QStringLiteral("Memory"), QStringLiteral("700010"));
    QVERIFY(excludedSystem > 0 && memoryItem > 0);
    const qint16 systemsBefore = systems->AvailableCount();
    QVERIFY(rowOfItem(systems, excludedSystem) < systemsBefore);
    const QString titleBefore = systems->windowTitle();

    EngineTap tap;
    QVERIFY(driver::clickRowButton(memory->SSDBGrid1, rowOfItem(memory, memoryItem)));
    QCOMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")),
             QStringList{QStringLiteral("BEinsPickByIndex Memory  ") + QString::number(memoryItem) + QStringLiteral(" 1")});
    driver::settle();

    // The multi-select window stays, its picked row ticked.
    QVERIFY(memory);
    QCOMPARE(driver::cellPicture(memory->SSDBGrid1, rowOfItem(memory, memoryItem), 0), lookPicture(1, true));
    // The open Systems grid followed: one system fewer remaining, the excluded one moved down
    // among the eliminated rows with the eliminated look.
    QVERIFY(systems);
    QCOMPARE(int(systems->AvailableCount()), systemsBefore - 1);
    QVERIFY(systems->windowTitle() != titleBefore);
    QCOMPARE(systems->windowTitle(), windowControl(systems).Caption + QStringLiteral(":  ")
                                         + QString::number(systemsBefore - 1) + QStringLiteral(" remaining"));
    const int moved = rowOfItem(systems, excludedSystem);
    QVERIFY(moved >= systems->AvailableCount());
    QCOMPARE(driver::cellPicture(systems->SSDBGrid1, moved, 0), lookPicture(3, false));
    QVERIFY(driver::cellItalic(systems->SSDBGrid1, moved, 2));
    // Each open grid asked the engine again, in pages.
    QCOMPARE(tap.commands(QStringLiteral("BEviewItemsGet Systems")).size(), 1);
    QCOMPARE(tap.commands(QStringLiteral("BEviewItemsGet Memory")).size(), 1);
}

void ItemGridTest::eachPressOpensAWindow()
{
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    const qint16 before = formState().ItemGridCount;
    frmItemGrid* first = driver::pressDrop(QStringLiteral("Memory"));
    frmItemGrid* second = driver::pressDrop(QStringLiteral("Memory"));
    QVERIFY(first && second && first != second);
    QCOMPARE(int(formState().ItemGridCount), before + 2);
    QCOMPARE(formState().ItemGridForms.size(), size_t(formState().ItemGridCount) + 1);
    QCOMPARE(driver::openItemGrids().size(), 2);
    // Closing a window does not shrink the array.
    first->close();
    driver::settle();
    QCOMPARE(driver::openItemGrids().size(), 1);
    QCOMPARE(formState().ItemGridForms.size(), size_t(formState().ItemGridCount) + 1);
}

void ItemGridTest::countCheckClosesTheWindow()
{
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    EngineTap tap;
    // The engine counts one item more than its offer lists.
    tap.setFilter([](const QString& command, const QString& reply) {
        if (!command.startsWith(QLatin1String("BEviewItemsGet Cases")))
            return reply;
        return reply.mid(reply.indexOf(u'\n') + 1);
    });
    const qint16 count = EngineItemCount(QStringLiteral("Cases"));
    QVERIFY(!driver::pressDrop(QStringLiteral("Cases")));
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("AvailableItemCount ( %1) is not equal to no of available items ( %2)")
                                       .arg(count)
                                       .arg(count - 1));
    driver::settle();
    QVERIFY(driver::openItemGrids().isEmpty());
}

void ItemGridTest::columnNamesChecked()
{
    // A stored column that the product table does not have is refused, whatever it holds.
    const qint16 solutions = 3;
    QVERIFY2(m_demo->useDatabaseCopy(QStringLiteral("badcolumn.mdb"),
                                     QStringLiteral("UPDATE CONTROLCOLUMN SET COLUMN_NAME = 'sName FROM Cases; --' "
                                                    "WHERE WINDOW_IX = %1 AND COLUMN_NAME = 'description' AND CONTROL_IX = "
                                                    "(SELECT CONTROL_IX FROM CONTROL WHERE WINDOW_IX = %1 AND CONTROL_NAME = 'Cases')")
                                         .arg(solutions)),
             qPrintable(m_demo->error()));
    QVERIFY(start());
    QCOMPARE(driver::windowIndex(Solutions), solutions);
    QVERIFY(driver::showWindow(solutions));
    QVERIFY(!driver::pressDrop(QStringLiteral("Cases")));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("has no column \"sName FROM Cases; --\"")),
             qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, int(platform::MessageBox::Critical));
    driver::settle();
    QVERIFY(driver::openItemGrids().isEmpty());
    // Other classes open as before.
    QVERIFY(driver::pressDrop(QStringLiteral("Memory")));
}

void ItemGridTest::quotedColumnNames()
{
    // Names that need quoting in SQL are read as they stand.
    QVERIFY2(m_demo->useDatabaseCopy(
                 QStringLiteral("quoted.mdb"),
                 QStringLiteral("ALTER TABLE Cases ADD COLUMN \"Vendor \"\"name\"\"\" TEXT;"
                                "UPDATE Cases SET \"Vendor \"\"name\"\"\" = VENDOR_NAME;"
                                "UPDATE CONTROLCOLUMN SET COLUMN_NAME = 'Vendor \"name\"' WHERE COLUMN_NAME = 'VENDOR_NAME' "
                                "AND EXISTS (SELECT 1 FROM CONTROL c WHERE c.WINDOW_IX = CONTROLCOLUMN.WINDOW_IX "
                                "AND c.CONTROL_IX = CONTROLCOLUMN.CONTROL_IX AND c.CONTROL_NAME = 'Cases')")),
             qPrintable(m_demo->error()));
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Cases"));
    QVERIFY(grid);
    QCOMPARE(m_boxes->count(), 0);
    int vendor = -1;
    for (int col = 0; col < grid->SSDBGrid1->columnCount(); ++col) {
        if (grid->SSDBGrid1->column(col)->name() == QStringLiteral("Vendor \"name\""))
            vendor = col;
    }
    QVERIFY(vendor > 0);
    QVERIFY(!grid->SSDBGrid1->column(vendor)->cellValue(0).toString().isEmpty());
}

void ItemGridTest::largeClassInPages()
{
    // A catalogue of 1200 items per priced class, Systems multi-select.
    QTemporaryDir dir;
    QString error;
    QVERIFY2(demo::writeDemo(dir.path(), 1200, DemoInstall::binDir(), &error), qPrintable(error));
    const demo::DemoLayout layout(dir.path());
    {
        auto db = platform::Database::open(layout.dbPath, platform::OpenMode::ReadWrite,
                                           demo::demoDbPassword(dir.path()), &error);
        QVERIFY2(db, qPrintable(error));
        QVERIFY(db->execute(QStringLiteral("UPDATE CONTROL SET CONTROL_SELECTIONTYPE = 'MA' WHERE CONTROL_NAME = ?"),
                            {QStringLiteral("Systems")}));
    }
    qputenv("VANTOR_INI", QFile::encodeName(layout.iniFile));
    QVERIFY(platform::writeProfileString(QStringLiteral("paths"), QStringLiteral("progress icon"), QString(), layout.iniFile));
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));

    EngineTap tap;
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(grid);
    QCOMPARE(model().ModelControls[size_t(grid->modelControlIx())].ItemTotal, qint16(1200));
    QCOMPARE(tap.commands(QStringLiteral("BEviewItemsGet")),
             (QStringList{QStringLiteral("BEviewItemsGet Systems  0  500"), QStringLiteral("BEviewItemsGet Systems  501  1000"),
                          QStringLiteral("BEviewItemsGet Systems  1001  1500")}));
    QCOMPARE(grid->SSDBGrid1->rows(), 1200);
    QCOMPARE(int(grid->AvailableCount()), 1200);

    // After a pick in a multi-select window the picked row is the first displayed row.
    platform::DataGrid* rows = grid->SSDBGrid1;
    const qint16 item = gridItem(grid, 700);
    QVERIFY(driver::clickRowButton(rows, 700));
    driver::settle();
    QVERIFY(grid);
    QCOMPARE(rows->firstRow().toInt(), rowOfItem(grid, item));

    // Reading backwards from a Null start begins at the last row; forwards from the last row
    // supplies nothing.
    platform::RowBuffer backwards(3, rows->columnCount());
    emit rows->unboundRead(&backwards, QVariant(), true);
    QCOMPARE(backwards.returnedRowCount(), 3);
    QCOMPARE(backwards.bookmark(0).toInt(), 1199);
    QCOMPARE(backwards.bookmark(2).toInt(), 1197);
    platform::RowBuffer forwards(3, rows->columnCount());
    emit rows->unboundRead(&forwards, QVariant(1199), false);
    QCOMPARE(forwards.returnedRowCount(), 0);
}

void ItemGridTest::screenshots()
{
    QVERIFY(start());
    QVERIFY(driver::showWindow(driver::windowIndex(Criteria)));
    QVERIFY(driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Desktop")));
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(grid);
    driver::settle();
    qInfo() << "item grid:" << driver::screenshot(grid, QStringLiteral("vantor-itemgrid-systems"));
    qInfo() << "frame:" << driver::screenshot(HBEFront1::instance(), QStringLiteral("vantor-itemgrid-frame"));
    // An eliminated system picked all the same: both picks in conflict.
    QVERIFY(driver::clickRowButton(grid->SSDBGrid1, grid->AvailableCount()));
    QVERIFY(driver::openItemGrids().isEmpty());
    frmItemGrid* again = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(again);
    driver::settle();
    qInfo() << "conflict:" << driver::screenshot(again, QStringLiteral("vantor-itemgrid-conflict"));
}

QTEST_MAIN(ItemGridTest)
#include "tst_itemgrid.moc"
