// The tool windows and the item grids on a real X display with a window manager (Xvfb and
// openbox): they are owned by the main frame and stay above it when the user clicks the frame or
// opens one of its menus, and another program still comes above them. The test starts its own
// display; without Xvfb, openbox, xprop or xdotool it is skipped and says which is missing.

#include "DemoInstall.h"
#include "Grabs.h"
#include "ProgramDriver.h"

#include "core/ProgramStart.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/frmItemGrid.h"
#include "core/model/ProgramState.h"
#include "platform/desktop/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace core;

namespace {

constexpr int SkipCode = 77;
const QStringList Tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop"),
                        QStringLiteral("xdotool"), QStringLiteral("xmessage")};

QString display;

// A program of the display's, run to its end; its standard output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QList<quint64> windowIds(const QString& text)
{
    QList<quint64> ids;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : id.globalMatch(text.section(u'#', 1)))
        ids << match.captured().toULongLong(nullptr, 16);
    return ids;
}

// The managed windows from the bottom of the stack to its top.
QList<quint64> stacking()
{
    return windowIds(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

quint64 activeWindow()
{
    return windowIds(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})).value(0);
}

QString windowProperty(quint64 window, const QString& name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name}).trimmed();
}

quint64 idOf(const QWidget* window)
{
    return quint64(window->winId());
}

// Lets the program and the window manager work until the condition holds.
template <class Condition>
bool waitFor(Condition condition, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        driver::settle();
        QTest::qWait(50);
    }
    return true;
}

// The windows are in the window manager's stack and have stopped moving (it places them after
// they are mapped).
bool managed(const QList<QWidget*>& windows)
{
    const QList<quint64> stack = stacking();
    for (const QWidget* window : windows)
        if (!stack.contains(idOf(window)))
            return false;
    QList<QRect> places;
    for (const QWidget* window : windows)
        places << window->frameGeometry();
    QTest::qWait(200);
    driver::settle();
    for (qsizetype i = 0; i < windows.size(); ++i)
        if (windows.at(i)->frameGeometry() != places.at(i))
            return false;
    return true;
}

// A real click of the pointer, through the display.
void clickAt(const QPoint& global)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// A point of the frame that no other window covers, for a click on the frame itself.
QPoint bareFramePoint(const QWidget* frame, const QList<QWidget*>& others)
{
    const QRect area = frame->geometry();
    for (int y = area.bottom() - 8; y > area.top() + 40; y -= 16) {
        for (int x = area.left() + 8; x < area.right() - 8; x += 16) {
            const QPoint point(x, y);
            bool covered = false;
            for (const QWidget* other : others)
                covered = covered || (other->isVisible() && other->frameGeometry().adjusted(-4, -4, 4, 4).contains(point));
            if (!covered && frame->childAt(frame->mapFromGlobal(point)))
                return point;
        }
    }
    return {};
}

QString names(const QList<QWidget*>& windows)
{
    QStringList list;
    for (const QWidget* window : windows)
        list << window->objectName();
    return list.join(QStringLiteral(", "));
}

} // namespace

class StackingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolWindowsAreOwnedByTheFrame();
    void aClickOnTheFrameLeavesThemAbove();
    void aMenuOfTheFrameLeavesThemAbove();
    void aSecondGridForTheClassLeavesTheFirstInSight();
    void anotherProgramComesAboveThem();
    void aWindowShownTakesTheFocus();

private:
    // Every tool window the frame opens, shown, and the item grid of the system solutions.
    QList<QWidget*> openToolWindows();
    bool frameActiveAfterClick(const QList<QWidget*>& others);
    void checkAboveFrame(const QList<QWidget*>& windows, const QString& after);
    void screenshot(const QString& name);

    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<platform::MessageBoxRecorder> m_boxes;
    QList<QWidget*> m_windows;
};

void StackingTest::initTestCase()
{
    m_temporary = driver::ownTemporaryFolder();
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString error = driver::registerEngine();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_boxes = std::make_unique<platform::MessageBoxRecorder>();
    InstallProgramCommands();
    QVERIFY(driver::startProgram());
    HBEFront1* frame = HBEFront1::instance();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QVERIFY(waitFor([frame] { return stacking().contains(idOf(frame)); }));
    m_windows = openToolWindows();
    QVERIFY(!m_windows.isEmpty());
    QVERIFY2(waitFor([this] { return managed(m_windows); }), qPrintable(names(m_windows)));
    screenshot(QStringLiteral("stacking-open"));
}

void StackingTest::cleanupTestCase()
{
    driver::endProgram();
    m_boxes.reset();
    m_demo.reset();
}

void StackingTest::screenshot(const QString& name)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(GrabPath(name));
}

