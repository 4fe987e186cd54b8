// The price update on the demo installation: the search for the price file (by itself, then by
// the user), and the copy of its prices into the layout database with the real database file.

#include "core/tests/DemoInstall.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "platform/desktop/Pointer.h"
#include "core/model/LayoutLoader.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseTestHooks.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridColumn.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/Profile.h"
#include "tools/partfinder/frmFindPick.h"
#include "tools/prequote/frmPreQuote.h"
#include "tools/priceupdate/FolderLists.h"
#include "tools/priceupdate/PriceFile.h"
#include "tools/priceupdate/frmUpdatePrice.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTimer>

#include <shapefil.h>

using namespace core;
using platform::Database;
using platform::MessageBoxRecorder;
using tools::frmFindPick;
using tools::frmPreQuote;
using tools::frmUpdatePrice;
using tools::LoadedPartFinder;
using tools::ShowPartFinder;
using tools::ShowPreQuote;

namespace {

struct PriceRow {
    qint64 partNo;
    double price;
    int onHand;
    QString status;
    bool deleted = false;
};

// A price file with the fields of the distributor's file.
bool writeDbf(const QString& path, const QList<PriceRow>& rows)
{
    const QString base = path.chopped(4);
    DBFHandle dbf = DBFCreate(QFile::encodeName(base).constData());
    if (!dbf)
        return false;
    bool ok = DBFAddField(dbf, "PARTNO", FTInteger, 10, 0) == 0 && DBFAddField(dbf, "DESCRIPT", FTString, 40, 0) == 1 &&
              DBFAddField(dbf, "PRICE", FTDouble, 12, 2) == 2 && DBFAddField(dbf, "ONHAND", FTInteger, 8, 0) == 3 &&
              DBFAddField(dbf, "STATUS", FTString, 1, 0) == 4;
    for (int r = 0; ok && r < rows.size(); ++r) {
        const PriceRow& row = rows[r];
        ok = DBFWriteIntegerAttribute(dbf, r, 0, int(row.partNo)) && DBFWriteStringAttribute(dbf, r, 1, "part") &&
             DBFWriteDoubleAttribute(dbf, r, 2, row.price) && DBFWriteIntegerAttribute(dbf, r, 3, row.onHand) &&
             DBFWriteStringAttribute(dbf, r, 4, row.status.toLatin1().constData());
        if (ok && row.deleted)
            ok = DBFMarkRecordDeleted(dbf, r, 1);
    }
    DBFClose(dbf);
    return ok && (base + QStringLiteral(".dbf") == path || QFile::rename(base + QStringLiteral(".dbf"), path));
}

// The rows of the demo's price file, read with the dBASE library itself.
QList<PriceRow> demoPrices(const QString& path)
{
    QList<PriceRow> rows;
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf)
        return rows;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r)
        rows << PriceRow{qint64(DBFReadDoubleAttribute(dbf, r, DBFGetFieldIndex(dbf, "PARTNO"))),
                         DBFReadDoubleAttribute(dbf, r, DBFGetFieldIndex(dbf, "PRICE")),
                         DBFReadIntegerAttribute(dbf, r, DBFGetFieldIndex(dbf, "ONHAND")),
                         QString::fromLatin1(DBFReadStringAttribute(dbf, r, DBFGetFieldIndex(dbf, "STATUS"))).trimmed()};
    DBFClose(dbf);
    return rows;
}

struct Product {
    QVariant cost;
    QVariant availability;
    QVariant status;
    bool operator==(const Product& other) const = default;
};
using Catalogue = QMap<QString, QMap<qint64, Product>>; // table -> part number -> prices

const QStringList PricedTables{QStringLiteral("Systems"), QStringLiteral("Motherboards_Only"), QStringLiteral("Cases"),
                               QStringLiteral("Memory")};

Catalogue readCatalogue(const QString& dbPath, const QString& password)
{
    Catalogue catalogue;
    auto db = Database::open(dbPath, platform::OpenMode::ReadOnly, password);
    if (!db)
        return catalogue;
    for (const QString& table : PricedTables) {
        const platform::Recordset rows = db->openTable(table);
        for (int r = 0; r < rows.recordCount(); ++r)
            catalogue[table][rows.valueAt(r, rows.fieldIndex(QStringLiteral("sName"))).toLongLong()] =
                Product{rows.valueAt(r, rows.fieldIndex(QStringLiteral("Your_Cost"))),
                        rows.valueAt(r, rows.fieldIndex(QStringLiteral("Availability"))),
                        rows.valueAt(r, rows.fieldIndex(QStringLiteral("Statu")))};
    }
    return catalogue;
}

