#include "LayoutFixture.h"

#include "core/model/LayoutLoader.h"
#include "core/model/ProgramState.h"
#include "core/model/StartupError.h"
#include "platform/desktop/MessageBox.h"

#include <QTemporaryDir>
#include <QTest>

using namespace core;
using platform::MessageBox;

namespace {
const QString Password = QStringLiteral("fixture-key");
}

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sharedModelControls();
    void threeMessages();
    void arrayToGrid_data();
    void arrayToGrid();
    void colourRule_data();
    void colourRule();
    void productTableOneRowShort();
    void descriptionColumn_data();
    void descriptionColumn();
    void gridColumnsInOrder();
    void nullParent();
    void lookups();
    void brokenDatabase_data();
    void brokenDatabase();

private:
    // A database with one window holding one control; `build` adds the rest.
    std::unique_ptr<LayoutFixture> fixture();
    StartupError loadFailure();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void LayoutTest::initTestCase()
{
    qputenv("VANTOR_DB_PASSWORD", Password.toUtf8());
}

void LayoutTest::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    settings().DbPath = m_dir->filePath(QStringLiteral("UI.MDB"));
    settings().IniFile = m_dir->filePath(QStringLiteral("vantor.INI"));
}

void LayoutTest::cleanup()
{
    ResetProgramState();
    m_dir.reset();
}

std::unique_ptr<LayoutFixture> LayoutTest::fixture()
{
    auto f = std::make_unique<LayoutFixture>(settings().DbPath, Password);
    return f;
}

StartupError LayoutTest::loadFailure()
{
    try {
        LoadModelLayout();
    } catch (const StartupError& error) {
        return error;
    }
    return StartupError{QStringLiteral("no failure"), -1, QString()};
}

void LayoutTest::sharedModelControls()
{
    auto f = fixture();
    f->window(QStringLiteral("System_Criteria"), 0, 2);
    f->window(QStringLiteral("Memory"), 1, 1);
    f->control(0, 0, QStringLiteral("Platform"), QStringLiteral("Platform"), QStringLiteral("ctrl3"), QStringLiteral("SS"), 2);
    f->control(0, 1, QStringLiteral("Memory_MA"), QStringLiteral("Memory"), QStringLiteral("ctrl3"), QStringLiteral("MA"), 3);
    f->control(1, 0, QStringLiteral("Memory_MA"), QStringLiteral("More memory"), QStringLiteral("ctrl8"), QStringLiteral("MA"), 3);
    f->productTable(QStringLiteral("Memory_MA"), 3);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    QCOMPARE(model().ModelWindowCount, qint16(2));
    QCOMPARE(model().ModelControlCount, qint16(2));
    QCOMPARE(model().ModelWindows[0].Name, QStringLiteral("System Criteria"));
    QCOMPARE(model().ModelWindows[0].Controls[1].ModelControlIx, qint16(1));
    QCOMPARE(model().ModelWindows[1].Controls[0].ModelControlIx, qint16(1));
    // The first row of a name gives the model control its caption.
    QCOMPARE(model().ModelControls[1].Caption, QStringLiteral("Memory"));
    QCOMPARE(model().ModelWindows[1].Controls[0].Caption, QStringLiteral("More memory"));
    QCOMPARE(model().ModelControls[1].CurrentItemIx, qint16(-1));
    QCOMPARE(model().ModelControls[1].PickCount, qint16(0));
    // The list is loaded for the grid placed on the second window.
    QCOMPARE(model().ModelControls[1].ListItems[2].ItemIx, qint16(3));
    QCOMPARE(model().ModelControls[1].ListItems[2].Description, QStringLiteral("description 3"));
    QVERIFY(model().ModelWindows[0].Controls[1].MultiSelect);
    QVERIFY(!model().ModelWindows[0].Controls[0].MultiSelect);
    // Arrays keep a spare element behind the last one.
    QCOMPARE(model().ModelWindows.size(), size_t(3));
    QCOMPARE(model().ModelControls.size(), size_t(3));
    QVERIFY(model().LayoutDb && model().LayoutDb->isReadOnly());
}

