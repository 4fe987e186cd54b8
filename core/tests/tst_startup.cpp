// Start-up of the main program on the demo installation, with the real engine in process.

#include "DemoInstall.h"
#include "Grabs.h"

#include "core/model/EngineCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "platform/desktop/Pointer.h"
#include "core/model/ProgramState.h"
#include "core/forms/Startup.h"
#include "core/model/Text.h"
#include "platform/com/Registry.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/TopWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <limits>
#include <QToolBar>

using namespace core;
using platform::MessageBoxRecorder;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsOnDemo();
    void productCountersOnDemo();
    void otherDisplayLeftAlone();
    void engineNotRegistered();
    void brokenDatabase_data();
    void brokenDatabase();
    void settingsNamed_data();
    void settingsNamed();
    void screenshot();

private:
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void StartupTest::initTestCase()
{
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString engine = DemoInstall::binDir() + QStringLiteral("/libbrantauto.so");
    QVERIFY2(com::succeeded(com::registerLibrary(engine)), qPrintable(com::lastErrorText()));
}

void StartupTest::init()
{
    ResetProgramState();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void StartupTest::cleanup()
{
    if (HBEFront1* frame = HBEFront1::instance())
        frame->mExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    ResetProgramState();
    QVERIFY(m_demo->setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_demo->dbPath()));
}

void StartupTest::startsOnDemo()
{
    QVERIFY(Main());
    QCOMPARE(m_boxes->count(), 0);
    HBEFront1* frame = HBEFront1::instance();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Vantor 2.02"));
    QVERIFY(!platform::HourglassShown());
    QCOMPARE(session().CurrentWindowIx, qint16(-2));
    QVERIFY(model().LayoutDb && model().LayoutDb->isReadOnly());
    QVERIFY(model().ModelWindowCount > 0);

    // The tools tool bar follows TOOLBAR, separators included.
    const platform::Recordset tools = model().LayoutDb->query(QStringLiteral("SELECT * FROM TOOLBAR ORDER BY BUTTON_IX"));
    const QList<QAction*> toolButtons = frame->tbrTools->actions();
    QCOMPARE(toolButtons.size(), tools.recordCount());
    QVERIFY(tools.recordCount() > 0);
    for (int i = 0; i < tools.recordCount(); ++i) {
        const bool spacer = tools.valueAt(i, tools.fieldIndex(QStringLiteral("WINDOW_PICTUREPATH"))).toString().trimmed()
                            == QLatin1String("Spacer");
        QCOMPARE(toolButtons[i]->isSeparator(), spacer);
        if (!spacer) {
            QCOMPARE(toolButtons[i]->toolTip(), tools.valueAt(i, tools.fieldIndex(QStringLiteral("BUTTON_NAME"))).toString());
            QVERIFY(!toolButtons[i]->icon().isNull());
        }
    }

    // One components button and one Configuration menu entry per top-level window.
    QStringList topLevel;
    QStringList keys;
    for (qint16 w = 0; w < model().ModelWindowCount; ++w) {
        if (model().ModelWindows[size_t(w)].ParentIx < 0) {
            topLevel << model().ModelWindows[size_t(w)].Name;
            keys << QString::number(w) + QStringLiteral("Win");
        }
    }
    QVERIFY(!topLevel.isEmpty());
    const QList<QAction*> components = frame->tbrComponents->actions();
    QCOMPARE(components.size(), topLevel.size());
    for (int i = 0; i < components.size(); ++i) {
        QCOMPARE(components[i]->toolTip(), topLevel[i]);
        QCOMPARE(components[i]->data().toString(), keys[i]);
    }
    QCOMPARE(frame->mConfigurationItems.size(), size_t(topLevel.size()));
    const platform::Recordset windows = model().LayoutDb->openTable(QStringLiteral("WINDOW"));
    int k = 0;
    for (int row = 0; row < windows.recordCount(); ++row) {
        if (windows.valueAt(row, windows.fieldIndex(QStringLiteral("WINDOW_PARENT"))).toInt() < 0)
            QCOMPARE(frame->mConfigurationItems[size_t(k++)]->text(),
                     windows.valueAt(row, windows.fieldIndex(QStringLiteral("WINDOW_NAME"))).toString());
    }
    QCOMPARE(frame->ilstComponents.count(), 1 + 2 * model().ModelWindowCount);

    QTreeWidgetItem* root = frame->tvwComponents->node(QStringLiteral("HBRoot"));
    QVERIFY(root);
    QCOMPARE(root->text(0), QStringLiteral("VanRoot"));
    QCOMPARE(frame->sbarStatus->findChildren<QLabel*>(QRegularExpression("^sbarStatusPanel")).size(), 4);

    // The engine holds the demo model: it lists its windows.
    const QStringList lines = CallEngine(QStringLiteral("BEwinGet")).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|')));
    QCOMPARE(lines.constLast(), QStringLiteral("Done"));
    QCOMPARE(lines.size() - 1, int(model().ModelWindowCount));
}

