// The layout database builder on a small installation: a model of two windows, data files with
// the format's edge cases, a layout database written row by row. The real engine runs in
// process; the builder walks it through the real bridge control.

#include "BuilderTestKit.h"
#include "LayoutFixture.h"

#include "authoring/builder/LayoutDatabaseBuilder.h"
#include "core/model/EngineCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/ProgramState.h"
#include "platform/com/Registry.h"
#include "platform/database/DatabaseTestHooks.h"
#include "platform/desktop/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace buildertest;
using platform::Database;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {

const char* const Password = "fixture-key";

const char* const ModelText = R"(# two windows; Memory_MA stands on both, Cases has no data file
window Criteria
  place Platform   ctrl7 x=100  y=200  w=2600 h=1100
  place Memory_MA  ctrl8 x=100  y=1400 w=5000 h=1200
  place Options_MO ctrl7 x=5200 y=200  w=2600 h=1100
window Solutions
  place Systems    ctrl3 x=300 y=400  w=4000 h=550 caption="System solution"
  place Memory_MA  ctrl3 x=300 y=1000 w=4000 h=550
  place Cases      ctrl3 x=300 y=1600 w=4000 h=550
control Platform file=platform
  view sName | description
  item DESK  | Desktop
  item TOWER | Tower
control Memory_MA caption=Memory file=memory show-eliminated=yes multiselect=yes
  view sName | description | Speed:N | Vendor_Name
  item 16MB | 16 MB | 60
  item 32MB | 32 MB | 70
control Options_MO caption=Options file=options multiselect=yes
  view sName | description
  item CD  | CD-ROM drive
  item NIC | Network card
control Systems caption="System solution" file=systems
  view sName:N | description | VENDOR_NAME | Your_Cost:f | Statu
  item 50030 | Slim   | Bolt | 899  | 2
  item 50010 | Office | Acme | 999  | 2
  item 50020 | Tower  | Bolt | 1099 | 2
control Cases file=cases
  view sName | description
  item C1 | Case one
)";

// Line 2 is shorter than line 1, the second product has two TABs in a row, and the view's
// Vendor_Name is not in the header.
const char* const MemoryJns = "sName\tdescription\tSpeed\r\nS\r\n16MB\t16 MB\tN/A\r\n32MB\t\t32 MB\t70\r\n";
// No "sName" in the header: the part numbers are the first field, as text.
const char* const OptionsJns = "Code\tdescription\r\nN\tS\r\nNIC\tNetwork card\r\nCD\tCD-ROM drive\r\n";
const char* const PlatformJns = "sName\tdescription\r\nS\tS\r\nDESK\tDesktop\r\nTOWER\tTower\r\n";
// Header lines, quotes, "N/A" in a number column, a part number the engine does not know, and a
// product after an empty line.
const char* const SystemsJns = "sName\tdescription\tVENDOR_NAME\tYour_Cost\tStatu\tProduct_Group\r\n"
                               "N\tS\tS\tf\tS\tS\r\n"
                               "Enumeration\t1\t2\r\n"
                               "!\r\n"
                               "50010\t\"Office\" P166\tAcme\t999.00\t2\tdesk\r\n"
                               "50030\tSlim\tBolt\tN/A\t2\tslim\r\n"
                               "50020\tTower\tBolt\t1099.5\t3\ttower\r\n"
                               "99999\tNot in the model\tAcme\t10\t1\tx\r\n"
                               "\r\n"
                               "50040\tAfter the empty line\tAcme\t1\t1\tx\r\n";

const QDateTime FirstStamp(QDate(2024, 3, 1), QTime(10, 0, 0));

// The rows a full run writes on an empty layout.
const QStringList FreshControls = {
    "Platform|Platform|platform|0|0|ctrl7|N|N|200|100|2600|1100|2|2|SS|<null>",
    "Memory|Memory_MA|memory|0|1|ctrl8|Y|Y|1400|100|5000|1200|3|2|MA|<null>",
    "Options|Options_MO|options|0|2|ctrl7|Y|N|200|5200|2600|1100|2|2|MO|<null>",
    "System solution|Systems|systems|1|0|ctrl3|N|N|400|300|4000|550|5|3|  |<null>",
    "Memory|Memory_MA|memory|1|1|ctrl3|Y|Y|1000|300|4000|550|3|2|MA|<null>",
};
const QStringList FreshColumns = {
    "0|0|0|Item_index|Item_index|1000", "0|0|1|sName|sName|1000", "0|0|2|description|Description|1000",
    "0|1|0|Item_index|Item_index|1000", "0|1|1|sName|sName|1000", "0|1|2|description|Description|1000",
    "0|1|3|Speed|Speed|1000",           "0|2|0|Item_index|Item_index|1000", "0|2|1|sName|sName|1000",
    "0|2|2|description|Description|1000", "1|0|0|Item_index|Item_index|1000", "1|0|1|sName|sName|1000",
    "1|0|2|description|Description|1000", "1|0|3|VENDOR_NAME|VENDOR_NAME|1000", "1|0|4|Your_Cost|Price|1000",
    "1|0|5|Statu|Status|1000",          "1|1|0|Item_index|Item_index|1000", "1|1|1|sName|sName|1000",
    "1|1|2|description|Description|1000", "1|1|3|Speed|Speed|1000",
};
const QString ColumnOrder = QStringLiteral("WINDOW_IX, CONTROL_IX, COLUMN_IX");

