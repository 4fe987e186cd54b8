// Configuration files on the demo installation, with the real engine in process: New, Reset All,
// Save, Save As and Open, the companion file as written and as read back, and what a failure
// leaves in place.

#include "DemoInstall.h"
#include "ProgramDriver.h"

#include "core/model/CompanionFile.h"
#include "core/forms/ConfigTree.h"
#include "core/model/ConfigurationFiles.h"
#include "core/model/EngineCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ModelEvents.h"
#include "platform/desktop/Pointer.h"
#include "core/model/ProgramState.h"
#include "core/forms/Startup.h"
#include "core/model/Text.h"
#include "core/forms/frmItemGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/tests/SmallDisk.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

using namespace core;
using driver::EngineTap;
using platform::CommonDialogRecorder;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {

const QString Criteria = QStringLiteral("System Criteria");
const QString MemoryUpgrade = QStringLiteral("Memory Upgrade");
const QString Solutions = QStringLiteral("Solutions");
const QString SixteenMB = QStringLiteral("16 MB EDO SIMM pair, 60 ns");

// What the user sees of a configuration: the tree, the picks, the engine's states and counters.
struct Snapshot {
    QStringList tree; // "key text" of every node, parents before children
    QStringList picks; // "control item text quantity state selected wanted"
    QStringList states; // engine state of every picked item
    QStringList counters;

    bool operator==(const Snapshot& other) const = default;
};

QStringList treeNodes()
{
    QStringList nodes;
    KeyedTree* tree = HBEFront1::instance()->tvwComponents;
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending << tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        nodes << tree->keyOf(node) + u' ' + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return nodes;
}

Snapshot snapshot(bool withFlags = true)
{
    Snapshot s;
    s.tree = treeNodes();
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        const ModelControl& control = model().ModelControls[size_t(m)];
        for (qint16 p = 0; p < control.PickCount; ++p) {
            const Pick& pick = control.Picks[size_t(p)];
            if (!pick.Selected)
                continue;
            QString line = QStringLiteral("%1 %2 %3 %4 %5").arg(control.Name).arg(pick.ItemIx).arg(pick.Text).arg(pick.Quantity).arg(pick.State);
            if (withFlags)
                line += QStringLiteral(" wanted=%1").arg(pick.Wanted);
            s.picks << line;
            s.states << TabField(2, CallEngine(QStringLiteral("BEviewItemsByIndexGet ") + control.Name + u' ' + NumText(qint64(pick.ItemIx))));
        }
    }
    for (int panel = 2; panel <= 4; ++panel)
        s.counters << HBEFront1::instance()->PanelText(panel);
    return s;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString rootText()
{
    return HBEFront1::instance()->tvwComponents->node(QStringLiteral("HBRoot"))->text(0);
}

QString caption()
{
    return HBEFront1::instance()->windowTitle();
}

} // namespace

class ConfigFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubleBackslashes_data();
    void doubleBackslashes();
    void saveAsOffersConfig1();
    void savedNames_data();
    void savedNames();
    void companionWritten_data();
    void companionWritten();
    void saveOpenRoundTrip();
    void openReadsNothingForTheGridsItCloses();
    void openMissingCompanion();
    void openDamagedCompanion_data();
    void openDamagedCompanion();
    void openNotAConfiguration();
    void openAlternatingPicks();
    void newAsksToSave_data();
    void newAsksToSave();
    void newWithoutWindowsAsksNothing();
    void closingAsksToSave_data();
    void closingAsksToSave();
    void aSaveRefusedOnExitLeavesTheProgramNotBusy();
    void nothingAskedAfterOpen();
    void resetAllKeepsFileAndForms();
    void resetAllAfterStartUp();
    void failedSaveKeepsEarlierPair();
    void saveOnAFullDisk_data();
    void saveOnAFullDisk();
    void companionWriteFails();
    void earlierFileWaitsOnDiskWhileTheEngineWrites();
    void reopenFileTheSaveQuestionWrites_data();
    void reopenFileTheSaveQuestionWrites();
    void openDamagedConfigurationFile_data();
    void openDamagedConfigurationFile();
    void openWindowsCompanion();
    void companionNotWritable();
    void dialogsWithNormalPointer();
    void screenshot();

private:
    bool start();
    // Puts a configuration together: the criteria window (with its child), two picks there,
    // a pick on the child window's control and the Solutions window.
    bool buildConfiguration();
    QString path(const QString& name) const { return m_files->filePath(name); }
    // Saves the configuration built as `file` (the pair's bytes kept in m_earlierQfg and
    // m_earlierHbs), then changes it, so that the next Save has something new to write.
    bool saveThenChange(const QString& file);
    // Saves the configuration built as Office.qfg, puts that text in its companion and opens it.
    bool saveThenOpenWith(const QByteArray& companion);
    // One message, the save's failure with that reason; the earlier pair as it was, and nothing
    // beside it but `others`.
    void verifySaveFailed(const QString& file, const QString& reason, const QStringList& others = {});

    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CommonDialogRecorder> m_dialogs;
    QByteArray m_earlierQfg;
    QByteArray m_earlierHbs;
};