QList<QWidget*> StackingTest::openToolWindows()
{
    HBEFront1* frame = HBEFront1::instance();
    QList<QWidget*> windows;
    if (!driver::showWindow(driver::windowIndex(QStringLiteral("Solutions"))))
        return {};
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Systems"));
    if (!grid)
        return {};
    windows << grid;
    const struct {
        QAction* command;
        const char* form;
    } tools[] = {{frame->mPrequote, "frmPreQuote"},     {frame->mAddPartNumber, "frmFindPick"},
                 {frame->mConstraint, "frmConstraints"}, {frame->mOptions, "frmUserOptions"},
                 {frame->mPrice, "frmUpdatePrice"}};
    for (const auto& tool : tools) {
        tool.command->trigger();
        driver::settle();
        QWidget* form = Forms::find(QString::fromLatin1(tool.form));
        if (!form || !form->isVisible()) {
            qWarning() << "not shown:" << tool.form;
            return {};
        }
        windows << form;
    }
    return windows;
}

bool StackingTest::frameActiveAfterClick(const QList<QWidget*>& others)
{
    HBEFront1* frame = HBEFront1::instance();
    const QPoint point = bareFramePoint(frame, others);
    if (point.isNull())
        return false;
    clickAt(point);
    return waitFor([frame] { return activeWindow() == idOf(frame); });
}

void StackingTest::checkAboveFrame(const QList<QWidget*>& windows, const QString& after)
{
    const QList<quint64> stack = stacking();
    const qsizetype frameAt = stack.indexOf(idOf(HBEFront1::instance()));
    QVERIFY(frameAt >= 0);
    for (const QWidget* window : windows) {
        const qsizetype at = stack.indexOf(idOf(window));
        QVERIFY2(at > frameAt, qPrintable(QStringLiteral("%1: %2 is at %3 of the stack, the frame at %4")
                                              .arg(after, window->objectName())
                                              .arg(at)
                                              .arg(frameAt)));
    }
}

// Owned windows: transient for the frame (the desktop shows one entry for the program) and never
// kept above every other program.
void StackingTest::toolWindowsAreOwnedByTheFrame()
{
    const QString frameId = QStringLiteral("0x%1").arg(idOf(HBEFront1::instance()), 0, 16);
    QList<QWidget*> windows = m_windows;
    // A product pop-up, shown by a click on a row's cell.
    auto* grid = qobject_cast<frmItemGrid*>(m_windows.first());
    QVERIFY(grid);
    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    const QModelIndex cell = view->model()->index(0, grid->DescriptionCol());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
    driver::settle();
    QWidget* popup = nullptr;
    for (const char* name : {"frmProductSpecifications", "frmOptionIncluded"})
        if (QWidget* form = Forms::find(QString::fromLatin1(name)); form && form->isVisible())
            popup = form;
    QVERIFY(popup);
    QVERIFY(waitFor([popup] { return managed({popup}); }));
    windows << popup;
    screenshot(QStringLiteral("stacking-popup"));
    checkAboveFrame(windows, QStringLiteral("opened"));
    for (const QWidget* window : windows) {
        const QString transient = windowProperty(idOf(window), QStringLiteral("WM_TRANSIENT_FOR"));
        QVERIFY2(transient.endsWith(frameId), qPrintable(window->objectName() + QStringLiteral(": ") + transient));
        const QString state = windowProperty(idOf(window), QStringLiteral("_NET_WM_STATE"));
        QVERIFY2(!state.contains(QLatin1String("_NET_WM_STATE_ABOVE")), qPrintable(window->objectName() + state));
    }
    popup->hide();
    driver::settle();
}

void StackingTest::aClickOnTheFrameLeavesThemAbove()
{
    QVERIFY(frameActiveAfterClick(m_windows));
    screenshot(QStringLiteral("stacking-after-click"));
    checkAboveFrame(m_windows, QStringLiteral("after a click on the frame"));
    for (const QWidget* window : m_windows)
        QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
}

void StackingTest::aMenuOfTheFrameLeavesThemAbove()
{
    HBEFront1* frame = HBEFront1::instance();
    QAction* file = frame->menuBar()->actions().value(0);
    QVERIFY(file && file->menu());
    // The menu bar may lie under a tool window: the frame is clicked where it is bare, and the
    // menu opened from the keyboard.
    QVERIFY(frameActiveAfterClick(m_windows));
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+f")});
    QVERIFY(waitFor([file] { return file->menu()->isVisible(); }));
    screenshot(QStringLiteral("stacking-menu"));
    checkAboveFrame(m_windows, QStringLiteral("with the File menu open"));
    file->menu()->hide();
    driver::settle();
    checkAboveFrame(m_windows, QStringLiteral("after the File menu"));
}