// An engine over TCP that answers every command with an empty reply but drops the connection
// in the middle of its window list. It serves on a thread of its own: the bridge blocks the
// test's thread while it waits for a reply.
class CuttingEngine : public QThread {
public:
    quint16 start()
    {
        QThread::start();
        m_ready.acquire();
        return m_port;
    }
    ~CuttingEngine() override
    {
        requestInterruption();
        wait();
    }

private:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        std::vector<std::unique_ptr<QTcpSocket>> open;
        while (!isInterruptionRequested()) {
            if (server.waitForNewConnection(20))
                open.emplace_back(server.nextPendingConnection());
            for (const std::unique_ptr<QTcpSocket>& socket : open) {
                if (socket->state() != QAbstractSocket::ConnectedState || !socket->waitForReadyRead(5))
                    continue;
                const bool windows = socket->readAll().startsWith("BEwinGet");
                socket->write(windows ? "Criteria\ty\tCriteria\nSolu" : "Done\n");
                socket->waitForBytesWritten(1000);
                if (windows)
                    socket->disconnectFromHost();
            }
        }
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
};

} // namespace

class BuilderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    QPointer<core::HBEFront1> m_frame;
    QString m_db;
    QString m_jns;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    bool writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // A second connection for reading the database back.
    std::unique_ptr<Database> openDb()
    {
        QString error;
        auto db = Database::open(m_db, platform::OpenMode::ReadOnly, QString::fromLatin1(Password), &error);
        if (!db)
            qWarning("%s", qPrintable(error));
        return db;
    }

    // The program as the builder finds it: the layout database open for design mode and the
    // engine holding the model.
    void startProgram()
    {
        core::ResetProgramState();
        core::session().InDesignMode = true;
        core::settings().DbPath = m_db;
        core::settings().JnsPath = m_jns;
        core::settings().ModelFilePath = path(QStringLiteral("model/fix.xmb"));
        QString error;
        core::model().LayoutDb = Database::open(m_db, platform::OpenMode::ReadWrite, QString::fromLatin1(Password), &error);
        QVERIFY2(core::model().LayoutDb, qPrintable(error));
        core::OpenEngineModel();
    }

    // One run with the answers to its questions; the texts of every box it showed.
    QStringList run(const QList<MessageBox::Result>& answers, const QDateTime& stamp = FirstStamp)
    {
        authoring::setBuilderClock([stamp] { return stamp; });
        m_boxes->clear();
        for (MessageBox::Result answer : answers)
            m_boxes->answer(answer);
        authoring::UpdateLayoutDatabase();
        QStringList texts;
        for (const MessageBox::Request& request : m_boxes->requests())
            texts << request.text;
        return texts;
    }

    QStringList fullRun(bool updateExisting = false, const QDateTime& stamp = FirstStamp)
    {
        return run({MessageBox::Ok, MessageBox::No, updateExisting ? MessageBox::Yes : MessageBox::No}, stamp);
    }

    QString missingCases() const
    {
        return QStringLiteral("The file ") + m_jns + QStringLiteral("cases.jns was not found. This file must exist to "
                                                                     "supply data to the corresponding control :Cases");
    }

    static QString finalMessage()
    {
        return QStringLiteral("Vantor has updated UI.MDB. The program will now terminate. You must restart to view "
                              "the updated database");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(registerServers(&error), qPrintable(error));
        qputenv("VANTOR_DB_PASSWORD", Password);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("VANTOR_INI", QFile::encodeName(path(QStringLiteral("vantor.INI"))));
        m_db = path(QStringLiteral("UI.MDB"));
        m_jns = path(QStringLiteral("model/Data/"));
        QVERIFY(writeFile(QStringLiteral("model/fix.xmb"), ModelText));
        QVERIFY(writeFile(QStringLiteral("model/Data/memory.jns"), MemoryJns));
        QVERIFY(writeFile(QStringLiteral("model/Data/options.jns"), OptionsJns));
        QVERIFY(writeFile(QStringLiteral("model/Data/platform.jns"), PlatformJns));
        QVERIFY(writeFile(QStringLiteral("model/Data/systems.jns"), SystemsJns));
        {
            LayoutFixture layout(m_db, QString::fromLatin1(Password));
            layout.tool(QStringLiteral("Pre-Quote"), 1, QStringLiteral("pictures/quote.bmp"));
            layout.exec(QStringLiteral("INSERT INTO MEMCON VALUES ('Maker', 'm.bmp', 'Memory', '.', 'memconfig')"));
            layout.exec(QStringLiteral("INSERT INTO ITEM_MESSAGE VALUES (1, 0, 2, 'Needs a \"big\" case')"));
            // Left over from earlier runs and an interrupted price update.
            layout.productTable(QStringLiteral("Systems"), 2);
            layout.exec(QStringLiteral("CREATE TABLE PRODUCT2 (PART_NO INTEGER, COST DOUBLE)"));
            layout.db().saveQuery(QStringLiteral("CreateIndex"), QStringLiteral("CREATE INDEX i ON PRODUCT2 (PART_NO)"));
            QVERIFY2(layout.ok(), qPrintable(layout.error()));
        }
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_frame = new core::HBEFront1;
        startProgram();
    }

    void cleanup()
    {
        delete m_frame.data();
        m_boxes.reset();
        core::ResetProgramState();
        authoring::setBuilderClock({});
        platform::setCompactFaultHook({});
        m_dir.reset();
    }

    void fullRunOnEmptyLayout()
    {
        QCOMPARE(fullRun(),
                 QStringList({QStringLiteral("Do you want to to update UI.MDB from the model and JNS files in directory ")
                                  + m_jns + u'?',
                              QStringLiteral("Do you want to update data from JNS files only ? Windows and Controls will "
                                             "not be updated. You would want to answer yes if you only have changed "
                                             "rules or changed products"),
                              QStringLiteral("Do you want to update properties of existing Controls?"), missingCases(),
                              finalMessage()}));
        const QList<MessageBox::Request>& boxes = m_boxes->requests();
        QCOMPARE(boxes[0].buttons, int(MessageBox::OkCancel));
        QCOMPARE(boxes[0].icon, int(MessageBox::Question));
        QCOMPARE(boxes[1].buttons, int(MessageBox::YesNo));
        QCOMPARE(boxes[3].icon, int(MessageBox::Exclamation));
        QCOMPARE(boxes[4].icon, int(MessageBox::Exclamation));
        QCOMPARE(boxes[4].title, QStringLiteral("Vantor"));

        QVERIFY(!core::model().LayoutDb);
        QVERIFY(!QFile::exists(path(QStringLiteral("UI.new"))));
        auto db = openDb();
        QVERIFY(db);
        // New windows: blank pictures, top level.
        QCOMPARE(dumpTable(*db, "WINDOW"), QStringList({"Criteria|0|3| | |-1", "Solutions|1|3| | |-1"}));
        QCOMPARE(dumpTable(*db, "CONTROL"), FreshControls);
        QCOMPARE(dumpTable(*db, "CONTROLCOLUMN", ColumnOrder), FreshColumns);
        for (const char* table : {"WINDOW", "CONTROL", "CONTROLCOLUMN"})
            QCOMPARE(stamps(*db, table), QStringList{FirstStamp.toString(Qt::ISODateWithMs)});

        // Product tables: one per control name, every other table dropped, the rest kept.
        QCOMPARE(sortedNames(db->tables()), sortedNames({"WINDOW", "CONTROL", "CONTROLCOLUMN", "WINDOW_MESSAGE", "ITEM_MESSAGE",
                                               "TOOLBAR", "MEMCON", "MSysQueryDefs", "Platform", "Memory_MA", "Options_MO",
                                               "Systems"}));
        QCOMPARE(dumpTable(*db, "TOOLBAR"), QStringList{"Pre-Quote|1|pictures/quote.bmp"});
        QCOMPARE(dumpTable(*db, "ITEM_MESSAGE"), QStringList{"1|0|2|Needs a \"big\" case"});
        QVERIFY(db->hasSavedQuery(QStringLiteral("CreateIndex")));

        QCOMPARE(dumpTable(*db, "Platform"), QStringList({"1|DESK|Desktop", "2|TOWER|Tower"}));
        // The short type line makes Speed text ("N/A" stays); the two TABs move 32 MB into the
        // description; Vendor_Name is not in the header and gets no column.
        QStringList columns;
        for (const platform::ColumnInfo& c : db->columns("Memory_MA"))
            columns << c.name + u' ' + c.declaredType;
        QCOMPARE(columns, QStringList({"Item_index INTEGER", "sName TEXT", "description TEXT", "Speed TEXT"}));
        QCOMPARE(dumpTable(*db, "Memory_MA"), QStringList({"1|16MB|16 MB|N/A", "2|32MB|32 MB|70"}));
        // Without sName in the header: a text sName from field 1.
        columns.clear();
        for (const platform::ColumnInfo& c : db->columns("Options_MO"))
            columns << c.name + u' ' + c.declaredType;
        QCOMPARE(columns, QStringList({"Item_index INTEGER", "sName TEXT", "description TEXT"}));
        QCOMPARE(dumpTable(*db, "Options_MO"), QStringList({"2|NIC|Network card", "1|CD|CD-ROM drive"}));
        columns.clear();
        for (const platform::ColumnInfo& c : db->columns("Systems"))
            columns << c.name + u' ' + c.declaredType;
        QCOMPARE(columns, QStringList({"Item_index INTEGER", "sName INTEGER", "description TEXT", "VENDOR_NAME TEXT",
                                       "Your_Cost DOUBLE", "Statu TEXT"}));
        // Quotes become blanks, "N/A" is 0, the unknown part number keeps its line number and the
        // product after the empty line is not there.
        QCOMPARE(dumpTable(*db, "Systems"), QStringList({"2|50010|Office  P166|Acme|999|2", "1|50030|Slim|Bolt|0|2",
                                                         "3|50020|Tower|Bolt|1099.5|3",
                                                         "4|99999|Not in the model|Acme|10|1"}));
        const platform::Recordset cost = db->query(QStringLiteral("SELECT typeof(Your_Cost), typeof(sName) FROM Systems"));
        QCOMPARE(cost.valueAt(1, 0).toString(), QStringLiteral("real"));
        QCOMPARE(cost.valueAt(1, 1).toString(), QStringLiteral("integer"));
    }

    void designerEditsKept()
    {
        fullRun();
        {
            QString error;
            auto db = Database::open(m_db, platform::OpenMode::ReadWrite, QString::fromLatin1(Password), &error);
            QVERIFY(db);
            const QString old = QStringLiteral("2024-02-01T09:00:00");
            // The designer moved and renamed Platform and coloured it, and arranged the grid of
            // Systems; VENDOR_NAME is new to that grid.
            QVERIFY(db->execute("UPDATE CONTROL SET CONTROL_CAPTION = 'My \"platform\"', CONTROL_TOP = 11, "
                                "CONTROL_LEFT = 12, CONTROL_WIDTH = 13, CONTROL_HEIGHT = 14, CONTROL_COLOR = 255, "
                                "CONTROL_TYPE = 'ctrl8', CONTROL_ITEMS = 9 WHERE CONTROL_NAME = 'Platform'"));
            QVERIFY(db->execute("UPDATE CONTROLCOLUMN SET COLUMN_CAPTION = 'Desc', COLUMN_WIDTH = 3000, COLUMN_IX = 5 "
                                "WHERE WINDOW_IX = 1 AND CONTROL_IX = 0 AND COLUMN_NAME = 'description'"));
            QVERIFY(db->execute("UPDATE CONTROLCOLUMN SET COLUMN_CAPTION = 'State', COLUMN_IX = 2 "
                                "WHERE WINDOW_IX = 1 AND CONTROL_IX = 0 AND COLUMN_NAME = 'Statu'"));
            QVERIFY(db->execute("DELETE FROM CONTROLCOLUMN WHERE COLUMN_NAME = 'VENDOR_NAME'"));
            // Rows no model element stands for, and rows without a stamp.
            QVERIFY(db->execute("INSERT INTO \"WINDOW\" VALUES ('Criteria', 7, 1, 'x.bmp', 'y.bmp', -1, ?)", {old}));
            QVERIFY(db->execute("INSERT INTO \"WINDOW\" VALUES ('Gone', 2, 1, ' ', ' ', -1, NULL)"));
            QVERIFY(db->execute("INSERT INTO CONTROL (CONTROL_NAME, WINDOW_IX, CONTROL_IX, UPDATED) VALUES ('Old', 0, 3, ?)",
                                {old}));
            QVERIFY(db->execute("INSERT INTO CONTROLCOLUMN VALUES (1, 0, 4, 'Old_Field', 'Old', 800, '')"));
            // Written in this run's second, in another text form of the same time: not stale.
            QVERIFY(db->execute("INSERT INTO CONTROLCOLUMN VALUES (1, 1, 9, 'Saved', 'Saved', 900, '2024-03-02 10:00:00')"));
            QVERIFY(db->execute("UPDATE \"WINDOW\" SET WINDOW_PICTUREPATH = 'pictures/c.bmp', WINDOW_PARENT = 1 "
                                "WHERE WINDOW_NAME = 'Criteria' AND WINDOW_IX = 0"));
        }
        startProgram();
        const QDateTime second = FirstStamp.addDays(1);
        QCOMPARE(fullRun(false, second).size(), 5);
        // Kept captions, widths and positions; the new column after the highest position that
        // was in use (5), whatever became of the rows that held it.
        QStringList arrangedColumns = FreshColumns.mid(0, 10);
        arrangedColumns << "1|0|0|Item_index|Item_index|1000" << "1|0|1|sName|sName|1000" << "1|0|2|Statu|State|1000"
                        << "1|0|4|Your_Cost|Price|1000" << "1|0|5|description|Desc|3000"
                        << "1|0|6|VENDOR_NAME|VENDOR_NAME|1000";
        arrangedColumns += FreshColumns.mid(16);
        {
            auto db = openDb();
            QVERIFY(db);
            QCOMPARE(dumpTable(*db, "WINDOW"), QStringList({"Criteria|0|3|pictures/c.bmp| |1", "Solutions|1|3| | |-1"}));
            QStringList controls = FreshControls;
            controls[0] = "My \"platform\"|Platform|platform|0|0|ctrl8|N|N|11|12|13|14|2|2|SS|255";
            QCOMPARE(dumpTable(*db, "CONTROL"), controls);
            QCOMPARE(dumpTable(*db, "CONTROLCOLUMN", ColumnOrder), arrangedColumns + QStringList{"1|1|9|Saved|Saved|900"});
            for (const char* table : {"WINDOW", "CONTROL", "CONTROLCOLUMN"})
                QCOMPARE(stamps(*db, table), QStringList{second.toString(Qt::ISODateWithMs)});
        }

        // With the model's properties: caption, kind and geometry from the model, the colour stays.
        startProgram();
        QCOMPARE(fullRun(true, second.addDays(1)).size(), 5);
        auto db = openDb();
        QVERIFY(db);
        QStringList controls = FreshControls;
        controls[0] = "Platform|Platform|platform|0|0|ctrl7|N|N|200|100|2600|1100|2|2|SS|255";
        QCOMPARE(dumpTable(*db, "CONTROL"), controls);
        QCOMPARE(dumpTable(*db, "CONTROLCOLUMN", ColumnOrder), arrangedColumns);
    }

    void productDataOnly()
    {
        fullRun();
        {
            QString error;
            auto db = Database::open(m_db, platform::OpenMode::ReadWrite, QString::fromLatin1(Password), &error);
            QVERIFY(db);
            QVERIFY(db->execute("UPDATE CONTROL SET CONTROL_IX = 5, CONTROL_CAPTION = 'Kept' WHERE CONTROL_NAME = 'Platform'"));
            QVERIFY(db->execute("DELETE FROM CONTROL WHERE CONTROL_NAME = 'Memory_MA' AND WINDOW_IX = 0"));
            QVERIFY(db->execute("INSERT INTO \"WINDOW\" VALUES ('Gone', 2, 1, ' ', ' ', -1, NULL)"));
            QVERIFY(db->execute("CREATE TABLE PRODUCTS (PARTNO TEXT)"));
        }
        QVERIFY(writeFile(QStringLiteral("model/Data/memory.jns"), "sName\tdescription\r\nS\tS\r\n32MB\tThirty-two\r\n"));
        startProgram();
        std::unique_ptr<Database> before = openDb();
        const QStringList windows = dumpTable(*before, "WINDOW", "rowid", {});
        const QStringList columns = dumpTable(*before, "CONTROLCOLUMN", "rowid", {});
        before.reset();

        const QDateTime second = FirstStamp.addDays(1);
        const QStringList texts = run({MessageBox::Ok, MessageBox::Yes}, second);
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts[2], QStringLiteral("You selected not to update Windows and Controls. However Control Platform have "
                                          "a different index in the database. The updated database will not work"));
        QCOMPARE(m_boxes->requests()[2].icon, int(MessageBox::Critical));
        QCOMPARE(texts[3], QStringLiteral("You selected not to update Windows and Controls. However Control Memory_MA "
                                          "could not be found in the database. The new control will not be inserted"));
        QCOMPARE(m_boxes->requests()[3].icon, int(MessageBox::Exclamation));
        QCOMPARE(texts[4], missingCases());
        QCOMPARE(texts[5], finalMessage());

        auto db = openDb();
        QVERIFY(db);
        // Windows and grid columns untouched, nothing deleted; controls get only the common update.
        QCOMPARE(dumpTable(*db, "WINDOW", "rowid", {}), windows);
        QCOMPARE(dumpTable(*db, "CONTROLCOLUMN", "rowid", {}), columns);
        QCOMPARE(dumpTable(*db, "CONTROL"),
                 QStringList({"Kept|Platform|platform|0|0|ctrl7|N|N|200|100|2600|1100|2|2|SS|<null>", FreshControls[2],
                              FreshControls[3], "Memory|Memory_MA|memory|1|1|ctrl3|Y|Y|1000|300|4000|550|2|2|MA|<null>"}));
        QCOMPARE(stamps(*db, "CONTROL"), QStringList{second.toString(Qt::ISODateWithMs)});
        // Product tables rebuilt from the files as they are now; the leftover is gone.
        QCOMPARE(dumpTable(*db, "Memory_MA"), QStringList{"2|32MB|Thirty-two"});
        QVERIFY(!db->tableExists("PRODUCTS"));
    }

    void cancelChangesNothing()
    {
        auto db = openDb();
        const QStringList before = dumpDatabase(*db);
        db.reset();
        Database* connection = core::model().LayoutDb.get();
        QCOMPARE(run({MessageBox::Cancel}).size(), 1);
        QCOMPARE(core::model().LayoutDb.get(), connection);
        db = openDb();
        QCOMPARE(dumpDatabase(*db), before);
    }

    void failedRunChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        QTest::newRow("product table in the way")
            << "" << QByteArray() << "CREATE INDEX \"Options_MO\" ON TOOLBAR (BUTTON_IX)"
            << "the product table Options_MO cannot be created";
        QTest::newRow("no CONTROLCOLUMN") << "" << QByteArray() << "DROP TABLE CONTROLCOLUMN"
                                          << "no such table: CONTROLCOLUMN";
    }

    void failedRunChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        reason.replace(QStringLiteral("%DIR%/"), QDir::toNativeSeparators(m_dir->path() + u'/'));
        if (!file.isEmpty())
            QVERIFY(writeFile(file, content));
        if (!sql.isEmpty())
            QVERIFY(core::model().LayoutDb->execute(sql));
        auto db = openDb();
        const QStringList before = dumpDatabase(*db);
        db.reset();

        const QStringList texts = fullRun();
        QVERIFY(!texts.contains(finalMessage()));
        QVERIFY2(texts.last().startsWith(QStringLiteral("The layout database ") + QDir::toNativeSeparators(m_db)
                                         + QStringLiteral(" was not updated: ")),
                 qPrintable(texts.last()));
        QVERIFY2(texts.last().contains(reason), qPrintable(texts.last()));
        QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
        // The program keeps its connection to the unchanged database.
        QVERIFY(core::model().LayoutDb);
        QCOMPARE(dumpDatabase(*core::model().LayoutDb), before);
        QVERIFY(!QFile::exists(path(QStringLiteral("UI.new"))));
        QCOMPARE(m_frame->PanelText(1), QString());
    }

    // The bridge's window list is the layout's only source: a run that cannot trust it stops before
    // it drops or deletes anything, in both modes.
    void engineTroubleChangesNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("productDataOnly");
        QTest::addColumn<QString>("reason");
        const QString down = QStringLiteral("the bridge control cannot connect to the engine: Error: Failed to connect");
        const QString cut = QStringLiteral("the bridge control reported an error while reading the model from the engine: "
                                           "Error: the engine closed the connection; Error: the engine's window list came "
                                           "cut short; no windows were built");
        QTest::newRow("engine down") << "down" << false << down;
        QTest::newRow("engine down, product data only") << "down" << true << down;
        QTest::newRow("window list cut short") << "cut" << false << cut;
        QTest::newRow("window list cut short, product data only") << "cut" << true << cut;
        QTest::newRow("model without windows")
            << "no windows" << false
            << "the engine shows no windows of the model; a full update would delete every window and control of the layout";
        QTest::newRow("model without windows, product data only")
            << "no windows" << true
            << "the engine shows no windows of the model; the update would delete every product table of the layout";
    }

    void engineTroubleChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(bool, productDataOnly);
        QFETCH(QString, reason);
        // A layout worth losing: the rows and product tables of a working run.
        QCOMPARE(fullRun().last(), finalMessage());
        if (engine == QLatin1String("no windows")) {
            QByteArray model = ModelText;
            model = model.mid(model.indexOf("control Platform"));
            QVERIFY(writeFile(QStringLiteral("model/fix.xmb"), model));
        }
        startProgram();
        CuttingEngine cutting;
        quint16 port = 0;
        if (engine == QLatin1String("cut")) {
            port = cutting.start();
        } else if (engine == QLatin1String("down")) {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            port = gone.serverPort();
        }
        if (port) {
            // The frame's bridge control set to reach the engine over TCP.
            com::AutoObject& bridge = core::model().BridgeCtl;
            QVERIFY(com::succeeded(bridge.create(QStringLiteral("TESSELM.TesselMCtrl.1"))));
            QVERIFY(bridge.call(QStringLiteral("SetInetServer"), {QStringLiteral("127.0.0.1"), com::Variant(std::int32_t(port))})
                        .toBool());
        }
        auto db = openDb();
        const QStringList before = dumpDatabase(*db);
        const QStringList windows = dumpTable(*db, "WINDOW", "rowid", {});
        db.reset();
        QCOMPARE(windows.size(), 2);
        QVERIFY(before.contains(QStringLiteral("table Systems (Item_index INTEGER, sName INTEGER, description TEXT, "
                                               "VENDOR_NAME TEXT, Your_Cost DOUBLE, Statu TEXT)")));

        const QStringList texts = run({MessageBox::Ok, productDataOnly ? MessageBox::Yes : MessageBox::No, MessageBox::No},
                                      FirstStamp.addDays(1));
        db = openDb();
        QCOMPARE(dumpTable(*db, "WINDOW", "rowid", {}), windows);
        QCOMPARE(dumpDatabase(*db), before);
        db.reset();
        QCOMPARE(texts.last(), QStringLiteral("The layout database %1 was not updated: %2\nIt is as it was before the "
                                              "update. The program will now terminate.")
                                   .arg(QDir::toNativeSeparators(m_db), reason));
        QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
        QVERIFY(core::model().LayoutDb);
        QCOMPARE(dumpDatabase(*core::model().LayoutDb), before);
        QCOMPARE(m_frame->PanelText(1), QString());
    }

    // A value of a number column that is no such number is stored empty and the run goes on; every
    // one is named at the end, by file, line and field, and listed in the run's log.
    void badNumbersStoredEmpty()
    {
        QVERIFY(writeFile(QStringLiteral("model/Data/systems.jns"),
                          "sName\tdescription\tYour_Cost\r\nN\tS\tf\r\n50010\tOffice\t999.00\r\n"
                          "50030\tSlim\tabc\r\n4294967296\tTower\t1099.5\r\n50020\tTower\t12,5\r\n"));
        const QStringList texts = fullRun();
        QCOMPARE(texts.last(), finalMessage());
        const QString file = QDir::toNativeSeparators(path(QStringLiteral("model/Data/systems.jns")));
        const QStringList listed = {
            file + QStringLiteral(", line 4, field Your_Cost: \"abc\" is not a number"),
            file + QStringLiteral(", line 5, field sName: \"4294967296\" is not a whole number of 32 bits"),
            file + QStringLiteral(", line 6, field Your_Cost: \"12,5\" is not a number"),
        };
        const QString log = path(QStringLiteral("UI.log"));
        QCOMPARE(texts.at(texts.size() - 2),
                 QStringLiteral("3 values of the product data files are not numbers and were stored empty:\n")
                     + listed.join(u'\n') + QStringLiteral("\nEvery one is listed in ")
                     + QDir::toNativeSeparators(log) + u'.');
        QCOMPARE(m_boxes->requests().at(texts.size() - 2).icon, int(MessageBox::Exclamation));
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QStringList logLines = QString::fromUtf8(logFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(logLines.mid(1), listed);

        auto db = openDb();
        QCOMPARE(dumpTable(*db, "Systems", QStringLiteral("rowid")),
                 QStringList({"2|50010|Office|999", "1|50030|Slim|<null>", "3|<null>|Tower|1099.5", "3|50020|Tower|<null>"}));
    }

    // A control the builder cannot make a product table for stops the run with its name, and the
    // database stays as it was.
    void refusedControls_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("reason");
        const QByteArray cases = "control Cases file=cases\n  view sName | description\n  item C1 | Case one\n";
        for (const char* name : {"MEMCON", "memcon", "ControlColumn", "MSysQueryDefs", "msysObjects"}) {
            QByteArray renamed = cases;
            renamed.replace("Cases", name);
            QTest::newRow(name) << cases << renamed
                                << QStringLiteral("the control %1 has the name of a table of the layout database")
                                       .arg(QString::fromLatin1(name));
        }
        for (const char* file : {"../cases", "sub/cases", "sub\\cases", "..cases"}) {
            QByteArray moved = cases;
            moved.replace("file=cases", QByteArray("file=") + file);
            QTest::newRow(file) << cases << moved
                                << QStringLiteral("the data file name \"%1\" of the control Cases names a file outside "
                                                  "the data folder")
                                       .arg(QString::fromLatin1(file).replace(QStringLiteral("\\\\"), QStringLiteral("\\")));
        }
        QByteArray many = "control Cases file=cases\n  view sName | description\n";
        for (int i = 1; i <= 32768; ++i)
            many += "  item C" + QByteArray::number(i) + " | Case\n";
        QTest::newRow("32768 items") << cases << many
                                     << QStringLiteral("the class Cases has 32768 items; a class may have at most 32767");
    }

    void refusedControls()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, reason);
        QByteArray model = ModelText;
        QVERIFY(model.contains(from));
        model.replace(from, to);
        const QByteArray name = to.mid(8, to.indexOf(' ', 8) - 8);
        model.replace("place Cases ", "place " + name + ' ');
        QVERIFY(writeFile(QStringLiteral("model/fix.xmb"), model));
        QVERIFY(writeFile(QStringLiteral("model/Data/cases.jns"), "sName\tdescription\r\nS\tS\r\nC1\tCase one\r\n"));
        QVERIFY(writeFile(QStringLiteral("model/cases.jns"), "sName\tdescription\r\nS\tS\r\nC1\tOutside\r\n"));
        core::ResetProgramState();
        startProgram();
        auto db = openDb();
        const QStringList before = dumpDatabase(*db);
        db.reset();

        const QStringList texts = fullRun();
        QVERIFY(!texts.contains(finalMessage()));
        QVERIFY2(texts.last().contains(QStringLiteral(" was not updated: ") + reason), qPrintable(texts.last()));
        QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
        QVERIFY(core::model().LayoutDb);
        QCOMPARE(dumpDatabase(*core::model().LayoutDb), before);
    }

    void bridgeNotRegistered()
    {
        const QString bridge = qEnvironmentVariable("VANTOR_BIN_DIR") + QStringLiteral("/libtesselm.so");
        QCOMPARE(com::unregisterLibrary(bridge), com::S_OK);
        Database* connection = core::model().LayoutDb.get();
        const QStringList texts = fullRun();
        QCOMPARE(com::registerLibrary(bridge), com::S_OK);
        QCOMPARE(texts.size(), 4);
        QVERIFY2(texts.last().contains(QStringLiteral(" was not updated: the bridge control TESSELM.TesselMCtrl.1 "
                                                      "cannot be created")),
                 qPrintable(texts.last()));
        // Nothing was touched: the program's connection is the one it had.
        QCOMPARE(core::model().LayoutDb.get(), connection);
        QVERIFY(core::model().LayoutDb->tableExists(QStringLiteral("PRODUCT2")));
    }

    // Names come from the model: they reach the database quoted, never as statement text.
    void oddControlName()
    {
        QByteArray model = ModelText;
        model.replace("place Cases ", "place Ca]s'es;-- ");
        model.replace("control Cases file=cases", "control Ca]s'es;-- file=cases");
        QVERIFY(writeFile(QStringLiteral("model/fix.xmb"), model));
        QVERIFY(writeFile(QStringLiteral("model/Data/cases.jns"), "sName\tdescription\r\nS\tS\r\nC1\tCase one\r\n"));
        startProgram();
        const QStringList texts = fullRun();
        QCOMPARE(texts.last(), finalMessage());
        QCOMPARE(texts.size(), 4);
        auto db = openDb();
        QCOMPARE(dumpTable(*db, "Ca]s'es;--"), QStringList{"1|C1|Case one"});
        QCOMPARE(dumpTable(*db, "CONTROL").last(),
                 QStringLiteral("Ca]s'es;--|Ca]s'es;--|cases|1|2|ctrl3|N|N|1600|300|4000|550|2|1|  |<null>"));
    }

    void productDataOnlyWithoutGridColumnTable()
    {
        fullRun();
        {
            QString error;
            auto db = Database::open(m_db, platform::OpenMode::ReadWrite, QString::fromLatin1(Password), &error);
            QVERIFY(db->execute("DROP TABLE CONTROLCOLUMN"));
            QVERIFY(db->execute("DROP TABLE MEMCON"));
            QVERIFY(db->execute("CREATE TABLE Leftover (x TEXT)"));
        }
        startProgram();
        QCOMPARE(run({MessageBox::Ok, MessageBox::Yes}).last(), finalMessage());
        auto db = openDb();
        QCOMPARE(sortedNames(db->tables()), sortedNames({"WINDOW", "CONTROL", "WINDOW_MESSAGE", "ITEM_MESSAGE", "TOOLBAR",
                                               "MSysQueryDefs", "Platform", "Memory_MA", "Options_MO", "Systems"}));
    }

    void windowsStoredInIndexOrder()
    {
        // The model now lists Criteria first; the layout had Solutions first.
        QVERIFY(core::model().LayoutDb->execute("INSERT INTO \"WINDOW\" VALUES ('Solutions', 0, 3, 's.bmp', 'sc.bmp', -1, NULL)"));
        QVERIFY(core::model().LayoutDb->execute("INSERT INTO \"WINDOW\" VALUES ('Criteria', 1, 3, 'c.bmp', 'cc.bmp', 0, NULL)"));
        QCOMPARE(fullRun().last(), finalMessage());
        auto db = openDb();
        QCOMPARE(dumpTable(*db, "WINDOW"), QStringList({"Criteria|0|3|c.bmp|cc.bmp|0", "Solutions|1|3|s.bmp|sc.bmp|-1"}));
    }

    void failedCompactionKeepsUpdate()
    {
        platform::setCompactFaultHook([](platform::CompactStep step) { return step != platform::CompactStep::BeforeRename; });
        const QStringList texts = fullRun();
        QCOMPARE(texts.size(), 6);
        QVERIFY2(texts[4].startsWith(QStringLiteral("UI.MDB has been updated but could not be compacted: ")),
                 qPrintable(texts[4]));
        QCOMPARE(texts[5], finalMessage());
        QVERIFY(!QFile::exists(path(QStringLiteral("UI.new"))));
        auto db = openDb();
        QCOMPARE(dumpTable(*db, "CONTROL"), FreshControls);
    }

    void progressMarks()
    {
        QByteArray memory = "sName\tdescription\r\nS\tS\r\n";
        for (int i = 1; i <= 250; ++i)
            memory += "M" + QByteArray::number(i) + "\tModule\r\n";
        QVERIFY(writeFile(QStringLiteral("model/Data/memory.jns"), memory));
        // The message loop runs only at the marks: a timer sees the panels there.
        QStringList panel1;
        QStringList panel2;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            panel1 << m_frame->PanelText(1);
            panel2 << m_frame->PanelText(2);
        });
        watch.start();
        QCOMPARE(fullRun().last(), finalMessage());
        watch.stop();
        // 250 lines and 2 items: a mark at steps 102 and 204.
        panel2.removeDuplicates();
        QCOMPARE(panel2, QStringList({"|", "||"}));
        QCOMPARE(panel1.value(0), QStringLiteral("Processing Window : 1 ( 3)  Criteria   Control : 1 ( 3)  "));
        QCOMPARE(m_frame->PanelText(1), QString());
        QCOMPARE(m_frame->PanelText(2), QString());
        auto db = openDb();
        QCOMPARE(dumpTable(*db, "Memory_MA").size(), 250);
    }
};

QTEST_MAIN(BuilderTest)
#include "tst_builder.moc"
