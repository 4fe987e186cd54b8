// The pre-quote on the demo installation, with the real engine in process.

#include "core/tests/DemoInstall.h"
#include "core/tests/ProgramDriver.h"
#include "platform/printer/tests/PdfText.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridColumn.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/Printer.h"
#include "tools/prequote/frmPreQuote.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using platform::MessageBox;
using platform::MessageBoxRecorder;
using tools::frmPreQuote;

namespace {

frmPreQuote* prequote()
{
    return core::Forms::find<frmPreQuote>();
}

// The pre-quote as the user opens it: Tools > Pre-quote.
frmPreQuote* openPreQuote()
{
    core::HBEFront1* frame = core::HBEFront1::instance();
    if (!frame || !frame->mPrequote->isEnabled())
        return nullptr;
    frame->mPrequote->trigger();
    toolkit::settle();
    return prequote();
}

// Manufacturer, manufacturer part number, part number, description, quantity, price and total.
QString rowText(platform::DataGrid* grid, int row)
{
    QStringList cells;
    for (int c = frmPreQuote::ColManufacturer; c <= frmPreQuote::ColTotal; ++c)
        cells << toolkit::cell(grid, row, c);
    return cells.join(u'|');
}

// Types a quantity into the Qty cell of a row and presses Enter, as a user does.
void enterQuantity(frmPreQuote* form, int row, const QString& text, int column = frmPreQuote::ColQuantity)
{
    platform::DataGrid* grid = form->SSDBGrid1;
    grid->setRow(row);
    grid->setCol(column);
    QTableView* view = driver::viewOf(grid);
    view->setFocus();
    // Keys go where the focus is: the first one opens the cell's editor, the rest go into it.
    const auto focused = [view] { return QApplication::focusWidget() ? QApplication::focusWidget() : view; };
    for (QChar c : text)
        QTest::keyClick(focused(), c.toLatin1());
    QTest::keyClick(focused(), Qt::Key_Return);
    toolkit::settle();
}

// One print column of the line printer's font, in points.
double linePrinterColumn()
{
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    platform::Printer printer(device);
    printer.setFontName(QStringLiteral("LinePrinter"));
    printer.setFontSize(8);
    return printer.columnX(2) * 72.0 / device.resolution();
}

const pdftext::Word* wordAt(const QList<pdftext::Word>& words, const QString& text)
{
    for (const pdftext::Word& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

const QString SlimDescription = QStringLiteral("Arvenna Office Z166 desktop with a spacious case and a sound");

} // namespace

class PreQuoteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyPreQuote();
    void listsSelectedPricedItems();
    void followsEveryPick();
    void quantityEntry_data();
    void quantityEntry();
    void enterElsewhereChangesNothing();
    void quantityTooLarge();
    void quantitiesOutliveRefills();
    void priceThatIsNoNumber();
    void withdrawFromTheRowButton();
    void rowLooks();
    void printsFixedColumns();
    void printsWithoutPrinter();
    void printCancelled();
    void exportsCommaSeparatedLines();
    void exportCancelled();
    void exportOpensWhereTheLastExportWent();
    void failedExportKeepsTheOldFile();
    void opensAtItsContent();
    void descriptionShowsWhole();
    void screenshot();

private:
    void pickThree();
    bool restartWith(const QString& sql);

    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<toolkit::Dialogs> m_dialogs;
    QTemporaryDir m_out;
};

void PreQuoteTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installPreQuoteCommands();
}

void PreQuoteTest::init()
{
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_dialogs = std::make_unique<toolkit::Dialogs>();
    QVERIFY(m_program->start());
}

void PreQuoteTest::cleanup()
{
    m_program->stop();
    m_dialogs.reset();
    m_boxes.reset();
    QVERIFY(m_program->install().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"),
                                        m_program->install().dbPath()));
}

bool PreQuoteTest::restartWith(const QString& sql)
{
    m_program->stop();
    return m_program->install().useDatabaseCopy(QStringLiteral("UI-edited.MDB"), sql) && m_program->start();
}