void ConfigFilesTest::initTestCase()
{
    m_temporary = driver::ownTemporaryFolder();
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString error = driver::registerEngine();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ConfigFilesTest::init()
{
    ResetProgramState();
    SetConfigurationFileName(QString());
    m_files = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_dialogs = std::make_unique<CommonDialogRecorder>();
}

void ConfigFilesTest::cleanup()
{
    driver::endProgram();
    m_dialogs.reset();
    m_boxes.reset();
    SetConfigurationFileName(QString());
    QDir::setCurrent(m_demo->dir());
}

bool ConfigFilesTest::start()
{
    return driver::startProgram();
}

bool ConfigFilesTest::buildConfiguration()
{
    return driver::showWindow(driver::windowIndex(Criteria))
           && driver::clickOption(QStringLiteral("Processor_SS"), QStringLiteral("Zephyr 133 MHz"))
           && driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Desktop"))
           && driver::showWindow(driver::windowIndex(MemoryUpgrade))
           && driver::clickOption(QStringLiteral("Memory"), SixteenMB)
           && driver::showWindow(driver::windowIndex(Solutions));
}

bool ConfigFilesTest::saveThenChange(const QString& file)
{
    if (!start() || !buildConfiguration())
        return false;
    m_dialogs->answerFile(file);
    HBEFront1::instance()->mSave_Click();
    m_earlierQfg = fileBytes(file);
    m_earlierHbs = fileBytes(CompanionPathOf(file));
    return m_boxes->count() == 0 && !m_earlierQfg.isEmpty() && !m_earlierHbs.isEmpty()
           && driver::showWindow(driver::windowIndex(Criteria))
           && driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Mini tower"));
}

bool ConfigFilesTest::saveThenOpenWith(const QByteArray& companion)
{
    if (!start() || !buildConfiguration())
        return false;
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QFile file(path(QStringLiteral("Office.hbs")));
    if (!file.open(QIODevice::WriteOnly) || file.write(companion) != companion.size())
        return false;
    file.close();
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mOpen_Click();
    return true;
}

void ConfigFilesTest::verifySaveFailed(const QString& file, const QString& reason, const QStringList& others)
{
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("The configuration could not be saved to %1.\n").arg(file) + reason);
    QCOMPARE(fileBytes(file), m_earlierQfg);
    QCOMPARE(fileBytes(CompanionPathOf(file)), m_earlierHbs);
    QStringList expected = others;
    expected << QFileInfo(CompanionPathOf(file)).fileName() << QFileInfo(file).fileName();
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden), expected);
    QVERIFY(!session().ConfigurationSaved);
}

void ConfigFilesTest::doubleBackslashes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("doubled");
    QTest::newRow("drive path") << "C:\\cfg\\a.qfg" << "C:\\\\cfg\\\\a.qfg";
    QTest::newRow("share") << "\\\\server\\x.qfg" << "\\\\\\\\server\\\\x.qfg";
    QTest::newRow("slashes") << "/home/u/a.qfg" << "/home/u/a.qfg";
    QTest::newRow("empty") << "" << "";
}

void ConfigFilesTest::doubleBackslashes()
{
    QFETCH(QString, path);
    QFETCH(QString, doubled);
    QCOMPARE(DoubleBackslashes(path), doubled);
}

void ConfigFilesTest::saveAsOffersConfig1()
{
    QVERIFY(start());
    // The File menu entries and their tool buttons are there to use.
    HBEFront1* frame = HBEFront1::instance();
    for (QAction* entry : {frame->mNew, frame->mOpen, frame->mSave, frame->mSaveAs})
        QVERIFY2(entry->isEnabled(), qPrintable(entry->objectName()));
    for (const char* key : {"New", "Open", "Save", "Save As", "Reset All"}) {
        if (QAction* button = frame->ToolButton(1, QString::fromLatin1(key)))
            QVERIFY2(button->isEnabled(), key);
    }
    // Cancelled before the configuration has a file: the caption still takes the root's text.
    HBEFront1::instance()->mSaveAs_Click();
    QCOMPARE(m_dialogs->fileRequests().size(), 1);
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - VanRoot"));

    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSaveAs_Click();
    QCOMPARE(m_dialogs->fileRequests().size(), 2);
    const platform::CommonDialog::FileRequest first = m_dialogs->fileRequests().at(1);
    QCOMPARE(int(first.kind), int(platform::CommonDialog::FileKind::Save));
    QCOMPARE(first.fileName, QStringLiteral("Config1.qfg"));
    QCOMPARE(first.title, QStringLiteral("Save a Configuration"));
    QCOMPARE(first.filter, QStringLiteral("Configuration .qfg|*.qfg"));
    QCOMPARE(first.flags, 2054u);
    QVERIFY(QFileInfo(path(QStringLiteral("Office.qfg"))).isFile());
    QVERIFY(QFileInfo(path(QStringLiteral("Office.hbs"))).isFile());
    QCOMPARE(rootText(), QStringLiteral("Office"));
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - Office"));
    QCOMPARE(session().CompanionPath, path(QStringLiteral("Office.hbs")));
    QVERIFY(session().ConfigurationSaved);
    QVERIFY(!platform::HourglassShown());
    QCOMPARE(HBEFront1::instance()->PanelText(1), QString());

    // A second Save As offers the current file; Save writes there without asking.
    HBEFront1::instance()->mSaveAs_Click();
    QCOMPARE(m_dialogs->fileRequests().at(2).fileName, path(QStringLiteral("Office.qfg")));
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - Office"));
    EngineTap tap;
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_dialogs->fileRequests().size(), 3);
    QCOMPARE(tap.commands(QStringLiteral("BEQFGOut")),
             QStringList{QStringLiteral("BEQFGOut \"") + path(QStringLiteral("Office.qfg")) + u'"'});
    QCOMPARE(m_boxes->count(), 0);
}

void ConfigFilesTest::savedNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("typed without extension") << "Office" << "Office.qfg" << "";
    QTest::newRow("dot not before the extension") << "my.config" << "my.config.qfg" << "";
    QTest::newRow("upper-case extension") << "Office.QFG" << "" << "Configuration file extension must be .qfg";
    QTest::newRow("other extension") << "Office.txt" << "" << "Configuration file extension must be .qfg";
    const QString refused = QStringLiteral("A configuration file name must not contain a double quote or a line break.");
    QTest::newRow("double quote") << "Off\"ice.qfg" << "" << refused;
    QTest::newRow("line break") << "Off\nice.qfg" << "" << refused;
    // A backslash separates folders, for the engine and for the companion alike.
    QTest::newRow("backslash separator") << "sub\\a.qfg" << "sub\\a.qfg" << "";
}

