#include "core/forms/HBEFront1.h"

#include "core/forms/About.h"
#include "core/forms/Cascade.h"
#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/KeyedTree.h"
#include "core/forms/Startup.h"
#include "core/model/EngineCommands.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ModelEvents.h"
#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"
#include "platform/desktop/ProcessIdentity.h"
#include "platform/desktop/ProcessStart.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

// The pictures of the program live in the library; a static library must register them itself.
static void initCoreResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace core {

using platform::MessageBox;
using platform::twipsToPixels;
using platform::pixelsToTwips;

namespace {

QPointer<HBEFront1> loadedFrame;

// Twips of the frame's fixed layout.
constexpr int ToolBarHeight = 405;
constexpr int PanelWidth = 2655;
constexpr int StatusBarHeight = 255;
constexpr int StatusPanel1Width = 10504;
constexpr int StatusPanel1MinWidth = 5292;
constexpr int CounterPanelWidth = 3351;
constexpr int LabelLeft = 0, LabelTop = 120, LabelWidth = 2775, LabelHeight = 300;
constexpr int TreeLeft = 120, TreeTop = 720, TreeWidth = 2415, TreeHeight = 6495;

const QColor LightGrey(192, 192, 192);

QPixmap fallbackWindowPicture()
{
    return QPixmap(QStringLiteral(":/core/window.png"));
}

// A picture path that names no file (or is a single blank) gives the fallback picture.
QPixmap windowPicture(const QString& path)
{
    if (path != QLatin1String(" ")) {
        const QString file = ResolveDataPath(path);
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            QPixmap picture(file);
            if (!picture.isNull())
                return picture;
        }
    }
    return fallbackWindowPicture();
}

// A command another part of the program supplies; without it the entry does nothing.
void run(const std::function<void()>& command)
{
    if (command)
        command();
}

QToolBar* makeToolBar(QMainWindow* frame, const QString& name, const ImageList& images)
{
    auto* bar = new QToolBar(frame);
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(images.imageSize());
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(twipsToPixels(ToolBarHeight, frame));
    bar->toggleViewAction()->setEnabled(false);
    return bar;
}

} // namespace

ClientArea::ClientArea(QWidget* parent)
    : QWidget(parent), m_picture(QStringLiteral(":/core/background.png"))
{
    setObjectName(QStringLiteral("clientArea"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, LightGrey);
    setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ClientArea::removeBackground()
{
    if (!m_background)
        return;
    m_background = false;
    update();
}

void ClientArea::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_background || m_picture.isNull())
        return;
    // The picture fills the area as far as its proportions allow, centred on the grey.
    QPainter painter(this);
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture);
}