void StartupTest::productCountersOnDemo()
{
    QVERIFY(Main());
    HBEFront1* frame = HBEFront1::instance();
    RefreshProductCounters();
    const QString sources[] = {settings().ProductCounterSource1, settings().ProductCounterSource2, settings().ProductCounterSource3};
    const QString captions[] = {settings().ProductCounterCaption1, settings().ProductCounterCaption2, settings().ProductCounterCaption3};
    for (int i = 0; i < 3; ++i) {
        const int count = int(TextNum(CallEngine(QStringLiteral("BEviewItemCountGet ") + sources[i])));
        QVERIFY2(count > 0, qPrintable(sources[i]));
        QCOMPARE(frame->PanelText(i + 2), captions[i].left(16) + QStringLiteral(":  ") + QString::number(count));
    }
}

void StartupTest::otherDisplayLeftAlone()
{
    // A window titled "Waitpane" that this program did not start belongs to another instance.
    QWidget display;
    display.setWindowTitle(QStringLiteral("Waitpane"));
    display.show();
    platform::TopWindow published;
    QVERIFY(published.publish(QStringLiteral("Waitpane"), &display));
    QSignalSpy closeRequests(&published, &platform::TopWindow::closeRequested);
    QVERIFY(Main());
    QCoreApplication::processEvents();
    QCOMPARE(closeRequests.count(), 0);
    QVERIFY(display.isVisible());
}

void StartupTest::engineNotRegistered()
{
    const QByteArray registry = qgetenv("VANTOR_REGISTRY");
    qputenv("VANTOR_REGISTRY", QFile::encodeName(m_demo->path(QStringLiteral("empty-registry.ini"))));
    const bool started = Main();
    qputenv("VANTOR_REGISTRY", registry);
    QVERIFY(!started);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("not registered or cannot start")),
             qPrintable(m_boxes->last().text));
    QVERIFY(m_boxes->last().text.contains(QStringLiteral("BrantAuto.Application")));
    // The registry file that was looked in is missing, and the box says so.
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("the registry file %1 does not exist")
                                               .arg(m_demo->path(QStringLiteral("empty-registry.ini")))),
             qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, int(platform::MessageBox::Critical));
    QVERIFY(!platform::HourglassShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!HBEFront1::instance());
}

void StartupTest::brokenDatabase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("missing file") << QString() << QString() << QStringList{"cannot be opened", "missing.MDB"};
    QTest::newRow("wrong password") << "" << "not-the-key" << QStringList{"cannot be opened"};
    QTest::newRow("CONTROL row naming no window")
        << "UPDATE CONTROL SET WINDOW_IX = 99 WHERE rowid = 2" << QString()
        << QStringList{"Table CONTROL, row 2", "WINDOW_IX 99 names no window"};
    QTest::newRow("empty WINDOW table") << "DELETE FROM \"WINDOW\"" << QString() << QStringList{"Table WINDOW is empty"};
    QTest::newRow("product table one row short")
        << "DELETE FROM Memory WHERE rowid = (SELECT MAX(rowid) FROM Memory)" << QString()
        << QStringList{"Model Record count does not match Memory record count"};
}

