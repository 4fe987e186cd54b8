#include "WindowKit.h"

#include "Grabs.h"
#include "LayoutFixture.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmWindow.h"
#include "platform/desktop/PictureButton.h"
#include "core/forms/Startup.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/profile/Profile.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace kit {

namespace {

const char* const SmallModel = R"(# A small catalogue for the window and pick tests.
window Criteria
  place Platform    ctrl7 x=100 y=0 w=2600 h=1100
  place Usage_MO    ctrl7 x=2900 y=0 w=2800 h=1400
  place Options_MA  ctrl8 x=100 y=850 w=4000 h=1200
  place Systems     ctrl3 x=100 y=1900 w=4200 h=550
window Solutions
  place Systems     ctrl8 x=100 y=0 w=5000 h=1500
  place Cases       ctrl7 x=5300 y=0 w=3000 h=1200
window Details
  place Cases       ctrl3 x=100 y=300 w=4000 h=550
control Platform caption=Platform file=platform
  view sName | description
  item DESK  | Desktop
  item TOWER | Big tower
  item MINI  | Mini tower
control Usage_MO caption="Used for" file=usage multiselect=yes
  view sName | description
  item OFFICE | Office work
  item GRAPH  | Graphics
  item MEDIA  | Multimedia
  item SERVER | File server
control Options_MA caption=Options file=options multiselect=yes show-eliminated=yes
  view sName | description
  item CD  | CD-ROM drive
  item SND | Sound card
  item NET | Network card
control Systems caption="System solution" file=systems clears=Usage_MO,Options_MA
  view sName:N | description
  item 50010 | Office system
  item 50030 | Slim system
  item 50050 | Server system
control Cases caption=Cases file=cases
  view sName | description
  item C1 | Small case
  item C2 | Big case
    msgbox "Needs a strong power supply"
    launch "Memory configurator"
requires Systems:50010 Options_MA:CD
excludes Systems:50030 Platform:TOWER
excludes Systems:50050 Cases:C1
)";

struct Product {
    const char* table;
    QList<QPair<QString, QString>> items;
};

// The tap: the program's engine object is replaced by one that records and forwards.
class Tap : public com::DispatchObject<Tap> {
public:
    static const com::DispatchTable<Tap>& dispatchTable()
    {
        static const com::DispatchTable<Tap> table =
            com::DispatchTable<Tap>().method(0x60010000, QStringLiteral("Call"), &Tap::Call);
        return table;
    }
    QString Call(QString command)
    {
        commands.append(command);
        const auto answer = replies.constFind(command);
        if (answer != replies.constEnd())
            return *answer;
        return inner.call(QStringLiteral("Call"), {com::Variant(command)}).toString();
    }
    com::AutoObject inner;
    QStringList commands;
    QHash<QString, QString> replies;
};

Tap* tap = nullptr;
EngineTap tapHandle;

QTableView* viewOf(platform::DataGrid* grid)
{
    return grid ? grid->findChild<QTableView*>() : nullptr;
}

QVariant cellData(platform::DataGrid* grid, int row, int column, int role)
{
    QTableView* view = viewOf(grid);
    if (!view)
        return {};
    return view->model()->data(view->model()->index(row, column), role);
}

} // namespace

bool registerEngine(QString* error)
{
    const QString dir = qEnvironmentVariable("VANTOR_BIN_DIR");
    const QString library = (dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir) + QStringLiteral("/libbrantauto.so");
    if (com::succeeded(com::registerLibrary(library)))
        return true;
    if (error)
        *error = com::lastErrorText();
    return false;
}

QString SmallInstall::password()
{
    return QStringLiteral("small-key");
}