HBEFront1::HBEFront1(QWidget* parent) : QMainWindow(parent)
{
    initCoreResources();
    setObjectName(QStringLiteral("HBEFront1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FrameCaption);
    setWindowIcon(QIcon(QStringLiteral(":/core/vantor.png")));
    loadedFrame = this;
    Forms::add(this);
    ConnectViews();

    buildMenus();

    tbrTools = makeToolBar(this, QStringLiteral("tbrTools"), ilstTools);
    addToolBar(Qt::TopToolBarArea, tbrTools);
    addToolBarBreak(Qt::TopToolBarArea);
    tbrComponents = makeToolBar(this, QStringLiteral("tbrComponents"), ilstComponents);
    addToolBar(Qt::TopToolBarArea, tbrComponents);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Picture1 = new QWidget(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedWidth(twipsToPixels(PanelWidth, this));
    Picture1->setAutoFillBackground(true);
    layout->addWidget(Picture1);

    lblTreeView = new QLabel(QStringLiteral("Current Configuration"), Picture1);
    lblTreeView->setObjectName(QStringLiteral("lblTreeView"));
    lblTreeView->setAlignment(Qt::AlignCenter);
    lblTreeView->setAttribute(Qt::WA_TranslucentBackground);
    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPointSizeF(9.75);
    labelFont.setBold(true);
    lblTreeView->setFont(labelFont);
    lblTreeView->setGeometry(platform::twipsRect(LabelLeft, LabelTop, LabelWidth, LabelHeight, this));

    tvwComponents = new KeyedTree(Picture1);
    tvwComponents->setObjectName(QStringLiteral("tvwComponents"));
    tvwComponents->setGeometry(platform::twipsRect(TreeLeft, TreeTop, TreeWidth, TreeHeight, this));

    clientArea = new ClientArea(central);
    layout->addWidget(clientArea, 1);
    setCentralWidget(central);

    buildPanels();
    // The status panels follow the model while this is the program's frame.
    connect(&modelEvents(), &ModelEvents::statusTextChanged, this, [this](const QString& text) {
        if (instance() == this)
            SetPanelText(1, text);
    });
    connect(&modelEvents(), &ModelEvents::productCountersChanged, this, [this](const QStringList& texts) {
        for (int i = 0; i < 3 && i < texts.size() && instance() == this; ++i)
            SetPanelText(i + 2, texts.at(i));
    });
    ilstComponents.add(1, QStringLiteral("HBRoot"), QPixmap(QStringLiteral(":/core/root.png")));
}

HBEFront1::~HBEFront1() = default;

HBEFront1* HBEFront1::instance()
{
    return loadedFrame.data();
}

void HBEFront1::buildMenus()
{
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    auto separator = [](QMenu* menu, const QString& name) { menu->addSeparator()->setObjectName(name); };

    mFile = menuBar()->addMenu(QStringLiteral("&File"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mNew = entry(mFile, QStringLiteral("mNew"), QStringLiteral("&New/&Reset"));
    mOpen = entry(mFile, QStringLiteral("mOpen"), QStringLiteral("&Open"));
    separator(mFile, QStringLiteral("mfill1"));
    mSave = entry(mFile, QStringLiteral("mSave"), QStringLiteral("&Save"));
    mSaveAs = entry(mFile, QStringLiteral("mSaveAs"), QStringLiteral("Save &As"));
    mSaveModel = entry(mFile, QStringLiteral("mSaveModel"), QStringLiteral("Save &Model layout"));
    separator(mFile, QStringLiteral("mfill2"));
    mExit = entry(mFile, QStringLiteral("mExit"), QStringLiteral("E&xit"));

    mConfiguration = menuBar()->addMenu(QStringLiteral("&Configuration"));
    mConfiguration->setObjectName(QStringLiteral("mConfiguration"));
    mConfigurationItems.push_back(entry(mConfiguration, QStringLiteral("mConfigurationItems"), QString()));

    mTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mTools->setObjectName(QStringLiteral("mTools"));
    mPrequote = entry(mTools, QStringLiteral("mPrequote"), QStringLiteral("&Pre-quote"));
    mUpgradeMemory = entry(mTools, QStringLiteral("mUpgradeMemory"), QStringLiteral("&Upgrade Memory"));
    mAddPartNumber = entry(mTools, QStringLiteral("mAddPartNumber"), QStringLiteral("&Find Part Number"));
    mConstraint = entry(mTools, QStringLiteral("mConstraint"), QStringLiteral("&Selection Summary"));
    mPrice = entry(mTools, QStringLiteral("mPrice"), QStringLiteral("Update A&vailability and Price "));
    mUpdateDatabase = entry(mTools, QStringLiteral("mUpdateDatabase"),
                            QStringLiteral("Update &Database from Model and JNS files"));
    mOptions = entry(mTools, QStringLiteral("mOptions"), QStringLiteral("&Options"));

    mHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    mContents = entry(mHelp, QStringLiteral("mContents"), QStringLiteral("&Contents"));
    mAbout = entry(mHelp, QStringLiteral("mAbout"), QStringLiteral("&About"));

    mSaveModel->setVisible(false);
    mUpdateDatabase->setVisible(false);

    connect(mNew, &QAction::triggered, this, &HBEFront1::mNew_Click);
    connect(mOpen, &QAction::triggered, this, &HBEFront1::mOpen_Click);
    connect(mSave, &QAction::triggered, this, &HBEFront1::mSave_Click);
    connect(mSaveAs, &QAction::triggered, this, &HBEFront1::mSaveAs_Click);
    connect(mSaveModel, &QAction::triggered, this, [] { run(frameCommands().saveModelLayout); });
    connect(mExit, &QAction::triggered, this, &HBEFront1::mExit_Click);
    connect(mConfigurationItems.front(), &QAction::triggered, this, [this] { configurationItemClicked(1); });
    connect(mPrequote, &QAction::triggered, this, &HBEFront1::mPrequote_Click);
    connect(mUpgradeMemory, &QAction::triggered, this, &HBEFront1::mUpgradeMemory_Click);
    connect(mAddPartNumber, &QAction::triggered, this, &HBEFront1::mAddPartNumber_Click);
    connect(mConstraint, &QAction::triggered, this, [] { run(frameCommands().showConstraints); });
    connect(mPrice, &QAction::triggered, this, [] { run(frameCommands().showUpdatePrice); });
    connect(mUpdateDatabase, &QAction::triggered, this, [this] {
        if (!frameCommands().updateLayoutDatabase)
            return;
        platform::ShowHourglass();
        frameCommands().updateLayoutDatabase();
        // The rebuilt layout ends the program; the configuration belongs to the old one.
        m_closeAsked = true;
        close();
    });
    connect(mOptions, &QAction::triggered, this, [] { run(frameCommands().showUserOptions); });
    connect(mHelp->menuAction(), &QAction::triggered, this, &HBEFront1::mHelp_Click);
    connect(mContents, &QAction::triggered, this, &HBEFront1::mContents_Click);
    connect(mAbout, &QAction::triggered, this, &HBEFront1::mAbout_Click);
}

void HBEFront1::buildPanels()
{
    sbarStatus = new QStatusBar(this);
    sbarStatus->setObjectName(QStringLiteral("sbarStatus"));
    sbarStatus->setSizeGripEnabled(false);
    sbarStatus->setFixedHeight(twipsToPixels(StatusBarHeight, this));
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(sbarStatus);
        panel->setObjectName(QStringLiteral("sbarStatusPanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        m_panels[size_t(i)] = panel;
        if (i == 0) {
            // Panel 1 takes the width the counters leave.
            panel->setMinimumWidth(twipsToPixels(StatusPanel1MinWidth, this));
            panel->resize(twipsToPixels(StatusPanel1Width, this), panel->height());
            sbarStatus->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(twipsToPixels(CounterPanelWidth, this));
            sbarStatus->addPermanentWidget(panel);
        }
    }
    setStatusBar(sbarStatus);
}

void HBEFront1::MDIForm_Load()
{
    const bool designMode = session().InDesignMode;
    mSaveModel->setVisible(designMode);
    mUpdateDatabase->setVisible(designMode && settings().JnsPath > QLatin1String(" "));

    // Maximised; without a window manager to do that, the frame still covers the screen.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();

    session().CurrentWindowIx = -2;

    // The loading display runs on its own; start-up does not wait for it. It is told who started
    // it, so that it ends when this program is gone.
    qint64 display = 0;
    const bool started =
        platform::startProcess(settings().ProgressIconCmd, QString(), &display, {platform::starterEnvironmentEntry()});
    LoadingDisplayStarted(started ? display : 0);

    fillConfigurationMenu();

    setUpdatesEnabled(false);
    BuildToolbar(1);
    BuildToolbar(2);
    setUpdatesEnabled(true);
    tbrTools->update();
    tbrComponents->update();
    Picture1->update();

    tvwComponents->setImageList(&ilstComponents);
    QTreeWidgetItem* root = tvwComponents->addNode(QString(), RootKey, session().RootText, RootKey);
    if (root)
        root->setExpanded(true);
    setUpdatesEnabled(true);
    tbrTools->update();
    tbrComponents->update();

    settings().HelpFile = GetHelpPathFromINI();
    enableCommands();
}

void HBEFront1::fillConfigurationMenu()
{
    const platform::Recordset windows = model().LayoutDb ? model().LayoutDb->openTable(QStringLiteral("WINDOW")) : platform::Recordset();
    int k = 1;
    for (int row = 0; row < windows.recordCount(); ++row) {
        const QVariant parent = windows.valueAt(row, windows.fieldIndex(QStringLiteral("WINDOW_PARENT")));
        if (!parent.isValid() || parent.toDouble() >= 0)
            continue;
        if (k > int(mConfigurationItems.size())) {
            QAction* item = mConfiguration->addAction(QString());
            item->setObjectName(QStringLiteral("mConfigurationItems"));
            connect(item, &QAction::triggered, this, [this, k] { configurationItemClicked(k); });
            mConfigurationItems.push_back(item);
        }
        mConfigurationItems[size_t(k - 1)]->setText(
            windows.valueAt(row, windows.fieldIndex(QStringLiteral("WINDOW_NAME"))).toString());
        ++k;
    }
}

void HBEFront1::BuildToolbar(int bar)
{
    if (bar == 1) {
        model().ToolButtons.assign(1, ToolButtonRec());
        model().ToolButtonCount = 0;
        if (model().LayoutDb) {
            const platform::Recordset rows = model().LayoutDb->query(QStringLiteral("SELECT * FROM TOOLBAR ORDER BY BUTTON_IX"));
            const int name = rows.fieldIndex(QStringLiteral("BUTTON_NAME"));
            const int ix = rows.fieldIndex(QStringLiteral("BUTTON_IX"));
            const int picture = rows.fieldIndex(QStringLiteral("WINDOW_PICTUREPATH"));
            const int count = std::min(rows.recordCount(), 32767);
            model().ToolButtons.assign(size_t(count) + 1, ToolButtonRec());
            for (int i = 0; i < count; ++i) {
                ToolButtonRec& rec = model().ToolButtons[size_t(i)];
                rec.Name = rows.valueAt(i, name).toString();
                rec.Ix = qint16(rows.valueAt(i, ix).toInt());
                rec.PicturePath = rows.valueAt(i, picture).toString();
            }
            model().ToolButtonCount = qint16(count);
        }
        int separators = 0;
        for (int i = 0; i < model().ToolButtonCount; ++i) {
            const ToolButtonRec& rec = model().ToolButtons[size_t(i)];
            const int buttonIndex = int(m_toolButtons.size()) + 1;
            if (rec.PicturePath.trimmed() != QLatin1String("Spacer")) {
                // A tool picture that cannot be read shows the generic tool picture.
                QPixmap picture(ResolveDataPath(rec.PicturePath));
                if (picture.isNull())
                    picture = QPixmap(QStringLiteral(":/core/tool.png"));
                const int image = i - separators + 1;
                ilstTools.add(image, rec.Name, picture);
                QAction* button = tbrTools->addAction(ilstTools.icon(image), QString());
                button->setToolTip(rec.Name);
                button->setData(rec.Name);
                button->setObjectName(rec.Name);
                const QString key = rec.Name;
                connect(button, &QAction::triggered, this,
                        [this, buttonIndex, key] { ToolbarCommand(1, buttonIndex, key); });
                m_toolButtons.push_back(button);
            } else {
                m_toolButtons.push_back(tbrTools->addSeparator());
                ++separators;
            }
        }
        return;
    }

    if (bar == 2) {
        for (qint16 i = 0; i < model().ModelWindowCount; ++i) {
            const ModelWindow& window = model().ModelWindows[size_t(i)];
            ilstComponents.add(i + 2, window.Name, windowPicture(window.PicturePath));
            if (window.ParentIx < 0) {
                QAction* button = tbrComponents->addAction(ilstComponents.icon(i + 2), QString());
                const QString key = QString::number(i) + QStringLiteral("Win");
                button->setToolTip(window.Name);
                button->setData(key);
                button->setObjectName(key);
                const int buttonIndex = int(m_componentButtons.size()) + 1;
                connect(button, &QAction::triggered, this,
                        [buttonIndex, key] { tbrComponents_ButtonClick(buttonIndex, key); });
                m_componentButtons.push_back(button);
            }
        }
        for (qint16 j = 0; j < model().ModelWindowCount; ++j) {
            const ModelWindow& window = model().ModelWindows[size_t(j)];
            ilstComponents.add(model().ModelWindowCount + 2 + j, window.Name + QStringLiteral("CONFLICT"),
                               windowPicture(window.ConflictPicturePath));
        }
    }
}

void HBEFront1::ToolbarCommand(int bar, int index, const QString& key)
{
    Q_UNUSED(index);
    if (bar == 1) {
        if (key == QLatin1String("Upgrade Memory"))
            mUpgradeMemory_Click();
        if (key == QLatin1String("Reset All"))
            mReset_Click();
        if (key == QLatin1String("Find Part Number"))
            mAddPartNumber_Click();
        if (key == QLatin1String("Pre-Quote"))
            mPrequote_Click();
        if (key == QLatin1String("Help"))
            mContents_Click();
        if (key == QLatin1String("New"))
            mNew_Click();
        if (key == QLatin1String("Open"))
            mOpen_Click();
        if (key == QLatin1String("Save"))
            mSave_Click();
        if (key == QLatin1String("Save As"))
            mSaveAs_Click();
        if (key == QLatin1String("Exit"))
            mExit_Click();
        return;
    }
    if (bar != 2)
        return;
    const FrameCommands& commands = frameCommands();
    if (!commands.keyNotInTree || !commands.addComponentNode)
        return;
    RemoveBackground();
    const int windowIx = KeyWindowIx(key).value_or(-1);
    if (commands.keyNotInTree(key)) {
        commands.addComponentNode(windowIx, key);
        Picture1->update();
    } else {
        const QString name = windowIx >= 0 && windowIx < model().ModelWindowCount ? model().ModelWindows[size_t(windowIx)].Name : key;
        MessageBox::show(name + QStringLiteral(" already added to configuration."),
                         MessageBox::OkOnly | MessageBox::Information, QStringLiteral("Component Not Added"), this);
    }
}

void HBEFront1::configurationItemClicked(int k)
{
    if (k >= 1 && k <= int(m_componentButtons.size()))
        mConfigurationItems_Click(k);
}

void HBEFront1::enableCommands()
{
    const FrameCommands& commands = frameCommands();
    mNew->setEnabled(bool(commands.newConfiguration));
    mOpen->setEnabled(bool(commands.open));
    mSave->setEnabled(bool(commands.save));
    mSaveAs->setEnabled(bool(commands.saveAs));
    mSaveModel->setEnabled(bool(commands.saveModelLayout));
    mPrequote->setEnabled(bool(commands.showPreQuote));
    mUpgradeMemory->setEnabled(bool(commands.showUpgradeMemory));
    mAddPartNumber->setEnabled(bool(commands.showFindPick));
    mConstraint->setEnabled(bool(commands.showConstraints));
    mPrice->setEnabled(bool(commands.showUpdatePrice));
    mUpdateDatabase->setEnabled(bool(commands.updateLayoutDatabase));
    mOptions->setEnabled(bool(commands.showUserOptions));

    const bool components = commands.keyNotInTree && commands.addComponentNode;
    for (QAction* item : mConfigurationItems)
        item->setEnabled(components && !item->text().isEmpty());
    for (QAction* button : m_componentButtons)
        button->setEnabled(components);

    const QHash<QString, bool> tools{
        {QStringLiteral("Upgrade Memory"), bool(commands.showUpgradeMemory)},
        {QStringLiteral("Reset All"), bool(commands.resetAll)},
        {QStringLiteral("Find Part Number"), bool(commands.showFindPick)},
        {QStringLiteral("Pre-Quote"), bool(commands.showPreQuote)},
        {QStringLiteral("New"), bool(commands.newConfiguration)},
        {QStringLiteral("Open"), bool(commands.open)},
        {QStringLiteral("Save"), bool(commands.save)},
        {QStringLiteral("Save As"), bool(commands.saveAs)},
    };
    for (QAction* button : m_toolButtons) {
        if (!button->isSeparator())
            button->setEnabled(tools.value(button->data().toString(), true));
    }
}

QAction* HBEFront1::ToolButton(int bar, const QString& key) const
{
    for (QAction* button : bar == 1 ? m_toolButtons : m_componentButtons) {
        if (!button->isSeparator() && button->data().toString() == key)
            return button;
    }
    return nullptr;
}

int HBEFront1::ToolButtonCountOf(int bar) const
{
    return int(bar == 1 ? m_toolButtons.size() : m_componentButtons.size());
}

void HBEFront1::SetPanelText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 4)
        m_panels[size_t(panel - 1)]->setText(text);
}

QString HBEFront1::PanelText(int panel) const
{
    return panel >= 1 && panel <= 4 ? m_panels[size_t(panel - 1)]->text() : QString();
}

void HBEFront1::RemoveBackground()
{
    clientArea->removeBackground();
}

void HBEFront1::mExit_Click()
{
    if (m_closing || !askToCloseConfiguration())
        return;
    CloseEngine();
    m_closeAsked = true;
    close();
}

bool HBEFront1::askToCloseConfiguration()
{
    // The question's own dialogs yield to the event loop: a second Exit or close request
    // meanwhile waits for this answer.
    if (m_closing)
        return false;
    m_closing = true;
    const bool go = !frameCommands().closeConfiguration || frameCommands().closeConfiguration();
    m_closing = false;
    return go;
}

void HBEFront1::mContents_Click()
{
    QCoreApplication::processEvents();
    // The help viewer of the desktop, or the program's own, would show nothing for a file that
    // is not there: say which file is missing instead.
    if (settings().HelpFile.trimmed().isEmpty()) {
        MessageBox::show(QStringLiteral("No help file is set: the key HelpPath in section Paths of %1 is empty.")
                             .arg(QDir::current().absoluteFilePath(QStringLiteral("vantor.Ini"))),
                         MessageBox::OkOnly | MessageBox::Exclamation, QStringLiteral("Help"), this);
        return;
    }
    const QString file = ResolveDataPath(settings().HelpFile);
    if (!platform::CommonDialog::showHelp(file)) {
        MessageBox::show(QStringLiteral("The help file %1 cannot be found.").arg(QDir::toNativeSeparators(file)),
                         MessageBox::OkOnly | MessageBox::Exclamation, QStringLiteral("Help"), this);
    }
}

void HBEFront1::mAbout_Click()
{
    About::showAbout();
}

void HBEFront1::mHelp_Click() {}

void HBEFront1::mUpgradeMemory_Click()
{
    QDir::setCurrent(settings().StartDir);
    const qint16 systems = FindModelControl(QStringLiteral("Systems"));
    if (systems < 0)
        return;
    if (model().ModelControls[size_t(systems)].PickCount != 0) {
        QCoreApplication::processEvents();
        run(frameCommands().showUpgradeMemory);
    } else {
        MessageBox::show(QStringLiteral("No system is selected."), MessageBox::OkOnly,
                         QStringLiteral("Cannot Upgrade Memory"), this);
    }
}

void HBEFront1::mPrequote_Click()
{
    run(frameCommands().showPreQuote);
}

void HBEFront1::mAddPartNumber_Click()
{
    run(frameCommands().showFindPick);
}

void HBEFront1::mNew_Click()
{
    run(frameCommands().newConfiguration);
}

void HBEFront1::mOpen_Click()
{
    run(frameCommands().open);
}

void HBEFront1::mSave_Click()
{
    run(frameCommands().save);
}

void HBEFront1::mSaveAs_Click()
{
    run(frameCommands().saveAs);
}

void HBEFront1::mReset_Click()
{
    run(frameCommands().resetAll);
}

void HBEFront1::closeEvent(QCloseEvent* event)
{
    // An unsaved configuration is not thrown away without a word: Cancel, or a save that did
    // not complete, keeps the program open.
    if (!m_unloaded && !m_closeAsked && !askToCloseConfiguration()) {
        event->ignore();
        return;
    }
    m_closeAsked = true;
    MDIForm_Unload();
    event->accept();
}

void HBEFront1::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Every other form goes first, the last loaded first.
    for (;;) {
        const QList<QWidget*> forms = Forms::all();
        QWidget* last = nullptr;
        for (qsizetype i = forms.size() - 1; i >= 0 && !last; --i) {
            if (forms.at(i) != this)
                last = forms.at(i);
        }
        if (!last)
            break;
        Forms::unload(last);
    }
    if (session().InDesignMode && session().LayoutChanged) {
        const auto answer = MessageBox::show(QStringLiteral("Do you want to save your changes of the model layout?"),
                                             MessageBox::OkCancel | MessageBox::Question, QString(), this);
        if (answer == MessageBox::Ok)
            run(frameCommands().saveModelLayout);
    }
}

void HBEFront1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void HBEFront1::Form_Resize()
{
    if (!tvwComponents)
        return;
    const int h = pixelsToTwips(lblTreeView->height(), this) + pixelsToTwips(sbarStatus->height(), this)
                  + pixelsToTwips(tbrComponents->height(), this) + pixelsToTwips(tvwComponents->y(), this) + 1000;
    const int frameHeight = pixelsToTwips(height(), this);
    if (frameHeight > h)
        tvwComponents->resize(tvwComponents->width(), std::max(1, twipsToPixels(frameHeight - h, this)));
}

} // namespace core
