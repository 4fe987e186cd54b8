// The memory-upgrade launcher on the demo installation: its list from MEMCON, the launch of a
// program as a separate process (no shell), the temporary folder marker and the status texts.

#include "core/tests/DemoInstall.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/Paths.h"
#include "tools/memory/frmUpgradeMemory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace core;
using tools::frmUpgradeMemory;

namespace {

QTableView* viewOf(platform::DataGrid* grid)
{
    return grid->findChild<QTableView*>();
}

QPoint cellCentre(platform::DataGrid* grid, int row, int column)
{
    QTableView* view = viewOf(grid);
    return view->visualRect(view->model()->index(row, column)).center();
}

// The user clicks a program's row.
void clickRow(frmUpgradeMemory* form, int row)
{
    QTest::mouseClick(viewOf(form->SSDBGrid1)->viewport(), Qt::LeftButton, {}, cellCentre(form->SSDBGrid1, row, 1));
}

// Stands for "a system is picked": the Upgrade Memory command wants a recorded Systems pick.
void recordSystemPick()
{
    const qint16 systems = FindModelControl(QStringLiteral("Systems"));
    QVERIFY(systems >= 0);
    ModelControl& control = model().ModelControls[size_t(systems)];
    Pick pick;
    pick.ItemIx = 1;
    pick.Wanted = true;
    QVERIFY(AppendElement(control.Picks, control.PickCount, pick));
}

frmUpgradeMemory* loadedLauncher()
{
    return Forms::find<frmUpgradeMemory>();
}

// `rows` programs that start /bin/true in `folder`.
QList<QStringList> programsIn(const QString& folder, int rows)
{
    QList<QStringList> programs;
    for (int i = 0; i < rows; ++i)
        programs << QStringList{QStringLiteral("Program%1").arg(i), QStringLiteral("Program %1").arg(i), folder,
                                QStringLiteral("/bin/true")};
    return programs;
}

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

} // namespace

class MemoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void listsMemconRows();
    void gridHeightFollowsRows_data();
    void gridHeightFollowsRows();
    void gridFollowsResize_data();
    void gridFollowsResize();
    void launchStartsProgramInItsFolder();
    void launchWithTemporaryFolderMarker();
    void missingFolderStillTriesCommand();
    void programThatCannotStart();
    void clickBesideRowsStartsNothing();
    void cancelAndEscapeUnload();
    void launchRequestOfAPickOpensLauncher();
    void unreadableDatabase();
    void screenshot();

private:
    // A copy of the layout database whose MEMCON holds the rows given (name, description,
    // folder, command), the program started on it and the launcher opened from the Tools menu.
    frmUpgradeMemory* openWith(const QList<QStringList>& programs);

    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<platform::MessageBoxRecorder> m_boxes;
    std::unique_ptr<QTemporaryDir> m_temp; // the temporary folder the program sees
};

void MemoryTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installMemoryCommands();
}

void MemoryTest::init()
{
    m_boxes = std::make_unique<platform::MessageBoxRecorder>();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void MemoryTest::cleanup()
{
    m_program->stop();
    QVERIFY(m_program->install().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), m_program->install().dbPath()));
    m_boxes.reset();
    qunsetenv("TMPDIR");
    m_temp.reset();
}

frmUpgradeMemory* MemoryTest::openWith(const QList<QStringList>& programs)
{
    QString sql = QStringLiteral("DELETE FROM MEMCON");
    const QString picture = m_program->path(QStringLiteral("pictures/memcon_norrland.bmp"));
    for (const QStringList& p : programs) {
        auto text = [](QString value) { return u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\''; };
        sql += QStringLiteral(";INSERT INTO MEMCON VALUES (%1, %2, %3, %4, %5)")
                   .arg(text(p[0]), text(picture), text(p[1]), text(p[2]), text(p[3]));
    }
    if (!m_program->install().useDatabaseCopy(QStringLiteral("memcon.mdb"), sql)) {
        qWarning("%s", qPrintable(m_program->install().error()));
        return nullptr;
    }
    if (!m_program->start())
        return nullptr;
    recordSystemPick();
    HBEFront1::instance()->mUpgradeMemory->trigger();
    return loadedLauncher();
}

