#include "Grabs.h"
#include "LayoutFixture.h"

#include "core/forms/About.h"
#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ProgramState.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace core;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {
const QString Password = QStringLiteral("frame-key");

QString writePicture(const QString& path, QColor colour)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}
} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void toolsToolBar();
    void spacerSpelling();
    void componentsToolBar();
    void configurationMenu();
    void treeRootAndPanels();
    void designModeEntries_data();
    void designModeEntries();
    void disabledCommands();
    void toolCommandKeys();
    void upgradeMemoryWithoutPick();
    void resizeRule();
    void unloadOrderAndSaveQuestion_data();
    void unloadOrderAndSaveQuestion();
    void aboutBox();
    void helpContents();

private:
    void buildFixture();
    HBEFront1* loadFrame();
    void unloadFrame();

    std::unique_ptr<QTemporaryDir> m_dir;
    QPointer<HBEFront1> m_frame;
};

void FrameTest::initTestCase()
{
    qputenv("VANTOR_DB_PASSWORD", Password.toUtf8());
}

void FrameTest::init()
{
    ResetProgramState();
    frameCommands() = FrameCommands();
    m_dir = std::make_unique<QTemporaryDir>();
    settings().DbPath = m_dir->filePath(QStringLiteral("UI.MDB"));
    settings().IniFile = m_dir->filePath(QStringLiteral("vantor.INI"));
}

void FrameTest::cleanup()
{
    unloadFrame();
    ResetProgramState();
    frameCommands() = FrameCommands();
}

void FrameTest::buildFixture()
{
    LayoutFixture f(settings().DbPath, Password);
    const QString red = writePicture(m_dir->filePath(QStringLiteral("red.png")), Qt::red);
    const QString green = writePicture(m_dir->filePath(QStringLiteral("green.png")), Qt::green);
    writePicture(m_dir->filePath(QStringLiteral("new.png")), Qt::blue);
    writePicture(m_dir->filePath(QStringLiteral("open.png")), Qt::yellow);
    writePicture(m_dir->filePath(QStringLiteral("save.png")), Qt::cyan);
    f.window(QStringLiteral("System_Criteria"), 0, 1, -1, red, green);
    f.window(QStringLiteral("Memory"), 1, 0, 0, red, green);
    f.window(QStringLiteral("System_Solutions"), 2, 0, -1, QStringLiteral(" "), m_dir->filePath(QStringLiteral("none.png")));
    f.window(QStringLiteral("Loose"), 3, 0, QVariant(), red, red);
    f.control(0, 0, QStringLiteral("Systems"), QStringLiteral("System solution"), QStringLiteral("ctrl3"),
              QStringLiteral("  "), 0);
    f.tool(QStringLiteral("New"), 1, m_dir->filePath(QStringLiteral("new.png")));
    f.tool(QStringLiteral("Open"), 2, m_dir->filePath(QStringLiteral("open.png")));
    f.tool(QStringLiteral("Divider"), 3, QStringLiteral("Spacer"));
    f.tool(QStringLiteral("Save"), 4, m_dir->filePath(QStringLiteral("save.png")));
    f.tool(QStringLiteral("Pre-quote"), 5, m_dir->filePath(QStringLiteral("save.png")));
    f.tool(QStringLiteral("Help"), 6, m_dir->filePath(QStringLiteral("new.png")));
    QVERIFY2(f.ok(), qPrintable(f.error()));
}

HBEFront1* FrameTest::loadFrame()
{
    LoadModelLayout();
    m_frame = new HBEFront1;
    m_frame->MDIForm_Load();
    return m_frame;
}

void FrameTest::unloadFrame()
{
    session().ConfigurationSaved = true; // closing asks nothing
    if (m_frame)
        m_frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_frame.isNull());
}