SmallInstall::SmallInstall()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("model/Data"));
    QFile model(path(QStringLiteral("model/small.xmb")));
    if (!model.open(QIODevice::WriteOnly) || model.write(SmallModel) < 0) {
        m_error = QStringLiteral("the model file was not written");
        return;
    }
    model.close();

    LayoutFixture f(path(QStringLiteral("UI.MDB")), password());
    f.window(QStringLiteral("Criteria"), 0, 4, -1);
    f.window(QStringLiteral("Solutions"), 1, 2, -1);
    f.window(QStringLiteral("Details"), 2, 1, 0);
    f.control(0, 0, QStringLiteral("Platform"), QStringLiteral("Platform"), QStringLiteral("ctrl7"), QStringLiteral("SS"), 3,
              1100, QVariant(), 0, 100, 2600);
    f.control(0, 1, QStringLiteral("Usage_MO"), QStringLiteral("Used for"), QStringLiteral("ctrl7"), QStringLiteral("MO"), 4,
              1400, QVariant(), 0, 2900, 2800);
    f.control(0, 2, QStringLiteral("Options_MA"), QStringLiteral("Options"), QStringLiteral("ctrl8"), QStringLiteral("MA"), 3,
              1200, QVariant(), 850, 100, 4000);
    f.control(0, 3, QStringLiteral("Systems"), QStringLiteral("System solution"), QStringLiteral("ctrl3"),
              QStringLiteral("  "), 3, 550, QVariant(), 1900, 100, 4200);
    f.control(1, 0, QStringLiteral("Systems"), QStringLiteral("System solution"), QStringLiteral("ctrl8"),
              QStringLiteral("  "), 3, 1500, QVariant(), 0, 100, 5000);
    f.control(1, 1, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl7"), QStringLiteral("  "), 2, 1200,
              QVariant(), 0, 5300, 3000);
    f.control(2, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl3"), QStringLiteral("  "), 2, 550,
              QVariant(), 300, 100, 4000);
    f.message(0, QStringLiteral("Pick a platform and what the system is for."), 1000, 4300, 3000, 500);
    const Product products[] = {
        {"Platform", {{"DESK", "Desktop"}, {"TOWER", "Big tower"}, {"MINI", "Mini tower"}}},
        {"Usage_MO", {{"OFFICE", "Office work"}, {"GRAPH", "Graphics"}, {"MEDIA", "Multimedia"}, {"SERVER", "File server"}}},
        {"Options_MA", {{"CD", "CD-ROM drive"}, {"SND", "Sound card"}, {"NET", "Network card"}}},
        {"Systems", {{"50010", "Office system"}, {"50030", "Slim system"}, {"50050", "Server system"}}},
        {"Cases", {{"C1", "Small case"}, {"C2", "Big case"}}},
    };
    for (const Product& product : products) {
        const QString table = QString::fromLatin1(product.table);
        f.exec(QStringLiteral("CREATE TABLE %1 (Item_index INTEGER, sName TEXT, description TEXT)")
                   .arg(platform::Database::quoteIdentifier(table)));
        for (int i = 0; i < product.items.size(); ++i)
            f.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(platform::Database::quoteIdentifier(table)),
                   {i + 1, product.items[i].first, product.items[i].second});
    }
    f.exec(QStringLiteral("INSERT INTO ITEM_MESSAGE VALUES (1, 0, 2, 'The slim system takes two cards.')"));
    if (!f.ok()) {
        m_error = f.error();
        return;
    }
    f.close();

    const QString ini = path(QStringLiteral("vantor.INI"));
    const bool written = platform::writeProfileString(QStringLiteral("paths"), QStringLiteral("modelpath"),
                                                      path(QStringLiteral("model/small.xmb")), ini)
                         && platform::writeProfileString(QStringLiteral("paths"), QStringLiteral("DBPath"),
                                                         path(QStringLiteral("UI.MDB")), ini)
                         && platform::writeProfileString(QStringLiteral("paths"), QStringLiteral("progress icon"),
                                                         QString(), ini);
    if (!written)
        m_error = QStringLiteral("the INI file was not written");
}

SmallInstall::~SmallInstall() = default;

bool SmallInstall::setOption(const QString& key, const QString& value)
{
    return platform::writeProfileString(QStringLiteral("options"), key, value, path(QStringLiteral("vantor.INI")));
}