void StartupTest::brokenDatabase()
{
    QFETCH(QString, sql);
    QFETCH(QString, password);
    QFETCH(QStringList, mentions);
    if (sql.isNull())
        QVERIFY(m_demo->setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_demo->path(QStringLiteral("missing.MDB"))));
    else
        QVERIFY2(m_demo->useDatabaseCopy(QStringLiteral("broken.MDB"), sql), qPrintable(m_demo->error()));
    if (!password.isEmpty())
        qputenv("VANTOR_DB_PASSWORD", password.toUtf8());
    const bool started = Main();
    qunsetenv("VANTOR_DB_PASSWORD");
    QVERIFY(!started);
    QCOMPARE(m_boxes->count(), 1);
    for (const QString& mention : mentions)
        QVERIFY2(m_boxes->last().text.contains(mention), qPrintable(m_boxes->last().text));
    QVERIFY(!m_boxes->last().text.contains(m_demo->password()));
    QVERIFY(!HBEFront1::instance());
    QVERIFY(!model().LayoutDb);
    QVERIFY(!platform::HourglassShown());
}

void StartupTest::settingsNamed_data()
{
    QTest::addColumn<QString>("key"); // the key of section paths given `value`; empty: no settings file
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("mentions"); // %1: the demo folder
    QTest::newRow("no settings file")
        << QString() << QString()
        << QStringList{"The layout database cannot be opened", "the settings file %1/absent/vantor.INI does not exist",
                       "key DBPath in section [paths]"};
    QTest::newRow("no DBPath") << "DBPath" << QString()
                               << QStringList{"No layout database is named",
                                              "the settings file %1/vantor.INI has no value for key DBPath in section [paths]"};
    QTest::newRow("no modelpath") << "modelpath" << QString()
                                  << QStringList{"The model file cannot be loaded",
                                                 "the settings file %1/vantor.INI has no value for key modelpath"};
    QTest::newRow("missing model file") << "modelpath" << "%1/model/missing.xmb"
                                        << QStringList{"The model file %1/model/missing.xmb cannot be loaded",
                                                       "file not found", "key modelpath in section [paths] of the settings file %1/vantor.INI"};
    QTest::newRow("damaged model file") << "modelpath" << "%1/model/damaged.xmb"
                                        << QStringList{"The model file %1/model/damaged.xmb cannot be loaded",
                                                       "unknown statement"};
    QTest::newRow("model file is a folder") << "modelpath" << "%1/model"
                                            << QStringList{"The model file %1/model cannot be loaded"};
}

void StartupTest::settingsNamed()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, mentions);
    const QString dir = m_demo->dir();
    QFile damaged(m_demo->path(QStringLiteral("model/damaged.xmb")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("control A\n  itme X\n");
    damaged.close();
    const QByteArray ini = qgetenv("VANTOR_INI");
    if (key.isEmpty())
        qputenv("VANTOR_INI", QFile::encodeName(m_demo->path(QStringLiteral("absent/vantor.INI"))));
    else
        QVERIFY(m_demo->setIni(QStringLiteral("paths"), key, value.arg(dir)));
    const bool started = Main();
    qputenv("VANTOR_INI", ini);
    QVERIFY(m_demo->setIni(QStringLiteral("paths"), QStringLiteral("modelpath"), m_demo->modelPath()));
    QVERIFY(!started);
    QCOMPARE(m_boxes->count(), 1);
    for (const QString& mention : mentions)
        QVERIFY2(m_boxes->last().text.contains(mention.arg(dir)), qPrintable(m_boxes->last().text));
    QVERIFY(!m_boxes->last().text.contains(QStringLiteral("  "))); // no empty name left between blanks
    QCOMPARE(m_boxes->last().icon, int(platform::MessageBox::Critical));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!HBEFront1::instance());
    QVERIFY(!platform::HourglassShown());
}

void StartupTest::screenshot()
{
    QVERIFY(Main());
    HBEFront1* frame = HBEFront1::instance();
    RefreshProductCounters();
    frame->showNormal();
    frame->resize(1280, 800);
    QCoreApplication::processEvents();
    QVERIFY(frame->grab().save(GrabPath(QStringLiteral("vantor-frame-demo"))));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