void FrameTest::toolsToolBar()
{
    buildFixture();
    HBEFront1* frame = loadFrame();
    const QList<QAction*> buttons = frame->tbrTools->actions();
    QCOMPARE(buttons.size(), 6);
    QVERIFY(!buttons[0]->isSeparator());
    QVERIFY(!buttons[1]->isSeparator());
    QVERIFY(buttons[2]->isSeparator());
    QCOMPARE(buttons[3]->toolTip(), QStringLiteral("Save"));
    QCOMPARE(buttons[3]->text(), QString()); // no caption
    // Images are numbered without the separator.
    QCOMPARE(frame->ilstTools.count(), 5);
    QCOMPARE(frame->ilstTools.key(1), QStringLiteral("New"));
    QCOMPARE(frame->ilstTools.key(2), QStringLiteral("Open"));
    QCOMPARE(frame->ilstTools.key(3), QStringLiteral("Save"));
    QCOMPARE(frame->ilstTools.picture(3).toImage().pixelColor(10, 10), QColor(Qt::cyan));
    QCOMPARE(model().ToolButtonCount, qint16(6));
    QCOMPARE(model().ToolButtons[2].PicturePath, QStringLiteral("Spacer"));
}

void FrameTest::spacerSpelling()
{
    {
        LayoutFixture f(settings().DbPath, Password);
        f.window(QStringLiteral("W"), 0, 0);
        f.tool(QStringLiteral("A"), 1, QStringLiteral("  Spacer  "));
        f.tool(QStringLiteral("B"), 2, QStringLiteral("spacer"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
    }
    HBEFront1* frame = loadFrame();
    const QList<QAction*> buttons = frame->tbrTools->actions();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons[0]->isSeparator());
    // "spacer" is a picture file name; it names none, so the button shows the tool picture.
    QVERIFY(!buttons[1]->isSeparator());
    QVERIFY(!buttons[1]->icon().isNull());
}

void FrameTest::componentsToolBar()
{
    buildFixture();
    HBEFront1* frame = loadFrame();
    const ImageList& images = frame->ilstComponents;
    QCOMPARE(images.count(), 1 + 2 * 4);
    QCOMPARE(images.key(1), QStringLiteral("HBRoot"));
    QCOMPARE(images.key(2), QStringLiteral("System Criteria"));
    QCOMPARE(images.key(3), QStringLiteral("Memory"));
    QCOMPARE(images.key(4), QStringLiteral("System Solutions"));
    QCOMPARE(images.key(6), QStringLiteral("System CriteriaCONFLICT"));
    QCOMPARE(images.key(8), QStringLiteral("System SolutionsCONFLICT"));
    QCOMPARE(images.picture(2).toImage().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(images.picture(6).toImage().pixelColor(5, 5), QColor(Qt::green));
    // A single blank and a file that does not exist give the fallback picture.
    const QImage fallback = images.prepare(QPixmap(QStringLiteral(":/core/window.png"))).toImage();
    QCOMPARE(images.picture(4).toImage(), fallback);
    QCOMPARE(images.picture(8).toImage(), fallback);

    const QList<QAction*> buttons = frame->tbrComponents->actions();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->data().toString(), QStringLiteral("0Win"));
    QCOMPARE(buttons[0]->toolTip(), QStringLiteral("System Criteria"));
    QCOMPARE(buttons[1]->data().toString(), QStringLiteral("2Win"));
    QCOMPARE(buttons[1]->toolTip(), QStringLiteral("System Solutions"));
    QCOMPARE(buttons[1]->icon().pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32),
             fallback.convertToFormat(QImage::Format_ARGB32));
}

