// The part finder on the demo installation, with the real engine in process.

#include "core/tests/DemoInstall.h"
#include "core/tests/ProgramDriver.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "demo/Catalogue.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridColumn.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "tools/partfinder/frmFindPick.h"
#include "tools/common/ToolSupport.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

using platform::MessageBox;
using platform::MessageBoxRecorder;
using tools::frmFindPick;

Q_DECLARE_METATYPE(frmFindPick::SearchMode)

namespace {

const QString NumericMessage = QStringLiteral("HB Part no is a numeric column. Please enter a numeric Find string.");

frmFindPick* finder()
{
    return core::Forms::find<frmFindPick>();
}

// The finder as the user opens it: Tools > Find Part Number.
frmFindPick* openFinder()
{
    core::HBEFront1* frame = core::HBEFront1::instance();
    if (!frame || !frame->mAddPartNumber->isEnabled())
        return nullptr;
    frame->mAddPartNumber->trigger();
    toolkit::settle();
    return finder();
}

// Types a search text, chooses the column and presses Find.
void search(frmFindPick* form, const QString& text, frmFindPick::SearchMode mode)
{
    form->txtFind->setText(text);
    form->cmbFind->setCurrentIndex(mode);
    QTest::mouseClick(form->cmdFind, Qt::LeftButton);
    toolkit::settle();
}

// Class, part number, manufacturer, manufacturer part number, description and price of a row.
QString rowText(platform::DataGrid* grid, int row)
{
    QStringList cells;
    for (int c = 4; c <= 9; ++c)
        cells << toolkit::cell(grid, row, c);
    return cells.join(u'|');
}

QStringList rowTexts(platform::DataGrid* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rows(); ++r)
        rows << rowText(grid, r);
    return rows;
}

// The rows the catalogue says a search finds: classes in the program's order, part numbers in
// ascending order within a class; `field` 2 is the description, 3 the manufacturer part number.
QStringList expectedRows(int field, const QString& text)
{
    const demo::Catalogue catalogue = demo::buildCatalogue(0);
    QStringList rows;
    for (qint16 k = 0; k < core::model().ModelControlCount; ++k) {
        const core::ModelControl& control = core::model().ModelControls[size_t(k)];
        const demo::Control* products = catalogue.control(control.Name);
        if (control.SelectionType != QLatin1String("  ") || !products)
            continue;
        QVector<demo::Item> items;
        for (const demo::Item& item : products->items) {
            if (item.values.value(field).contains(text, Qt::CaseInsensitive))
                items << item;
        }
        std::sort(items.begin(), items.end(),
                  [](const demo::Item& a, const demo::Item& b) { return a.name().toInt() < b.name().toInt(); });
        for (const demo::Item& item : items) {
            rows << QStringList{control.Caption,
                                core::NumText(qint64(item.name().toInt())),
                                item.values[2],
                                item.values[3],
                                item.values[1],
                                tools::FormatDecimals(item.values[4], 2)}
                        .join(u'|');
        }
    }
    return rows;
}

int pricedItemCount()
{
    const demo::Catalogue catalogue = demo::buildCatalogue(0);
    int count = 0;
    for (const QString& name : catalogue.pricedClasses())
        count += int(catalogue.control(name)->items.size());
    return count;
}

QString title(int found, int total)
{
    return QStringLiteral("Find Part No   Found Items: ") + core::NumText(qint64(found)) + QStringLiteral(" Total Items: ")
        + core::NumText(qint64(total));
}

} // namespace

class PartFinderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensEmpty();
    void emptyText();
    void partNumberNotNumeric_data();
    void partNumberNotNumeric();
    void numericMessageTakesInput();
    void partNumberWithBlanks();
    void descriptionAnywhere();
    void manufacturerPartNumber();
    void textMatchedAsTyped_data();
    void textMatchedAsTyped();
    void blanksFindEveryRow();
    void searchesAddUpUntilReset();
    void statePicturesFollowTheEngine();
    void secondPickWithdrawsTheWish();
    void escapeStopsTheSearch();
    void closeDuringSearch();
    void unknownState_data();
    void unknownState();
    void opensShowingEveryColumn();
    void growsToItsResults();
    void screenshot();