void ConfigFilesTest::savedNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(QString, message);
    QVERIFY(QDir(m_files->path()).mkpath(QStringLiteral("sub")));
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    EngineTap tap;
    m_dialogs->answerFile(path(chosen));
    HBEFront1::instance()->mSave_Click();
    if (saved.isEmpty()) {
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, message);
        QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
        QVERIFY(tap.commands(QStringLiteral("BEQFGOut")).isEmpty());
        QVERIFY(session().CompanionPath.isEmpty());
        QVERIFY(!session().ConfigurationSaved);
        QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(caption(), QStringLiteral("Vantor 2.02"));
        return;
    }
    QCOMPARE(m_boxes->count(), 0);
    const QString file = path(saved);
    QCOMPARE(tap.commands(QStringLiteral("BEQFGOut")),
             QStringList{QStringLiteral("BEQFGOut \"") + DoubleBackslashes(file) + u'"'});
    const QString onDisk = QString(file).replace(u'\\', u'/');
    QVERIFY2(QFileInfo(onDisk).isFile(), qPrintable(onDisk));
    QCOMPARE(session().CompanionPath, file.left(file.size() - 3) + QStringLiteral("hbs"));
    QVERIFY(QFileInfo(onDisk.left(onDisk.size() - 3) + QStringLiteral("hbs")).isFile());
    QCOMPARE(rootText(), QFileInfo(onDisk).completeBaseName());
}

void ConfigFilesTest::companionWritten_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("text");
    const QByteArray begin = "\"BEGIN WIN\"\r\n";
    const QByteArray sel = "\"END WIN\"\r\n\"BEGIN SEL\"\r\n";
    const QByteArray end = "\"END SEL\"\r\n";
    QTest::newRow("no picks") << QStringList{"show " + Criteria} << begin + "\"Win\",0\r\n" + sel + end;
    // Picks follow the order of the model controls, not the order they were made in; the
    // child window is not stored, and a text keeps its commas.
    QTest::newRow("picks, a child window's control, commas")
        << QStringList{"show " + Criteria, "pick Processor_SS Zephyr 133 MHz", "pick Platform Desktop",
                       "show " + MemoryUpgrade, "pick Memory " + SixteenMB, "show " + Solutions}
        << begin + "\"Win\",0\r\n\"Win\",3\r\n" + sel
               + "\"SEL\",\"Platform\",1,\"Desktop\",1,1\r\n\"SEL\",\"Processor_SS\",1,\"Zephyr 133 MHz\",1,1\r\n"
                 "\"SEL\",\"Memory\",2,\"16 MB EDO SIMM pair, 60 ns\",1,1\r\n"
               + end;
    // A withdrawn pick is not selected and is not stored.
    QTest::newRow("withdrawn pick")
        << QStringList{"show " + Criteria, "pick Platform Desktop", "pick Platform Desktop", "show " + Solutions}
        << begin + "\"Win\",0\r\n\"Win\",3\r\n" + sel + end;
}

void ConfigFilesTest::companionWritten()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, text);
    QVERIFY(start());
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("show "))) {
            QVERIFY2(driver::showWindow(driver::windowIndex(step.mid(5))), qPrintable(step));
        } else {
            const QStringList words = step.mid(5).split(u' ');
            QVERIFY2(driver::clickOption(words.first(), words.mid(1).join(u' ')), qPrintable(step));
        }
    }
    m_dialogs->answerFile(path(QStringLiteral("cfg.qfg")));
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(fileBytes(path(QStringLiteral("cfg.hbs"))), text);
}

void ConfigFilesTest::saveOpenRoundTrip()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    const Snapshot saved = snapshot(false);
    QVERIFY(saved.picks.size() == 3);
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QVERIFY(QFileInfo(path(QStringLiteral("Office.hbs"))).isFile());

    // New: saved, so nothing is asked; everything goes back to the start.
    HBEFront1::instance()->mNew_Click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot VanRoot")});
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02"));
    QVERIFY(snapshot().picks.isEmpty());
    QVERIFY(session().CompanionPath.isEmpty());
    QCOMPARE(session().CurrentWindowIx, qint16(-1));

    EngineTap tap;
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 0);
    const platform::CommonDialog::FileRequest request = m_dialogs->fileRequests().last();
    QCOMPARE(int(request.kind), int(platform::CommonDialog::FileKind::Open));
    QCOMPARE(request.title, QStringLiteral("Open a Configuration File"));
    QCOMPARE(request.filter, QStringLiteral("Configuration .qfg|*.qfg"));
    QCOMPARE(request.flags, 6148u);
    QVERIFY(tap.commands().contains(QStringLiteral("BEQFGIn \"") + path(QStringLiteral("Office.qfg")) + u'"'));

    // The same tree, picks, states and counters; the picks read back are not the user's own.
    const Snapshot opened = snapshot(false);
    QStringList savedTree = saved.tree;
    savedTree.replaceInStrings(QStringLiteral("HBRoot VanRoot"), QStringLiteral("HBRoot Office"));
    QCOMPARE(opened.tree, savedTree);
    QCOMPARE(opened.picks, saved.picks);
    QCOMPARE(opened.states, saved.states);
    QCOMPARE(opened.counters, saved.counters);
    for (const QString& pick : snapshot(true).picks)
        QVERIFY2(pick.endsWith(QLatin1String("wanted=0")), qPrintable(pick));
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - Office"));
    QCOMPARE(session().CompanionPath, path(QStringLiteral("Office.hbs")));
    QCOMPARE(ConfigurationFileName(), path(QStringLiteral("Office.qfg")));
    // The window of the first node is shown.
    QCOMPARE(session().CurrentWindowIx, driver::windowIndex(Criteria));
    QVERIFY(!platform::HourglassShown());
}