void FrameTest::configurationMenu()
{
    buildFixture();
    QStringList added;
    frameCommands().keyNotInTree = [](const QString&) { return true; };
    frameCommands().addComponentNode = [&added](int ix, const QString& key) { added << QStringLiteral("%1 %2").arg(ix).arg(key); };
    HBEFront1* frame = loadFrame();
    QCOMPARE(frame->mConfigurationItems.size(), size_t(2));
    // Captions as stored: underscores kept.
    QCOMPARE(frame->mConfigurationItems[0]->text(), QStringLiteral("System_Criteria"));
    QCOMPARE(frame->mConfigurationItems[1]->text(), QStringLiteral("System_Solutions"));
    QCOMPARE(frame->mConfiguration->actions().size(), 2);

    // A menu entry does what the component button of the same place does.
    frame->mConfigurationItems[1]->trigger();
    frame->tbrComponents->actions().at(0)->trigger();
    QCOMPARE(added, (QStringList{"2 2Win", "0 0Win"}));
    QVERIFY(!frame->clientArea->backgroundShown());
}

void FrameTest::treeRootAndPanels()
{
    buildFixture();
    HBEFront1* frame = loadFrame();
    QTreeWidgetItem* root = frame->tvwComponents->node(QStringLiteral("HBRoot"));
    QVERIFY(root);
    QCOMPARE(root->text(0), QStringLiteral("VanRoot"));
    QVERIFY(root->isExpanded());
    QVERIFY(!root->icon(0).isNull());
    QCOMPARE(frame->tvwComponents->topLevelItemCount(), 1);
    QCOMPARE(frame->lblTreeView->text(), QStringLiteral("Current Configuration"));

    const QList<QLabel*> panels = frame->sbarStatus->findChildren<QLabel*>(QRegularExpression("^sbarStatusPanel"));
    QCOMPARE(panels.size(), 4);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(frame->PanelText(i), QString());
    frame->SetPanelText(1, QStringLiteral("Please wait, processing your selection"));
    QCOMPARE(frame->PanelText(1), QStringLiteral("Please wait, processing your selection"));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Vantor 2.02"));
    QCOMPARE(session().CurrentWindowIx, qint16(-2));
    QVERIFY(frame->clientArea->backgroundShown());

    QCoreApplication::processEvents();
    const QString shot = GrabPath(QStringLiteral("vantor-frame-fixture"));
    QVERIFY(frame->grab().save(shot));
}

void FrameTest::designModeEntries_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("jns");
    QTest::addColumn<bool>("saveModel");
    QTest::addColumn<bool>("updateDatabase");
    QTest::newRow("design mode with JNSPath") << "Y" << "/m/Data/" << true << true;
    QTest::newRow("design mode without JNSPath") << "Y" << "" << true << false;
    QTest::newRow("JNSPath without design mode") << "N" << "/m/Data/" << false << false;
    QTest::newRow("lower-case y") << "y" << "/m/Data/" << false << false;
    QTest::newRow("JNSPath of one blank") << "Y" << " " << true << false;
}

void FrameTest::designModeEntries()
{
    QFETCH(QString, design);
    QFETCH(QString, jns);
    QFETCH(bool, saveModel);
    QFETCH(bool, updateDatabase);
    buildFixture();
    LoadModelLayout();
    session().InDesignMode = design == QLatin1String("Y");
    settings().JnsPath = jns;
    m_frame = new HBEFront1;
    m_frame->MDIForm_Load();
    QCOMPARE(m_frame->mSaveModel->isVisible(), saveModel);
    QCOMPARE(m_frame->mUpdateDatabase->isVisible(), updateDatabase);
}

void FrameTest::disabledCommands()
{
    buildFixture();
    frameCommands().showPreQuote = [] {};
    HBEFront1* frame = loadFrame();
    QVERIFY(frame->mPrequote->isEnabled());
    for (QAction* entry : {frame->mNew, frame->mOpen, frame->mSave, frame->mSaveAs, frame->mUpgradeMemory,
                           frame->mAddPartNumber, frame->mConstraint, frame->mPrice, frame->mOptions})
        QVERIFY2(!entry->isEnabled(), qPrintable(entry->objectName()));
    QVERIFY(frame->mExit->isEnabled());
    QVERIFY(frame->mContents->isEnabled());
    QVERIFY(frame->mAbout->isEnabled());
    QVERIFY(!frame->ToolButton(1, QStringLiteral("New"))->isEnabled());
    QVERIFY(frame->ToolButton(1, QStringLiteral("Help"))->isEnabled());
    // A key that matches no command is a button without effect, not a disabled one.
    QVERIFY(frame->ToolButton(1, QStringLiteral("Pre-quote"))->isEnabled());
    for (QAction* button : frame->tbrComponents->actions())
        QVERIFY(!button->isEnabled());
    for (QAction* entry : frame->mConfigurationItems)
        QVERIFY(!entry->isEnabled());
}

