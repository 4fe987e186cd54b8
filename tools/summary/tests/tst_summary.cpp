// The selection summary on the demo installation, with the real engine in process.

#include "core/tests/DemoInstall.h"
#include "platform/printer/tests/PdfText.h"
#include "core/tests/ProgramDriver.h"
#include "tools/common/tests/ToolTestKit.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/LookByState.h"
#include "platform/desktop/Pointer.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/Printer.h"
#include "tools/summary/frmConstraints.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using platform::MessageBox;
using platform::MessageBoxRecorder;
using tools::frmConstraints;

namespace {

frmConstraints* summary()
{
    return core::Forms::find<frmConstraints>();
}

// The summary as the user opens it: Tools > Selection Summary.
frmConstraints* openSummary()
{
    core::HBEFront1* frame = core::HBEFront1::instance();
    if (!frame || !frame->mConstraint->isEnabled())
        return nullptr;
    frame->mConstraint->trigger();
    toolkit::settle();
    return summary();
}

// Attribute, value and component of every row.
QStringList rowsOf(frmConstraints* form)
{
    QStringList rows;
    for (int r = 0; r < form->SSDBGrid1->rows(); ++r) {
        rows << toolkit::cell(form->SSDBGrid1, r, 4) + u'|' + toolkit::cell(form->SSDBGrid1, r, 5) + u'|'
                    + toolkit::cell(form->SSDBGrid1, r, 6);
    }
    return rows;
}

int rowOf(frmConstraints* form, const QString& value)
{
    for (int r = 0; r < form->SSDBGrid1->rows(); ++r) {
        if (toolkit::cell(form->SSDBGrid1, r, 5) == value)
            return r;
    }
    return -1;
}

// One print column of a font, in points.
double columnPoints(const QString& family, double size, bool bold)
{
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    platform::Printer printer(device);
    printer.setFontName(family);
    printer.setFontSize(size);
    printer.setFontBold(bold);
    return printer.columnX(2) * 72.0 / device.resolution();
}

// The words of the printed line at height y between two x positions, joined by blanks.
QString wordsBetween(const QList<pdftext::Word>& words, double y, double from, double to)
{
    QStringList found;
    for (const pdftext::Word& w : words) {
        if (qAbs(w.y - y) < 1.0 && w.x >= from - 0.5 && w.x < to - 0.5)
            found << w.text;
    }
    return found.join(u' ');
}

} // namespace

class SummaryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyConfiguration();
    void criteriaPicksOncePerWindow();
    void followsEveryPick();
    void withdrawFromTheRowButton();
    void withdrawnButStillSelectedStaysListed();
    void conflictPicture();
    void printsTheListInColumns();
    void printsWithoutPrinter();
    void printCancelled();
    void printerFailure();
    void shownAgainAsItIs();
    void screenshot();

private:
    std::unique_ptr<toolkit::DemoProgram> m_program;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<toolkit::Dialogs> m_dialogs;
    QTemporaryDir m_out;
};

void SummaryTest::initTestCase()
{
    m_program = std::make_unique<toolkit::DemoProgram>();
    QVERIFY2(m_program->ok(), qPrintable(m_program->error()));
    tools::installSelectionSummaryCommands();
}

void SummaryTest::init()
{
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_dialogs = std::make_unique<toolkit::Dialogs>();
    QVERIFY(m_program->start());
}

void SummaryTest::cleanup()
{
    m_program->stop();
    m_dialogs.reset();
    m_boxes.reset();
    QVERIFY(m_program->install().setIni(QStringLiteral("paths"), QStringLiteral("DBPath"),
                                        m_program->install().dbPath()));
}

void SummaryTest::emptyConfiguration()
{
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->SSDBGrid1->rows(), 0);
    QCOMPARE(form->windowTitle(), QStringLiteral("Selected Criteria:  0"));
    form->Print->trigger();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Nothing to print"));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
    QCOMPARE(m_dialogs->printDialogs(), 0);
}