// Each press of the drop button opens another grid for the class; the first stays in sight.
void StackingTest::aSecondGridForTheClassLeavesTheFirstInSight()
{
    auto* first = qobject_cast<frmItemGrid*>(m_windows.first());
    QVERIFY(first);
    frmItemGrid* second = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(waitFor([second] { return managed({second}); }));
    QVERIFY(waitFor([first, second] { return first->frameGeometry() != second->frameGeometry(); }));
    QVERIFY2(!second->frameGeometry().contains(first->frameGeometry()),
             qPrintable(QStringLiteral("the first grid at %1,%2 lies under the second at %3,%4")
                            .arg(first->x()).arg(first->y()).arg(second->x()).arg(second->y())));
    QList<QWidget*> windows = m_windows;
    windows << second;
    QVERIFY(frameActiveAfterClick(windows));
    screenshot(QStringLiteral("stacking-two-grids"));
    checkAboveFrame(windows, QStringLiteral("two grids, after a click on the frame"));
    second->close();
    driver::settle();
}

void StackingTest::anotherProgramComesAboveThem()
{
    const QList<quint64> before = stacking();
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+0+0"),
                                             QStringLiteral("Another program")});
    QVERIFY(other.waitForStarted());
    quint64 otherId = 0;
    QVERIFY(waitFor([&] {
        for (quint64 id : stacking())
            if (!before.contains(id))
                otherId = id;
        return otherId != 0;
    }));
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherId)});
    QVERIFY(waitFor([otherId] { return activeWindow() == otherId; }));
    screenshot(QStringLiteral("stacking-other-program"));
    const QList<quint64> stack = stacking();
    for (const QWidget* window : m_windows)
        QVERIFY2(stack.indexOf(idOf(window)) < stack.indexOf(otherId), qPrintable(window->objectName()));
    other.kill();
    other.waitForFinished();
}

// A window the user opens is the one that takes the keys: the window manager gives an owned tool
// window no focus of its own. A product pop-up that gives the focus up goes.
void StackingTest::aWindowShownTakesTheFocus()
{
    QVERIFY(frameActiveAfterClick(m_windows));
    QPointer<frmItemGrid> grid = driver::pressDrop(QStringLiteral("Systems"));
    QVERIFY(grid);
    QVERIFY(waitFor([grid] { return managed({grid}); }));
    QVERIFY2(waitFor([grid] { return activeWindow() == idOf(grid); }), "the new item grid has not the focus");

    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    const QModelIndex cell = view->model()->index(0, grid->DescriptionCol());
    clickAt(view->viewport()->mapToGlobal(view->visualRect(cell).center()));
    QPointer<QWidget> popup;
    QVERIFY2(waitFor([&popup] {
                 for (const char* name : {"frmProductSpecifications", "frmOptionIncluded"})
                     if (QWidget* form = Forms::find(QString::fromLatin1(name)); form && form->isVisible())
                         popup = form;
                 return popup && activeWindow() == idOf(popup);
             }),
             "the product pop-up has not the focus");
    QList<QWidget*> windows = m_windows;
    windows << grid << popup;
    QVERIFY(frameActiveAfterClick(windows));
    QVERIFY2(waitFor([popup] { return !popup || !popup->isVisible(); }), "the pop-up stays after it lost the focus");
    grid->close();
    driver::settle();

    // A tool window opened again after it was closed.
    QWidget* prequote = Forms::find(QStringLiteral("frmPreQuote"));
    QVERIFY(prequote);
    prequote->close();
    driver::settle();
    m_windows.removeAll(prequote);
    HBEFront1::instance()->mPrequote->trigger();
    driver::settle();
    QWidget* again = Forms::find(QStringLiteral("frmPreQuote"));
    QVERIFY(again && again->isVisible());
    QVERIFY2(waitFor([again] { return activeWindow() == idOf(again); }), "the pre-quote opened again has not the focus");
}

// The test's own display: Xvfb on a free number, openbox managing it.
int main(int argc, char* argv[])
{
    for (const QString& tool : Tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("SKIP: %s is not installed (scripts/setup installs it); the stacking of windows needs a "
                        "display with a window manager\n",
                        qPrintable(tool));
            return SkipCode;
        }
    }
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    QByteArray number;
    QDeadlineTimer serverDeadline(15000);
    while (!number.contains('\n') && !serverDeadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        std::printf("FAIL: Xvfb did not start: %s\n", server.readAllStandardError().constData());
        return 1;
    }
    display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QProcess manager;
    manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QDeadlineTimer managerDeadline(15000);
    while (!run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"))) {
        if (managerDeadline.hasExpired() || manager.state() == QProcess::NotRunning) {
            std::printf("FAIL: openbox did not start on %s\n", qPrintable(display));
            server.kill();
            server.waitForFinished();
            return 1;
        }
        QThread::msleep(50);
    }

    int result = 0;
    {
        QApplication app(argc, argv);
        StackingTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    manager.terminate();
    if (!manager.waitForFinished(5000))
        manager.kill();
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    return result;
}

#include "tst_stacking.moc"
