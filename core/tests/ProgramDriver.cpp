#include "ProgramDriver.h"

#include "Grabs.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/forms/Startup.h"
#include "core/forms/frmItemGrid.h"
#include "core/forms/frmWindow.h"
#include "core/model/EngineCommands.h"
#include "core/model/EngineReplies.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/desktop/PictureButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace driver {

namespace {

// The tap's dispatch object: every Call is recorded, passed on and its reply filtered.
class TapObject : public com::DispatchObject<TapObject> {
public:
    static const com::DispatchTable<TapObject>& dispatchTable()
    {
        static const com::DispatchTable<TapObject> table =
            com::DispatchTable<TapObject>().method(0x60010000, QStringLiteral("Call"), &TapObject::Call);
        return table;
    }

    QString Call(QString command)
    {
        log << command;
        QString reply;
        if (!heldBack || !heldBack(command))
            reply = real.call(QStringLiteral("Call"), {com::Variant(command)}).toString();
        return filter ? filter(command, reply) : reply;
    }

    com::AutoObject real;
    QStringList log;
    EngineTap::Filter filter;
    std::function<bool(const QString&)> heldBack;
};

com::Ptr<TapObject> activeTap;

} // namespace

std::unique_ptr<QTemporaryDir> ownTemporaryFolder()
{
    auto folder = std::make_unique<QTemporaryDir>();
    if (folder->isValid())
        qputenv("TMPDIR", QFile::encodeName(folder->path()));
    return folder;
}

QString registerEngine()
{
    const QString dir = qEnvironmentVariable("VANTOR_BIN_DIR");
    const QString engine = (dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir) + QStringLiteral("/libbrantauto.so");
    return com::succeeded(com::registerLibrary(engine)) ? QString() : com::lastErrorText();
}

bool startProgram()
{
    if (!Main())
        return false;
    settle();
    return HBEFront1::instance() != nullptr;
}

void endProgram()
{
    // A test's configuration is not kept: Exit asks nothing.
    session().ConfigurationSaved = true;
    if (HBEFront1* frame = HBEFront1::instance())
        frame->mExit_Click();
    settle();
    ResetProgramState();
}

qint16 windowIndex(const QString& name)
{
    for (qint16 w = 0; w < model().ModelWindowCount; ++w) {
        if (model().ModelWindows[size_t(w)].Name == name)
            return w;
    }
    return -1;
}

qint16 controlIndex(qint16 w, const QString& name)
{
    if (w < 0 || w >= model().ModelWindowCount)
        return -1;
    const ModelWindow& window = model().ModelWindows[size_t(w)];
    for (qint16 c = 0; c < window.ControlCount; ++c) {
        if (window.Controls[size_t(c)].Name == name)
            return c;
    }
    return -1;
}

bool showWindow(qint16 w)
{
    HBEFront1* frame = HBEFront1::instance();
    if (!frame || w < 0 || w >= model().ModelWindowCount)
        return false;
    const QString key = QString::number(w) + QStringLiteral("Win");
    // A window already in the tree is shown through its node, as a user would.
    if (model().ModelWindows[size_t(w)].ParentIx < 0 && !frame->tvwComponents->node(key)) {
        QAction* button = frame->ToolButton(2, key);
        if (!button)
            return false;
        button->trigger();
    } else if (QTreeWidgetItem* node = frame->tvwComponents->node(key)) {
        tvwComponents_NodeClick(node);
    }
    settle();
    return session().CurrentWindowIx == w;
}

bool clickOption(const QString& name, const QString& caption)
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return false;
    for (int b = 1; b <= core::frmWindow::loaded()->OptionButtonsUsed; ++b) {
        const QString tag = form->Command_Option[size_t(b)]->property("Tag").toString();
        if (TabField(1, tag) == name && form->Label_Option[size_t(b)]->text() == caption) {
            QTest::mouseClick(form->Command_Option[size_t(b)], Qt::LeftButton);
            settle();
            return true;
        }
    }
    return false;
}