// Open closes the item grids first: what it asks the engine after reading the file back is the
// same whether a grid was open or not.
void ConfigFilesTest::openReadsNothingForTheGridsItCloses()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    auto afterReading = [](const QStringList& commands) {
        for (qsizetype at = 0; at < commands.size(); ++at)
            if (commands.at(at).startsWith(QLatin1String("BEQFGIn ")))
                return commands.mid(at);
        return QStringList();
    };
    QStringList without;
    {
        EngineTap tap;
        m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
        HBEFront1::instance()->mOpen_Click();
        without = afterReading(tap.commands());
    }
    QVERIFY(!without.isEmpty());
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(grid);
    EngineTap tap;
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QVERIFY(!grid || !grid->isVisible());
    QCOMPARE(afterReading(tap.commands()), without);
}

void ConfigFilesTest::openMissingCompanion()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    // Another file whose companion is missing.
    QVERIFY(QFile::copy(path(QStringLiteral("Office.qfg")), path(QStringLiteral("Lost.qfg"))));
    const Snapshot before = snapshot();
    const QByteArray office = fileBytes(path(QStringLiteral("Office.hbs")));

    EngineTap tap;
    m_dialogs->answerFile(path(QStringLiteral("Lost.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text,
             QStringLiteral("The corresponding file ") + path(QStringLiteral("Lost.hbs")) + QStringLiteral(" does not exist"));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
    QVERIFY(tap.commands(QStringLiteral("BEreset")).isEmpty());
    QVERIFY(tap.commands(QStringLiteral("BEQFGIn")).isEmpty());
    QCOMPARE(snapshot(), before);
    QCOMPARE(session().CompanionPath, path(QStringLiteral("Office.hbs")));

    // The next Save writes to the earlier file, never to the one that failed to open.
    tap.clear();
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_dialogs->fileRequests().size(), 2);
    QCOMPARE(tap.commands(QStringLiteral("BEQFGOut")),
             QStringList{QStringLiteral("BEQFGOut \"") + path(QStringLiteral("Office.qfg")) + u'"'});
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Lost.hbs"))));
    QCOMPARE(fileBytes(path(QStringLiteral("Office.hbs"))), office);
}

void ConfigFilesTest::openDamagedCompanion_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message"); // %1: the companion path
    QTest::addColumn<int>("icon");
    const QByteArray windows = "\"BEGIN WIN\"\r\n\"Win\",1\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n";
    QTest::newRow("ends before END SEL")
        << windows + "\"SEL\",\"Cases\",1,\"400010\",1,1\r\n"
        << "The file %1 is damaged: it ends before \"END SEL\"." << int(MessageBox::Critical);
    QTest::newRow("ends in the window block") << QByteArray("\"BEGIN WIN\"\r\n\"Win\",1\r\n")
                                              << "The file %1 is damaged: it ends before \"END WIN\"."
                                              << int(MessageBox::Critical);
    QTest::newRow("empty") << QByteArray() << "The file %1 is damaged: it ends before \"BEGIN WIN\"."
                           << int(MessageBox::Critical);
    QTest::newRow("unknown control") << windows + "\"SEL\",\"Nope\",1,\"x\",1,1\r\n\"END SEL\"\r\n"
                                     << "Control Nope in saved configuration does not exist" << int(MessageBox::Critical);
    QTest::newRow("unknown window") << QByteArray("\"BEGIN WIN\"\r\n\"Win\",42\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n\"END SEL\"\r\n")
                                    << "The file %1 is damaged: it names the window 42, which the layout does not have."
                                    << int(MessageBox::Critical);
    QTest::newRow("window twice") << QByteArray("\"BEGIN WIN\"\r\n\"Win\",0\r\n\"Win\",2\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n\"END SEL\"\r\n")
                                  << "The file %1 is damaged: it names the window 2 twice." << int(MessageBox::Critical);
    // A control's pick count is 16-bit: more picks of one control cannot be held.
    QByteArray many = windows;
    for (int i = 0; i < 32768; ++i)
        many += "\"SEL\",\"Cases\",1,\"400010\",1,1\r\n";
    QTest::newRow("32,768 picks of one control")
        << many + "\"END SEL\"\r\n" << "The file %1 is damaged: it holds more than 32767 picks of the control Cases."
        << int(MessageBox::Critical);
    QTest::newRow("item not a number") << windows + "\"SEL\",\"Cases\",\"one\",\"x\",1,1\r\n\"END SEL\"\r\n"
                                       << "The file %1 is damaged: the item index \"one\" is not a whole number from "
                                          "-32768 to 32767."
                                       << int(MessageBox::Critical);
}