// A system, a case and a motherboard that fit together, and a criteria pick the pre-quote leaves
// to the summary.
void PreQuoteTest::pickThree()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 500020));
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400010));
    QVERIFY(toolkit::pick(QStringLiteral("Motherboards_Only"), 300010));
}

void PreQuoteTest::emptyPreQuote()
{
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Pre Quote"));
    QCOMPARE(form->SSDBGrid1->rows(), 1);
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, frmPreQuote::ColPrice), QStringLiteral("Grand Total"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, frmPreQuote::ColTotal), QStringLiteral(" 0"));
    form->Print->trigger();
    form->Export->trigger();
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->requests()[0].text, QStringLiteral("Nothing to print"));
    QCOMPARE(m_boxes->requests()[0].icon, 0);
    QCOMPARE(m_boxes->requests()[1].text, QStringLiteral("Nothing to export"));
    QCOMPARE(m_boxes->requests()[1].icon, 0);
    QCOMPARE(m_dialogs->printDialogs(), 0);
    QVERIFY(m_dialogs->fileRequests().isEmpty());
    // The tool button opens the same window.
    core::HBEFront1::instance()->ToolbarCommand(1, 0, QStringLiteral("Pre-Quote"));
    QCOMPARE(prequote(), form);
}

void PreQuoteTest::listsSelectedPricedItems()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    platform::DataGrid* grid = form->SSDBGrid1;
    QCOMPARE(grid->rows(), 4);
    // Classes in the program's order, each with its picks in order.
    QCOMPARE(rowText(grid, 0),
             QStringLiteral("Arvenna|AV-D166-16| 500020|Arvenna Office Z166 desktop, 16 MB, 1.6 GB| 1| 1349| 1349"));
    QCOMPARE(rowText(grid, 1),
             QStringLiteral("Halvard|HV-HB5| 300010|Halvard HB-5 Baby AT board, socket 5| 1| 189| 189"));
    QCOMPARE(rowText(grid, 2), QStringLiteral("Eskerfield|EF-CS150| 400010|Slimline desktop case, 150 W| 1| 79| 79"));
    QCOMPARE(toolkit::cell(grid, 3, frmPreQuote::ColTotal), QStringLiteral(" 1617"));
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColControlIx),
             core::NumText(qint64(core::FindModelControl(QStringLiteral("Systems")))));
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColItemIx), QStringLiteral(" 0"));
    QCOMPARE(grid->column(frmPreQuote::ColQuantity)->name(), QStringLiteral("Quantity"));
    QCOMPARE(grid->column(frmPreQuote::ColManufacturer)->caption(), QStringLiteral("Manufacturer "));
    QVERIFY(!grid->column(frmPreQuote::ColQuantity)->isLocked());
    QVERIFY(grid->column(frmPreQuote::ColPrice)->isLocked());
}

void PreQuoteTest::followsEveryPick()
{
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400020));
    QCOMPARE(prequote(), form);
    QCOMPARE(form->SSDBGrid1->rows(), 2);
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, frmPreQuote::ColTotal), QStringLiteral(" 95"));
}

void PreQuoteTest::quantityEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("grandTotal");
    QTest::addColumn<int>("stored");
    QTest::newRow("whole") << "3" << " 3" << " 4047" << " 4315" << 3;
    QTest::newRow("a half, stored to the even") << "2.5" << " 2.5" << " 3372.5" << " 3640.5" << 2;
    QTest::newRow("three and a half") << "3.5" << " 3.5" << " 4721.5" << " 4989.5" << 4;
    QTest::newRow("negative") << "-2" << "-2" << "-2698" << "-2430" << -2;
}