private:
    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void PartFinderTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installPartFinderCommands();
}

void PartFinderTest::init()
{
    m_boxes = std::make_unique<MessageBoxRecorder>();
    QVERIFY(m_program->start());
}

void PartFinderTest::cleanup()
{
    m_program->stop();
    m_boxes.reset();
    QVERIFY(m_program->install().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"),
                                        m_program->install().dbPath()));
}

void PartFinderTest::opensEmpty()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Find Part No"));
    QCOMPARE(form->cmbFind->count(), 3);
    QCOMPARE(form->cmbFind->itemText(0), QStringLiteral("HB Part no"));
    QCOMPARE(form->cmbFind->itemText(2), QStringLiteral("Description"));
    QCOMPARE(form->cmbFind->currentIndex(), 0);
    QCOMPARE(form->SSDBGrid1->rows(), 0);
    QCOMPARE(form->SSDBGrid1->columnCount(), 10);
    QVERIFY(!form->SSDBGrid1->column(2)->isVisible());
    QVERIFY(form->SSDBGrid1->column(3)->buttonsAlways());
    QCOMPARE(form->SSDBGrid1->column(4)->caption(), QStringLiteral("Product Class"));
    QCOMPARE(form->SSDBGrid1->column(7)->caption(), QStringLiteral("Manufacturer Part no"));
    QCOMPARE(form->SSDBGrid1->column(9)->alignment(), int(platform::DataGridColumn::AlignRight));
    QCOMPARE(form->SSDBGrid1->column(9)->width(), 1100);
    // The tool button opens the same window.
    core::HBEFront1::instance()->ToolbarCommand(1, 0, QStringLiteral("Find Part Number"));
    QCOMPARE(finder(), form);
}

void PartFinderTest::emptyText()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QString(), frmFindPick::Description);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Please enter a Find string"));
    QCOMPARE(m_boxes->last().icon, 0);
    QCOMPARE(form->SSDBGrid1->rows(), 0);
}

void PartFinderTest::partNumberNotNumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "5000AB";
    QTest::newRow("comma") << "500,010";
    QTest::newRow("point") << "500010.0";
    QTest::newRow("blanks only") << "   ";
}

void PartFinderTest::partNumberNotNumeric()
{
    QFETCH(QString, text);
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, text, frmFindPick::PartNumber);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, NumericMessage);
    QCOMPARE(m_boxes->last().icon, 0);
    QCOMPARE(form->SSDBGrid1->rows(), 0);
    QCOMPARE(form->RunningTotal(), 0);
    QCOMPARE(form->windowTitle(), QStringLiteral("Find Part No"));
    QVERIFY(form->SSDBGrid1->redraw());
}

void PartFinderTest::numericMessageTakesInput()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    // The message box of a refused search answers the keyboard: no input is held back then.
    bool typed = false;
    const MessageBox::Handler previous = MessageBox::setHandler([&](const MessageBox::Request&) {
        QTest::keyClick(form->txtFind, Qt::Key_Z);
        typed = form->txtFind->text().endsWith(u'z');
        return MessageBox::Ok;
    });
    search(form, QStringLiteral("12ab"), frmFindPick::PartNumber);
    MessageBox::setHandler(previous);
    QVERIFY(typed);
}

void PartFinderTest::partNumberWithBlanks()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    form->txtFind->setText(QStringLiteral("  500010 "));
    QTest::keyClick(form->txtFind, Qt::Key_Return);
    toolkit::settle();
    QCOMPARE(form->txtFind->text(), QStringLiteral("500010"));
    QCOMPARE(rowTexts(form->SSDBGrid1),
             QStringList{QStringLiteral("System solution| 500010|Arvenna|AV-D133-16|Arvenna Office Z133 desktop, 16 MB, "
                                        "1.2 GB|1189.00")});
    // The keys of the class's first window control and the product's item number.
    qint16 w = 0, c = 0;
    QVERIFY(core::FindWindowControl(QStringLiteral("Systems"), w, c));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, 0), core::NumText(qint64(w)));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, 1), core::NumText(qint64(c)));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, 2),
             core::NumText(qint64(toolkit::itemNumber(QStringLiteral("Systems"), 500010))));
    QCOMPARE(form->windowTitle(), title(1, 1));
    QCOMPARE(m_boxes->count(), 0);
}