void ConfigFilesTest::openDamagedCompanion()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QVERIFY(QFile::copy(path(QStringLiteral("Office.qfg")), path(QStringLiteral("Damaged.qfg"))));
    writeFile(path(QStringLiteral("Damaged.hbs")), text);
    const Snapshot before = snapshot();
    const qint16 shown = session().CurrentWindowIx;

    EngineTap tap;
    m_dialogs->answerFile(path(QStringLiteral("Damaged.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, message.contains(QLatin1String("%1")) ? message.arg(path(QStringLiteral("Damaged.hbs"))) : message);
    QCOMPARE(m_boxes->last().icon, icon);
    // Nothing reached the engine and the configuration is as it was.
    QVERIFY(tap.commands(QStringLiteral("BEreset")).isEmpty());
    QVERIFY(tap.commands(QStringLiteral("BEQFGIn")).isEmpty());
    QCOMPARE(snapshot(), before);
    QCOMPARE(session().CompanionPath, path(QStringLiteral("Office.hbs")));
    QCOMPARE(ConfigurationFileName(), path(QStringLiteral("Office.qfg")));
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - Office"));
    QVERIFY(shown >= 0);
    QVERIFY(!platform::HourglassShown());
}

void ConfigFilesTest::openNotAConfiguration()
{
    QVERIFY(start());
    writeFile(path(QStringLiteral("notes.txt")), "x");
    m_dialogs->answerFile(path(QStringLiteral("notes.txt")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Not a configuration file (.qfg)"));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
    QVERIFY(ConfigurationFileName().isEmpty());
    // Whatever the outcome, the caption takes the root's text.
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - VanRoot"));
}

void ConfigFilesTest::openAlternatingPicks()
{
    // Records of two controls that alternate go to each control's own list, in file order.
    QVERIFY(saveThenOpenWith("\"BEGIN WIN\"\r\n\"Win\",0\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n"
                             "\"SEL\",\"Platform\",1,\"Desktop\",1,1\r\n\"SEL\",\"Memory\",2,\"16 MB\",1,1\r\n"
                             "\"SEL\",\"Platform\",3,\"Big tower\",2,5\r\n\"END SEL\"\r\n"));
    QCOMPARE(m_boxes->count(), 0);
    const ModelControl& platform = model().ModelControls[size_t(FindModelControl(QStringLiteral("Platform")))];
    const ModelControl& memory = model().ModelControls[size_t(FindModelControl(QStringLiteral("Memory")))];
    QCOMPARE(int(platform.PickCount), 2);
    QCOMPARE(platform.Picks.size(), size_t(3));
    QCOMPARE(platform.Picks[0].ItemIx, qint16(1));
    QCOMPARE(platform.Picks[1].ItemIx, qint16(3));
    QCOMPARE(platform.Picks[1].Text, QStringLiteral("Big tower"));
    QCOMPARE(platform.Picks[1].Quantity, 2);
    QCOMPARE(int(memory.PickCount), 1);
    QCOMPARE(memory.Picks[0].ItemIx, qint16(2));
    QVERIFY(!memory.Picks[0].Wanted);
}

void ConfigFilesTest::newAsksToSave_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");
    QTest::addColumn<bool>("reset");
    QTest::newRow("cancel") << int(MessageBox::Cancel) << false << false;
    QTest::newRow("no") << int(MessageBox::No) << false << true;
    QTest::newRow("yes, then save") << int(MessageBox::Yes) << true << true;
    // The save's own dialog cancelled: the configuration is not lost.
    QTest::newRow("yes, save dialog cancelled") << int(MessageBox::Yes) << false << false;
}

void ConfigFilesTest::newAsksToSave()
{
    QFETCH(int, answer);
    QFETCH(bool, saveDialogAnswered);
    QFETCH(bool, reset);
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Memory"));
    QVERIFY(grid);
    const Snapshot before = snapshot();
    const qint16 shown = session().CurrentWindowIx;
    m_boxes->answer(MessageBox::Result(answer));
    if (saveDialogAnswered)
        m_dialogs->answerFile(path(QStringLiteral("Kept.qfg")));
    HBEFront1::instance()->mNew_Click();
    driver::settle();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->requests().first().text, QStringLiteral("Save current configuration before closing?"));
    QCOMPARE(m_boxes->requests().first().title, QStringLiteral("Configuration Not Saved"));
    QCOMPARE(m_boxes->requests().first().buttons, int(MessageBox::YesNoCancel));
    QCOMPARE(m_boxes->requests().first().icon, int(MessageBox::Question));
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("Kept.hbs"))), saveDialogAnswered);
    if (!reset) {
        QCOMPARE(snapshot(), before);
        QCOMPARE(session().CurrentWindowIx, shown);
        QVERIFY(grid);
        return;
    }
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot VanRoot")});
    QVERIFY(snapshot().picks.isEmpty());
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02"));
    QCOMPARE(session().CurrentWindowIx, qint16(-1));
    QVERIFY(session().CompanionPath.isEmpty());
    // Secondary forms are closed.
    QVERIFY(!grid);
    QVERIFY(!platform::HourglassShown());
    QCOMPARE(HBEFront1::instance()->PanelText(1), QString());
    for (qint16 m = 0; m < model().ModelControlCount; ++m)
        QCOMPARE(model().ModelControls[size_t(m)].CurrentItemIx, qint16(0));
}

void ConfigFilesTest::newWithoutWindowsAsksNothing()
{
    QVERIFY(start());
    HBEFront1::instance()->mNew_Click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot VanRoot")});
}

void ConfigFilesTest::closingAsksToSave_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");
    QTest::addColumn<bool>("ends");
    for (const bool closeBox : {false, true}) {
        const char* how = closeBox ? "close box" : "Exit";
        QTest::addRow("%s, cancel", how) << closeBox << int(MessageBox::Cancel) << false << false;
        QTest::addRow("%s, no", how) << closeBox << int(MessageBox::No) << false << true;
        QTest::addRow("%s, yes, then save", how) << closeBox << int(MessageBox::Yes) << true << true;
        QTest::addRow("%s, yes, save dialog cancelled", how) << closeBox << int(MessageBox::Yes) << false << false;
    }
}