void LayoutTest::threeMessages()
{
    auto f = fixture();
    f->window(QStringLiteral("W0"), 0, 0);
    f->window(QStringLiteral("W1"), 1, 0);
    f->message(1, QStringLiteral("First"), 10, 20, 300, 40, 0x00FFFF, 0x000080, 9.75);
    f->message(0, QStringLiteral("Other window"), 1, 2, 3, 4);
    f->message(1, QVariant(), 50, 60, 700, 80);
    f->message(1, QStringLiteral("Say \"hi\""), 90, 100, 1100, 120, 0, 0, 12);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    const ModelWindow& w = model().ModelWindows[1];
    QCOMPARE(w.MessageCount, qint16(3));
    QCOMPARE(w.Messages[0].Text, QStringLiteral("First"));
    QCOMPARE(w.Messages[0].Top, qint16(10));
    QCOMPARE(w.Messages[0].Left, qint16(20));
    QCOMPARE(w.Messages[0].Width, qint16(300));
    QCOMPARE(w.Messages[0].Height, qint16(40));
    QCOMPARE(w.Messages[0].BackColor, qint32(0x00FFFF));
    QCOMPARE(w.Messages[0].ForeColor, qint32(0x000080));
    QCOMPARE(w.Messages[0].FontSize, 9.75);
    QCOMPARE(w.Messages[1].Text, QString());
    QCOMPARE(w.Messages[1].Width, qint16(700));
    QCOMPARE(w.Messages[2].Text, QStringLiteral("Say \"hi\""));
    QCOMPARE(model().ModelWindows[0].MessageCount, qint16(1));
}

void LayoutTest::arrayToGrid_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1600 high, 6 items: 5 rows fit") << "ctrl7" << 1600 << 6 << "ctrl8";
    QTest::newRow("1745 high, 6 items: 5.5 rounds to 6") << "ctrl7" << 1745 << 6 << "ctrl7";
    QTest::newRow("1600 high, 5 items") << "ctrl7" << 1600 << 5 << "ctrl7";
    QTest::newRow("2.5 rounds to 2") << "ctrl7" << 875 << 3 << "ctrl8";
    QTest::newRow("3.5 rounds to 4") << "ctrl7" << 1165 << 4 << "ctrl7";
    QTest::newRow("pop-up box keeps its type") << "ctrl3" << 300 << 6 << "ctrl3";
}

void LayoutTest::arrayToGrid()
{
    QFETCH(QString, type);
    QFETCH(int, height);
    QFETCH(int, items);
    QFETCH(QString, shown);
    auto f = fixture();
    f->window(QStringLiteral("W"), 0, 1);
    f->control(0, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), type, QStringLiteral("SS"), items, height);
    f->productTable(QStringLiteral("Cases"), items);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    QCOMPARE(model().ModelWindows[0].Controls[0].ControlType, shown);
}

void LayoutTest::colourRule_data()
{
    QTest::addColumn<QString>("selectionType");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint32>("back");
    QTest::addColumn<qint32>("fore");
    QTest::newRow("Null, priced class") << "  " << QVariant() << qint32(0x800080) << qint32(0xFFFFFF);
    QTest::newRow("Null, SS") << "SS" << QVariant() << qint32(0x800000) << qint32(0xFFFFFF);
    QTest::newRow("Null, MO") << "MO" << QVariant() << qint32(0x800000) << qint32(0xFFFFFF);
    QTest::newRow("Null, MA") << "MA" << QVariant() << qint32(0x800000) << qint32(0xFFFFFF);
    QTest::newRow("Null, other letters") << "XY" << QVariant() << qint32(0) << qint32(0);
    QTest::newRow("Null, one blank padded") << " " << QVariant() << qint32(0x800080) << qint32(0xFFFFFF);
    QTest::newRow("stored black") << "SS" << QVariant(0) << qint32(0) << qint32(0xFFFFFF);
    QTest::newRow("stored colour") << "XY" << QVariant(0x606000) << qint32(0x606000) << qint32(0xFFFFFF);
    QTest::newRow("system colour") << "SS" << QVariant(qint64(0x8000000F)) << qint32(0x8000000F) << qint32(0xFFFFFF);
}

void LayoutTest::colourRule()
{
    QFETCH(QString, selectionType);
    QFETCH(QVariant, stored);
    QFETCH(qint32, back);
    QFETCH(qint32, fore);
    auto f = fixture();
    f->window(QStringLiteral("W"), 0, 1);
    f->control(0, 0, QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("ctrl3"), selectionType, 0, 300, stored);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    QCOMPARE(model().ModelWindows[0].Controls[0].BackColor, back);
    QCOMPARE(model().ModelWindows[0].Controls[0].ForeColor, fore);
    QCOMPARE(model().ModelWindows[0].Controls[0].SelectionType.size(), 2);
}

void LayoutTest::productTableOneRowShort()
{
    auto f = fixture();
    f->window(QStringLiteral("W"), 0, 1);
    f->control(0, 0, QStringLiteral("Memory"), QStringLiteral("Memory"), QStringLiteral("ctrl8"), QStringLiteral("MA"), 4);
    f->productTable(QStringLiteral("Memory"), 3);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    const StartupError error = loadFailure();
    QCOMPARE(error.text, QStringLiteral("Model Record count does not match Memory record count"));
    QCOMPARE(error.style, int(MessageBox::OkOnly));
    QVERIFY(!model().LayoutDb);
    QCOMPARE(model().ModelWindowCount, qint16(0));
}

