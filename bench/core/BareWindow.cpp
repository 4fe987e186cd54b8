// The yardstick of the start-up benchmark: the least a Qt Widgets program of this kind shows at
// start, with nothing of its own to read. A main window covering the screen with a menu bar, two
// tool bars of icon buttons, a tree and a status bar with four panels, then the event loop.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace {

void addMenu(QMenuBar* bar, const QString& title, const QStringList& entries)
{
    QMenu* menu = bar->addMenu(title);
    for (const QString& entry : entries) {
        if (entry.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(entry);
    }
}

QToolBar* addToolBar(QMainWindow* window, const QList<QStyle::StandardPixmap>& icons)
{
    auto* bar = new QToolBar(window);
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    for (const QStyle::StandardPixmap icon : icons)
        bar->addAction(window->style()->standardIcon(icon), QString());
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));

    addMenu(window.menuBar(), QStringLiteral("&File"),
            {QStringLiteral("&New"), QStringLiteral("&Open"), QString(), QStringLiteral("&Save"),
             QStringLiteral("Save &As"), QString(), QStringLiteral("E&xit")});
    addMenu(window.menuBar(), QStringLiteral("&View"), {QStringLiteral("&First"), QStringLiteral("&Second")});
    addMenu(window.menuBar(), QStringLiteral("&Tools"),
            {QStringLiteral("&Find"), QStringLiteral("&Summary"), QStringLiteral("&Options")});
    addMenu(window.menuBar(), QStringLiteral("&Help"), {QStringLiteral("&Contents"), QStringLiteral("&About")});

    addToolBar(&window, {QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon, QStyle::SP_DialogSaveButton,
                         QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogInfoView,
                         QStyle::SP_MessageBoxQuestion});
    window.addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(&window, {QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon, QStyle::SP_DriveCDIcon,
                         QStyle::SP_DesktopIcon, QStyle::SP_TrashIcon, QStyle::SP_DirHomeIcon});

    auto* tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Root")});
    root->setIcon(0, window.style()->standardIcon(QStyle::SP_DirIcon));
    root->setExpanded(true);
    window.setCentralWidget(tree);

    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(window.statusBar());
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i == 0) {
            window.statusBar()->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(220);
            window.statusBar()->addPermanentWidget(panel);
        }
    }

    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