QStringList tablesOf(const QString& dbPath, const QString& password)
{
    auto db = Database::open(dbPath, platform::OpenMode::ReadOnly, password);
    return db ? db->tables() : QStringList();
}

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

frmUpdatePrice* loadedForm()
{
    return Forms::find<frmUpdatePrice>();
}

// Every text the percentage label shows while the update runs (it repaints at each step).
class PercentWatch : public QObject {
public:
    explicit PercentWatch(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint &&
            (shown.isEmpty() || shown.constLast() != m_label->text()))
            shown << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};

bool makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class PriceUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogPathFromIni();
    void findsFileBelowCatalogPath();
    void missingCatalogPathStartsAtCurrentFolder();
    void foundOnlyBelowDatabaseFolder();
    void notFoundAnywhere();
    void manualSearchAndReset();
    void cancelKeepsWhatWasFound();
    void closeDuringSearchWaitsForIt();
    void updateCopiesPrices();
    void progressWithThreePricedClasses();
    void failedUpdateLeavesDatabase_data();
    void failedUpdateLeavesDatabase();
    void damagedPriceFileChangesNothing_data();
    void damagedPriceFileChangesNothing();
    void leftoverWorkTablesAreReplaced();
    void openToolsShowTheNewPrices();
    void noPricedClass();
    void fileNotSelected();
    void compactionFailure();
    void listsFollowResize();
    void screenshots();

private:
    // The program on a copy of the demo's layout database (edited with `sql`) in `folder`
    // (the installation's folder when empty), with Catalogdatapath set to `catalog`.
    bool startOn(const QString& sql = QString(), const QString& catalog = QString(), const QString& folder = QString());
    frmUpdatePrice* open();
    QString password() { return m_program->install().password(); }

    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_hbcd;
};

void PriceUpdateTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installPriceUpdateCommands();
    m_hbcd = m_program->path(QStringLiteral("windows/HBCD.INI"));
    QVERIFY(QFileInfo::exists(m_hbcd));
}

void PriceUpdateTest::init()
{
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
}

void PriceUpdateTest::cleanup()
{
    platform::setCompactFaultHook({});
    m_program->stop();
    QVERIFY(m_program->install().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_program->install().dbPath()));
    QVERIFY(platform::writeProfileString(QStringLiteral("Settings"), QStringLiteral("Catalogdatapath"),
                                         m_program->path(QStringLiteral("catalog/")), m_hbcd));
    m_boxes.reset();
    m_scratch.reset();
}

bool PriceUpdateTest::startOn(const QString& sql, const QString& catalog, const QString& folder)
{
    DemoInstall& demo = m_program->install();
    if (!demo.useDatabaseCopy(QStringLiteral("prices.mdb"), sql)) {
        qWarning("%s", qPrintable(demo.error()));
        return false;
    }
    if (!folder.isEmpty()) {
        const QString moved = QDir(folder).filePath(QStringLiteral("UI.MDB"));
        QFile::remove(moved);
        if (!QFile::rename(demo.path(QStringLiteral("prices.mdb")), moved) ||
            !demo.setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), moved))
            return false;
    }
    if (!catalog.isNull() &&
        !platform::writeProfileString(QStringLiteral("Settings"), QStringLiteral("Catalogdatapath"), catalog, m_hbcd))
        return false;
    return m_program->start();
}

frmUpdatePrice* PriceUpdateTest::open()
{
    HBEFront1::instance()->mPrice->trigger();
    return loadedForm();
}