void ConfigFilesTest::closingAsksToSave()
{
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    QFETCH(bool, saveDialogAnswered);
    QFETCH(bool, ends);
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    QPointer<HBEFront1> frame = HBEFront1::instance();
    const Snapshot before = snapshot();
    EngineTap tap;
    m_boxes->answer(MessageBox::Result(answer));
    if (saveDialogAnswered)
        m_dialogs->answerFile(path(QStringLiteral("Closing.qfg")));
    if (closeBox)
        frame->close();
    else
        frame->mExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->requests().first().text, QStringLiteral("Save current configuration before closing?"));
    QCOMPARE(m_boxes->requests().first().buttons, int(MessageBox::YesNoCancel));
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("Closing.hbs"))), saveDialogAnswered);
    QCOMPARE(frame.isNull(), ends);
    // Only Exit sends "clear", and only when the program ends.
    QCOMPARE(tap.commands().contains(QStringLiteral("clear")), ends && !closeBox);
    if (!ends) {
        QCOMPARE(snapshot(), before);
        // A second close asks again.
        m_boxes->answer(MessageBox::Cancel);
        frame->close();
        QCOMPARE(m_boxes->count(), 2);
        QVERIFY(frame);
    }
}

// Exit, Yes, and a name the save refuses: the program stays, with its message said, and is not
// left busy with the saving's status.
void ConfigFilesTest::aSaveRefusedOnExitLeavesTheProgramNotBusy()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    QPointer<HBEFront1> frame = HBEFront1::instance();
    QSignalSpy status(&modelEvents(), &ModelEvents::statusTextChanged);
    m_boxes->answer(MessageBox::Yes);
    m_dialogs->answerFile(path(QStringLiteral("Closing.txt")));
    frame->mExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(frame);
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->requests().last().text, QStringLiteral("Configuration file extension must be .qfg"));
    QVERIFY(!platform::HourglassShown());
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().first().toString(), QString());
}

void ConfigFilesTest::nothingAskedAfterOpen()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Opened.qfg")));
    HBEFront1::instance()->mSave_Click();
    m_dialogs->answerFile(path(QStringLiteral("Opened.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 0);
    // Nothing changed since the Open: New asks nothing, and neither does Exit.
    HBEFront1::instance()->mNew_Click();
    QCOMPARE(m_boxes->count(), 0);
    m_dialogs->answerFile(path(QStringLiteral("Opened.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QPointer<HBEFront1> frame = HBEFront1::instance();
    frame->mExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(!frame);
}

void ConfigFilesTest::resetAllKeepsFileAndForms()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Memory"));
    QVERIFY(grid);

    // Cancel changes nothing.
    m_boxes->answer(MessageBox::Cancel);
    HBEFront1::instance()->mReset_Click();
    QCOMPARE(snapshot().picks.size(), 3);

    m_boxes->answer(MessageBox::Ok);
    HBEFront1::instance()->mReset_Click();
    driver::settle();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Reset current configuration?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Reset Configuration"));
    QCOMPARE(m_boxes->last().buttons, int(MessageBox::OkCancel));
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot Office")});
    QVERIFY(snapshot().picks.isEmpty());
    QCOMPARE(session().CurrentWindowIx, qint16(-1));
    QCOMPARE(session().CompanionPath, path(QStringLiteral("Office.hbs")));
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - Office"));
    QVERIFY(grid);
    QVERIFY(grid->isVisible());

    // A reset configuration saved afterwards overwrites the current file without a dialog.
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_dialogs->fileRequests().size(), 1);
    QCOMPARE(fileBytes(path(QStringLiteral("Office.hbs"))),
             QByteArray("\"BEGIN WIN\"\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n\"END SEL\"\r\n"));
}

void ConfigFilesTest::resetAllAfterStartUp()
{
    QVERIFY(start());
    m_boxes->answer(MessageBox::Ok);
    HBEFront1::instance()->mReset_Click();
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot HBRoot")});
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02"));
}

void ConfigFilesTest::failedSaveKeepsEarlierPair()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());

    // The engine writes nothing: no success is reported and nothing is left behind.
    {
        EngineTap tap;
        tap.setHeldBack([](const QString& command) { return command.startsWith(QLatin1String("BEQFGOut")); });
        m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
        HBEFront1::instance()->mSave_Click();
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("The configuration could not be saved to %1.\nThe engine did not write the file.")
                                           .arg(path(QStringLiteral("Office.qfg"))));
        QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList());
        QVERIFY(session().CompanionPath.isEmpty());
        QVERIFY(!session().ConfigurationSaved);
        QCOMPARE(caption(), QStringLiteral("Vantor 2.02"));
    }

    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 1);
    const QByteArray qfg = fileBytes(path(QStringLiteral("Office.qfg")));
    const QByteArray hbs = fileBytes(path(QStringLiteral("Office.hbs")));
    QVERIFY(!qfg.isEmpty() && !hbs.isEmpty());

    // The configuration changes, then the engine reports an error: the earlier pair stays.
    QVERIFY(driver::showWindow(driver::windowIndex(Criteria)));
    QVERIFY(driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Mini tower")));
    session().ConfigurationSaved = false;
    EngineTap tap;
    tap.setHeldBack([](const QString& command) { return command.startsWith(QLatin1String("BEQFGOut")); });
    tap.setFilter([](const QString& command, const QString& reply) {
        return command.startsWith(QLatin1String("BEQFGOut")) ? QStringLiteral("Error: disk full\nDone\n") : reply;
    });
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->last().text,
             QStringLiteral("The configuration could not be saved to %1.\nError: disk full").arg(path(QStringLiteral("Office.qfg"))));
    QCOMPARE(fileBytes(path(QStringLiteral("Office.qfg"))), qfg);
    QCOMPARE(fileBytes(path(QStringLiteral("Office.hbs"))), hbs);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), (QStringList{"Office.hbs", "Office.qfg"}));
    QVERIFY(!session().ConfigurationSaved);

    // The engine writes nothing and says nothing while the earlier file is there: still a failure.
    tap.setFilter([](const QString&, const QString& reply) { return reply; });
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 3);
    QCOMPARE(m_boxes->last().text, QStringLiteral("The configuration could not be saved to %1.\nThe engine did not write the file.")
                                       .arg(path(QStringLiteral("Office.qfg"))));
    QCOMPARE(fileBytes(path(QStringLiteral("Office.qfg"))), qfg);
    QCOMPARE(fileBytes(path(QStringLiteral("Office.hbs"))), hbs);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), (QStringList{"Office.hbs", "Office.qfg"}));
    QVERIFY(!session().ConfigurationSaved);
}