void MemoryTest::commandLine_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no marker") << "memcfg.exe /q" << "C:\\TEMP\\" << "memcfg.exe /q";
    QTest::newRow("argument") << "memcfg.exe #WINDOWS TEMP#\\SYSTEM.TXT" << "C:\\TEMP\\" << "memcfg.exe C:\\TEMP\\SYSTEM.TXT";
    QTest::newRow("program in the temporary folder") << "#WINDOWS TEMP#\\memcfg.exe" << "C:\\TEMP\\" << "C:\\TEMP\\memcfg.exe";
    QTest::newRow("marker last") << "memcfg #WINDOWS TEMP#" << "/tmp/" << "memcfg /tmp/";
    QTest::newRow("first marker only") << "m #WINDOWS TEMP#/a #WINDOWS TEMP#/b" << "/tmp/" << "m /tmp/a #WINDOWS TEMP#/b";
    QTest::newRow("marker is case-sensitive") << "m #windows temp#/a" << "/tmp/" << "m #windows temp#/a";
    QTest::newRow("blank in the folder") << "m #WINDOWS TEMP#/SYSTEM.TXT" << "/tmp/my files/" << "m \"/tmp/my files/\"SYSTEM.TXT";
    QTest::newRow("blank inside quotes") << "m \"#WINDOWS TEMP#/SYSTEM.TXT\"" << "/tmp/my files/" << "m \"/tmp/my files/SYSTEM.TXT\"";
}

void MemoryTest::commandLine()
{
    QFETCH(QString, application);
    QFETCH(QString, temp);
    QFETCH(QString, expected);
    QCOMPARE(tools::LaunchCommandLine(application, temp), expected);
}

void MemoryTest::listsMemconRows()
{
    QVERIFY(m_program->start());
    QVERIFY(HBEFront1::instance()->mUpgradeMemory->isEnabled());
    recordSystemPick();
    HBEFront1::instance()->mUpgradeMemory->trigger();
    frmUpgradeMemory* form = loadedLauncher();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isModal());
    QCOMPARE(form->windowTitle(), QStringLiteral("Upgrade Memory"));
    QCOMPARE(form->Cancel->text(), QStringLiteral("&Cancel"));
    QTRY_VERIFY(form->SSDBGrid1->hasFocus() || form->SSDBGrid1->isAncestorOf(QApplication::focusWidget()));

    platform::DataGrid* grid = form->SSDBGrid1;
    QCOMPARE(grid->caption(), QStringLiteral("Memory Manufacturer Selection "));
    QCOMPARE(grid->columnCount(), 2);
    QCOMPARE(grid->column(0)->name(), QStringLiteral("Column 0"));
    QCOMPARE(grid->column(1)->name(), QStringLiteral("ApplicationDescription"));
    // Headed for a person, not by the field's name.
    QCOMPARE(grid->column(1)->caption(), QStringLiteral("Program"));

    // The demo's two programs, in table order, each with its picture.
    const platform::Recordset memcon = model().LayoutDb->openTable(QStringLiteral("MEMCON"));
    QCOMPARE(memcon.recordCount(), 2);
    QCOMPARE(grid->rows(), 2);
    QCOMPARE(grid->row(), 0);
    QTableView* view = viewOf(grid);
    for (int r = 0; r < 2; ++r) {
        const QString name = memcon.valueAt(r, memcon.fieldIndex(QStringLiteral("ApplicationName"))).toString();
        QCOMPARE(grid->column(1)->cellValue(r).toString(),
                 memcon.valueAt(r, memcon.fieldIndex(QStringLiteral("ApplicationDescription"))).toString());
        const platform::StyleSet* style = grid->styleSet(name);
        QVERIFY(style);
        QVERIFY(!style->picture.isNull());
        const QPixmap shown = view->model()->index(r, 0).data(platform::DataGridModel::PictureRole).value<QPixmap>();
        QCOMPARE(shown.toImage(), style->picture.toImage());
    }
}

void MemoryTest::gridHeightFollowsRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shown");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("seven") << 7 << 4;
}