void PriceUpdateTest::catalogPathFromIni()
{
    QCOMPARE(tools::GetProdPathFromINI(), m_program->path(QStringLiteral("catalog/")));
    QVERIFY(platform::writeProfileString(QStringLiteral("Settings"), QStringLiteral("Catalogdatapath"),
                                         QStringLiteral("D:\\PRICES\\CURRENT"), m_hbcd));
    QCOMPARE(tools::GetProdPathFromINI(), QStringLiteral("D:\\PRICES\\CURRENT"));
    // Without the file the path is empty.
    qputenv("WINDIR", QFile::encodeName(m_scratch->path()));
    QCOMPARE(tools::GetProdPathFromINI(), QString());
    qputenv("WINDIR", QFile::encodeName(m_program->path(QStringLiteral("windows"))));
}

void PriceUpdateTest::findsFileBelowCatalogPath()
{
    QVERIFY(startOn());
    QVERIFY(HBEFront1::instance()->mPrice->isEnabled());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Update Price"));
    QCOMPARE(entries(form->lstFoundFiles), QStringList{QDir::cleanPath(m_program->path(QStringLiteral("catalog/Products.dbf")))});
    QCOMPARE(form->lstFoundFiles->currentRow(), 0);
    QCOMPARE(form->lblUpdate->text(),
             QStringLiteral("Vantor has found your customer price file and is ready to update prices "));
    QVERIFY(form->cmdUpdate->isEnabled());
    QVERIFY(form->cmdUpdate->isVisible());
    QVERIFY(form->cmdExit->isVisible());
    QCOMPARE(form->cmdExit->text(), QStringLiteral("Exit"));
    QVERIFY(!form->dirList->isVisible());
    QVERIFY(!form->cmdSearch->isVisible());
    QVERIFY(!form->lblBar->isVisible());

    // Shown again while loaded: the same form, as it was.
    QCOMPARE(open(), form);
    QTest::mouseClick(form->cmdExit, Qt::LeftButton);
    QVERIFY(!loadedForm());
}

void PriceUpdateTest::missingCatalogPathStartsAtCurrentFolder()
{
    // Two price files below the current folder, in different letter case.
    QDir scratch(m_scratch->path());
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("a/one/Products.dbf"))));
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("b/PRODUCTS.DBF"))));
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("b/products.txt"))));
    QVERIFY(startOn(QString(), m_program->path(QStringLiteral("no such folder/prices"))));
    QDir::setCurrent(scratch.path());

    frmUpdatePrice* form = open();
    QVERIFY(form);
    // Subfolders from the last to the first.
    QCOMPARE(entries(form->lstFoundFiles),
             (QStringList{scratch.filePath(QStringLiteral("b/PRODUCTS.DBF")), scratch.filePath(QStringLiteral("a/one/Products.dbf"))}));
    QCOMPARE(form->lstFoundFiles->currentRow(), -1);
    QVERIFY(!form->cmdUpdate->isEnabled());
    QCOMPARE(form->lblUpdate->text(),
             QStringLiteral("Vantor has found more than one occurrence of your customer price file, please select the "
                            "correct file for  updating your Vantor prices"));
    QCOMPARE(form->cmdExit->text(), QStringLiteral("Exit"));

    // The user picks one.
    QListWidget* list = form->lstFoundFiles;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QVERIFY(form->cmdUpdate->isEnabled());
    QCOMPARE(form->lblUpdate->text(), QStringLiteral("Vantor is ready to update prices "));
    QVERIFY(form->lblUpdate->isVisible());
}

void PriceUpdateTest::foundOnlyBelowDatabaseFolder()
{
    // Nothing where the catalogue settings point; the database's folder holds catalog/Products.dbf.
    QVERIFY(startOn(QString(), m_scratch->path()));
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QCOMPARE(entries(form->lstFoundFiles), QStringList{QDir::cleanPath(m_program->path(QStringLiteral("catalog/Products.dbf")))});
    QCOMPARE(form->lstFoundFiles->currentRow(), 0);
    QVERIFY(form->cmdUpdate->isEnabled());
    QVERIFY(!form->cmdExit->isVisible());
    QCOMPARE(form->lblUpdate->text(),
             QStringLiteral("Vantor has found your customer price file and is ready to update prices "));
}