void ConfigFilesTest::saveOnAFullDisk_data()
{
    QTest::addColumn<qint64>("spare"); // bytes left free on the disk
    QTest::addColumn<QString>("reason"); // of the message, after the file's name
    QTest::newRow("no room for either file") << qint64(0) << "Error: Cannot write %1/Office.qfg: No space left on device";
    // One page: the engine's file fits, its companion does not.
    QTest::newRow("room for the configuration file only")
        << qint64(4096) << "Cannot write %1/Office.hbs: No space left on device.";
}

void ConfigFilesTest::saveOnAFullDisk()
{
    QFETCH(qint64, spare);
    QFETCH(QString, reason);
    const SmallDisk disk(path(QStringLiteral("disk")), 256);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QString office = disk.folder() + QStringLiteral("/Office.qfg");
    QVERIFY(saveThenChange(office));
    // The disk fills up; Save says so and the earlier pair stays.
    QVERIFY(disk.fill(spare));
    HBEFront1::instance()->mSave_Click();
    verifySaveFailed(office, reason.arg(disk.folder()), {QStringLiteral("filler")});
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
    QVERIFY(!platform::HourglassShown());
    // With room again, the same Save completes.
    QVERIFY(QFile::remove(disk.folder() + QStringLiteral("/filler")));
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(session().ConfigurationSaved);
    QVERIFY(fileBytes(office) != m_earlierQfg);
}

void ConfigFilesTest::companionWriteFails()
{
    QVERIFY(saveThenChange(path(QStringLiteral("Office.qfg"))));
    // The companion's write fails half-way, after the engine wrote its file.
    platform::setAtomicWriteLimitForTests(20);
    HBEFront1::instance()->mSave_Click();
    platform::setAtomicWriteLimitForTests(-1);
    verifySaveFailed(path(QStringLiteral("Office.qfg")),
                     QStringLiteral("Cannot write %1: No space left on device.").arg(path(QStringLiteral("Office.hbs"))));
}

void ConfigFilesTest::earlierFileWaitsOnDiskWhileTheEngineWrites()
{
    QVERIFY(saveThenChange(path(QStringLiteral("Office.qfg"))));
    // While the engine writes, the earlier file is on disk (a crash then loses nothing); the
    // engine here leaves an empty file and says nothing, as a full disk did.
    QStringList onDiskMeanwhile;
    QByteArray earlierMeanwhile;
    EngineTap tap;
    tap.setHeldBack([&](const QString& command) {
        if (!command.startsWith(QLatin1String("BEQFGOut")))
            return false;
        onDiskMeanwhile = QDir(m_files->path()).entryList(QDir::Files | QDir::Hidden);
        earlierMeanwhile = fileBytes(path(QStringLiteral("Office.qfg.earlier")));
        QFile empty(path(QStringLiteral("Office.qfg")));
        return empty.open(QIODevice::WriteOnly);
    });
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(onDiskMeanwhile, (QStringList{"Office.hbs", "Office.qfg.earlier"}));
    QCOMPARE(earlierMeanwhile, m_earlierQfg);
    verifySaveFailed(path(QStringLiteral("Office.qfg")), QStringLiteral("The engine did not write the file."));

    // A save that completes leaves nothing set aside.
    tap.setHeldBack([](const QString&) { return false; });
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Office.hbs", "Office.qfg"}));
    QVERIFY(fileBytes(path(QStringLiteral("Office.qfg"))) != m_earlierQfg);
}

void ConfigFilesTest::reopenFileTheSaveQuestionWrites_data()
{
    QTest::addColumn<bool>("firstSave"); // the configuration has no file yet: the question's
                                         // save runs its dialog, aimed at the file being opened
    QTest::newRow("reopening the current file") << false;
    QTest::newRow("first save aimed at the file opened") << true;
}

void ConfigFilesTest::reopenFileTheSaveQuestionWrites()
{
    QFETCH(bool, firstSave);
    QVERIFY(start());
    const QString office = path(QStringLiteral("Office.qfg"));
    QVERIFY(driver::showWindow(driver::windowIndex(Criteria)));
    QVERIFY(driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Desktop")));
    m_dialogs->answerFile(office);
    HBEFront1::instance()->mSaveAs_Click();
    if (firstSave) {
        HBEFront1::instance()->mNew_Click();
        QVERIFY(driver::showWindow(driver::windowIndex(Criteria)));
    }
    QVERIFY(driver::showWindow(driver::windowIndex(MemoryUpgrade)));
    QVERIFY(driver::clickOption(QStringLiteral("Memory"), SixteenMB));
    QVERIFY(driver::showWindow(driver::windowIndex(Solutions)));
    const Snapshot current = snapshot(false);

    // Open the file, answer Yes: the save writes that very file, and what is opened is it.
    m_boxes->answer(MessageBox::Yes);
    m_dialogs->answerFile(office);
    if (firstSave)
        m_dialogs->answerFile(office);
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Save current configuration before closing?"));
    const Snapshot opened = snapshot(false);
    QCOMPARE(opened.picks, current.picks);
    QCOMPARE(opened.states, current.states);
    QCOMPARE(opened.counters, current.counters);
    QStringList tree = current.tree;
    tree.replaceInStrings(QRegularExpression(QStringLiteral("^HBRoot .*")), QStringLiteral("HBRoot Office"));
    QCOMPARE(opened.tree, tree);
    // The next save writes every window again.
    HBEFront1::instance()->mSave_Click();
    CompanionRecords records;
    QString error;
    QVERIFY2(ReadCompanionFile(path(QStringLiteral("Office.hbs")), &records, &error), qPrintable(error));
    QCOMPARE(records.windows.size(), size_t(2));
    QCOMPARE(records.picks.size(), size_t(firstSave ? 1 : 2));
}

void ConfigFilesTest::openDamagedConfigurationFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty, as a full disk leaves it") << QByteArray();
    QTest::newRow("not the engine's") << QByteArray("pick Platform MINI 1\n");
}