void PartFinderTest::descriptionAnywhere()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("board"), frmFindPick::Description);
    const QStringList expected = expectedRows(1, QStringLiteral("board"));
    QVERIFY(expected.size() > 5);
    QCOMPARE(rowTexts(form->SSDBGrid1), expected);
    QCOMPARE(form->windowTitle(), title(int(expected.size()), int(expected.size())));
}

void PartFinderTest::manufacturerPartNumber()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("hv-"), frmFindPick::ManufacturerPartNumber);
    const QStringList expected = expectedRows(3, QStringLiteral("HV-"));
    QCOMPARE(expected.size(), 4);
    QCOMPARE(rowTexts(form->SSDBGrid1), expected);
}

void PartFinderTest::textMatchedAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rows");
    QTest::newRow("double quote") << "15\" monitor" << int(frmFindPick::Description) << 1;
    QTest::newRow("percent sign") << "100%" << int(frmFindPick::Description) << 1;
    QTest::newRow("percent alone") << "%" << int(frmFindPick::Description) << 1;
    QTest::newRow("underscore") << "AB_1" << int(frmFindPick::ManufacturerPartNumber) << 1;
    QTest::newRow("underscore is no wildcard") << "H_-" << int(frmFindPick::ManufacturerPartNumber) << 0;
    QTest::newRow("quote and statement") << "'; DROP TABLE Systems; --" << int(frmFindPick::Description) << 0;
}

void PartFinderTest::textMatchedAsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, rows);
    m_program->stop();
    QVERIFY(m_program->install().useDatabaseCopy(
        QStringLiteral("UI-quotes.MDB"),
        QStringLiteral("UPDATE Systems SET description = 'Arvenna with 15\" monitor, 100% tested' WHERE sName = 500010;"
                       "UPDATE Cases SET Manufacturer_Part_No = 'AB_12' WHERE sName = 400010")));
    QVERIFY(m_program->start());
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, text, frmFindPick::SearchMode(mode));
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(form->SSDBGrid1->rows(), rows);
    QVERIFY(core::model().LayoutDb->tableExists(QStringLiteral("Systems")));
}

void PartFinderTest::blanksFindEveryRow()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("   "), frmFindPick::ManufacturerPartNumber);
    QCOMPARE(form->txtFind->text(), QString());
    QCOMPARE(form->SSDBGrid1->rows(), pricedItemCount());
}

void PartFinderTest::searchesAddUpUntilReset()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("board"), frmFindPick::Description);
    const int boards = form->SSDBGrid1->rows();
    search(form, QStringLiteral("case"), frmFindPick::Description);
    const int cases = form->SSDBGrid1->rows() - boards;
    QVERIFY(boards > 0 && cases > 0);
    QCOMPARE(form->windowTitle(), title(cases, boards + cases));
    // The same product found twice stands twice.
    search(form, QStringLiteral("500010"), frmFindPick::PartNumber);
    QCOMPARE(form->RunningTotal(), boards + cases + 1);
    QTest::mouseClick(form->cmdReset, Qt::LeftButton);
    QCOMPARE(form->SSDBGrid1->rows(), 0);
    QCOMPARE(form->RunningTotal(), 0);
    QCOMPARE(form->windowTitle(), QStringLiteral("Find Part No"));
    search(form, QStringLiteral("case"), frmFindPick::Description);
    QCOMPARE(form->windowTitle(), title(cases, cases));
}