frmItemGrid* pressDrop(const QString& name)
{
    frmWindow* form = frmWindow::loaded();
    const qint16 c = controlIndex(session().CurrentWindowIx, name);
    if (!form || c < 0)
        return nullptr;
    for (int d = 1; d <= core::frmWindow::loaded()->DropsUsed; ++d) {
        if (RoundToInt16(TextNum(form->Command_Drop[size_t(d)]->property("Tag").toString())) == c) {
            const qint16 before = formState().ItemGridCount;
            QTest::mouseClick(form->Command_Drop[size_t(d)], Qt::LeftButton);
            settle();
            if (formState().ItemGridCount != before + 1)
                return nullptr;
            return qobject_cast<frmItemGrid*>(formState().ItemGridForms[size_t(formState().ItemGridCount)].data());
        }
    }
    return nullptr;
}

QList<frmItemGrid*> openItemGrids()
{
    QList<frmItemGrid*> grids;
    for (QWidget* form : Forms::all()) {
        if (auto* grid = qobject_cast<frmItemGrid*>(form))
            grids << grid;
    }
    return grids;
}

QTableView* viewOf(platform::DataGrid* grid)
{
    return grid->findChild<QTableView*>();
}

bool clickRowButton(platform::DataGrid* grid, int row)
{
    QTableView* view = viewOf(grid);
    const QModelIndex index = view->model()->index(row, 0);
    if (!index.isValid())
        return false;
    view->scrollTo(index);
    settle();
    const QRect cell = view->visualRect(index);
    if (!cell.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    return true;
}

QImage cellPicture(platform::DataGrid* grid, int row, int column)
{
    QTableView* view = viewOf(grid);
    return view->model()
        ->data(view->model()->index(row, column), platform::DataGridModel::PictureRole)
        .value<QPixmap>()
        .toImage();
}

bool cellItalic(platform::DataGrid* grid, int row, int column)
{
    QTableView* view = viewOf(grid);
    return view->model()->data(view->model()->index(row, column), Qt::FontRole).value<QFont>().italic();
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString screenshot(QWidget* widget, const QString& name)
{
    const QString path = GrabPath(name);
    widget->grab().save(path);
    return path;
}

QString engine(const QString& command)
{
    return CallEngine(command);
}

QList<QPair<qint16, qint16>> engineOffer(const QString& name)
{
    QList<QPair<qint16, qint16>> offer;
    const QString reply = CallEngine(QStringLiteral("BEviewItemsGet ") + name + QStringLiteral(" 0 32000"));
    for (const QString& line : ReplyLines(reply))
        offer << qMakePair(RoundToInt16(TextNum(TabField(1, line))), RoundToInt16(TextNum(TabField(2, line))));
    return offer;
}

EngineTap::EngineTap() : m_real(model().Engine)
{
    activeTap = com::make<TapObject>();
    activeTap->real = m_real;
    model().Engine = com::AutoObject(com::Ptr<com::IDispatch>(activeTap));
}

EngineTap::~EngineTap()
{
    model().Engine = m_real;
    activeTap = nullptr;
}

QStringList EngineTap::commands() const
{
    return activeTap ? activeTap->log : QStringList();
}

QStringList EngineTap::commands(const QString& word) const
{
    QStringList matching;
    for (const QString& command : commands()) {
        if (command.startsWith(word))
            matching << command;
    }
    return matching;
}

void EngineTap::clear()
{
    if (activeTap)
        activeTap->log.clear();
}

void EngineTap::setHeldBack(std::function<bool(const QString& command)> heldBack)
{
    if (activeTap)
        activeTap->heldBack = std::move(heldBack);
}

void EngineTap::setFilter(Filter filter)
{
    if (activeTap)
        activeTap->filter = std::move(filter);
}

} // namespace driver