void LayoutTest::descriptionColumn_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("description");
    QTest::newRow("description") << QStringList{"Item_index", "sName", "description"} << "description 2";
    QTest::newRow("capital Description: sName")
        << QStringList{"Item_index", "Description", "sName"} << "sName 2";
    QTest::newRow("neither: the third column") << QStringList{"Item_index", "code", "label", "extra"} << "label 2";
}

void LayoutTest::descriptionColumn()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, description);
    auto f = fixture();
    f->window(QStringLiteral("W"), 0, 1);
    f->control(0, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl7"), QStringLiteral("SS"), 3, 2000);
    f->productTable(QStringLiteral("Cases"), 3, columns);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    QCOMPARE(model().ModelControls[0].ListItems[1].Description, description);
}

void LayoutTest::gridColumnsInOrder()
{
    auto f = fixture();
    f->window(QStringLiteral("W"), 0, 1);
    f->control(0, 0, QStringLiteral("Systems"), QStringLiteral("System solution"), QStringLiteral("ctrl3"), QStringLiteral("  "), 0);
    f->column(0, 0, 2, QStringLiteral("description"), QStringLiteral("Description"), 3600);
    f->column(0, 0, 0, QStringLiteral("Item_index"), QStringLiteral("#"), 0);
    f->column(0, 0, 1, QStringLiteral("sName"), QStringLiteral("Part No"), 1200);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    const WindowControl& c = model().ModelWindows[0].Controls[0];
    QCOMPARE(c.GridColumnCount, qint16(3));
    QCOMPARE(c.GridColumns[0].FieldName, QStringLiteral("Item_index"));
    QCOMPARE(c.GridColumns[1].Caption, QStringLiteral("Part No"));
    QCOMPARE(c.GridColumns[2].Width, qint16(3600));
    QCOMPARE(c.GridColumns[2].Position, qint16(2));
}

void LayoutTest::nullParent()
{
    auto f = fixture();
    f->window(QStringLiteral("Top"), 0, 0, -1, QStringLiteral("top.bmp"), QStringLiteral("topc.bmp"));
    f->window(QStringLiteral("Loose"), 1, 0, QVariant());
    f->window(QStringLiteral("Child"), 2, 0, 0);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();

    LoadModelLayout();
    QCOMPARE(model().ModelWindows[0].ParentIx, qint16(-1));
    QCOMPARE(model().ModelWindows[0].PicturePath, QStringLiteral("top.bmp"));
    QCOMPARE(model().ModelWindows[0].ConflictPicturePath, QStringLiteral("topc.bmp"));
    QCOMPARE(model().ModelWindows[1].ParentIx, qint16(0));
    QCOMPARE(model().ModelWindows[2].ParentIx, qint16(0));
}

