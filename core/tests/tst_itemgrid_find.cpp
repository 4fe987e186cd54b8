// Find and Sort on the item grid, on the demo installation with the real engine in process.

#include "DemoInstall.h"
#include "ProgramDriver.h"

#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/forms/frmItemGrid.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace core;
using platform::MessageBoxRecorder;

namespace {

const QString Solutions = QStringLiteral("Solutions");
const QString EndOfColumn = QStringLiteral("End of column reached");

QString cell(frmItemGrid* grid, int row, int col)
{
    return grid->SSDBGrid1->column(col)->cellValue(row).toString();
}

qint16 itemAt(frmItemGrid* grid, int row)
{
    return RoundToInt16(TextNum(cell(grid, row, 1)));
}

void selectOnly(frmItemGrid* grid, QList<int> columns)
{
    for (int col = 0; col < grid->SSDBGrid1->columnCount(); ++col)
        grid->SSDBGrid1->column(col)->setSelected(columns.contains(col));
}

bool cellBold(frmItemGrid* grid, int row, int col)
{
    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    return view->model()->data(view->model()->index(row, col), Qt::FontRole).value<QFont>().bold();
}

} // namespace

class ItemGridFindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryMatches_data();
    void queryMatches();
    void findGoesOnAfterTheHit();
    void findWalksWithoutDrawingEachRow();
    void windowGoesDuringFind();
    void hitOnTheLastRowRestarts();
    void twoColumnsWalkOn();
    void escapeStopsFind();
    void inputWaitsForFind();
    void nothingSelected();
    void sortWithinOfferedAndEliminated_data();
    void sortWithinOfferedAndEliminated();

private:
    frmItemGrid* openSystems();

    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void ItemGridFindTest::initTestCase()
{
    m_temporary = driver::ownTemporaryFolder();
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString error = driver::registerEngine();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ItemGridFindTest::init()
{
    ResetProgramState();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void ItemGridFindTest::cleanup()
{
    driver::endProgram();
    m_boxes.reset();
    QDir::setCurrent(m_demo->dir());
    qputenv("VANTOR_INI", QFile::encodeName(m_demo->iniFile()));
}

frmItemGrid* ItemGridFindTest::openSystems()
{
    if (!driver::startProgram())
        return nullptr;
    if (!driver::showWindow(driver::windowIndex(QStringLiteral("System Criteria")))
        || !driver::clickOption(QStringLiteral("Platform"), QStringLiteral("Desktop"))
        || !driver::showWindow(driver::windowIndex(Solutions)))
        return nullptr;
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Systems"));
    driver::settle();
    return grid;
}

void ItemGridFindTest::queryMatches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("hit");
    QTest::newRow("empty") << "" << "Office" << true;
    QTest::newRow("star alone") << "*" << "Office" << true;
    QTest::newRow("star inside") << "*ffi" << "Office" << true;
    QTest::newRow("star case") << "*FFI" << "Office" << false;
    QTest::newRow("prefix") << "Off" << "Office" << true;
    QTest::newRow("prefix case") << "ab" << "ABC" << false;
    QTest::newRow("longer than cell") << "Offices" << "Office" << false;
    QTest::newRow("greater") << ">5" << "12" << true;
    QTest::newRow("greater cut at the point") << ">100" << "100.5" << false;
    QTest::newRow("greater no number") << ">5" << "abc" << false;
    QTest::newRow("less") << "<20" << "12" << true;
    QTest::newRow("less not") << "<5" << "12" << false;
}

void ItemGridFindTest::queryMatches()
{
    QFETCH(QString, query);
    QFETCH(QString, cell);
    QFETCH(bool, hit);
    QCOMPARE(frmItemGrid::findHit(query, cell), hit);
}

void ItemGridFindTest::findGoesOnAfterTheHit()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    QVERIFY(grid->Command_Find->isEnabled());
    const int description = grid->DescriptionCol();
    QVERIFY(description > 0);
    selectOnly(grid, {description});
    const int target = 2;
    const QString text = cell(grid, target, description);
    QVERIFY(!text.isEmpty());
    grid->Text_Query->setText(text);
    QVERIFY(grid->RestartFind);

    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(grid->FoundItemNo, itemAt(grid, target));
    QCOMPARE(grid->FoundCol, description);
    QVERIFY(!grid->RestartFind);
    // The hit is the current and the selected row, the one the red mark is on.
    QCOMPARE(grid->SSDBGrid1->row(), target);
    QCOMPARE(grid->SSDBGrid1->selectedRows(), QList<int>{target});
    driver::settle();
    QVERIFY(cellBold(grid, target, description));
    QVERIFY(!cellBold(grid, target, description + 1));
    qInfo() << "found:" << driver::screenshot(grid, QStringLiteral("vantor-itemgrid-found"));

    // The next Find goes on below the hit; the text is found nowhere else.
    int others = 0;
    for (int row = target + 1; row < grid->RecordTotal(); ++row)
        others += cell(grid, row, description).startsWith(text);
    QCOMPARE(others, 0);
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);
    QCOMPARE(grid->SSDBGrid1->row(), 0);
    // The mark stays on the last hit.
    QCOMPARE(grid->FoundItemNo, itemAt(grid, target));
}