void PartFinderTest::statePicturesFollowTheEngine()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("AV-D"), frmFindPick::ManufacturerPartNumber);
    QCOMPARE(form->SSDBGrid1->rows(), 2); // 500010 and 500020
    const QImage empty = core::ImageIcon(core::IconCheckEmpty).toImage();
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 0, 3), empty);
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 1, 3), empty);

    driver::EngineTap tap;
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 0, 3));
    const qint16 item = toolkit::itemNumber(QStringLiteral("Systems"), 500010);
    QCOMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")),
             QStringList{QStringLiteral("BEinsPickByIndex Systems ") + core::NumText(qint64(item)) + QStringLiteral(" 1")});
    const qint16 systems = core::FindModelControl(QStringLiteral("Systems"));
    const core::ModelControl& control = core::model().ModelControls[size_t(systems)];
    QCOMPARE(control.PickCount, qint16(1));
    QCOMPARE(control.Picks[0].Text, QStringLiteral(" 500010"));
    QCOMPARE(control.Picks[0].Quantity, 1);
    QVERIFY(control.Picks[0].Wanted);
    // The refresh after the pick repaints the grid: each shown row asks the engine again.
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 0, 3), core::ImageIcon(core::IconCheckTicked).toImage());
    QVERIFY(tap.commands(QStringLiteral("BEviewItemsByIndexGet Systems ") + core::NumText(qint64(item))).size() >= 2);

    // A mini tower eliminates the desktop systems: the picked one is now in conflict.
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("MINI"), QStringLiteral("Mini tower")));
    toolkit::settle();
    QCOMPARE(toolkit::engineState(QStringLiteral("Systems"), 500020), 3);
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 1, 3), core::ImageIcon(core::IconCheckGreyed).toImage());
    const int conflict = toolkit::engineState(QStringLiteral("Systems"), 500010);
    QVERIFY(conflict >= 5 && conflict <= 7);
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 0, 3), core::ImageIcon(core::IconWarning).toImage());
}

void PartFinderTest::secondPickWithdrawsTheWish()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("400020"), frmFindPick::PartNumber);
    QCOMPARE(form->SSDBGrid1->rows(), 1);
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 0, 3));
    QCOMPARE(toolkit::engineState(QStringLiteral("Cases"), 400020), 1);
    driver::EngineTap tap;
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 0, 3));
    // The engine gets the same pick again and withdraws it; the pick stays recorded.
    QCOMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")).size(), 1);
    QCOMPARE(toolkit::engineState(QStringLiteral("Cases"), 400020), 0);
    const core::ModelControl& cases = core::model().ModelControls[size_t(core::FindModelControl(QStringLiteral("Cases")))];
    QCOMPARE(cases.PickCount, qint16(1));
    QVERIFY(!cases.Picks[0].Wanted);
    QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, 0, 3), core::ImageIcon(core::IconCheckEmpty).toImage());
    QCOMPARE(core::HBEFront1::instance()->PanelText(1), QString());
}

void PartFinderTest::escapeStopsTheSearch()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    form->txtFind->setText(QStringLiteral(" "));
    form->cmbFind->setCurrentIndex(frmFindPick::Description);
    // Keys and clicks that arrive while the search runs: Escape on the Find button, and a click on
    // Reset, which must wait.
    QCoreApplication::postEvent(form->cmdFind, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    const QPointF centre = QRectF(form->cmdReset->rect()).center();
    QCoreApplication::postEvent(form->cmdReset, new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(form->cmdReset, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    form->cmdFind->click();
    toolkit::settle();
    QCOMPARE(form->SSDBGrid1->rows(), 1);
    QCOMPARE(form->RunningTotal(), 1);
    QCOMPARE(form->windowTitle(), title(1, 1));
    QVERIFY(!form->Searching());
    // A new search starts with the flag cleared.
    search(form, QStringLiteral("500020"), frmFindPick::PartNumber);
    QCOMPARE(form->SSDBGrid1->rows(), 2);
}

void PartFinderTest::closeDuringSearch()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    form->txtFind->setText(QStringLiteral(" "));
    form->cmbFind->setCurrentIndex(frmFindPick::Description);
    QCoreApplication::postEvent(form, new QCloseEvent);
    form->cmdFind->click();
    toolkit::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!finder());
    // The next pick finds no finder to repaint.
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400020));
}