void SummaryTest::criteriaPicksOncePerWindow()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    // A priced class belongs to the pre-quote.
    QVERIFY(toolkit::pick(QStringLiteral("Systems"), 500010));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QCOMPARE(rowsOf(form), (QStringList{QStringLiteral("Platform|Desktop|System Criteria"),
                                        QStringLiteral("Platform|Desktop|Motherboards and Cases")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Selected Criteria:  2"));
    // The hidden keys: window, control on it, position of the pick.
    const qint16 boards = driver::windowIndex(QStringLiteral("Motherboards and Cases"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 0, 0), QStringLiteral(" 0"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, 0), core::NumText(qint64(boards)));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, 1), QStringLiteral(" 2"));
    QCOMPARE(toolkit::cell(form->SSDBGrid1, 1, 2), QStringLiteral(" 0"));
    QVERIFY(!form->SSDBGrid1->column(0)->isVisible());
    QVERIFY(form->SSDBGrid1->column(3)->isVisible());
    QCOMPARE(form->SSDBGrid1->column(5)->caption(), QStringLiteral("Selected Value"));
}

void SummaryTest::followsEveryPick()
{
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("OFFICE"), QStringLiteral("Office work")));
    QCOMPARE(summary(), form);
    QCOMPARE(rowsOf(form), QStringList{QStringLiteral("Used for|Office work|System Criteria")});
    QVERIFY(toolkit::pick(QStringLiteral("Processor_SS"), QStringLiteral("Z166"), QStringLiteral("Zephyr 166 MHz")));
    QCOMPARE(form->SSDBGrid1->rows(), 2);
    QCOMPARE(form->windowTitle(), QStringLiteral("Selected Criteria:  2"));
}

void SummaryTest::withdrawFromTheRowButton()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("OFFICE"), QStringLiteral("Office work")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QCOMPARE(form->SSDBGrid1->rows(), 3);
    const int row = rowOf(form, QStringLiteral("Office work"));
    QVERIFY(row >= 0);
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, row, 3));
    QCOMPARE(toolkit::engineState(QStringLiteral("Usage_MO"), QStringLiteral("OFFICE")), 0);
    QCOMPARE(rowsOf(form), (QStringList{QStringLiteral("Platform|Desktop|System Criteria"),
                                        QStringLiteral("Platform|Desktop|Motherboards and Cases")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Selected Criteria:  2"));
    // The pick stays recorded with the user's wish withdrawn; the status and pointer are back.
    const qint16 usage = core::FindModelControl(QStringLiteral("Usage_MO"));
    QVERIFY(usage >= 0);
    QCOMPARE(core::model().ModelControls[size_t(usage)].PickCount, qint16(1));
    QVERIFY(!core::model().ModelControls[size_t(usage)].Picks[0].Wanted);
    QCOMPARE(core::HBEFront1::instance()->PanelText(1), QString());
    QVERIFY(!platform::HourglassShown());

    // The Platform row of the second window withdraws the same pick.
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, 1, 3));
    QCOMPARE(form->SSDBGrid1->rows(), 0);
    QCOMPARE(toolkit::engineState(QStringLiteral("Platform"), QStringLiteral("DESK")), 0);
}

void SummaryTest::withdrawnButStillSelectedStaysListed()
{
    // The sound card picked by the user, then implied by multimedia use as well.
    QVERIFY(toolkit::pick(QStringLiteral("Options_MA"), QStringLiteral("SND"), QStringLiteral("16-bit sound card")));
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("MEDIA"), QStringLiteral("Multimedia and games")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    const int row = rowOf(form, QStringLiteral("16-bit sound card"));
    QVERIFY(row >= 0);
    QVERIFY(toolkit::clickCell(form->SSDBGrid1, row, 3));
    QCOMPARE(toolkit::engineState(QStringLiteral("Options_MA"), QStringLiteral("SND")), 2);
    QVERIFY(rowOf(form, QStringLiteral("16-bit sound card")) >= 0);
    QCOMPARE(form->SSDBGrid1->rows(), 2);
}