namespace {

// Counts the paints of a widget while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace

// A Find that walks every row without a hit draws none of them on the way and leaves the grid's
// current row alone until it ends on the first row.
void ItemGridFindTest::findWalksWithoutDrawingEachRow()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    selectOnly(grid, {grid->DescriptionCol()});
    grid->Text_Query->setText(QStringLiteral("no such product"));
    grid->SSDBGrid1->setRow(0);
    driver::settle();
    QVERIFY(grid->SSDBGrid1->rows() > 3);

    PaintCounter paints(driver::viewOf(grid->SSDBGrid1)->viewport());
    int moves = 0;
    connect(grid->SSDBGrid1, &platform::DataGrid::rowColChanged, grid, [&moves] { ++moves; });
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);
    QCOMPARE(paints.paints, 0);
    QCOMPARE(moves, 0);
    QCOMPARE(grid->SSDBGrid1->row(), 0);
    // Shown again once it has ended.
    QTRY_VERIFY(paints.paints > 0);
}

// The window goes while Find yields (the program unloads its forms): Find stops and the pointer
// is the normal one again.
void ItemGridFindTest::windowGoesDuringFind()
{
    QPointer<frmItemGrid> grid = openSystems();
    QVERIFY(grid);
    selectOnly(grid, {grid->DescriptionCol()});
    grid->Text_Query->setText(QStringLiteral("no such product"));
    QTimer::singleShot(0, qApp, [grid] { delete grid.data(); });
    grid->Command_Find->click();
    QVERIFY(!grid);
    QVERIFY(!platform::HourglassShown());
    QCOMPARE(m_boxes->count(), 0);
}

void ItemGridFindTest::hitOnTheLastRowRestarts()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    const int partNo = grid->PartNoCol();
    selectOnly(grid, {partNo});
    grid->Text_Query->setText(QString());
    grid->Command_Find->click();
    QCOMPARE(grid->FoundItemNo, itemAt(grid, 0));
    QCOMPARE(grid->SSDBGrid1->row(), 0);
    // The next Find goes on after the hit: the empty query matches the row below it.
    grid->Command_Find->click();
    QCOMPARE(grid->FoundItemNo, itemAt(grid, 1));
    QCOMPARE(grid->SSDBGrid1->row(), 1);

    const int last = grid->SSDBGrid1->rows() - 1;
    grid->SSDBGrid1->setRow(last);
    grid->Command_Find->click();
    QCOMPARE(grid->FoundItemNo, itemAt(grid, last));
    QCOMPARE(grid->SSDBGrid1->row(), last);
    QVERIFY(grid->RestartFind);
    grid->Command_Find->click();
    QCOMPARE(grid->FoundItemNo, itemAt(grid, 0));
    QCOMPARE(m_boxes->count(), 0);
}

void ItemGridFindTest::twoColumnsWalkOn()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    const int partNo = grid->PartNoCol();
    const int description = grid->DescriptionCol();
    selectOnly(grid, {partNo, description});
    const int last = grid->SSDBGrid1->rows() - 1;

    // The second column is examined from the row where the walk of the first ended: its last.
    grid->Text_Query->setText(cell(grid, 0, description));
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);

    grid->Text_Query->setText(cell(grid, last, description));
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(grid->FoundCol, description);
    QCOMPARE(grid->FoundItemNo, itemAt(grid, last));
}