void PreQuoteTest::quantityEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    QFETCH(QString, total);
    QFETCH(QString, grandTotal);
    QFETCH(int, stored);
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    core::session().ConfigurationSaved = true;
    enterQuantity(form, 0, typed);
    platform::DataGrid* grid = form->SSDBGrid1;
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColQuantity), cell);
    // The cell shows the quantity the line total is made of.
    QCOMPARE(toolkit::shown(grid, 0, frmPreQuote::ColQuantity), cell);
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColTotal), total);
    QCOMPARE(toolkit::cell(grid, 3, frmPreQuote::ColTotal), grandTotal);
    const core::ModelControl& systems = core::model().ModelControls[size_t(core::FindModelControl(QStringLiteral("Systems")))];
    QCOMPARE(systems.Picks[0].Quantity, stored);
    QVERIFY(!core::session().ConfigurationSaved);
    QCOMPARE(grid->row(), 0);
    QCOMPARE(grid->col(), int(frmPreQuote::ColQuantity));
    QCOMPARE(m_boxes->count(), 0);
}

void PreQuoteTest::enterElsewhereChangesNothing()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    platform::DataGrid* grid = form->SSDBGrid1;
    const QString before = rowText(grid, 0);
    // Letters, Enter on the part number, Enter on the grand-total row.
    enterQuantity(form, 0, QStringLiteral("x"));
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColTotal), QStringLiteral(" 1349"));
    enterQuantity(form, 0, QString(), frmPreQuote::ColPartNo);
    enterQuantity(form, 3, QStringLiteral("7"));
    QCOMPARE(toolkit::cell(grid, 3, frmPreQuote::ColTotal), QStringLiteral(" 1617"));
    const core::ModelControl& systems = core::model().ModelControls[size_t(core::FindModelControl(QStringLiteral("Systems")))];
    QCOMPARE(systems.Picks[0].Quantity, 1);
    QCOMPARE(toolkit::cell(grid, 0, frmPreQuote::ColPartNo), QStringLiteral(" 500020"));
    QCOMPARE(rowText(grid, 0).section(u'|', 5), before.section(u'|', 5));
}

void PreQuoteTest::quantityTooLarge()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    enterQuantity(form, 0, QStringLiteral("99999999999"));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QLatin1String("Overflow")));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
    // The cell keeps what was typed; the stored quantity and the totals stay as they were.
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, frmPreQuote::ColQuantity), QStringLiteral(" 99999999999"));
    const core::ModelControl& systems = core::model().ModelControls[size_t(core::FindModelControl(QStringLiteral("Systems")))];
    QCOMPARE(systems.Picks[0].Quantity, 1);
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, frmPreQuote::ColTotal), QStringLiteral(" 1349"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 3, frmPreQuote::ColTotal), QStringLiteral(" 1617"));
}

void PreQuoteTest::quantitiesOutliveRefills()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    enterQuantity(form, 1, QStringLiteral("4"));
    QVERIFY(toolkit::pick(QStringLiteral("Processor_SS"), QStringLiteral("Z166"), QStringLiteral("Zephyr 166 MHz")));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, frmPreQuote::ColQuantity), QStringLiteral(" 4"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, frmPreQuote::ColTotal), QStringLiteral(" 756"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 3, frmPreQuote::ColTotal), QStringLiteral(" 2184"));
}

void PreQuoteTest::priceThatIsNoNumber()
{
    QVERIFY(restartWith(QStringLiteral("UPDATE Cases SET Your_Cost = NULL, VENDOR_NAME = NULL WHERE sName = 400010;"
                                       "UPDATE Motherboards_Only SET Your_Cost = 'on request' WHERE sName = 300010")));
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    platform::DataGrid* grid = form->SSDBGrid1;
    QCOMPARE(rowText(grid, 1), QStringLiteral("Halvard|HV-HB5| 300010|Halvard HB-5 Baby AT board, socket 5| 1|on request| 0"));
    QCOMPARE(rowText(grid, 2), QStringLiteral("|EF-CS150| 400010|Slimline desktop case, 150 W| 1|| 0"));
    QCOMPARE(toolkit::cell(grid, 3, frmPreQuote::ColTotal), QStringLiteral(" 1349"));
    // A quantity on a row without a price totals 0.
    enterQuantity(form, 2, QStringLiteral("5"));
    QCOMPARE(toolkit::cell(grid, 2, frmPreQuote::ColTotal), QStringLiteral(" 0"));
    QCOMPARE(toolkit::cell(grid, 3, frmPreQuote::ColTotal), QStringLiteral(" 1349"));
}