void SummaryTest::conflictPicture()
{
    // A server has no sound card, multimedia needs one: the two uses contradict each other.
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("SERVER"), QStringLiteral("File server")));
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("MEDIA"), QStringLiteral("Multimedia and games")));
    QVERIFY(toolkit::pick(QStringLiteral("Processor_SS"), QStringLiteral("Z133"), QStringLiteral("Zephyr 133 MHz")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QCOMPARE(form->SSDBGrid1->rows(), 3);
    const QImage warning = core::ImageIcon(core::IconWarning).toImage();
    const QImage ticked = core::ImageIcon(core::IconCheckTicked).toImage();
    int conflicts = 0;
    for (int r = 0; r < form->SSDBGrid1->rows(); ++r) {
        const int state = toolkit::engineState(toolkit::cell(form->SSDBGrid1, r, 4) == QLatin1String("Processor")
                                                   ? QStringLiteral("Processor_SS")
                                                   : QStringLiteral("Usage_MO"),
                                               toolkit::cell(form->SSDBGrid1, r, 5) == QLatin1String("File server")
                                                   ? QStringLiteral("SERVER")
                                                   : toolkit::cell(form->SSDBGrid1, r, 5) == QLatin1String("Zephyr 133 MHz")
                                                   ? QStringLiteral("Z133")
                                                   : QStringLiteral("MEDIA"));
        const bool conflict = state >= 5 && state <= 7;
        conflicts += conflict ? 1 : 0;
        QCOMPARE(toolkit::cellPicture(form->SSDBGrid1, r, 3), conflict ? warning : ticked);
    }
    QVERIFY(conflicts >= 1);
    QVERIFY(conflicts < 3);
}

void SummaryTest::printsTheListInColumns()
{
    // Texts longer than their fields: a caption over 40 characters, a value and a window name
    // over 30.
    m_program->stop();
    const QString caption = QStringLiteral("Used for (pick every use the system must serve)");
    QVERIFY(m_program->install().useDatabaseCopy(
        QStringLiteral("UI-long.MDB"),
        QStringLiteral("UPDATE CONTROL SET CONTROL_CAPTION = '%1' WHERE CONTROL_NAME = 'Usage_MO';"
                       "UPDATE WINDOW SET WINDOW_NAME = 'System_Criteria_for_the_whole_office_team' WHERE WINDOW_IX = 0")
            .arg(caption)));
    QVERIFY(m_program->start());
    const QString value = QStringLiteral("Office work, letters and accounts for everyone");
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("OFFICE"), value));
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("MINI"), QStringLiteral("Mini tower")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    QCOMPARE(form->SSDBGrid1->rows(), 3);

    const QString pdf = m_out.filePath(QStringLiteral("summary.pdf"));
    m_dialogs->printTo(pdf);
    form->Print->trigger();
    QCOMPARE(m_dialogs->printDialogs(), 1);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("SELECTION SUMMARY printed"));
    QCOMPARE(m_boxes->last().icon, 0);

    QVERIFY(!toolkit::keepForLooking(pdf, QStringLiteral("summary.pdf")).isEmpty());
    const QStringList lines = pdftext::lines(pdf);
    QVERIFY(lines.size() >= 5);
    QCOMPARE(lines[0].trimmed(), QStringLiteral("SELECTION SUMMARY"));
    const QList<pdftext::Word> words = pdftext::words(pdf);
    const pdftext::Word attribute = pdftext::find(words, QStringLiteral("Attribute"));
    const pdftext::Word selected = pdftext::find(words, QStringLiteral("Selected"));
    const pdftext::Word component = pdftext::find(words, QStringLiteral("Component"));
    QVERIFY(!attribute.text.isEmpty() && !selected.text.isEmpty() && !component.text.isEmpty());
    const double bold = columnPoints(QStringLiteral("Arial"), 10, true);
    QVERIFY(qAbs(selected.x - attribute.x - 37 * bold) < 0.5);
    QVERIFY(qAbs(component.x - attribute.x - 79 * bold) < 0.5);

    // Rows: the attribute at column 1, the value at 40, the component at 84, in regular Arial 10.
    const double regular = columnPoints(QStringLiteral("Arial"), 10, false);
    const double left = attribute.x;
    const double valueX = left + 39 * regular;
    const double componentX = left + 83 * regular;
    QList<double> lineYs;
    for (const pdftext::Word& w : words) {
        if (w.y > attribute.y + 1.0 && std::none_of(lineYs.begin(), lineYs.end(), [&](double y) { return qAbs(y - w.y) < 1.0; }))
            lineYs << w.y;
        // No word reaches into the next field.
        if (w.y > attribute.y + 1.0 && w.x < valueX - 0.5)
            QVERIFY2(w.right <= valueX + 0.5, qPrintable(w.text));
        if (w.y > attribute.y + 1.0 && w.x >= valueX - 0.5 && w.x < componentX - 0.5)
            QVERIFY2(w.right <= componentX + 0.5, qPrintable(w.text));
    }
    std::sort(lineYs.begin(), lineYs.end());
    QStringList printed;
    QStringList columns[3];
    for (double y : lineYs) {
        const QString parts[3] = {wordsBetween(words, y, left, valueX), wordsBetween(words, y, valueX, componentX),
                                  wordsBetween(words, y, componentX, 10000)};
        printed << parts[0] + u'|' + parts[1] + u'|' + parts[2];
        for (int c = 0; c < 3; ++c) {
            if (!parts[c].isEmpty())
                columns[c] << parts[c];
        }
    }
    // Texts longer than their fields go on within them on the lines below, so nothing is lost:
    // the long row takes more lines, the others one line each (the long window name two).
    const QString window = QStringLiteral("System Criteria for the whole office team");
    QVERIFY2(printed.size() > 4, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed.first(), QStringLiteral("Platform|Mini tower|System Criteria for the whole"));
    QCOMPARE(printed[1], QStringLiteral("||office team"));
    QCOMPARE(printed.last(), QStringLiteral("Platform|Mini tower|Motherboards and Cases"));
    QCOMPARE(columns[0].join(u' '), QStringLiteral("Platform ") + caption + QStringLiteral(" Platform"));
    QCOMPARE(columns[1].join(u' '), QStringLiteral("Mini tower ") + value + QStringLiteral(" Mini tower"));
    QCOMPARE(columns[2].join(u' '), window + u' ' + window + QStringLiteral(" Motherboards and Cases"));
}