void PriceUpdateTest::notFoundAnywhere()
{
    QTemporaryDir dbFolder;
    QVERIFY(startOn(QString(), m_scratch->path(), dbFolder.path()));
    QDir::setCurrent(m_scratch->path());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QCOMPARE(form->lstFoundFiles->count(), 0);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text,
             QStringLiteral("Vantor cannot find your customer price file - products.dbf, please use the search "
                            "function to find it or download your latest customer price file via our web site or "
                            "Halbrook On-line and restart the update process"));
    QCOMPARE(m_boxes->last().icon, 0);
    // The manual search screen.
    QVERIFY(form->dirList->isVisible());
    QVERIFY(form->drvList->isVisible());
    QVERIFY(form->cmdSearch->isVisible());
    QVERIFY(!form->lblUpdate->isVisible());
    QVERIFY(!form->cmdUpdate->isEnabled());
    QCOMPARE(form->cmdSearch->text(), QStringLiteral("Search"));
    QCOMPARE(form->cmdExit->text(), QStringLiteral("Exit"));
    QCOMPARE(form->dirList->path(), QDir(m_scratch->path()).canonicalPath());
    QCOMPARE(form->drvList->drive(), tools::DriveList::driveOf(m_scratch->path()));

    // Choosing a drive opens the folder it is mounted on.
    const int root = form->drvList->findText(QStringLiteral("/"));
    QVERIFY(root >= 0);
    form->drvList->setCurrentIndex(root);
    emit form->drvList->activated(root);
    QCOMPARE(form->dirList->path(), QStringLiteral("/"));
}

void PriceUpdateTest::manualSearchAndReset()
{
    QTemporaryDir dbFolder;
    QVERIFY(startOn(QString(), dbFolder.path(), dbFolder.path()));
    QDir scratch(m_scratch->path());
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("tree/x/Products.dbf"))));
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("tree/Products.dbf"))));
    QDir::setCurrent(scratch.path());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QCOMPARE(form->dirList->path(), QDir(scratch.path()).canonicalPath());

    // A highlighted subfolder is opened, not searched.
    form->dirList->setListIndex(0);
    QCOMPARE(form->dirList->list(0), scratch.filePath(QStringLiteral("tree")));
    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    QCOMPARE(form->dirList->path(), scratch.filePath(QStringLiteral("tree")));
    QCOMPARE(form->lstFoundFiles->count(), 0);

    // The open folder is searched: its subfolders' files first.
    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    QCOMPARE(entries(form->lstFoundFiles), (QStringList{scratch.filePath(QStringLiteral("tree/x/Products.dbf")),
                                                        scratch.filePath(QStringLiteral("tree/Products.dbf"))}));
    QCOMPARE(form->cmdSearch->text(), QStringLiteral("Reset"));
    QCOMPARE(form->cmdExit->text(), QStringLiteral("Exit"));
    QVERIFY(!form->cmdUpdate->isEnabled());
    QCOMPARE(form->dirList->path(), scratch.filePath(QStringLiteral("tree")));

    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    QCOMPARE(form->lstFoundFiles->count(), 0);
    QCOMPARE(form->cmdSearch->text(), QStringLiteral("Search"));
    QCOMPARE(form->dirList->path(), QDir(scratch.path()).canonicalPath());

    // A double click on a folder opens it; choosing a found file makes the form ready.
    QListWidget* folders = form->dirList;
    form->dirList->setListIndex(0);
    folders->scrollToItem(folders->currentItem());
    const QPoint onTree = folders->visualItemRect(folders->currentItem()).center();
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, onTree);
    QCOMPARE(form->dirList->path(), QDir(scratch.path()).canonicalPath());
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, onTree);
    QCOMPARE(form->dirList->path(), scratch.filePath(QStringLiteral("tree")));
    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    form->lstFoundFiles->setCurrentRow(1);
    QVERIFY(form->cmdUpdate->isEnabled());
    QVERIFY(!form->dirList->isVisible());
    QCOMPARE(m_boxes->count(), 1); // the "cannot find" message of the load
}