void PreQuoteTest::withdrawFromTheRowButton()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    driver::EngineTap tap;
    // The grand-total row has no pick to withdraw.
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 3, frmPreQuote::ColState));
    QVERIFY(tap.commands(QStringLiteral("BEinsPickByIndex")).isEmpty());

    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 1, frmPreQuote::ColState));
    const qint16 item = toolkit::itemNumber(QStringLiteral("Motherboards_Only"), 300010);
    QCOMPARE(tap.commands(QStringLiteral("BEinsPickByIndex")),
             QStringList{QStringLiteral("BEinsPickByIndex Motherboards_Only ") + core::NumText(qint64(item))
                         + QStringLiteral(" 1")});
    QCOMPARE(toolkit::engineState(QStringLiteral("Motherboards_Only"), 300010), 0);
    QCOMPARE(form->SSDBGrid1->rows(), 3);
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 2, frmPreQuote::ColTotal), QStringLiteral(" 1428"));
    QCOMPARE(core::HBEFront1::instance()->PanelText(1), QString());
}

void PreQuoteTest::rowLooks()
{
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 500020));
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400010));
    // A big tower eliminates the desktop system and case the user picked: both in conflict.
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("TOWER"), QStringLiteral("Big tower")));
    QVERIFY(toolkit::pick(QStringLiteral("Memory"), 700010));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    platform::DataGrid* grid = form->SSDBGrid1;
    QCOMPARE(grid->rows(), 4);
    const QImage warning = core::ImageIcon(core::IconWarning).toImage();
    const QImage ticked = core::ImageIcon(core::IconCheckTicked).toImage();
    QCOMPARE(toolkit::cellPicture(grid, 0, frmPreQuote::ColState), warning);
    QCOMPARE(toolkit::cellPicture(grid, 1, frmPreQuote::ColState), warning);
    QCOMPARE(toolkit::cellPicture(grid, 2, frmPreQuote::ColState), ticked);
    // The grand-total row: silver and bold, its total bold.
    QTableView* view = driver::viewOf(grid);
    for (int c = frmPreQuote::ColState; c <= frmPreQuote::ColPrice; ++c) {
        QVERIFY(toolkit::cellBold(grid, 3, c));
        QCOMPARE(view->model()->index(3, c).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 192, 192));
    }
    QVERIFY(toolkit::cellBold(grid, 3, frmPreQuote::ColTotal));
    QVERIFY(!toolkit::cellBold(grid, 0, frmPreQuote::ColTotal));
}

