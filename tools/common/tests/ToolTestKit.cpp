#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/HBEFront1.h"
#include "core/forms/Startup.h"
#include "core/model/EngineCommands.h"
#include "core/model/EngineReplies.h"
#include "core/model/LayoutLoader.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/tests/DemoInstall.h"
#include "core/tests/ProgramDriver.h"
#include "platform/com/Registry.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/profile/AtomicFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace toolkit {

DemoProgram::DemoProgram() : m_install(std::make_unique<DemoInstall>())
{
    if (!m_install->ok()) {
        m_error = m_install->error();
        return;
    }
    const QString engine = DemoInstall::binDir() + QStringLiteral("/libbrantauto.so");
    if (!com::succeeded(com::registerLibrary(engine))) {
        m_error = com::lastErrorText();
        return;
    }
    qputenv("WINDIR", QFile::encodeName(m_install->path(QStringLiteral("windows"))));
    // The program's default font, so the windows measure what the user sees.
    platform::installFontSubstitutes();
    // Made now, before a test points the temporary folder at a folder of its own.
    lookFolder();
}

DemoProgram::~DemoProgram()
{
    stop();
    qunsetenv("WINDIR");
}

QString DemoProgram::path(const QString& name) const
{
    return m_install->path(name);
}

bool DemoProgram::start()
{
    core::ResetProgramState();
    return core::Main();
}

void DemoProgram::stop()
{
    core::session().ConfigurationSaved = true; // a test's configuration is not kept: Exit asks nothing
    if (core::HBEFront1* frame = core::HBEFront1::instance())
        frame->mExit_Click();
    settle();
    core::ResetProgramState();
    QDir::setCurrent(m_install->dir());
}

qint16 itemNumber(const QString& control, const QVariant& partNo)
{
    if (!core::model().LayoutDb || !core::model().LayoutDb->checkTable(control))
        return 0;
    const platform::Recordset rows = core::model().LayoutDb->query(
        QStringLiteral("SELECT Item_index FROM ") + platform::Database::quoteIdentifier(control)
            + QStringLiteral(" WHERE sName = ?"),
        {partNo});
    return rows.isValid() && rows.recordCount() > 0 ? qint16(rows.valueAt(0, 0).toInt()) : qint16(0);
}

bool pick(const QString& control, const QVariant& partNo, const QString& text)
{
    qint16 w = 0, c = 0;
    const qint16 item = itemNumber(control, partNo);
    if (item == 0 || !core::FindWindowControl(control, w, c))
        return false;
    const core::PickSession picking;
    if (!picking.started())
        return false;
    core::InsertPick(control + u' ' + core::NumText(qint64(item)));
    core::PickItem(w, c, item, text.isEmpty() ? partNo.toString() : text);
    return true;
}

int engineState(const QString& control, const QVariant& partNo)
{
    qint16 state = -1;
    core::ReadItemState(core::CallEngine(core::ItemStateCommand(control, itemNumber(control, partNo))), &state);
    return state;
}

namespace {

QModelIndex indexOf(platform::DataGrid* grid, int row, int column)
{
    QTableView* view = driver::viewOf(grid);
    return view ? view->model()->index(row, column) : QModelIndex();
}

} // namespace

QString cell(platform::DataGrid* grid, int row, int column)
{
    return indexOf(grid, row, column).data(Qt::EditRole).toString();
}

QString shown(platform::DataGrid* grid, int row, int column)
{
    return indexOf(grid, row, column).data(Qt::DisplayRole).toString();
}

QImage cellPicture(platform::DataGrid* grid, int row, int column)
{
    return indexOf(grid, row, column).data(platform::DataGridModel::PictureRole).value<QPixmap>().toImage();
}

bool cellBold(platform::DataGrid* grid, int row, int column)
{
    const QVariant font = indexOf(grid, row, column).data(Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

bool clickCell(platform::DataGrid* grid, int row, int column)
{
    QTableView* view = driver::viewOf(grid);
    if (!view)
        return false;
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    settle();
    const QRect rect = view->visualRect(index);
    if (!rect.isValid())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
    return true;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString checkResize(QWidget* window, const QList<Follower>& followers)
{
    const QSize opened = window->size();
    QList<QSize> before;
    for (const Follower& follower : followers)
        before << follower.widget->size();
    const QSize grow(120, 90);
    window->resize(opened + grow);
    settle();
    if (window->size() != opened + grow)
        return QStringLiteral("the window stays %1 x %2").arg(window->width()).arg(window->height());
    for (int i = 0; i < followers.size(); ++i) {
        const Follower& follower = followers[i];
        const QSize expected(before[i].width() + (follower.wider ? grow.width() : 0),
                             before[i].height() + (follower.taller ? grow.height() : 0));
        if (follower.widget->size() != expected)
            return QStringLiteral("%1 is %2 x %3, not %4 x %5")
                .arg(follower.widget->objectName())
                .arg(follower.widget->width())
                .arg(follower.widget->height())
                .arg(expected.width())
                .arg(expected.height());
        if (!window->rect().contains(follower.widget->geometry()))
            return QStringLiteral("%1 leaves the window").arg(follower.widget->objectName());
    }
    window->resize(opened - grow);
    settle();
    if (window->width() < opened.width() || window->height() < opened.height())
        return QStringLiteral("the window shrinks to %1 x %2").arg(window->width()).arg(window->height());
    return QString();
}

QString lookFolder()
{
    static const QString folder = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/vantor-looks-XXXXXX"));
        if (!made.isValid())
            return QString();
        made.setAutoRemove(false);
        qInfo("Pictures and prints to look at: %s", qPrintable(made.path()));
        return made.path();
    }();
    return folder;
}

QString screenshot(QWidget* widget, const QString& name)
{
    if (lookFolder().isEmpty())
        return QString();
    const QString path = QDir(lookFolder()).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

QString keepForLooking(const QString& file, const QString& name)
{
    if (lookFolder().isEmpty())
        return QString();
    const QString path = QDir(lookFolder()).filePath(name);
    QFile::remove(path);
    return QFile::copy(file, path) ? path : QString();
}

DesktopScreen::DesktopScreen() : m_dir(std::make_unique<QTemporaryDir>())
{
    const QString config = m_dir->filePath(QStringLiteral("screen.json"));
    const QByteArray screens = R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    if (m_dir->isValid() && platform::writeFileAtomically(config, screens)
        && qgetenv("QT_QPA_PLATFORM") == QByteArrayLiteral("offscreen"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
}

DesktopScreen::~DesktopScreen() = default;

Dialogs::Dialogs()
{
    platform::CommonDialog::Handler handler;
    handler.print = [this](const platform::CommonDialog::PrintRequest& request) {
        m_printFlags << request.flags;
        if (m_asOffered)
            return true;
        if (m_pdf.isEmpty())
            return false;
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(m_pdf);
        return true;
    };
    handler.file = [this](const platform::CommonDialog::FileRequest& request) {
        m_fileRequests << request;
        return m_files.isEmpty() ? QString() : m_files.takeFirst();
    };
    handler.color = [](const platform::CommonDialog::ColorRequest&) { return QColor(); };
    handler.help = [](const QString&) { return true; };
    platform::CommonDialog::setHandler(std::move(handler));
}

Dialogs::~Dialogs()
{
    platform::CommonDialog::setHandler({});
}

} // namespace toolkit