void PriceUpdateTest::cancelKeepsWhatWasFound()
{
    QTemporaryDir dbFolder;
    QVERIFY(startOn(QString(), dbFolder.path(), dbFolder.path()));
    QDir scratch(m_scratch->path());
    // "z" is searched first; then "a", which is never reached.
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("z/Products.dbf"))));
    QVERIFY(makeFile(scratch.filePath(QStringLiteral("a/Products.dbf"))));
    for (int i = 0; i < 20; ++i)
        QVERIFY(scratch.mkpath(QStringLiteral("a/deep%1/deeper").arg(i)));
    QDir::setCurrent(scratch.path());
    frmUpdatePrice* form = open();
    QVERIFY(form);

    // The user presses Cancel as soon as the first file is listed.
    connect(form->lstFoundFiles->model(), &QAbstractItemModel::rowsInserted, form, [form] {
        QCOMPARE(form->cmdExit->text(), QStringLiteral("Cancel"));
        QTimer::singleShot(0, form->cmdExit, [form] { QTest::mouseClick(form->cmdExit, Qt::LeftButton); });
    });
    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    QCOMPARE(entries(form->lstFoundFiles), QStringList{scratch.filePath(QStringLiteral("z/Products.dbf"))});
    QCOMPARE(form->cmdSearch->text(), QStringLiteral("Reset"));
    QCOMPARE(form->cmdExit->text(), QStringLiteral("Exit"));
    QVERIFY(form->isVisible());
}

void PriceUpdateTest::closeDuringSearchWaitsForIt()
{
    QTemporaryDir dbFolder;
    QVERIFY(startOn(QString(), dbFolder.path(), dbFolder.path()));
    QDir scratch(m_scratch->path());
    for (int i = 0; i < 30; ++i)
        QVERIFY(scratch.mkpath(QStringLiteral("f%1/g").arg(i)));
    QDir::setCurrent(scratch.path());
    QPointer<frmUpdatePrice> form = open();
    QVERIFY(form);
    // The window is closed while the search runs: it goes once the search has stopped.
    int closes = 0;
    connect(form->dirList, &tools::FolderList::changed, form, [&closes, &form] {
        if (closes++ == 3)
            QTimer::singleShot(0, form, [&form] { form->close(); });
    });
    QTest::mouseClick(form->cmdSearch, Qt::LeftButton);
    QVERIFY(!loadedForm());
    toolkit::settle();
    QVERIFY(!form);
}

void PriceUpdateTest::updateCopiesPrices()
{
    QVERIFY(startOn());
    const QString dbPath = settings().DbPath;
    const Catalogue before = readCatalogue(dbPath, password());
    const QList<PriceRow> prices = demoPrices(m_program->path(QStringLiteral("catalog/Products.dbf")));
    QVERIFY(prices.size() > 10);

    frmUpdatePrice* form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(form->lblUpdate->text(), QStringLiteral("PRICES HAVE BEEN UPDATED"));
    QVERIFY(form->cmdExit->isEnabled());
    QCOMPARE(form->lblPercent->text(), QStringLiteral("100 %"));
    QVERIFY(!platform::HourglassShown());

    // The program works on the reopened database, read-only as at start-up.
    QVERIFY(model().LayoutDb);
    QVERIFY(model().LayoutDb->isReadOnly());
    QVERIFY(!QFileInfo::exists(Database::compactWorkPath(dbPath)));
    QVERIFY(!tablesOf(dbPath, password()).contains(QStringLiteral("PRODUCTS")));
    QVERIFY(!tablesOf(dbPath, password()).contains(QStringLiteral("PRODUCT2")));

    Catalogue expected = before;
    for (const PriceRow& row : prices) {
        for (const QString& table : PricedTables) {
            if (expected[table].contains(row.partNo))
                expected[table][row.partNo] = Product{row.price, row.onHand, row.status};
        }
    }
    const Catalogue after = readCatalogue(dbPath, password());
    QCOMPARE(after.keys(), expected.keys());
    for (const QString& table : PricedTables) {
        for (auto it = expected[table].cbegin(); it != expected[table].cend(); ++it) {
            const Product& got = after[table].value(it.key());
            QCOMPARE(got.cost.toDouble(), it->cost.toDouble());
            QCOMPARE(got.availability.toLongLong(), it->availability.toLongLong());
            QCOMPARE(got.status.toString(), it->status.toString());
        }
    }
    QVERIFY(after != before);
    QTest::mouseClick(form->cmdExit, Qt::LeftButton);
    QVERIFY(!loadedForm());
}