void ConfigFilesTest::openDamagedConfigurationFile()
{
    QFETCH(QByteArray, text);
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    writeFile(path(QStringLiteral("Damaged.qfg")), text);
    QVERIFY(QFile::copy(path(QStringLiteral("Office.hbs")), path(QStringLiteral("Damaged.hbs"))));

    m_dialogs->answerFile(path(QStringLiteral("Damaged.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 1);
    const QString reply = driver::engine(QStringLiteral("BEQFGIn \"") + path(QStringLiteral("Damaged.qfg")) + u'"');
    QCOMPARE(m_boxes->last().text, QStringLiteral("The configuration %1 cannot be opened.\n").arg(path(QStringLiteral("Damaged.qfg")))
                                       + reply.section(u'\n', 0, 0));
    QVERIFY2(m_boxes->last().text.contains(QLatin1String("Error: ")), qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
    // A new configuration without a file: nothing picked, in the program or in the engine.
    QCOMPARE(treeNodes(), QStringList{QStringLiteral("HBRoot VanRoot")});
    QVERIFY(snapshot().picks.isEmpty());
    QCOMPARE(driver::engineOffer(QStringLiteral("Platform")).size(), 3);
    for (const auto& item : driver::engineOffer(QStringLiteral("Platform")))
        QCOMPARE(item.second, qint16(0));
    QVERIFY(session().CompanionPath.isEmpty());
    QCOMPARE(caption(), QStringLiteral("Vantor 2.02 - VanRoot"));
    QVERIFY(!platform::HourglassShown());
    // Save asks for a name: it never writes over the damaged file.
    m_dialogs->answerFile(QString());
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_dialogs->fileRequests().last().fileName, QStringLiteral("Config1.qfg"));
    QCOMPARE(fileBytes(path(QStringLiteral("Damaged.qfg"))), text);
}

void ConfigFilesTest::openWindowsCompanion()
{
    // The companion as the earlier Windows system wrote it: single-byte text.
    QVERIFY(saveThenOpenWith("\"BEGIN WIN\"\r\n\"Win\",0\r\n\"END WIN\"\r\n\"BEGIN SEL\"\r\n"
                             "\"SEL\",\"Platform\",1,\"Bo\xeete de bureau \x96 \x80\x35\",1,1\r\n\"END SEL\"\r\n"));
    const QString text = QString::fromUtf8("Bo\u00eete de bureau \u2013 \u20ac5");
    QCOMPARE(m_boxes->count(), 0);
    const ModelControl& platform = model().ModelControls[size_t(FindModelControl(QStringLiteral("Platform")))];
    QCOMPARE(int(platform.PickCount), 1);
    QCOMPARE(platform.Picks[0].Text, text);
    // Saved again (in UTF-8) and opened again: the same text.
    session().ConfigurationSaved = false;
    HBEFront1::instance()->mSave_Click();
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mOpen_Click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(int(platform.PickCount), 1);
    QCOMPARE(platform.Picks[0].Text, text);
}

void ConfigFilesTest::companionNotWritable()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    // A folder stands where the companion would go: nothing is written, not even the engine's file.
    QVERIFY(QDir(m_files->path()).mkdir(QStringLiteral("Office.hbs")));
    EngineTap tap;
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.startsWith(QStringLiteral("The configuration could not be saved to ")),
             qPrintable(m_boxes->last().text));
    QVERIFY(tap.commands(QStringLiteral("BEQFGOut")).isEmpty());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Office.qfg"))));
    QVERIFY(session().CompanionPath.isEmpty());
}

void ConfigFilesTest::dialogsWithNormalPointer()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    QList<bool> hourglass;
    platform::CommonDialog::Handler handler;
    handler.file = [&](const platform::CommonDialog::FileRequest& request) {
        hourglass << platform::HourglassShown();
        return request.kind == platform::CommonDialog::FileKind::Save ? path(QStringLiteral("Office.qfg")) : QString();
    };
    const platform::CommonDialog::Handler previous = platform::CommonDialog::setHandler(handler);
    HBEFront1::instance()->mSave_Click();
    HBEFront1::instance()->mOpen_Click();
    platform::CommonDialog::setHandler(previous);
    QCOMPARE(hourglass, (QList<bool>{false, false}));
    QVERIFY(QFileInfo(path(QStringLiteral("Office.hbs"))).isFile());
    QVERIFY(!platform::HourglassShown());
}

void ConfigFilesTest::screenshot()
{
    QVERIFY(start());
    QVERIFY(buildConfiguration());
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mSave_Click();
    HBEFront1::instance()->mNew_Click();
    m_dialogs->answerFile(path(QStringLiteral("Office.qfg")));
    HBEFront1::instance()->mOpen_Click();
    driver::settle();
    qInfo() << "reopened:" << driver::screenshot(HBEFront1::instance(), QStringLiteral("vantor-config-reopened"));
}

QTEST_MAIN(ConfigFilesTest)
#include "tst_configfiles.moc"
