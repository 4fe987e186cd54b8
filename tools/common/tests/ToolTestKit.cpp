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
    if (!com::succeeded(com::registerLibrary(engine)))
        m_error = com::lastErrorText();
}

DemoProgram::~DemoProgram()
{
    stop();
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::ResetProgramState();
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
}

QString screenshot(QWidget* widget, const QString& name)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vantor-") + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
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