void PriceUpdateTest::progressWithThreePricedClasses()
{
    // Memory no longer a priced class: 3 classes, percent step 17, bar step 400.
    QVERIFY(startOn(QStringLiteral("UPDATE CONTROL SET CONTROL_SELECTIONTYPE = 'SS' WHERE CONTROL_NAME = 'Memory'")));
    // Only a Systems part is in this price file; a deleted record and an unknown part are not used.
    const Catalogue before = readCatalogue(settings().DbPath, password());
    const qint64 system = before[QStringLiteral("Systems")].firstKey();
    const qint64 other = before[QStringLiteral("Systems")].lastKey();
    const QString file = m_scratch->filePath(QStringLiteral("Products.dbf"));
    QVERIFY(writeDbf(file, {{system, 1234.5, 17, QStringLiteral("4")},
                            {other, 1.0, 1, QStringLiteral("9"), true},
                            {999999, 5.0, 5, QStringLiteral("1")}}));
    QVERIFY(platform::writeProfileString(QStringLiteral("Settings"), QStringLiteral("Catalogdatapath"), m_scratch->path(), m_hbcd));
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QCOMPARE(entries(form->lstFoundFiles), QStringList{file});

    PercentWatch watch(form->lblPercent);
    const QRect frame = form->lblBar->geometry();
    const int bottom = form->shpBar->geometry().bottom();
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(watch.shown, (QStringList{"0 %", "10 %", "20 %", "30 %", "40 %", " 57 %", " 74 %", " 91 %", "100 %"}));
    // The bar grew by 2100 twips upwards and fills its frame.
    QCOMPARE(form->shpBar->geometry().bottom(), bottom);
    QCOMPARE(form->shpBar->height(), platform::twipsRect(0, 0, 0, 2115, form).height());
    QVERIFY(frame.contains(form->shpBar->geometry()));

    Catalogue expected = before;
    expected[QStringLiteral("Systems")][system] = Product{1234.5, 17, QStringLiteral("4")};
    const Catalogue after = readCatalogue(settings().DbPath, password());
    QCOMPARE(after[QStringLiteral("Systems")][system].cost.toDouble(), 1234.5);
    QCOMPARE(after[QStringLiteral("Systems")][system].availability.toInt(), 17);
    QCOMPARE(after[QStringLiteral("Systems")][system].status.toString(), QStringLiteral("4"));
    // Everything else kept its values.
    expected[QStringLiteral("Systems")][system] = after[QStringLiteral("Systems")][system];
    QVERIFY(after == expected);
}

void PriceUpdateTest::failedUpdateLeavesDatabase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved query fails") << "UPDATE MSysQueryDefs SET QUERY_SQL = 'CREATE INDEX X ON NOTHERE (Y)' "
                                          "WHERE QUERY_NAME = 'CreateIndex'"
                                       << "CreateIndex";
    QTest::newRow("saved query missing") << "DELETE FROM MSysQueryDefs WHERE QUERY_NAME = 'CreateTempProd'"
                                         << "CreateTempProd";
    QTest::newRow("third table refuses") << "CREATE TRIGGER locked BEFORE UPDATE ON Cases BEGIN "
                                            "SELECT RAISE(ABORT, 'the cases are locked'); END"
                                         << "the cases are locked";
    QTest::newRow("work table lacks a column") << "UPDATE MSysQueryDefs SET QUERY_SQL = "
                                                  "'CREATE TABLE PRODUCT2 AS SELECT PARTNO AS PART_NO, PRICE AS COST, "
                                                  "ONHAND AS QTY FROM PRODUCTS' WHERE QUERY_NAME = 'CreateTempProd'"
                                               << "STATUS";
}

void PriceUpdateTest::failedUpdateLeavesDatabase()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QVERIFY(startOn(sql));
    const Catalogue before = readCatalogue(settings().DbPath, password());
    const QStringList tables = tablesOf(settings().DbPath, password());
    QPointer<frmUpdatePrice> form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(message), qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, 0);
    QVERIFY(!m_boxes->last().text.contains(password()));
    QVERIFY(!loadedForm());
    QVERIFY(!platform::HourglassShown());
    // The database is as it was, and the program has it open again.
    QVERIFY(model().LayoutDb);
    QVERIFY(model().LayoutDb->isReadOnly());
    QCOMPARE(readCatalogue(settings().DbPath, password()), before);
    QCOMPARE(tablesOf(settings().DbPath, password()), tables);
}

