#include "tools/partfinder/frmFindPick.h"

#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/LookByState.h"
#include "core/model/EngineReplies.h"
#include "core/model/LayoutLoader.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "platform/database/Database.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"
#include "tools/common/ToolSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <optional>

namespace tools {

using platform::DataGrid;
using platform::DataGridColumn;
using platform::MessageBox;
using platform::twipsRect;
using platform::twipsToPixels;

namespace {

constexpr int DesignLeft = 2655, DesignTop = 1470, DesignWidth = 8325, DesignHeight = 2400;
constexpr int ColWindowIx = 0, ColControlIx = 1, ColItemIx = 2, ColState = 3, ColPartNo = 5, ColPrice = 9;
const QString Title = QStringLiteral("Find Part No");
// The found rows the window grows to show after a search.
constexpr int ShownRows = 15;

// A searched class: a priced product class (its selection type does not sort above two blanks)
// with a name.
bool isSearched(const core::ModelControl& control)
{
    return control.SelectionType.compare(QLatin1String("  ")) <= 0 && control.Name.compare(QLatin1String(" ")) > 0;
}

// The text as a LIKE pattern that matches it anywhere, its own characters taken as they are.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\"));
    escaped.replace(u'%', QLatin1String("\\%"));
    escaped.replace(u'_', QLatin1String("\\_"));
    return u'%' + escaped + u'%';
}

// The number a numeric search text gives, as the database compares it with part numbers.
QVariant searchNumber(const QString& text)
{
    const double number = text.trimmed().toDouble();
    if (number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return QVariant(qlonglong(number));
    return QVariant(number);
}

// The name of window control c on window w; empty when they name none.
QString windowControlName(qint16 w, qint16 c)
{
    if (w < 0 || w >= core::model().ModelWindowCount || size_t(w) >= core::model().ModelWindows.size())
        return QString();
    const core::ModelWindow& window = core::model().ModelWindows[size_t(w)];
    if (c < 0 || c >= window.ControlCount || size_t(c) >= window.Controls.size())
        return QString();
    return window.Controls[size_t(c)].Name;
}

QLabel* boldLabel(const QString& text, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(FormFont(true));
    label->setGeometry(place);
    return label;
}

} // namespace

// While a search gives the message loop its turns, user input waits: only a key on the Find
// button reaches the window (Escape stops the search). A click meanwhile must not start a
// second search, a pick or a reset under the running one.
class frmFindPick::SearchInput : public QObject {
public:
    explicit SearchInput(frmFindPick* form) : m_form(form) { qApp->installEventFilter(this); }
    ~SearchInput() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // Input reaches a window first and its widgets after: it is held back at the widget.
            if (!watched->isWidgetType())
                return false;
            if (event->type() == QEvent::KeyPress && m_form && watched == m_form->cmdFind) {
                const auto* key = static_cast<QKeyEvent*>(event);
                m_form->cmdFind_KeyPress(key->key() == Qt::Key_Escape ? 27 : key->key());
            }
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<frmFindPick> m_form;
};

frmFindPick::frmFindPick(QWidget* parent) : ToolWindow(parent, 1000)
{
    const ToolWindowParts parts =
        MakeToolWindow(this, QStringLiteral("frmFindPick"), Title, this, QRect(0, 600, 8310, 1770));
    SSFormFX1 = parts.caption;
    SSDBGrid1 = parts.grid;
    setFittedGrid(SSDBGrid1);

    Label1 = boldLabel(QStringLiteral("Find string"), twipsRect(120, 40, 1215, 195, this), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setGeometry(twipsRect(120, 240, 1215, 315, this));
    Label2 = boldLabel(QStringLiteral("Find in column"), twipsRect(1440, 40, 1695, 195, this), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmbFind = new QComboBox(this);
    cmbFind->setObjectName(QStringLiteral("cmbFind"));
    cmbFind->setEditable(false);
    cmbFind->addItems({QStringLiteral("HB Part no"), QStringLiteral("Manufacturer Part no"), QStringLiteral("Description")});
    cmbFind->setGeometry(twipsRect(1440, 240, 1935, 315, this));
    cmdFind = new QPushButton(QStringLiteral("Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setGeometry(twipsRect(3480, 240, 615, 315, this));
    cmdFind->installEventFilter(this);
    cmdReset = new QPushButton(QStringLiteral("Reset"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdReset->setGeometry(twipsRect(4200, 240, 615, 315, this));

    const struct {
        const char* name;
        int picture;
    } looks[] = {{"Check", core::IconCheckEmpty},
                 {"Check1", core::IconCheckTicked},
                 {"CheckElim", core::IconCheckGreyed},
                 {"Conflict", core::IconWarning}};
    for (const auto& look : looks)
        SSDBGrid1->addStyleSet(QString::fromLatin1(look.name)).picture = core::ImageIcon(look.picture);

    connect(cmdFind, &QPushButton::clicked, this, &frmFindPick::cmdFind_Click);
    connect(txtFind, &QLineEdit::returnPressed, this, &frmFindPick::cmdFind_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmFindPick::cmdReset_Click);
    connect(SSDBGrid1, &DataGrid::rowLoaded, this, &frmFindPick::SSDBGrid1_RowLoaded);
    connect(SSDBGrid1, &DataGrid::buttonClicked, this, [this](int) { SSDBGrid1_BtnClick(); });

    move(twipsToPixels(DesignLeft, this), twipsToPixels(DesignTop, this));
    resize(twipsToPixels(DesignWidth, this), twipsToPixels(DesignHeight, this));
}

frmFindPick::~frmFindPick() = default;

void frmFindPick::Form_Load()
{
    // The found rows are drawn again at their step of the refresh after every pick.
    joinRefresh([this] { SSDBGrid1->refresh(); });
    connect(&core::Cascade::instance(), &core::Cascade::pricesChanged, this, &frmFindPick::RefreshPrices);
    m_runningTotal = 0;
    cmbFind->setCurrentIndex(0);
    AddColumns();
    show();
    GrowToGrid(this, SSDBGrid1, 4);
    activateWindow();
    txtFind->setFocus();
}

void frmFindPick::AddColumns()
{
    m_buildingGrid = true;
    SSFormFX1->setCaption(Title);
    SSDBGrid1->removeAllRows();
    SSDBGrid1->removeAllColumns();
    const struct {
        const char* caption;
        int width; // 0: the grid's own
        bool visible;
    } columns[] = {{"", 0, false},
                   {"", 0, false},
                   {"", 0, false},
                   {"", 360, true},
                   {"Product Class", 1500, true},
                   {"HB Part no", 1600, true},
                   {"Manufacturer", 1600, true},
                   {"Manufacturer Part no", 2000, true},
                   {"Description", 1800, true},
                   {"Price", 1100, true}};
    for (const auto& each : columns) {
        DataGridColumn* column = SSDBGrid1->addColumn();
        column->setCaption(QString::fromLatin1(each.caption));
        if (each.width > 0)
            column->setWidth(each.width);
        column->setVisible(each.visible);
    }
    SSDBGrid1->column(ColState)->setStyle(DataGridColumn::StyleButton);
    SSDBGrid1->column(ColState)->setButtonsAlways(true);
    SSDBGrid1->column(9)->setAlignment(DataGridColumn::AlignRight);
    m_buildingGrid = false;
}

void frmFindPick::cmdFind_Click()
{
    if (m_searching)
        return;
    m_cancel = 0;
    AddRowsToGrid();
}

void frmFindPick::cmdReset_Click()
{
    if (m_searching)
        return;
    m_runningTotal = 0;
    AddColumns();
}

void frmFindPick::cmdFind_KeyPress(int keyAscii)
{
    m_cancel = keyAscii == 27 ? qint16(-1) : qint16(0);
}

void frmFindPick::AddRowsToGrid()
{
    if (m_searching)
        return;
    if (txtFind->text().isEmpty()) {
        MessageBox::show(QStringLiteral("Please enter a Find string"), MessageBox::OkOnly, QString(), this);
        return;
    }
    const QString text = txtFind->text().trimmed();
    txtFind->setText(text);
    const int mode = cmbFind->currentIndex();
    platform::ShowHourglass();
    SSDBGrid1->setRedraw(false);
    int found = 0;

    QPointer<frmFindPick> alive(this);
    m_searching = true;
    std::optional<SearchInput> heldInput(std::in_place, this);
    for (qint16 k = 0; k < core::model().ModelControlCount && size_t(k) < core::model().ModelControls.size(); ++k) {
        const core::ModelControl& control = core::model().ModelControls[size_t(k)];
        if (!isSearched(control))
            continue;
        qint16 w = 0, c = 0;
        if (!core::FindWindowControl(control.Name, w, c))
            continue;
        QString where;
        QVariant value;
        if (mode == PartNumber) {
            if (!IsNumericText(text) || text.contains(u',') || text.contains(u'.')) {
                m_searching = false;
                heldInput.reset(); // the message box takes input
                platform::RestorePointer();
                SSDBGrid1->setRedraw(true);
                MessageBox::show(QStringLiteral("HB Part no is a numeric column. Please enter a numeric Find string."),
                                 MessageBox::OkOnly, QString(), this);
                return;
            }
            where = QStringLiteral("sName = ?");
            value = searchNumber(text);
        } else {
            where = (mode == ManufacturerPartNumber ? QStringLiteral("Manufacturer_Part_No") : QStringLiteral("description"))
                + QStringLiteral(" LIKE ? ESCAPE '\\'");
            value = containsPattern(text);
        }
        // The class's name is its product table's: it must name a table of the database.
        if (!core::model().LayoutDb || !core::model().LayoutDb->checkTable(control.Name))
            continue;
        const QString caption = control.Caption;
        const platform::Recordset rows = core::model().LayoutDb->query(
            QStringLiteral("SELECT Item_index, sName, VENDOR_NAME, Manufacturer_Part_No, description, Your_Cost FROM ")
                + platform::Database::quoteIdentifier(control.Name) + QStringLiteral(" WHERE ") + where
                + QStringLiteral(" ORDER BY sName"),
            {value});
        if (!rows.isValid())
            continue;
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QVariant itemIndex = rows.valueAt(r, 0);
            if (itemIndex.isValid() && !itemIndex.isNull()) {
                SSDBGrid1->addItem(JoinRow(
                    *SSDBGrid1, {core::NumText(qint64(w)), core::NumText(qint64(c)),
                                 core::NumText(itemIndex.toLongLong()), QString(), caption,
                                 NumFieldText(rows.valueAt(r, 1)), FieldText(rows.valueAt(r, 2)),
                                 FieldText(rows.valueAt(r, 3)), FieldText(rows.valueAt(r, 4)),
                                 FormatDecimals(rows.valueAt(r, 5), 2)}));
                ++found;
            }
            QCoreApplication::processEvents();
            if (!alive) {
                platform::RestorePointer();
                return;
            }
            if (m_cancel == -1) {
                endSearch(found);
                return;
            }
        }
    }
    endSearch(found);
}

void frmFindPick::RefreshPrices()
{
    if (m_searching || !core::model().LayoutDb)
        return;
    const int current = SSDBGrid1->row();
    SSDBGrid1->setRedraw(false);
    // Moving through the rows asks the engine nothing; the repaint at the end does.
    m_buildingGrid = true;
    for (int r = 0; r < SSDBGrid1->rows(); ++r) {
        const QString name = windowControlName(KeyOf(SSDBGrid1->column(ColWindowIx)->cellValue(r)),
                                               KeyOf(SSDBGrid1->column(ColControlIx)->cellValue(r)));
        if (name.isEmpty() || !core::model().LayoutDb->checkTable(name))
            continue;
        const platform::Recordset price = core::model().LayoutDb->query(
            QStringLiteral("SELECT Your_Cost FROM ") + platform::Database::quoteIdentifier(name)
                + QStringLiteral(" WHERE Item_index = ?"),
            {qlonglong(KeyOf(SSDBGrid1->column(ColItemIx)->cellValue(r)))});
        if (!price.isValid() || price.recordCount() == 0)
            continue;
        SSDBGrid1->setRow(r);
        SSDBGrid1->column(ColPrice)->setValue(FormatDecimals(price.valueAt(0, 0), 2));
        SSDBGrid1->commitRow();
    }
    m_buildingGrid = false;
    SSDBGrid1->setRow(current);
    SSDBGrid1->setRedraw(true);
    SSDBGrid1->refresh();
}

void frmFindPick::endSearch(int found)
{
    m_searching = false;
    m_runningTotal += found;
    // Every column shows whole and up to about fifteen rows show, as far as the screen allows.
    WidenColumnsToContent(SSDBGrid1);
    GrowToGrid(this, SSDBGrid1, ShownRows);
    SSDBGrid1->setRedraw(true);
    platform::RestorePointer();
    SSFormFX1->setCaption(Title + QStringLiteral("   Found Items: ") + core::NumText(qint64(found))
                          + QStringLiteral(" Total Items: ") + core::NumText(qint64(m_runningTotal)));
    SSFormFX1->setSetting(6, true);
    txtFind->setFocus();
    if (m_closeAfterSearch)
        close();
}

void frmFindPick::SSDBGrid1_RowLoaded(const QVariant& bookmark)
{
    if (m_buildingGrid)
        return;
    const QString name = windowControlName(KeyOf(SSDBGrid1->column(ColWindowIx)->cellValue(bookmark)),
                                           KeyOf(SSDBGrid1->column(ColControlIx)->cellValue(bookmark)));
    if (name.isEmpty())
        return;
    const qint16 item = KeyOf(SSDBGrid1->column(ColItemIx)->cellValue(bookmark));
    const QString reply = core::ItemStateReply(name, item);
    qint16 state = 0;
    if (!core::ReadItemState(reply, &state)) {
        MessageBox::show(QStringLiteral("Unknown State : ") + core::TabField(2, reply), MessageBox::Critical,
                         QString(), this);
        return;
    }
    QString look;
    switch (state) {
    case 0: look = QStringLiteral("Check"); break;
    case 1:
    case 2:
    case 4: look = QStringLiteral("Check1"); break;
    case 3: look = QStringLiteral("CheckElim"); break;
    case 5:
    case 6:
    case 7: look = QStringLiteral("Conflict"); break;
    default:
        MessageBox::show(QStringLiteral("Unknown State :") + core::NumText(qint64(state)), MessageBox::Critical,
                         QString(), this);
        return;
    }
    SSDBGrid1->column(ColState)->setCellStyleSet(look);
}

void frmFindPick::SSDBGrid1_BtnClick()
{
    if (m_searching || SSDBGrid1->row() < 0)
        return;
    const qint16 w = KeyOf(SSDBGrid1->column(ColWindowIx)->value());
    const qint16 c = KeyOf(SSDBGrid1->column(ColControlIx)->value());
    const qint16 item = KeyOf(SSDBGrid1->column(ColItemIx)->value());
    const double number = core::TextNum(SSDBGrid1->column(ColPartNo)->value().toString());
    const qint64 partNo = std::clamp<qint64>(core::RoundHalfEven(number), std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max());
    const QString name = windowControlName(w, c);
    if (name.isEmpty())
        return;
    QPointer<frmFindPick> alive(this);
    // A product the configuration has not touched becomes a pick; one it holds has the user's
    // wish inverted. The refresh that follows repaints this grid.
    if (!core::MakePick(w, c, item, core::NumText(partNo)))
        return;
    if (alive)
        SSFormFX1->setSetting(6, true);
}

bool frmFindPick::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        cmdFind_KeyPress(key->key() == Qt::Key_Escape ? 27 : key->key());
    }
    return QWidget::eventFilter(watched, event);
}

void frmFindPick::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        // The running search stops at its next row, and the window closes then.
        m_cancel = -1;
        m_closeAfterSearch = true;
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
}

frmFindPick* LoadedPartFinder()
{
    return core::Forms::find<frmFindPick>();
}

void ShowPartFinder()
{
    ShowToolWindow<frmFindPick>();
}

void installPartFinderCommands()
{
    core::frameCommands().showFindPick = ShowPartFinder;
}

} // namespace tools
