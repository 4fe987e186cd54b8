#include "tools/summary/frmConstraints.h"

#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/MessageLoop.h"
#include "platform/printer/PrintJob.h"
#include "platform/printer/Printer.h"
#include "tools/common/PickList.h"
#include "tools/common/ToolSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

namespace tools {

using platform::DataGrid;
using platform::MessageBox;
using platform::twipsToPixels;

namespace {

constexpr int DesignLeft = 2910, DesignTop = 3345, DesignWidth = 7305, DesignHeight = 1770;
constexpr int ColWindowIx = 0, ColControlIx = 1, ColItemIx = 2, ColState = 3, ColAttribute = 4, ColValue = 5,
              ColComponent = 6;

// The pick a row names through its three keys, or null when the keys no longer name one.
const core::Pick* rowPick(qint16 w, qint16 c, qint16 position)
{
    if (w < 0 || w >= core::model().ModelWindowCount || size_t(w) >= core::model().ModelWindows.size())
        return nullptr;
    const core::ModelWindow& window = core::model().ModelWindows[size_t(w)];
    if (c < 0 || c >= window.ControlCount || size_t(c) >= window.Controls.size())
        return nullptr;
    const qint16 m = window.Controls[size_t(c)].ModelControlIx;
    if (m < 0 || m >= core::model().ModelControlCount || size_t(m) >= core::model().ModelControls.size())
        return nullptr;
    const core::ModelControl& control = core::model().ModelControls[size_t(m)];
    if (position < 0 || position >= control.PickCount || size_t(position) >= control.Picks.size())
        return nullptr;
    return &control.Picks[size_t(position)];
}

// A criteria control: its selection type sorts above two blanks ("SS", "MO", "MA").
bool isCriteria(const core::WindowControl& control)
{
    return control.SelectionType.compare(QLatin1String("  ")) > 0;
}

} // namespace

frmConstraints::frmConstraints(QWidget* parent) : ToolWindow(parent, 700)
{
    auto* client = new QWidget(this);
    setCentralWidget(client);
    const ToolWindowParts parts = MakeToolWindow(this, QStringLiteral("frmConstraints"),
                                                 QStringLiteral("Selections summary"), client,
                                                 QRect(0, 0, DesignWidth, DesignHeight));
    SSFormFX1 = parts.caption;
    SSDBGrid1 = parts.grid;
    setFittedGrid(SSDBGrid1);
    Print = addMenuCommand(QStringLiteral("Print"));
    connect(Print, &QAction::triggered, this, &frmConstraints::Print_Click);

    AddPickStyleSets(SSDBGrid1);
    addColumns();
    connect(SSDBGrid1, &DataGrid::rowLoaded, this, &frmConstraints::SSDBGrid1_RowLoaded);
    connect(SSDBGrid1, &DataGrid::buttonClicked, this, [this](int) { SSDBGrid1_BtnClick(); });

    placeTwips(DesignLeft, DesignTop, DesignWidth, DesignHeight);
}

frmConstraints::~frmConstraints() = default;

void frmConstraints::addColumns()
{
    AddPickListColumns(SSDBGrid1,
                       {{"WindowIx", "WindowIx", 3200, false},
                        {"ControlIx", "ControlIx", 3200, false},
                        {"ItemIx", "ItemIx", 3200, false},
                        {"State", "", 635, true},
                        {"Attribute", "Attribute", 4101, true},
                        {"Selected Value", "Selected Value", 4524, true},
                        {"Component", "Component", 3545, true}},
                       ColState);
}

void frmConstraints::Form_Load()
{
    // Refilled at its step of the refresh after every pick.
    joinRefresh([this] { AddRowsToGrid(); });
    AddRowsToGrid();
    GrowToGrid(this, SSDBGrid1, 8);
    // The grid is nudged once so it lays out its rows in the shown window.
    const int height = platform::pixelsToTwips(SSDBGrid1->height(), this);
    SSDBGrid1->resize(SSDBGrid1->width(), twipsToPixels(std::max(height - 50, 15), this));
    QPointer<frmConstraints> alive(this);
    platform::YieldToMessageLoop();
    if (alive)
        SSDBGrid1->resize(SSDBGrid1->width(), twipsToPixels(height, this));
}

void frmConstraints::AddRowsToGrid()
{
    while (SSDBGrid1->rows() != 0)
        SSDBGrid1->removeItem(0);
    show();

    int counter = 0;
    for (qint16 n = 0; n < core::model().ModelWindowCount && size_t(n) < core::model().ModelWindows.size(); ++n) {
        const core::ModelWindow& window = core::model().ModelWindows[size_t(n)];
        for (qint16 j = 0; j < window.ControlCount && size_t(j) < window.Controls.size(); ++j) {
            const core::WindowControl& control = window.Controls[size_t(j)];
            const qint16 m = control.ModelControlIx;
            if (!isCriteria(control) || m < 0 || m >= core::model().ModelControlCount)
                continue;
            const core::ModelControl& model = core::model().ModelControls[size_t(m)];
            for (qint16 i = 0; i < model.PickCount && size_t(i) < model.Picks.size(); ++i) {
                const core::Pick& pick = model.Picks[size_t(i)];
                if (!pick.Selected)
                    continue;
                SSDBGrid1->addItem(JoinRow(*SSDBGrid1, {core::NumText(qint64(n)), core::NumText(qint64(j)),
                                                        core::NumText(qint64(i)), QString(), control.Caption,
                                                        pick.Text, window.Name}));
                ++counter;
            }
        }
    }
    SSFormFX1->setCaption(QStringLiteral("Selected Criteria: ") + core::NumText(qint64(counter)));
    SSFormFX1->setSetting(6, true);
}

void frmConstraints::SSDBGrid1_RowLoaded(const QVariant& bookmark)
{
    const core::Pick* pick = rowPick(KeyOf(SSDBGrid1->column(ColWindowIx)->cellValue(bookmark)),
                                     KeyOf(SSDBGrid1->column(ColControlIx)->cellValue(bookmark)),
                                     KeyOf(SSDBGrid1->column(ColItemIx)->cellValue(bookmark)));
    if (pick)
        ShowPickState(SSDBGrid1, ColState, *pick);
}

void frmConstraints::SSDBGrid1_BtnClick()
{
    if (SSDBGrid1->row() < 0)
        return;
    const qint16 w = KeyOf(SSDBGrid1->column(ColWindowIx)->value());
    const qint16 c = KeyOf(SSDBGrid1->column(ColControlIx)->value());
    const core::Pick* pick = rowPick(w, c, KeyOf(SSDBGrid1->column(ColItemIx)->value()));
    if (!pick)
        return;
    PickAgain(w, c, pick->ItemIx, SSFormFX1);
}

void frmConstraints::Print_Click()
{
    if (SSDBGrid1->rows() == 0) {
        MessageBox::show(QStringLiteral("Nothing to print"), MessageBox::Exclamation, QString(), this);
        return;
    }
    platform::PrintJob job(QStringLiteral("Selection summary"), ConfigurationFolder());
    if (!job.choose(0, this))
        return;

    platform::Printer printer(job.device());
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.setFontName(QStringLiteral("Arial"));
    printer.printLine(QStringLiteral(" "));
    printer.setFontSize(14);
    printer.setFontBold(true);
    printer.printLine(QStringLiteral("SELECTION SUMMARY"));
    printer.setFontName(QStringLiteral("Arial"));
    printer.setFontSize(10);
    printer.printLine(QStringLiteral(" "));
    printer.printLine(QStringLiteral(" "));
    printer.print(QStringLiteral("Attribute"));
    printer.tab(38);
    printer.print(QStringLiteral("Selected Value"));
    printer.tab(80);
    printer.print(QStringLiteral("Component"));
    printer.newLine();
    printer.setFontBold(false);
    printer.printLine(QStringLiteral(" "));

    // Each field ends where the next one starts; a longer value goes on within its field on the
    // lines below, so nothing of it is lost.
    for (int r = 0; r < SSDBGrid1->rows(); ++r) {
        const auto cell = [&](int column) { return SSDBGrid1->column(column)->cellValue(r).toString().trimmed(); };
        printer.printRow({{1, 40, false, cell(ColAttribute)},
                          {40, 30, false, cell(ColValue)},
                          {84, 30, false, cell(ColComponent)}});
    }
    if (!job.finish(printer)) {
        MessageBox::show(QStringLiteral("The selection summary could not be printed.\n") + job.errorText(),
                         MessageBox::Critical, QString(), this);
        return;
    }
    job.tellPrinted(this, QStringLiteral("SELECTION SUMMARY printed"));
}

void ShowSelectionSummary()
{
    ShowToolWindow<frmConstraints>();
}

void installSelectionSummaryCommands()
{
    core::frameCommands().showConstraints = ShowSelectionSummary;
}

} // namespace tools