void FrameTest::toolCommandKeys()
{
    buildFixture();
    int prequotes = 0;
    frameCommands().showPreQuote = [&prequotes] { ++prequotes; };
    HBEFront1* frame = loadFrame();
    platform::CommonDialogRecorder dialogs;
    frame->ToolbarCommand(1, 5, QStringLiteral("Pre-quote"));
    QCOMPARE(prequotes, 0);
    frame->ToolbarCommand(1, 5, QStringLiteral("Pre-Quote"));
    QCOMPARE(prequotes, 1);
    // Without a help file in the INI, the Help tool says so instead of opening a viewer.
    MessageBoxRecorder boxes;
    frame->ToolButton(1, QStringLiteral("Help"))->trigger();
    QCOMPARE(dialogs.helpRequests().size(), 0);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("HelpPath")), qPrintable(boxes.last().text));
}

void FrameTest::upgradeMemoryWithoutPick()
{
    buildFixture();
    int launched = 0;
    frameCommands().showUpgradeMemory = [&launched] { ++launched; };
    HBEFront1* frame = loadFrame();
    MessageBoxRecorder boxes;
    settings().StartDir = m_dir->path();
    frame->mUpgradeMemory_Click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("No system is selected."));
    QCOMPARE(boxes.last().title, QStringLiteral("Cannot Upgrade Memory"));
    QCOMPARE(boxes.last().icon, 0);
    QCOMPARE(QDir::currentPath(), m_dir->path());
    QCOMPARE(launched, 0);

    // A recorded pick opens the launcher, even after it was withdrawn again.
    ModelControl& systems = model().ModelControls[size_t(FindModelControl(QStringLiteral("Systems")))];
    systems.Picks.insert(systems.Picks.begin(), Pick{});
    systems.PickCount = 1;
    frame->mUpgradeMemory_Click();
    QCOMPARE(launched, 1);
    QCOMPARE(boxes.count(), 1);
}

void FrameTest::resizeRule()
{
    buildFixture();
    HBEFront1* frame = loadFrame();
    const auto twips = [frame](int pixels) { return platform::pixelsToTwips(pixels, frame); };
    const int h = twips(frame->lblTreeView->height()) + twips(frame->sbarStatus->height())
                  + twips(frame->tbrComponents->height()) + twips(frame->tvwComponents->y()) + 1000;
    frame->showNormal();
    frame->resize(800, 700);
    QCoreApplication::processEvents();
    QCOMPARE(twips(frame->tvwComponents->height()), twips(platform::twipsToPixels(twips(frame->height()) - h, frame)));
    const int before = frame->tvwComponents->height();
    // A frame too low for the rule leaves the tree as it was.
    frame->resize(800, platform::twipsToPixels(h, frame) - 20);
    QCoreApplication::processEvents();
    QCOMPARE(frame->tvwComponents->height(), before);
}

void FrameTest::unloadOrderAndSaveQuestion_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("saves");
    QTest::newRow("design mode, edited, OK") << "Y" << true << int(MessageBox::Ok) << 1 << 1;
    QTest::newRow("design mode, edited, Cancel") << "Y" << true << int(MessageBox::Cancel) << 1 << 0;
    QTest::newRow("design mode, not edited") << "Y" << false << int(MessageBox::Ok) << 0 << 0;
    QTest::newRow("edited without design mode") << "N" << true << int(MessageBox::Ok) << 0 << 0;
}