void PreQuoteTest::printsFixedColumns()
{
    // A part number shorter than six digits, one longer than ten characters, a description of 60.
    QVERIFY(restartWith(QStringLiteral("UPDATE Systems SET sName = 1234, description = '%1' WHERE sName = 500020;"
                                       "UPDATE Cases SET sName = 12345678901 WHERE sName = 400010")
                            .arg(SlimDescription)));
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 1234));
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 12345678901LL));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    QCOMPARE(form->SSDBGrid1->rows(), 3);
    enterQuantity(form, 0, QStringLiteral("2"));

    const QString pdf = m_out.filePath(QStringLiteral("prequote.pdf"));
    m_dialogs->printTo(pdf);
    platform::PrintRecorder drawn;
    form->Print->trigger();
    QCOMPARE(m_dialogs->printFlags(), QList<unsigned>{platform::CommonDialog::HidePrintToFile});
    QCOMPARE(core::HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(!toolkit::keepForLooking(pdf, QStringLiteral("prequote.pdf")).isEmpty());

    const QList<pdftext::Word> words = pdftext::words(pdf);
    const pdftext::Word* title = wordAt(words, QStringLiteral("PreQuote"));
    const pdftext::Word* arvenna = wordAt(words, QStringLiteral("Arvenna"));
    QVERIFY(title && arvenna);
    const double left = title->x;
    const double column = linePrinterColumn();
    const auto startsAt = [&](const QString& text, int col) {
        const pdftext::Word* w = wordAt(words, text);
        return w && qAbs(w->x - (left + (col - 1) * column)) < 0.6;
    };
    const auto endsAt = [&](const QString& text, int col) {
        const pdftext::Word* w = wordAt(words, text);
        return w && qAbs(w->right - (left + col * column)) < 0.6;
    };
    QVERIFY(startsAt(QStringLiteral("Arvenna"), 1));
    QVERIFY(startsAt(QStringLiteral("AV-D166-16"), 16));
    QVERIFY(endsAt(QStringLiteral("001234"), 42));
    QVERIFY(startsAt(QStringLiteral("Office"), 56));
    QVERIFY(endsAt(QStringLiteral("2"), 96));
    QVERIFY(endsAt(QStringLiteral("1349.00"), 110));
    QVERIFY(endsAt(QStringLiteral("2698.00"), 130));
    // Nothing is cut: the longer part number has its first ten characters on the row's line and
    // the rest in its column below; the description what is beyond its 40 characters, broken at
    // a blank.
    QVERIFY(endsAt(QStringLiteral("1234567890"), 42));
    const pdftext::Word* partNo = wordAt(words, QStringLiteral("1234567890"));
    QVERIFY(std::any_of(words.begin(), words.end(), [&](const pdftext::Word& w) {
        return w.text == QLatin1String("1") && w.y > partNo->y && qAbs(w.right - (left + 42 * column)) < 0.6;
    }));
    QVERIFY(wordAt(words, QStringLiteral("a")) && endsAt(QStringLiteral("a"), 81));
    QVERIFY(startsAt(QStringLiteral("spacious"), 48));
    const pdftext::Word* spacious = wordAt(words, QStringLiteral("spacious"));
    const pdftext::Word* office = wordAt(words, QStringLiteral("Office"));
    const pdftext::Word* nextRow = wordAt(words, QStringLiteral("Eskerfield"));
    QVERIFY(office && nextRow && spacious->y > office->y && spacious->y < nextRow->y);
    QVERIFY(wordAt(words, QStringLiteral("sound")));
    QCOMPARE(wordAt(words, QStringLiteral("sound"))->y, spacious->y);
    // The printer drew the rest in the line printer's font, where the first line's description starts.
    const platform::PrintRecorder::Piece first = drawn.find(platform::Printer::field(QStringLiteral("Arvenna Office Z166 desktop with a"), 40));
    const platform::PrintRecorder::Piece rest = drawn.find(platform::Printer::field(QStringLiteral("spacious case and a sound"), 40));
    QVERIFY(!first.text.isEmpty() && !rest.text.isEmpty());
    QCOMPARE(rest.x, first.x);
    QVERIFY(rest.y > first.y);
    QCOMPARE(rest.font.family(), QStringLiteral("LinePrinter"));
    // The quantity, price and total stay on the row's first line.
    QCOMPARE(wordAt(words, QStringLiteral("2698.00"))->y, office->y);
    // The grand total ends where the totals end.
    QVERIFY(endsAt(QStringLiteral("2777.00"), 130));
    const pdftext::Word* grand = wordAt(words, QStringLiteral("Grand"));
    QVERIFY(grand && qAbs(grand->x - (left + (131 - 20 - 1) * column)) < 0.6);
    QVERIFY(wordAt(words, QStringLiteral("Manufact.")));
    QVERIFY(wordAt(words, QStringLiteral("Quantity")));
}

