#include "tools/prequote/frmPreQuote.h"

#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ModelEvents.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/forms/frmWindow.h"
#include "platform/database/Database.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/MessageLoop.h"
#include "platform/printer/PrintJob.h"
#include "platform/printer/Printer.h"
#include "platform/profile/AtomicFile.h"
#include "tools/common/PickList.h"
#include "tools/common/ToolSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>

#include <cmath>
#include <limits>

namespace tools {

using platform::CommonDialog;
using platform::DataGrid;
using platform::DataGridColumn;
using platform::MessageBox;
using platform::Printer;
using platform::twipsToPixels;

namespace {

constexpr int DesignLeft = 1830, DesignTop = 5640, DesignWidth = 9885, DesignHeight = 1845;
constexpr quint32 Silver = 0x00C0C0C0;

// A priced product class: its selection type does not sort above two blanks.
bool isPriced(const core::ModelControl& control)
{
    return control.SelectionType.compare(QLatin1String("  ")) <= 0;
}

// The pick a row names through its two keys, or null when they no longer name one.
core::Pick* rowPick(qint16 m, qint16 position)
{
    if (m < 0 || m >= core::model().ModelControlCount || size_t(m) >= core::model().ModelControls.size())
        return nullptr;
    core::ModelControl& control = core::model().ModelControls[size_t(m)];
    if (position < 0 || position >= control.PickCount || size_t(position) >= control.Picks.size())
        return nullptr;
    return &control.Picks[size_t(position)];
}

// A field of the export as a spreadsheet reads it (RFC 4180): one that holds a comma or a line
// break is put in double quotes, its own quotes doubled. Every other field stands as it is, so
// such lines read as they always have.
QString csvField(const QString& value)
{
    if (!value.contains(u',') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString& lastExportFolder()
{
    static QString folder;
    return folder;
}

// The export dialog opens where the last export went, else beside the configuration file,
// else in the folder the program started in.
QString exportFolder()
{
    if (!lastExportFolder().isEmpty() && QFileInfo(lastExportFolder()).isDir())
        return lastExportFolder();
    const QString configuration = ConfigurationFolder();
    if (!configuration.isEmpty() && QFileInfo(configuration).isDir())
        return configuration;
    return core::settings().StartDir;
}

} // namespace

frmPreQuote::frmPreQuote(QWidget* parent) : ToolWindow(parent, 900)
{
    auto* client = new QWidget(this);
    setCentralWidget(client);
    const ToolWindowParts parts = MakeToolWindow(this, QStringLiteral("frmPreQuote"), QStringLiteral("Pre Quote"),
                                                 client, QRect(-30, 0, 9915, 1770));
    SSFormFX1 = parts.caption;
    SSDBGrid1 = parts.grid;
    setFittedGrid(SSDBGrid1);
    Export = addMenuCommand(QStringLiteral("Export"));
    Print = addMenuCommand(QStringLiteral("Print"));
    connect(Export, &QAction::triggered, this, &frmPreQuote::Export_Click);
    connect(Print, &QAction::triggered, this, &frmPreQuote::Print_Click);

    makeStyleSets();
    addColumns();
    connect(SSDBGrid1, &DataGrid::keyPressed, this, &frmPreQuote::SSDBGrid1_KeyPress);
    connect(SSDBGrid1, &DataGrid::rowLoaded, this, &frmPreQuote::SSDBGrid1_RowLoaded);
    connect(SSDBGrid1, &DataGrid::buttonClicked, this, [this](int) { SSDBGrid1_BtnClick(); });

    placeTwips(DesignLeft, DesignTop, DesignWidth, DesignHeight);
}

frmPreQuote::~frmPreQuote() = default;

void frmPreQuote::makeStyleSets()
{
    AddPickStyleSets(SSDBGrid1);
    platform::StyleSet& bottom = SSDBGrid1->addStyleSet(QStringLiteral("Bottom"));
    bottom.backColor = Silver;
    bottom.font = FormFont(true);
    SSDBGrid1->addStyleSet(QStringLiteral("BoldText")).font = FormFont(true);
    SSDBGrid1->addStyleSet(QStringLiteral("Active"));
}

void frmPreQuote::addColumns()
{
    AddPickListColumns(SSDBGrid1,
                       {{"ControlIx", "ControlIx", 3200, false},
                        {"ItemIx", "ItemIx", 3200, false},
                        {"State", "", 635, true},
                        {"Manufacturer ", "Manufacturer ", 2752, true},
                        {"Manufacturer part no", "Manufacturer part no", 3545, true},
                        {"HB part no", "HB part no", 2090, true},
                        {"Description", "Description", 3200, true},
                        // Shown as held, so that 2.5 reads 2.5 as the line total and the export use it.
                        {"Quantity", "Qty", 873, true, DataGridColumn::AlignRight},
                        {"Price", "Price", 1984, true, DataGridColumn::AlignRight, "currency"},
                        {"Total", "Total", 1799, true, DataGridColumn::AlignRight, "currency"}},
                       ColState);
    SSDBGrid1->column(ColQuantity)->setLocked(false);
}

void frmPreQuote::Form_Load()
{
    // Refilled at its step of the refresh after every pick.
    joinRefresh([this] { AddRowsToGrid(); });
    AddRowsToGrid();
    GrowToGrid(this, SSDBGrid1, 8);
}

void frmPreQuote::AddRowsToGrid()
{
    while (SSDBGrid1->rows() != 0)
        SSDBGrid1->removeItem(0);
    show();

    double grandTotal = 0;
    for (qint16 j = 0; j < core::model().ModelControlCount && size_t(j) < core::model().ModelControls.size(); ++j) {
        const core::ModelControl& control = core::model().ModelControls[size_t(j)];
        if (!isPriced(control))
            continue;
        // The class's name is its product table's: it must name a table of the database.
        const bool table = core::model().LayoutDb && core::model().LayoutDb->checkTable(control.Name);
        for (qint16 i = 0; i < control.PickCount && size_t(i) < control.Picks.size(); ++i) {
            const core::Pick& pick = control.Picks[size_t(i)];
            if (!pick.Selected)
                continue;
            // A product missing from its table, or a Null in it, leaves its fields empty.
            platform::Recordset product;
            if (table) {
                product = core::model().LayoutDb->query(
                    QStringLiteral("SELECT VENDOR_NAME, Manufacturer_Part_No, sName, description, Your_Cost FROM ")
                        + platform::Database::quoteIdentifier(control.Name) + QStringLiteral(" WHERE Item_index = ?"),
                    {int(pick.ItemIx)});
            }
            const auto field = [&product](int index) {
                return product.isValid() && product.recordCount() > 0 ? product.valueAt(0, index) : QVariant();
            };
            const QVariant cost = field(4);
            double lineTotal = 0;
            if (IsNumericValue(cost)) {
                lineTotal = pick.Quantity * NumberOf(cost);
                grandTotal += lineTotal;
            }
            SSDBGrid1->addItem(JoinRow(*SSDBGrid1, {core::NumText(qint64(j)), core::NumText(qint64(i)), QString(),
                                                    FieldText(field(0)), FieldText(field(1)), NumFieldText(field(2)),
                                                    FieldText(field(3)), core::NumText(qint64(pick.Quantity)),
                                                    NumFieldText(cost), core::NumText(lineTotal)}));
        }
    }
    QStringList bottom(8);
    bottom << QStringLiteral("Grand Total") << core::NumText(grandTotal);
    SSDBGrid1->addItem(JoinRow(*SSDBGrid1, bottom));
    // A long description shows whole in its column.
    WidenColumnsToContent(SSDBGrid1);
    SSFormFX1->setSetting(6, true);
}

void frmPreQuote::AddGrandTotal()
{
    SSDBGrid1->setRedraw(false);
    const int current = SSDBGrid1->row();
    const int last = SSDBGrid1->rows() - 1;
    double sum = 0;
    for (int r = 0; r < last; ++r) {
        const QVariant total = SSDBGrid1->column(ColTotal)->cellValue(r);
        if (IsNumericValue(total))
            sum += NumberOf(total);
    }
    SSDBGrid1->setRow(last);
    SSDBGrid1->column(ColTotal)->setValue(core::NumText(sum));
    SSDBGrid1->commitRow();
    SSDBGrid1->setRow(current);
    SSDBGrid1->setCol(ColQuantity);
    SSDBGrid1->setRedraw(true);
    SSFormFX1->setSetting(6, true);
}

void frmPreQuote::SSDBGrid1_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    const int row = SSDBGrid1->row();
    // Only the quantity cell takes typing: Enter elsewhere (or on the grand-total row) is no entry.
    if (row < 0 || row + 1 >= SSDBGrid1->rows() || SSDBGrid1->col() != ColQuantity)
        return;
    const QVariant active = SSDBGrid1->activeCellValue();
    if (!IsNumericValue(active))
        return;
    const double value = NumberOf(active);
    SSDBGrid1->column(ColQuantity)->setValue(core::NumText(value));

    core::Pick* pick = rowPick(KeyOf(SSDBGrid1->column(ColControlIx)->value()),
                               KeyOf(SSDBGrid1->column(ColItemIx)->value()));
    if (!pick) {
        MessageBox::show(QStringLiteral("The item of this row is no longer in the configuration."),
                         MessageBox::Critical, QString(), this);
        return;
    }
    const qint64 quantity = core::RoundHalfEven(value);
    if (quantity < std::numeric_limits<qint32>::min() || quantity > std::numeric_limits<qint32>::max()) {
        MessageBox::show(QStringLiteral("Overflow: the quantity ") + core::NumText(value).trimmed()
                             + QStringLiteral(" is too large."),
                         MessageBox::Critical, QString(), this);
        return;
    }
    pick->Quantity = qint32(quantity);
    // The quantity is saved with the configuration: a change is a change to save.
    core::session().ConfigurationSaved = false;
    if (IsNumericValue(SSDBGrid1->column(ColQuantity)->value())) {
        const double price = core::TextNum(SSDBGrid1->column(ColPrice)->value().toString());
        SSDBGrid1->column(ColTotal)->setValue(core::NumText(value * price));
    }
    QPointer<frmPreQuote> alive(this);
    platform::YieldToMessageLoop();
    if (alive)
        AddGrandTotal();
}

void frmPreQuote::SSDBGrid1_RowLoaded(const QVariant& bookmark)
{
    const QVariant controlIx = SSDBGrid1->column(ColControlIx)->cellValue(bookmark);
    if (IsNumericValue(controlIx)) {
        const core::Pick* pick = rowPick(KeyOf(controlIx), KeyOf(SSDBGrid1->column(ColItemIx)->cellValue(bookmark)));
        if (pick)
            ShowPickState(SSDBGrid1, ColState, *pick);
        return;
    }
    if (SSDBGrid1->rowOfBookmark(bookmark) != SSDBGrid1->rows() - 1)
        return;
    for (int c = ColControlIx; c < ColTotal; ++c)
        SSDBGrid1->column(c)->setCellStyleSet(QStringLiteral("Bottom"));
    SSDBGrid1->column(ColTotal)->setCellStyleSet(QStringLiteral("BoldText"));
}

void frmPreQuote::SSDBGrid1_BtnClick()
{
    const int row = SSDBGrid1->row();
    if (row < 0 || SSDBGrid1->rows() == row + 1)
        return;
    const qint16 m = KeyOf(SSDBGrid1->column(ColControlIx)->value());
    const core::Pick* pick = rowPick(m, KeyOf(SSDBGrid1->column(ColItemIx)->value()));
    if (!pick)
        return;
    const qint16 item = pick->ItemIx;
    const QString name = core::model().ModelControls[size_t(m)].Name;
    // No second pick meanwhile.
    if (core::PickOrBuildRunning())
        return;
    qint16 w = 0, c = 0;
    if (!core::FindWindowControl(name, w, c)) {
        core::SetStatusText(QString());
        MessageBox::show(QStringLiteral("Error! Control name not found :") + name, MessageBox::OkOnly, QString(), this);
        return;
    }
    PickAgain(w, c, item, SSFormFX1);
}

void frmPreQuote::Print_Click()
{
    if (SSDBGrid1->rows() <= 1) {
        MessageBox::show(QStringLiteral("Nothing to print"), MessageBox::OkOnly, QString(), this);
        return;
    }
    core::SetStatusText(QStringLiteral("Printing"));
    platform::PrintJob job(QStringLiteral("PreQuote"), ConfigurationFolder());
    if (!job.choose(CommonDialog::HidePrintToFile, this)) {
        core::SetStatusText(QStringLiteral(" "));
        return;
    }

    // A failing step does not stop the rest: the printer carries on with what it can.
    Printer printer(job.device());
    printer.setFontName(QStringLiteral("Arial"));
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.printLine(QStringLiteral(" "));
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.printLine(QStringLiteral("PreQuote"));
    printer.setFontName(QStringLiteral("Arial"));
    printer.setFontSize(9);
    printer.printLine(QStringLiteral(" "));
    printer.printLine(QStringLiteral(" "));
    printer.print(QStringLiteral("Manufact.         Manuf Part No"));
    printer.print(QStringLiteral("    HB Part No"));
    printer.nextZone();
    printer.print(QStringLiteral("Description  "));
    printer.tab(90);
    printer.print(QStringLiteral("Quantity            Price                      Total"));
    printer.newLine();
    printer.setFontBold(false);
    printer.setFontName(QStringLiteral("LinePrinter"));
    printer.setFontSize(8);
    printer.printLine(QStringLiteral(" "));

    const int last = SSDBGrid1->rows() - 1;
    for (int r = 0; r < last; ++r) {
        const auto cell = [&](int column) { return SSDBGrid1->column(column)->cellValue(r); };
        // Start column, width, alignment and text of each field. Nothing a quote prints is lost:
        // a longer value goes on within its field on the lines below.
        printer.printRow({{1, 13, false, FieldText(cell(ColManufacturer))},
                          {16, 15, false, FieldText(cell(ColManufacturerPartNo))},
                          {33, 10, true, FormatDigits(cell(ColPartNo), 6)},
                          {48, 40, false, FieldText(cell(ColDescription))},
                          {90, 7, true, FieldText(cell(ColQuantity))},
                          {100, 11, true, FormatDecimals(cell(ColPrice), 2)},
                          {116, 15, true, FormatDecimals(cell(ColTotal), 2)}});
    }
    printer.printLine(QStringLiteral(" "));
    const QString total = QStringLiteral("Grand Total  ") + FormatDecimals(SSDBGrid1->column(ColTotal)->cellValue(last), 2).trimmed();
    printer.tab(131 - int(total.size()));
    printer.print(total);
    printer.newLine();
    const bool printed = job.finish(printer);
    core::SetStatusText(QStringLiteral(" "));
    if (!printed) {
        MessageBox::show(QStringLiteral("The pre-quote could not be printed.\n") + job.errorText(),
                         MessageBox::Critical, QString(), this);
        return;
    }
    job.tellPrinted(this);
}

QString frmPreQuote::exportText() const
{
    QString text;
    const int last = SSDBGrid1->rows() - 1;
    for (int r = 0; r < last; ++r) {
        const auto cell = [&](int column) { return FieldText(SSDBGrid1->column(column)->cellValue(r)).trimmed(); };
        const QStringList fields{cell(ColManufacturer),
                                 cell(ColManufacturerPartNo),
                                 FormatDigits(cell(ColPartNo), 6),
                                 QStringLiteral(" "),
                                 FieldText(SSDBGrid1->column(ColDescription)->cellValue(r)).left(49).trimmed(),
                                 cell(ColQuantity),
                                 cell(ColPrice),
                                 cell(ColTotal)};
        QStringList written;
        for (const QString& value : fields)
            written << csvField(value);
        text += written.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

void frmPreQuote::Export_Click()
{
    if (SSDBGrid1->rows() <= 1) {
        MessageBox::show(QStringLiteral("Nothing to export"), MessageBox::OkOnly, QString(), this);
        return;
    }
    CommonDialog::FileRequest request;
    request.title = QStringLiteral("Export PreQuote");
    request.defaultExt = QStringLiteral("txt");
    request.filter = QStringLiteral("Export      .txt|*.txt");
    request.flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly | CommonDialog::PathMustExist;
    request.fileName = QStringLiteral("PreQuote");
    request.initDir = exportFolder();
    request.parent = this;
    const QString path = CommonDialog::showSave(request);
    QDir::setCurrent(core::settings().StartDir);
    if (path.isEmpty())
        return;
    lastExportFolder() = QFileInfo(path).absolutePath();
    const QString fullName = QFileInfo(path).absoluteFilePath();
    // Written whole or not at all: a failed export leaves an earlier file as it was.
    QString error;
    if (!platform::writeFileAtomically(fullName, exportText().toUtf8(), &error)) {
        MessageBox::show(QStringLiteral("Quote file ") + fullName + QStringLiteral(" could not be written.\n") + error,
                         MessageBox::Critical, QString(), this);
        return;
    }
    MessageBox::show(QStringLiteral("Quote file ") + fullName + QStringLiteral(" created"), MessageBox::OkOnly,
                     QString(), this);
}

void ShowPreQuote()
{
    ShowToolWindow<frmPreQuote>();
}

void installPreQuoteCommands()
{
    core::frameCommands().showPreQuote = ShowPreQuote;
}

} // namespace tools