void FrameTest::unloadOrderAndSaveQuestion()
{
    QFETCH(QString, design);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(int, saves);
    buildFixture();
    int saved = 0;
    frameCommands().saveModelLayout = [&saved] { ++saved; };
    HBEFront1* frame = loadFrame();
    session().InDesignMode = design == QLatin1String("Y");
    session().LayoutChanged = changed;

    QStringList unloaded;
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("frmFirst"));
    Forms::add(first);
    About* about = About::showAbout();
    for (QWidget* form : {static_cast<QWidget*>(first), static_cast<QWidget*>(about)}) {
        const QString name = form->objectName();
        connect(form, &QObject::destroyed, this, [&unloaded, name] { unloaded << name; });
    }
    MessageBoxRecorder boxes;
    boxes.answer(MessageBox::Result(answer));
    QPointer<QWidget> firstGuard(first);
    frame->close(); // the close box: no "clear" reaches the engine
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_frame);
    QVERIFY(!firstGuard);
    QCOMPARE(unloaded, (QStringList{"About", "frmFirst"}));
    QCOMPARE(boxes.count(), questions);
    if (questions) {
        QCOMPARE(boxes.last().text, QStringLiteral("Do you want to save your changes of the model layout?"));
        QCOMPARE(boxes.last().buttons, int(MessageBox::OkCancel));
        QCOMPARE(boxes.last().icon, int(MessageBox::Question));
    }
    QCOMPARE(saved, saves);
    QCOMPARE(Forms::count(), 0);
}

void FrameTest::aboutBox()
{
    buildFixture();
    HBEFront1* frame = loadFrame();
    frame->mAbout->trigger();
    auto* about = Forms::find<About>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Vantor"));
    QVERIFY(!(about->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(about->grab().save(GrabPath(QStringLiteral("vantor-about"))));
    // Shown again, not a second one.
    frame->mAbout_Click();
    QCOMPARE(Forms::all().count(about), 1);
    QPointer<About> guard(about);
    auto* ok = about->findChild<QPushButton*>(QStringLiteral("aboutok"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    ok->click();
    QVERIFY(!Forms::find(QStringLiteral("About")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void FrameTest::helpContents()
{
    buildFixture();
    QFile ini(m_dir->filePath(QStringLiteral("vantor.Ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Paths]\r\nHelpPath=help/vantor.html\r\n");
    ini.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    HBEFront1* frame = loadFrame();
    QDir::setCurrent(previous);
    QCOMPARE(settings().HelpFile, QStringLiteral("help/vantor.html"));
    {
        platform::CommonDialogRecorder dialogs;
        frame->mContents->trigger();
        QCOMPARE(dialogs.helpRequests(), QStringList{QStringLiteral("help/vantor.html")});
    }

    // A desktop without a viewer for the file: the program's own help window shows it. A help
    // file that is not there is named in a message.
    MessageBoxRecorder boxes;
    platform::CommonDialog::Handler noViewer;
    noViewer.desktop = [](const QUrl&) { return false; };
    const platform::CommonDialog::Handler realDialogs = platform::CommonDialog::setHandler(noViewer);
    frame->mContents->trigger();
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("help/vantor.html")), qPrintable(boxes.last().text));
    QVERIFY(!platform::HelpWindow::current());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("help")));
    QFile page(m_dir->filePath(QStringLiteral("help/vantor.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Vantor help</title></head><body><p>Contents</p></body></html>");
    page.close();
    const QString current = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    frame->mContents->trigger();
    QDir::setCurrent(current);
    platform::CommonDialog::setHandler(realDialogs);
    QCOMPARE(boxes.count(), 1);
    QPointer<platform::HelpWindow> help = platform::HelpWindow::current();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Vantor help"));
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help);
}

QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