void PreQuoteTest::printsWithoutPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("This system has a printer.");
    // The configuration saved in a folder of its own: its prints go there, each to a new file,
    // and the user is told, once, which file it is.
    const QString folder = m_out.filePath(QStringLiteral("office"));
    QVERIFY(QDir().mkpath(folder));
    pickThree();
    m_dialogs->answerFile(QDir(folder).filePath(QStringLiteral("Office.qfg")));
    core::HBEFront1::instance()->mSaveAs->trigger();
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("Office.qfg"))));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    m_boxes->clear();
    m_dialogs->printAsOffered();
    form->Print->trigger();
    const QString first = QDir(folder).filePath(QStringLiteral("PreQuote.pdf"));
    QVERIFY(QFile::exists(first));
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(first), qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, 0);
    QVERIFY(wordAt(pdftext::words(first), QStringLiteral("Arvenna")));

    QFile earlier(first);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();
    form->Print->trigger();
    const QString second = QDir(folder).filePath(QStringLiteral("PreQuote 2.pdf"));
    QVERIFY(QFile::exists(second));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), before);
    QCOMPARE(m_boxes->count(), 2);
    QVERIFY2(m_boxes->last().text.contains(second), qPrintable(m_boxes->last().text));
    // Nothing of it went to the folder the program started in.
    QVERIFY(!QFile::exists(QDir(core::settings().StartDir).filePath(QStringLiteral("PreQuote.pdf"))));

    // The user prints again while the message is up, and closes the window at the next message:
    // each print has a file of its own, and the window goes.
    int shown = 0;
    const MessageBox::Handler previous = MessageBox::setHandler([&](const MessageBox::Request&) {
        if (++shown == 1)
            form->Print->trigger();
        else
            form->close();
        return MessageBox::Ok;
    });
    form->Print->trigger();
    MessageBox::setHandler(previous);
    QCOMPARE(shown, 2);
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("PreQuote 3.pdf"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("PreQuote 4.pdf"))));
    toolkit::settle();
    QVERIFY(!prequote());
}

void PreQuoteTest::printCancelled()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    m_dialogs->cancelPrint();
    form->Print->trigger();
    QCOMPARE(m_dialogs->printDialogs(), 1);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(core::HBEFront1::instance()->PanelText(1).trimmed(), QString());
}

void PreQuoteTest::exportsCommaSeparatedLines()
{
    // A description of 60 characters whose 49th is a blank, a part number of four digits, a
    // manufacturer with a comma and quotes, a description with a comma: fields with a comma are
    // quoted, the first line has none and stands as it is.
    QVERIFY(restartWith(QStringLiteral("UPDATE Systems SET sName = 1234, description = '%1' WHERE sName = 500020;"
                                       "UPDATE Cases SET VENDOR_NAME = 'Esker, \"Field\"' WHERE sName = 400010")
                            .arg(SlimDescription)));
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 1234));
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400010));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    enterQuantity(form, 0, QStringLiteral("2.5"));

    const QString path = m_out.filePath(QStringLiteral("quote"));
    m_dialogs->answerFile(path);
    form->Export->trigger();
    QCOMPARE(m_dialogs->fileRequests().size(), 1);
    const platform::CommonDialog::FileRequest& request = m_dialogs->fileRequests().first();
    QCOMPARE(request.title, QStringLiteral("Export PreQuote"));
    QCOMPARE(request.defaultExt, QStringLiteral("txt"));
    QCOMPARE(request.filter, QStringLiteral("Export      .txt|*.txt"));
    QCOMPARE(request.flags, 2054u);
    QCOMPARE(request.fileName, QStringLiteral("PreQuote"));
    QCOMPARE(QDir::currentPath(), core::settings().StartDir);

    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Quote file ") + path + QStringLiteral(".txt created"));
    QCOMPARE(m_boxes->last().icon, 0);
    QFile file(path + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString description49 = SlimDescription.left(49);
    QVERIFY(description49.endsWith(u' '));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("Arvenna,AV-D166-16,001234, ,") + description49.trimmed()
                 + QStringLiteral(",2.5,1349,3372.5\r\n"
                                  "\"Esker, \"\"Field\"\"\",EF-CS150,400010, ,\"Slimline desktop case, 150 W\",1,79,79\r\n"));
}

void PreQuoteTest::exportCancelled()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    form->Export->trigger();
    QCOMPARE(m_dialogs->fileRequests().size(), 1);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(QDir::currentPath(), core::settings().StartDir);
}