// A price file whose header promises more than the file holds, or that was cut off within its
// records, is refused before any price changes, and at once.
void PriceUpdateTest::damagedPriceFileChangesNothing_data()
{
    QTest::addColumn<qint64>("records"); // written into the header; -1 keeps it
    QTest::addColumn<int>("cut"); // bytes cut off the end
    QTest::addColumn<QString>("message");
    QTest::newRow("a million records") << qint64(1000000) << 0 << "is damaged or incomplete: its header announces 1000000";
    QTest::newRow("2^31 records") << qint64(0x80000000LL) << 0 << "announces 2147483648 records";
    QTest::newRow("cut within a record") << qint64(-1) << 20 << "is damaged or incomplete";
    QTest::newRow("only a header") << qint64(-1) << -119 << "is damaged or incomplete";
    QTest::newRow("shorter than a header") << qint64(-1) << -20 << "is too short for a dBASE table (20 bytes)";
}

void PriceUpdateTest::damagedPriceFileChangesNothing()
{
    QFETCH(qint64, records);
    QFETCH(int, cut);
    QFETCH(QString, message);
    const QString priceFile = m_program->path(QStringLiteral("catalog/Products.dbf"));
    QFile file(priceFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    const auto restore = qScopeGuard([&] { QVERIFY(platform::writeFileAtomically(priceFile, good)); });
    QByteArray damaged = good;
    if (records >= 0)
        qToLittleEndian(quint32(records), damaged.data() + 4);
    // A negative cut keeps that many bytes from the start.
    damaged = cut >= 0 ? damaged.left(damaged.size() - cut) : damaged.left(-cut);
    QVERIFY(platform::writeFileAtomically(priceFile, damaged));

    QVERIFY(startOn());
    const Catalogue before = readCatalogue(settings().DbPath, password());
    QPointer<frmUpdatePrice> form = open();
    QVERIFY(form);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(message), qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, 0);
    QVERIFY(!loadedForm());
    QVERIFY(!platform::HourglassShown());
    QVERIFY(model().LayoutDb);
    QCOMPARE(readCatalogue(settings().DbPath, password()), before);
}

// Picks the Systems item with this part number as the windows pick; its item number, or 0.
static qint16 pickSystem(qint64 partNo)
{
    const platform::Recordset found =
        model().LayoutDb->query(QStringLiteral("SELECT Item_index FROM Systems WHERE sName = ?"), {partNo});
    const qint16 item = found.recordCount() > 0 ? qint16(found.valueAt(0, 0).toInt()) : qint16(0);
    qint16 w = 0, c = 0;
    if (item == 0 || !FindWindowControl(QStringLiteral("Systems"), w, c))
        return 0;
    const PickSession picking;
    if (!picking.started())
        return 0;
    InsertPick(QStringLiteral("Systems ") + NumText(qint64(item)));
    PickItem(w, c, item, QString::number(partNo));
    return item;
}

static QString cellText(platform::DataGrid* grid, int row, int column)
{
    return grid->column(column)->cellValue(row).toString();
}

// An open pre-quote and part finder show the prices of the update as soon as it ends.
void PriceUpdateTest::openToolsShowTheNewPrices()
{
    QVERIFY(startOn(QStringLiteral("UPDATE Systems SET Your_Cost = 1")));
    PriceRow listed{};
    for (const PriceRow& row : demoPrices(m_program->path(QStringLiteral("catalog/Products.dbf")))) {
        if (!row.deleted && row.price != 1 && pickSystem(row.partNo) > 0) {
            listed = row;
            break;
        }
    }
    QVERIFY(listed.partNo > 0);
    ShowPreQuote();
    auto* quote = Forms::find<frmPreQuote>();
    QVERIFY(quote);
    ShowPartFinder();
    frmFindPick* finder = LoadedPartFinder();
    QVERIFY(finder);
    finder->cmbFind->setCurrentIndex(frmFindPick::PartNumber);
    finder->txtFind->setText(QString::number(listed.partNo));
    finder->cmdFind_Click();
    QCOMPARE(finder->SSDBGrid1->rows(), 1);
    const int finderPrice = 9;
    QCOMPARE(cellText(quote->SSDBGrid1, 0, frmPreQuote::ColPrice), QStringLiteral(" 1"));
    QCOMPARE(cellText(finder->SSDBGrid1, 0, finderPrice), QStringLiteral("1.00"));

    frmUpdatePrice* form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(form->lblUpdate->text(), QStringLiteral("PRICES HAVE BEEN UPDATED"));
    QCOMPARE(cellText(quote->SSDBGrid1, 0, frmPreQuote::ColPrice), core::NumText(listed.price));
    QCOMPARE(cellText(finder->SSDBGrid1, 0, finderPrice), QString::number(listed.price, 'f', 2));
}