void ItemGridFindTest::escapeStopsFind()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    selectOnly(grid, {grid->DescriptionCol()});
    grid->Text_Query->setText(QStringLiteral("no such product"));

    // A key waiting for the Find button arrives while Find yields.
    QCoreApplication::postEvent(grid->Command_Find, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(grid->CancelFind);
    QVERIFY(grid->SSDBGrid1->row() < grid->SSDBGrid1->rows() - 1);

    QCoreApplication::postEvent(grid->Command_Find, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    grid->Command_Find->click();
    QVERIFY(!grid->CancelFind);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);
}

// A Sort and a pick the user makes while Find walks the rows wait until it has ended, and then
// run in the order they were made.
void ItemGridFindTest::inputWaitsForFind()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    const int description = grid->DescriptionCol();
    selectOnly(grid, {description});
    grid->optDescending->setChecked(true);
    grid->Text_Query->setText(QStringLiteral("no such product"));
    const int available = grid->AvailableCount();
    QVERIFY(available > 1);
    QList<qint16> before;
    int first = 0;
    for (int row = 0; row < grid->RecordTotal(); ++row) {
        before << itemAt(grid, row);
        if (row < available
            && QString::compare(cell(grid, row, description), cell(grid, first, description), Qt::CaseInsensitive) > 0)
            first = row;
    }
    const qint16 firstAfterSort = itemAt(grid, first);
    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    const QPoint stateButton = view->visualRect(view->model()->index(0, 0)).center();
    QVERIFY(!stateButton.isNull());

    driver::EngineTap tap;
    bool clicked = false;
    QList<qint16> during;
    QStringList picksDuring;
    QTimer::singleShot(0, grid, [&] {
        QTest::mouseClick(grid->Command_Sort, Qt::LeftButton);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, stateButton);
        clicked = true;
        for (int row = 0; row < grid->RecordTotal(); ++row)
            during << itemAt(grid, row);
        picksDuring = tap.commands(QStringLiteral("BEinsPickByIndex"));
    });
    grid->Command_Find->click();
    QVERIFY(clicked);
    QCOMPARE(during, before);
    QCOMPARE(picksDuring, QStringList());
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);

    // Sorted first, the grid's first row is the item picked.
    QTRY_COMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")),
                 QStringList{QStringLiteral("BEinsPickByIndex Systems  ") + QString::number(firstAfterSort)
                             + QStringLiteral(" 1")});
}

void ItemGridFindTest::nothingSelected()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    selectOnly(grid, {});
    QList<qint16> before;
    for (int row = 0; row < grid->RecordTotal(); ++row)
        before << itemAt(grid, row);

    driver::EngineTap tap;
    grid->optDescending->setChecked(true);
    grid->Command_Sort->click();
    QVERIFY(tap.commands().isEmpty());
    QList<qint16> after;
    for (int row = 0; row < grid->RecordTotal(); ++row)
        after << itemAt(grid, row);
    QCOMPARE(after, before);

    grid->Text_Query->setText(QStringLiteral("*"));
    grid->Command_Find->click();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, EndOfColumn);
    QCOMPARE(grid->FoundItemNo, qint16(0));
}

void ItemGridFindTest::sortWithinOfferedAndEliminated_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::newRow("ascending") << true;
    QTest::newRow("descending") << false;
}

void ItemGridFindTest::sortWithinOfferedAndEliminated()
{
    QFETCH(bool, ascending);
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    const int available = grid->AvailableCount();
    QVERIFY(available > 1 && available < grid->RecordTotal() - 1);
    QSet<qint16> offered;
    for (int row = 0; row < available; ++row)
        offered << itemAt(grid, row);

    const int description = grid->DescriptionCol();
    selectOnly(grid, {description});
    (ascending ? grid->optAscending : grid->optDescending)->setChecked(true);
    grid->Command_Sort->click();
    driver::settle();
    QCOMPARE(int(grid->AvailableCount()), available);

    auto inOrder = [&](int from, int to) {
        for (int row = from + 1; row < to; ++row) {
            const int order = QString::compare(cell(grid, row - 1, description), cell(grid, row, description),
                                               Qt::CaseInsensitive);
            if (ascending ? order > 0 : order < 0)
                return false;
        }
        return true;
    };
    QVERIFY(inOrder(0, available));
    QVERIFY(inOrder(available, grid->RecordTotal()));
    for (int row = 0; row < grid->RecordTotal(); ++row)
        QCOMPARE(offered.contains(itemAt(grid, row)), row < available);
    qInfo() << "sorted:" << driver::screenshot(grid, QStringLiteral("vantor-itemgrid-sorted"));
}

QTEST_MAIN(ItemGridFindTest)
#include "tst_itemgrid_find.moc"