void SummaryTest::printsWithoutPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("This system has a printer.");
    // No configuration file: the print goes to the user's documents folder, under a name no
    // earlier print holds, and the one message after it says where.
    QTemporaryDir home;
    QVERIFY(home.isValid() && QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QString earlier = home.filePath(QStringLiteral("Documents/Selection summary.pdf"));
    {
        QFile old(earlier);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier print");
    }
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    m_dialogs->printAsOffered();
    form->Print->trigger();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    const QString written = home.filePath(QStringLiteral("Documents/Selection summary 2.pdf"));
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("SELECTION SUMMARY printed\nNo printer is installed: the print was "
                                                  "written to the file\n")
                                       + written);
    QVERIFY(pdftext::find(pdftext::words(written), QStringLiteral("Desktop")).page > 0);
    QFile old(earlier);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier print"));
}

void SummaryTest::printCancelled()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    m_dialogs->cancelPrint();
    form->Print->trigger();
    QCOMPARE(m_dialogs->printDialogs(), 1);
    QCOMPARE(m_boxes->count(), 0);
}

void SummaryTest::printerFailure()
{
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    m_dialogs->printTo(m_out.filePath(QStringLiteral("missing/folder/summary.pdf")));
    form->Print->trigger();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QLatin1String("The selection summary could not be printed.")));
    QCOMPARE(m_boxes->last().icon, int(MessageBox::Critical));
    QVERIFY(summary());
}

void SummaryTest::shownAgainAsItIs()
{
    frmConstraints* form = openSummary();
    QVERIFY(form);
    form->hide();
    QCOMPARE(openSummary(), form);
    QVERIFY(form->isVisible());
    // Closing the window unloads it; the next refresh finds no summary.
    form->close();
    toolkit::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!summary());
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("DESK"), QStringLiteral("Desktop")));
    QVERIFY(!summary());
}

void SummaryTest::screenshot()
{
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("SERVER"), QStringLiteral("File server")));
    QVERIFY(toolkit::pick(QStringLiteral("Usage_MO"), QStringLiteral("MEDIA"), QStringLiteral("Multimedia and games")));
    QVERIFY(toolkit::pick(QStringLiteral("Platform"), QStringLiteral("TOWER"), QStringLiteral("Big tower")));
    frmConstraints* form = openSummary();
    QVERIFY(form);
    form->resize(form->width(), form->height() + 60);
    toolkit::settle();
    const int gridBottom = form->SSDBGrid1->mapTo(form, QPoint(0, form->SSDBGrid1->height())).y();
    QVERIFY(qAbs(gridBottom - form->height()) <= 8);
    QVERIFY(!toolkit::screenshot(form, QStringLiteral("summary")).isEmpty());
}

QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