void PartFinderTest::unknownState_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("state 9") << "1\t9\tx\nDone\n"
                             << "Unknown State : 9";
    QTest::newRow("not a number") << "1\tgone\nDone\n"
                                  << "Unknown State : gone";
}

void PartFinderTest::unknownState()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    frmFindPick* form = openFinder();
    QVERIFY(form);
    driver::EngineTap tap;
    tap.setFilter([&reply](const QString& command, const QString& real) {
        return command.startsWith(QLatin1String("BEviewItemsByIndexGet")) ? reply : real;
    });
    search(form, QStringLiteral("500010"), frmFindPick::PartNumber);
    QCOMPARE(form->SSDBGrid1->rows(), 1);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, message);
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
    QVERIFY(toolkit::cellPicture(form->SSDBGrid1, 0, 3).isNull());
}

void PartFinderTest::opensShowingEveryColumn()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    toolkit::settle();
    // The window grew to its columns: Price is on screen without scrolling sideways.
    QCOMPARE(driver::viewOf(form->SSDBGrid1)->horizontalScrollBar()->maximum(), 0);
    QVERIFY(form->SSDBGrid1->contentSize(1).width() <= form->SSDBGrid1->width());
    // A wider window widens the grid with it.
    const int before = form->SSDBGrid1->width();
    form->resize(form->width() + 60, form->height());
    toolkit::settle();
    QCOMPARE(form->SSDBGrid1->width(), before + 60);
}

void PartFinderTest::growsToItsResults()
{
    frmFindPick* form = openFinder();
    QVERIFY(form);
    // Every product: more rows than the window shows.
    search(form, QStringLiteral(" "), frmFindPick::Description);
    platform::DataGrid* grid = form->SSDBGrid1;
    QVERIFY(grid->rows() > 15);
    // Every column shows whole, without scrolling sideways, and so do its texts.
    QTableView* view = driver::viewOf(grid);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics metrics(view->font());
    for (int r = 0; r < grid->rows(); ++r) {
        for (int c = 4; c <= 9; ++c) {
            const QModelIndex index = view->model()->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            QVERIFY2(metrics.horizontalAdvance(text) <= view->visualRect(index).width() - 4, qPrintable(text));
        }
    }
    // About fifteen rows show, and the window stays on the screen.
    QVERIFY2(grid->visibleRows() >= 15, qPrintable(QString::number(grid->visibleRows())));
    QVERIFY(form->screen()->availableGeometry().contains(form->frameGeometry()));
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("partfinder-grown")).isEmpty());

    // A text longer than any of the demo's widens its column as far.
    m_program->stop();
    QVERIFY(m_program->install().useDatabaseCopy(
        QStringLiteral("UI-long-description.MDB"),
        QStringLiteral("UPDATE Cases SET description = 'Slimline desktop case, 150 W, with room for two drives and a "
                       "card reader' WHERE sName = 400010")));
    QVERIFY(m_program->start());
    form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("400010"), frmFindPick::PartNumber);
    QCOMPARE(form->SSDBGrid1->rows(), 1);
    view = driver::viewOf(form->SSDBGrid1);
    const QModelIndex description = view->model()->index(0, 8);
    QVERIFY(metrics.horizontalAdvance(description.data().toString()) <= view->visualRect(description).width() - 4);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
}

void PartFinderTest::screenshot()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("MINI"), QStringLiteral("Mini tower")));
    frmFindPick* form = openFinder();
    QVERIFY(form);
    search(form, QStringLiteral("S"), frmFindPick::ManufacturerPartNumber);
    QVERIFY(form->SSDBGrid1->rows() > 3);
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 1, 3));
    form->resize(form->width(), form->height() + 90);
    toolkit::settle();
    const int gridBottom = form->SSDBGrid1->geometry().bottom();
    QVERIFY(qAbs(gridBottom - form->height()) <= 3);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("partfinder")).isEmpty());
}

int main(int argc, char** argv)
{
    // The window grows within the screen: a screen of a desktop's size shows how far.
    const toolkit::DesktopScreen screen;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PartFinderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_partfinder.moc"