void LayoutTest::lookups()
{
    auto f = fixture();
    f->window(QStringLiteral("W0"), 0, 1);
    f->window(QStringLiteral("W1"), 1, 2);
    f->control(0, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl3"), QStringLiteral("SS"), 0);
    f->control(1, 1, QStringLiteral("Systems"), QStringLiteral("Systems"), QStringLiteral("ctrl3"), QStringLiteral("  "), 0);
    QVERIFY2(f->ok(), qPrintable(f->error()));
    f->close();
    LoadModelLayout();

    QCOMPARE(FindModelControl(QStringLiteral("Systems")), qint16(1));
    QCOMPARE(FindModelControl(QStringLiteral("systems")), qint16(-1));
    QCOMPARE(FindModelControl(QString()), qint16(-1));
    qint16 w = -5;
    qint16 c = -5;
    QVERIFY(FindWindowControl(QStringLiteral("Systems"), w, c));
    QCOMPARE(w, qint16(1));
    QCOMPARE(c, qint16(1));
    QVERIFY(!FindWindowControl(QStringLiteral("CASES"), w, c));
    QCOMPARE(w, model().ModelWindowCount);

    QCOMPARE(CleanWindowName(QStringLiteral("_System_Criteria__")), QStringLiteral("System Criteria"));
    QCOMPARE(CleanWindowName(QStringLiteral("  Memory ")), QStringLiteral("Memory"));
}

void LayoutTest::brokenDatabase_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("missing file") << "missing" << QStringList{"UI.MDB"};
    QTest::newRow("wrong password") << "password" << QStringList{"UI.MDB"};
    QTest::newRow("control on a window that does not exist")
        << "control-window" << QStringList{"Table CONTROL", "row 2", "WINDOW_IX 5", "names no window"};
    QTest::newRow("empty WINDOW table") << "no-windows" << QStringList{"Table WINDOW is empty"};
    QTest::newRow("window index with a gap") << "gap" << QStringList{"Table WINDOW", "WINDOW_IX 1 is missing"};
    QTest::newRow("window rows out of order") << "order" << QStringList{"Table WINDOW", "not stored in ascending"};
    QTest::newRow("control index beyond the window's count")
        << "control-ix" << QStringList{"Table CONTROL", "CONTROL_IX 1", "WINDOW_CONTROLS"};
    QTest::newRow("two controls at one place") << "duplicate" << QStringList{"Table CONTROL", "same place"};
    QTest::newRow("grid column of no control") << "column" << QStringList{"Table CONTROLCOLUMN", "CONTROL_IX 4"};
    QTest::newRow("message on no window") << "message" << QStringList{"Table WINDOW_MESSAGE", "WINDOW_IX 9"};
    QTest::newRow("Null control name") << "null" << QStringList{"Table CONTROL", "CONTROL_NAME is Null"};
    QTest::newRow("height out of the 16-bit range") << "range" << QStringList{"Table CONTROL", "CONTROL_HEIGHT is out of range"};
    QTest::newRow("list control without product table") << "no-product" << QStringList{"product table Cases is missing"};
    QTest::newRow("missing layout table") << "no-table" << QStringList{"table WINDOW_MESSAGE is missing"};
}

void LayoutTest::brokenDatabase()
{
    QFETCH(QString, breakage);
    QFETCH(QStringList, mentions);
    if (breakage != QLatin1String("missing")) {
        LayoutFixture f(settings().DbPath, breakage == QLatin1String("password") ? QStringLiteral("other-key") : Password);
        if (breakage != QLatin1String("no-windows")) {
            f.window(QStringLiteral("W0"), 0, 1);
            if (breakage != QLatin1String("gap"))
                f.window(QStringLiteral("W1"), 1, 1);
            if (breakage == QLatin1String("order") || breakage == QLatin1String("gap"))
                f.window(QStringLiteral("W2"), 2, 0);
            if (breakage == QLatin1String("order")) {
                // Stored order 0, 2, 1.
                f.exec(QStringLiteral("UPDATE \"WINDOW\" SET WINDOW_IX = 3 - WINDOW_IX WHERE WINDOW_IX > 0"));
            }
        }
        f.control(0, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl3"), QStringLiteral("SS"), 0);
        if (breakage == QLatin1String("control-window"))
            f.control(5, 0, QStringLiteral("Systems"), QStringLiteral("Systems"), QStringLiteral("ctrl3"), QStringLiteral("  "), 0);
        if (breakage == QLatin1String("control-ix"))
            f.control(1, 1, QStringLiteral("Systems"), QStringLiteral("Systems"), QStringLiteral("ctrl3"), QStringLiteral("  "), 0);
        if (breakage == QLatin1String("duplicate"))
            f.control(0, 0, QStringLiteral("Systems"), QStringLiteral("Systems"), QStringLiteral("ctrl3"), QStringLiteral("  "), 0);
        if (breakage == QLatin1String("column"))
            f.column(0, 4, 0, QStringLiteral("sName"), QStringLiteral("Part"), 100);
        if (breakage == QLatin1String("message"))
            f.message(9, QStringLiteral("lost"), 0, 0, 10, 10);
        if (breakage == QLatin1String("null"))
            f.exec(QStringLiteral("UPDATE CONTROL SET CONTROL_NAME = NULL"));
        if (breakage == QLatin1String("range"))
            f.exec(QStringLiteral("UPDATE CONTROL SET CONTROL_HEIGHT = 40000"));
        if (breakage == QLatin1String("no-product"))
            f.exec(QStringLiteral("UPDATE CONTROL SET CONTROL_TYPE = 'ctrl8', CONTROL_ITEMS = 2"));
        if (breakage == QLatin1String("no-table"))
            f.exec(QStringLiteral("DROP TABLE WINDOW_MESSAGE"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
    }

    const StartupError error = loadFailure();
    QVERIFY2(error.style != -1, "the broken database was accepted");
    for (const QString& mention : mentions)
        QVERIFY2(error.text.contains(mention), qPrintable(error.text));
    QVERIFY(!model().LayoutDb);
    QCOMPARE(model().ModelWindowCount, qint16(0));
}

QTEST_GUILESS_MAIN(LayoutTest)
#include "tst_layout.moc"