void MemoryTest::gridHeightFollowsRows()
{
    QFETCH(int, rows);
    QFETCH(int, shown);
    frmUpgradeMemory* form = openWith(programsIn(m_temp->path(), rows));
    QVERIFY(form);
    QCOMPARE(form->SSDBGrid1->rows(), rows);
    toolkit::settle();
    // At least the rows' height plus 500 twips, and exactly the rows shown fit.
    const int twips = form->SSDBGrid1->rowHeight() * shown + 500;
    QVERIFY(form->SSDBGrid1->height() >= platform::twipsToPixels(twips, form));
    QCOMPARE(form->SSDBGrid1->visibleRows(), shown);
    auto* view = form->SSDBGrid1->findChild<QAbstractScrollArea*>();
    QCOMPARE(view->viewport()->height(), platform::twipsToPixels(form->SSDBGrid1->rowHeight(), form) * shown);
    QCOMPARE(view->verticalScrollBar()->isVisible(), rows > 4);
    QVERIFY(form->Cancel->geometry().top() >= form->SSDBGrid1->geometry().bottom());
}

void MemoryTest::gridFollowsResize_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1;
    QTest::newRow("more than shown") << 7;
}

void MemoryTest::gridFollowsResize()
{
    QFETCH(int, rows);
    frmUpgradeMemory* form = openWith(programsIn(m_temp->path(), rows));
    QVERIFY(form);
    toolkit::settle();
    const QString wrong = toolkit::checkResize(form, {{form->SSDBGrid1, true, true}, {form->Cancel, false, false}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(form->Cancel->geometry().top() > form->SSDBGrid1->geometry().bottom());
}

void MemoryTest::launchStartsProgramInItsFolder()
{
    QDir folder(m_temp->path());
    QVERIFY(folder.mkdir(QStringLiteral("Norrland")));
    const QString programDir = folder.filePath(QStringLiteral("Norrland"));
    frmUpgradeMemory* form = openWith({{QStringLiteral("First"), QStringLiteral("First configurator"), m_temp->path(),
                                        QStringLiteral("/bin/true")},
                                       {QStringLiteral("Norrland"), QStringLiteral("Norrland configurator"),
                                        programDir, QStringLiteral("/usr/bin/touch started.txt")}});
    QVERIFY(form);
    QPointer<frmUpgradeMemory> launcher(form);
    const QString startDir = settings().StartDir;
    clickRow(form, 1);

    // The program runs in its folder; the launcher is gone and the program is back in StartDir.
    QTRY_VERIFY(QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("started.txt"))));
    QVERIFY(!Forms::find(QStringLiteral("frmUpgradeMemory")));
    toolkit::settle();
    QVERIFY(!launcher);
    QCOMPARE(QDir::currentPath(), QDir(startDir).absolutePath());
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
    QCOMPARE(m_boxes->count(), 0);
}

void MemoryTest::launchWithTemporaryFolderMarker()
{
    // The temporary folder (this user's own, in the runtime folder) has a blank in its name;
    // the argument still arrives whole.
    QDir temp(m_temp->path());
    QVERIFY(temp.mkdir(QStringLiteral("my temp")));
    const QString tempFolder = temp.filePath(QStringLiteral("my temp"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tempFolder));
    QCOMPARE(platform::tempFolder(), tempFolder + QStringLiteral("/vantor/"));
    QFile system(tempFolder + QStringLiteral("/vantor/SYSTEM.TXT"));
    QVERIFY(system.open(QIODevice::WriteOnly));
    system.write("500010\r\n");
    system.close();
    const QString copy = temp.filePath(QStringLiteral("copy.txt"));
    frmUpgradeMemory* form = openWith({{QStringLiteral("Copier"), QStringLiteral("Copier"), m_temp->path(),
                                        QStringLiteral("/bin/cp #WINDOWS TEMP#\\SYSTEM.TXT ") + quoted(copy)}});
    QVERIFY(form);
    clickRow(form, 0);
    QTRY_VERIFY(QFileInfo(copy).size() == 8);
    qunsetenv("XDG_RUNTIME_DIR");
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("500010\r\n"));
}

void MemoryTest::missingFolderStillTriesCommand()
{
    const QString missing = m_temp->path() + QStringLiteral("/no such folder");
    frmUpgradeMemory* form = openWith({{QStringLiteral("Lost"), QStringLiteral("Lost configurator"), missing,
                                        QStringLiteral("/usr/bin/touch tried-here.txt")}});
    QVERIFY(form);
    const QString startDir = settings().StartDir;
    // The command runs in the folder the program was in.
    clickRow(form, 0);
    QTRY_VERIFY(QFileInfo::exists(QDir(startDir).filePath(QStringLiteral("tried-here.txt"))));
    QFile::remove(QDir(startDir).filePath(QStringLiteral("tried-here.txt")));
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
    QVERIFY(!Forms::find(QStringLiteral("frmUpgradeMemory")));
}