void PreQuoteTest::exportOpensWhereTheLastExportWent()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    // Not the root folder: an existing folder of the user's (at first the configuration's or the
    // start folder), then the folder of the last export.
    form->Export->trigger();
    QCOMPARE(m_dialogs->fileRequests().size(), 1);
    const QString first = m_dialogs->fileRequests().last().initDir;
    QVERIFY2(first != QDir::rootPath() && QFileInfo(first).isDir(), qPrintable(first));
    QVERIFY(QDir().mkpath(m_out.filePath(QStringLiteral("quotes"))));
    m_dialogs->answerFile(m_out.filePath(QStringLiteral("quotes/first")));
    form->Export->trigger();
    form->Export->trigger();
    QCOMPARE(m_dialogs->fileRequests().size(), 3);
    QCOMPARE(m_dialogs->fileRequests().last().initDir, m_out.filePath(QStringLiteral("quotes")));
    QCOMPARE(QDir::currentPath(), core::settings().StartDir);
}

void PreQuoteTest::failedExportKeepsTheOldFile()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    // A name so long that no work file can be made beside it.
    const QString path = m_out.filePath(QString(250, u'Q') + QStringLiteral(".txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old quote\r\n");
    }
    m_dialogs->answerFile(path);
    form->Export->trigger();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.contains(QLatin1String("could not be written")));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old quote\r\n"));
    // A writable name replaces the earlier file whole.
    const QString other = m_out.filePath(QStringLiteral("again.txt"));
    QFile::copy(path, other);
    m_dialogs->answerFile(other);
    form->Export->trigger();
    QFile replaced(other);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QVERIFY(replaced.readAll().startsWith("Arvenna,AV-D166-16,500020"));
}

void PreQuoteTest::opensAtItsContent()
{
    pickThree();
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    toolkit::settle();
    // Every row shows, the grand total too; every column as far as the screen is wide.
    platform::DataGrid* grid = form->SSDBGrid1;
    const QSize content = grid->contentSize(grid->rows());
    QVERIFY2(grid->height() >= content.height(), qPrintable(QString::number(grid->height())));
    const int screenWidth = form->screen()->availableGeometry().width();
    QVERIFY(grid->width() >= content.width() || form->frameGeometry().width() >= screenWidth - 2);
    QVERIFY(form->width() > platform::twipsToPixels(9885, form));
}

void PreQuoteTest::descriptionShowsWhole()
{
    QVERIFY(restartWith(QStringLiteral("UPDATE Systems SET description = '%1' WHERE sName = 500020").arg(SlimDescription)));
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 500020));
    QVERIFY(toolkit::pick(QStringLiteral("Cases"), 400010));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    toolkit::settle();
    // Every description fits its cell as drawn: nothing of it is cut off.
    QTableView* view = driver::viewOf(form->SSDBGrid1);
    const QFontMetrics metrics(view->font());
    for (int r = 0; r + 1 < form->SSDBGrid1->rows(); ++r) {
        const QModelIndex index = view->model()->index(r, frmPreQuote::ColDescription);
        const QString text = index.data(Qt::DisplayRole).toString();
        QVERIFY(!text.isEmpty());
        QVERIFY2(metrics.horizontalAdvance(text) <= view->visualRect(index).width() - 4, qPrintable(text));
    }
    QCOMPARE(toolkit::shown(form->SSDBGrid1, 0, frmPreQuote::ColDescription), SlimDescription);
    view->scrollTo(view->model()->index(0, frmPreQuote::ColDescription));
    toolkit::settle();
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("prequote-description")).isEmpty());
}

void PreQuoteTest::screenshot()
{
    pickThree();
    QVERIFY(toolkit::pick(QStringLiteral("Memory"), 700020));
    frmPreQuote* form = openPreQuote();
    QVERIFY(form);
    enterQuantity(form, 3, QStringLiteral("2"));
    form->resize(form->width(), form->height() + 40);
    QScrollBar* sideways = driver::viewOf(form->SSDBGrid1)->horizontalScrollBar();
    sideways->setValue(sideways->maximum());
    toolkit::settle();
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("prequote-right")).isEmpty());
    sideways->setValue(0);
    toolkit::settle();
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("prequote")).isEmpty());
}

QTEST_MAIN(PreQuoteTest)
#include "tst_prequote.moc"