bool SmallInstall::start()
{
    qputenv("VANTOR_INI", QFile::encodeName(path(QStringLiteral("vantor.INI"))));
    qputenv("VANTOR_DB_PASSWORD", password().toUtf8());
    QDir::setCurrent(m_dir.path());
    return core::Main();
}

void stopProgram()
{
    // A test's configuration is not kept: closing asks nothing.
    core::session().ConfigurationSaved = true;
    if (core::HBEFront1* frame = core::HBEFront1::instance())
        frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tapHandle.forget();
    core::ResetProgramState();
    core::frameCommands() = core::FrameCommands();
}

EngineTap& EngineTap::install()
{
    if (tap && core::model().Engine.dispatch() == static_cast<com::IDispatch*>(tap))
        return tapHandle;
    com::Ptr<Tap> object = com::make<Tap>();
    object->inner = core::model().Engine;
    tap = object.get();
    core::model().Engine = com::AutoObject(com::Ptr<com::IDispatch>(object));
    return tapHandle;
}

QStringList EngineTap::commands() const
{
    return tap ? tap->commands : QStringList();
}

void EngineTap::clear()
{
    if (tap)
        tap->commands.clear();
}

void EngineTap::answer(const QString& command, const QString& reply)
{
    if (tap)
        tap->replies.insert(command, reply);
}

void EngineTap::forget()
{
    tap = nullptr;
}

void settle()
{
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

QString screenshot(QWidget* widget, const QString& name)
{
    const QString file = GrabPath(name);
    widget->grab().save(file);
    return file;
}

QImage cellPicture(platform::DataGrid* grid, int row, int column)
{
    return cellData(grid, row, column, platform::DataGridModel::PictureRole).value<QPixmap>().toImage();
}

QFont cellFont(platform::DataGrid* grid, int row, int column)
{
    const QVariant font = cellData(grid, row, column, Qt::FontRole);
    return font.isValid() ? font.value<QFont>() : grid->font();
}

QColor cellForeground(platform::DataGrid* grid, int row, int column)
{
    return cellData(grid, row, column, Qt::ForegroundRole).value<QBrush>().color();
}

QString cellText(platform::DataGrid* grid, int row, int column)
{
    return cellData(grid, row, column, Qt::DisplayRole).toString();
}

bool clickGridRow(platform::DataGrid* grid, int row)
{
    QTableView* view = viewOf(grid);
    if (!view)
        return false;
    const QModelIndex index = view->model()->index(row, 2);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    if (!cell.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    return true;
}

int optionButton(const QString& caption)
{
    core::frmWindow* form = core::frmWindow::loaded();
    for (int b = 1; form && b <= core::frmWindow::loaded()->OptionButtonsUsed; ++b) {
        if (form->Label_Option[size_t(b)]->text() == caption)
            return b;
    }
    return 0;
}

bool clickOption(const QString& caption)
{
    const int b = optionButton(caption);
    if (b == 0)
        return false;
    QTest::mouseClick(core::frmWindow::loaded()->Command_Option[size_t(b)], Qt::LeftButton);
    settle();
    return true;
}

platform::DataGrid* optionGrid(const QString& name)
{
    core::frmWindow* form = core::frmWindow::loaded();
    if (!form || core::session().CurrentWindowIx < 0)
        return nullptr;
    for (int g = 1; g <= core::frmWindow::loaded()->GridsUsed; ++g) {
        platform::DataGrid* grid = form->grdOption[size_t(g)];
        const int c = grid->tagVariant().toInt();
        if (core::model().ModelWindows[size_t(core::session().CurrentWindowIx)].Controls[size_t(c)].Name == name)
            return grid;
    }
    return nullptr;
}

int gridRowOf(platform::DataGrid* grid, const QString& text)
{
    for (int row = 0; grid && row < grid->rows(); ++row) {
        if (cellText(grid, row, 2) == text)
            return row;
    }
    return -1;
}

} // namespace kit