void PriceUpdateTest::leftoverWorkTablesAreReplaced()
{
    QVERIFY(startOn(QStringLiteral("CREATE TABLE products (OLD TEXT); CREATE TABLE PRODUCT2 (PART_NO INTEGER)")));
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(form->lblUpdate->text(), QStringLiteral("PRICES HAVE BEEN UPDATED"));
    const QStringList tables = tablesOf(settings().DbPath, password());
    for (const QString& table : tables)
        QVERIFY2(table.compare(QStringLiteral("PRODUCTS"), Qt::CaseInsensitive) != 0 && table != QLatin1String("PRODUCT2"),
                 qPrintable(table));
}

void PriceUpdateTest::noPricedClass()
{
    QVERIFY(startOn());
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        if (model().ModelControls[size_t(m)].SelectionType == QLatin1String("  "))
            model().ModelControls[size_t(m)].SelectionType = QStringLiteral("SS");
    }
    const platform::Database* connection = model().LayoutDb.get();
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(!loadedForm());
    // Stopped before the database was closed.
    QCOMPARE(model().LayoutDb.get(), connection);
    QVERIFY(!platform::HourglassShown());
}

void PriceUpdateTest::fileNotSelected()
{
    QVERIFY(startOn());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    form->UpdatePrice(QString());
    form->UpdatePrice(QStringLiteral(" "));
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->last().text, QStringLiteral("File not selected"));
    QCOMPARE(m_boxes->last().icon, 0);
    QVERIFY(loadedForm());
    QVERIFY(!form->lblBar->isVisible());
}

void PriceUpdateTest::compactionFailure()
{
    QVERIFY(startOn());
    const Catalogue before = readCatalogue(settings().DbPath, password());
    platform::setCompactFaultHook([](platform::CompactStep step) { return step != platform::CompactStep::BeforeRename; });
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("The prices have been updated, but")));
    QVERIFY(!loadedForm());
    QVERIFY(model().LayoutDb);
    QVERIFY(QFileInfo::exists(settings().DbPath));
    QVERIFY(!QFileInfo::exists(Database::compactWorkPath(settings().DbPath)));
    QVERIFY(readCatalogue(settings().DbPath, password()) != before);
}

void PriceUpdateTest::listsFollowResize()
{
    QVERIFY(startOn());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    toolkit::settle();
    const QPoint exit = form->cmdExit->pos();
    const QString wrong = toolkit::checkResize(form, {{form->lstFoundFiles, true, false},
                                                      {form->dirList, true, true},
                                                      {form->lblUpdate, true, true},
                                                      {form->cmdSearch, false, false},
                                                      {form->cmdExit, false, false},
                                                      {form->cmdUpdate, false, false},
                                                      {form->lblBar, false, false}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Back at its opening size every control is where it was drawn.
    QCOMPARE(form->cmdExit->pos(), exit);
    QVERIFY(form->cmdUpdate->geometry().bottom() < form->height());
}

void PriceUpdateTest::screenshots()
{
    QVERIFY(startOn());
    frmUpdatePrice* form = open();
    QVERIFY(form);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("price-ready")).isEmpty());
    QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("price-done")).isEmpty());
    QTest::mouseClick(form->cmdExit, Qt::LeftButton);
    m_program->stop();

    QTemporaryDir dbFolder;
    QVERIFY(startOn(QString(), m_scratch->path(), dbFolder.path()));
    QDir(m_scratch->path()).mkpath(QStringLiteral("prices/2024"));
    QDir::setCurrent(m_scratch->path());
    form = open();
    QVERIFY(form);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("price-manual")).isEmpty());
}

QTEST_MAIN(PriceUpdateTest)
#include "tst_priceupdate.moc"