void MemoryTest::programThatCannotStart()
{
    frmUpgradeMemory* form = openWith({{QStringLiteral("Gone"), QStringLiteral("Gone configurator"), m_temp->path(),
                                        QStringLiteral("/no/such/program --flag")}});
    QVERIFY(form);
    clickRow(form, 0);
    // The notice stays until the next action clears the panel.
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral("Unable to Locate or run Gone configurator"));
    QVERIFY(!Forms::find(QStringLiteral("frmUpgradeMemory")));
    QCOMPARE(QDir::currentPath(), QDir(settings().StartDir).absolutePath());
}

void MemoryTest::clickBesideRowsStartsNothing()
{
    const QString marker = m_temp->path() + QStringLiteral("/started.txt");
    frmUpgradeMemory* form = openWith({{QStringLiteral("One"), QStringLiteral("One configurator"), m_temp->path(),
                                        QStringLiteral("/usr/bin/touch ") + quoted(marker)}});
    QVERIFY(form);
    HBEFront1::instance()->SetPanelText(1, QStringLiteral("something"));
    QTableView* view = viewOf(form->SSDBGrid1);
    // On a heading (the grid is as high as its rows: there is no empty area below them).
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
    QVERIFY(!form->lOnRow);
    QVERIFY(form->isVisible());
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(marker));

    // A press on the row itself counts.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cellCentre(form->SSDBGrid1, 0, 1));
    QVERIFY(form->lOnRow);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cellCentre(form->SSDBGrid1, 0, 1));
    QTRY_VERIFY(QFileInfo::exists(marker));
}

void MemoryTest::cancelAndEscapeUnload()
{
    QVERIFY(m_program->start());
    recordSystemPick();
    HBEFront1::instance()->mUpgradeMemory->trigger();
    frmUpgradeMemory* form = loadedLauncher();
    QVERIFY(form);
    QTest::mouseClick(form->Cancel, Qt::LeftButton);
    QVERIFY(!loadedLauncher());
    toolkit::settle();

    HBEFront1::instance()->mUpgradeMemory->trigger();
    form = loadedLauncher();
    QVERIFY(form);
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!loadedLauncher());
}

void MemoryTest::launchRequestOfAPickOpensLauncher()
{
    QVERIFY(m_program->start());
    QVERIFY(!loadedLauncher());
    // The demo's memory item "Custom memory configuration" answers with a launch request.
    const qint16 memory = FindModelControl(QStringLiteral("Memory"));
    QVERIFY(memory >= 0);
    qint16 custom = -1;
    for (const ListItem& item : model().ModelControls[size_t(memory)].ListItems) {
        if (item.Description == QLatin1String("Custom memory configuration"))
            custom = item.ItemIx;
    }
    QVERIFY(custom > 0);
    InsertPick(QStringLiteral("Memory ") + NumText(qint64(custom)));
    frmUpgradeMemory* form = loadedLauncher();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->SSDBGrid1->rows(), 2);
    // A second request shows the same launcher.
    InsertPick(QStringLiteral("Memory ") + NumText(qint64(custom)));
    QCOMPARE(loadedLauncher(), form);
}

void MemoryTest::unreadableDatabase()
{
    QVERIFY(m_program->start());
    recordSystemPick();
    settings().DbPath = m_program->path(QStringLiteral("missing.mdb"));
    HBEFront1::instance()->mUpgradeMemory->trigger();
    QVERIFY(!loadedLauncher());
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("The memory configuration programs cannot be listed: ")));
    QVERIFY(!m_boxes->last().text.contains(m_program->install().password()));
}

void MemoryTest::screenshot()
{
    QVERIFY(m_program->start());
    recordSystemPick();
    HBEFront1::instance()->mUpgradeMemory->trigger();
    frmUpgradeMemory* form = loadedLauncher();
    QVERIFY(form);
    QTest::qWait(50);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("memory")).isEmpty());
}

QTEST_MAIN(MemoryTest)
#include "tst_memory.moc"
