// The printer on a real PDF printer, read back with pdftotext.

#include "platform/printer/Printer.h"

#include "platform/printer/tests/PdfText.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <QTest>

using platform::Printer;

using pdftext::Word;
using pdftext::find;

namespace {

struct Printed {
    bool ended = false; // endDoc reported success
    int pages = 0; // pages the printer counted
    double points = 0; // one device unit in points
    QList<Word> words;
};

// Prints a document into a PDF file in `dir` and reads its words back.
Printed printPdf(const QTemporaryDir& dir, const QString& name, const std::function<void(Printer&)>& body)
{
    QPrinter device(QPrinter::HighResolution);
    const QString pdf = dir.filePath(name);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(pdf);
    Printed printed;
    printed.points = 72.0 / device.resolution();
    {
        Printer printer(device);
        body(printer);
        printed.pages = printer.pageNumber();
        printed.ended = printer.endDoc() && !printer.failed();
    }
    printed.words = pdftext::words(pdf);
    return printed;
}

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void columnsOnOneLine();
    void tabPastColumnGoesToNextLine();
    void printZones();
    void endColumnCutsText();
    void linePrinterIsFixedPitch();
    void pagesBreakByThemselves();
    void newPageAndFontChanges();
    void failingPrinterReportsAndStops();
    void field_data();
    void field();
    void wrapField_data();
    void wrapField();
    void rowsWrapWithinTheirFields();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PrinterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void PrinterTest::columnsOnOneLine()
{
    double column38 = 0;
    const Printed printed = printPdf(*m_dir, QStringLiteral("columns.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("LinePrinter"));
        printer.setFontSize(10);
        printer.print(QStringLiteral("Attribute"));
        printer.tab(38);
        printer.print(QStringLiteral("Value"));
        printer.tab(80);
        printer.print(QStringLiteral("Component"));
        printer.newLine();
        printer.print(QStringLiteral("Second"));
        column38 = printer.columnX(38);
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    const Word attribute = find(words, QStringLiteral("Attribute"));
    const Word value = find(words, QStringLiteral("Value"));
    const Word component = find(words, QStringLiteral("Component"));
    const Word second = find(words, QStringLiteral("Second"));
    QVERIFY(!attribute.text.isEmpty() && !value.text.isEmpty() && !component.text.isEmpty());
    QCOMPARE(value.y, attribute.y);
    QCOMPARE(component.y, attribute.y);
    QVERIFY(second.y > attribute.y);
    QCOMPARE(second.x, attribute.x);
    QVERIFY(qAbs(value.x - attribute.x - column38 * printed.points) < 0.5);
    // Column 80 is 79 character widths from the left, as column 38 is 37.
    QVERIFY(qAbs((component.x - attribute.x) / (value.x - attribute.x) - 79.0 / 37.0) < 0.01);
}

void PrinterTest::tabPastColumnGoesToNextLine()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("past.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("LinePrinter"));
        printer.print(QStringLiteral("abcdefghijklmnopqrst"));
        printer.tab(10); // already past column 10
        printer.print(QStringLiteral("Next"));
        printer.tab(21); // "Next" ends before column 21: the same line
        printer.print(QStringLiteral("Same"));
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    const Word first = find(words, QStringLiteral("abcdefghijklmnopqrst"));
    const Word next = find(words, QStringLiteral("Next"));
    const Word same = find(words, QStringLiteral("Same"));
    QVERIFY(next.y > first.y);
    QCOMPARE(same.y, next.y);
    const double columnWidth = (first.right - first.x) / 20.0;
    QVERIFY(qAbs(next.x - first.x - 9 * columnWidth) < 0.5);
    QVERIFY(qAbs(same.x - first.x - 20 * columnWidth) < 0.5);
}

void PrinterTest::printZones()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("zones.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("LinePrinter"));
        printer.print(QStringLiteral("A"));
        printer.nextZone();
        printer.print(QStringLiteral("B"));
        printer.nextZone();
        printer.print(QStringLiteral("C"));
        printer.newLine();
        printer.nextZone(); // from the start of a line: the second zone
        printer.print(QStringLiteral("D"));
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    const Word a = find(words, QStringLiteral("A"));
    const Word b = find(words, QStringLiteral("B"));
    const Word c = find(words, QStringLiteral("C"));
    const Word d = find(words, QStringLiteral("D"));
    const double column = a.right - a.x;
    QVERIFY(qAbs(b.x - a.x - 14 * column) < 0.5);
    QVERIFY(qAbs(c.x - a.x - 28 * column) < 0.5);
    QVERIFY(qAbs(d.x - b.x) < 0.5);
    QVERIFY(d.y > a.y);
}

void PrinterTest::endColumnCutsText()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("cut.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("Arial"));
        printer.print(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), 11);
        printer.tab(11);
        printer.print(QStringLiteral("After"));
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    QCOMPARE(words.size(), 2);
    QVERIFY(words[0].text.size() < 20);
    QVERIFY(words[0].text.startsWith(QLatin1String("WWW")));
    QCOMPARE(words[1].text, QStringLiteral("After"));
    QCOMPARE(words[1].y, words[0].y);
    QVERIFY(words[1].x >= words[0].right - 0.5);
}

void PrinterTest::linePrinterIsFixedPitch()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("fixed.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("LinePrinter"));
        printer.setFontSize(8);
        QCOMPARE(printer.fontName(), QStringLiteral("LinePrinter"));
        printer.printLine(QStringLiteral("iiiiiiiiii"));
        printer.printLine(QStringLiteral("WWWWWWWWWW"));
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    QCOMPARE(words.size(), 2);
    QVERIFY(qAbs((words[0].right - words[0].x) - (words[1].right - words[1].x)) < 0.2);
}

void PrinterTest::pagesBreakByThemselves()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("pages.pdf"), [&](Printer& printer) {
        printer.setFontSize(10);
        for (int i = 1; i <= 200; ++i)
            printer.printLine(QStringLiteral("Line%1").arg(i));
    });
    QVERIFY(printed.ended);
    QVERIFY(printed.pages >= 3);
    const QList<Word>& words = printed.words;
    QCOMPARE(words.size(), 200);
    QCOMPARE(words.last().page, printed.pages);
    // Each page starts again at the top, and no line is lost or repeated.
    double top = 1e9;
    for (const Word& w : words)
        top = std::min(top, w.y);
    int onTop = 0;
    for (const Word& w : words) {
        if (qAbs(w.y - top) < 0.5)
            ++onTop;
    }
    QCOMPARE(onTop, printed.pages);
    QCOMPARE(words[0].text, QStringLiteral("Line1"));
    QCOMPARE(words[199].text, QStringLiteral("Line200"));
}

void PrinterTest::newPageAndFontChanges()
{
    const Printed printed = printPdf(*m_dir, QStringLiteral("fonts.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("Arial"));
        printer.setFontSize(14);
        printer.setFontBold(true);
        QVERIFY(printer.fontBold());
        QCOMPARE(printer.fontSize(), 14.0);
        printer.printLine(QStringLiteral("TITLE"));
        printer.setFontSize(8);
        printer.setFontBold(false);
        printer.printLine(QStringLiteral("small"));
        printer.newPage();
        printer.printLine(QStringLiteral("second"));
    });
    QVERIFY(printed.ended);
    QCOMPARE(printed.pages, 2);
    const QList<Word>& words = printed.words;
    QCOMPARE(words.size(), 3);
    QCOMPARE(find(words, QStringLiteral("TITLE")).page, 1);
    QCOMPARE(find(words, QStringLiteral("small")).page, 1);
    QCOMPARE(find(words, QStringLiteral("second")).page, 2);
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {m_dir->filePath(QStringLiteral("fonts.pdf"))});
    QVERIFY(fonts.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(fonts.readAllStandardOutput()).contains(QLatin1String("Bold")));
}

void PrinterTest::failingPrinterReportsAndStops()
{
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(m_dir->filePath(QStringLiteral("no/such/folder/out.pdf")));
    Printer printer(device);
    printer.printLine(QStringLiteral("lost"));
    QVERIFY(printer.failed());
    // The message says which file could not be written.
    QVERIFY2(printer.errorText().contains(device.outputFileName()), qPrintable(printer.errorText()));
    printer.tab(40);
    printer.print(QStringLiteral("still nothing"));
    printer.newPage();
    QVERIFY(!printer.endDoc());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("no/such/folder/out.pdf"))));
}

void PrinterTest::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded left-aligned") << "Acme" << 6 << false << "Acme  ";
    QTest::newRow("padded right-aligned") << "12" << 5 << true << "   12";
    QTest::newRow("cut keeps the leftmost") << "ABCDEFGH" << 5 << false << "ABCDE";
    QTest::newRow("right-aligned cut keeps the leftmost") << "12345678" << 5 << true << "12345";
    QTest::newRow("exact width") << "ABC" << 3 << true << "ABC";
    QTest::newRow("empty") << "" << 3 << false << "   ";
    QTest::newRow("no width") << "ABC" << 0 << false << "";
}

void PrinterTest::field()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, right);
    QFETCH(QString, expected);
    QCOMPARE(Printer::field(text, width, right), expected);
}

void PrinterTest::wrapField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("fits") << "short" << 10 << QStringList{"short"};
    QTest::newRow("empty") << "" << 5 << QStringList{""};
    QTest::newRow("after the last blank that fits")
        << "Arvenna Office Z166 desktop, 16 MB, 1.6 GB" << 40
        << QStringList{"Arvenna Office Z166 desktop, 16 MB, 1.6", "GB"};
    QTest::newRow("a blank right after the width") << "abcd efgh" << 4 << QStringList{"abcd", "efgh"};
    QTest::newRow("blanks at the break go") << "word   next" << 6 << QStringList{"word", "next"};
    QTest::newRow("a word longer than the field") << "ABCDEFGHIJ" << 4 << QStringList{"ABCD", "EFGH", "IJ"};
    QTest::newRow("line breaks kept") << "two\nlines\r\nthree" << 10 << QStringList{"two", "lines", "three"};
}

void PrinterTest::wrapField()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(m_dir->filePath(QStringLiteral("wrap.pdf")));
    Printer printer(device);
    printer.setFontName(QStringLiteral("LinePrinter"));
    QCOMPARE(printer.wrapField(text, width, 0), expected);
    // The line printer's characters are one column each: the columns of the width hold them.
    QCOMPARE(printer.wrapField(text, width, printer.columnX(width + 1)), expected);
    // In a proportional font a line also ends where its room does.
    printer.setFontName(QStringLiteral("Arial"));
    const double room = printer.columnX(5);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(printer.fontSize());
    const QFontMetricsF metrics(arial, &device);
    const QStringList narrow = printer.wrapField(QStringLiteral("WWWWWWWW WWWWWWWW"), 40, room);
    QVERIFY(narrow.size() > 2);
    for (const QString& line : narrow)
        QVERIFY2(metrics.horizontalAdvance(line) <= room + 0.01, qPrintable(line));
    QCOMPARE(narrow.join(QString()), QStringLiteral("WWWWWWWWWWWWWWWW"));
}

void PrinterTest::rowsWrapWithinTheirFields()
{
    platform::PrintRecorder drawn;
    double column = 0;
    const Printed printed = printPdf(*m_dir, QStringLiteral("row.pdf"), [&](Printer& printer) {
        printer.setFontName(QStringLiteral("LinePrinter"));
        printer.setFontSize(8);
        column = printer.columnX(2);
        printer.printRow({{1, 8, false, QStringLiteral("Acme")},
                          {10, 16, false, QStringLiteral("Office desktop with a spacious case, 16 MB")},
                          {28, 6, true, QStringLiteral("42")}});
        printer.printRow({{1, 8, false, QStringLiteral("Next")}, {10, 16, false, QStringLiteral("row")}});
    });
    QVERIFY(printed.ended);
    const QList<Word>& words = printed.words;
    const Word acme = find(words, QStringLiteral("Acme"));
    const Word office = find(words, QStringLiteral("Office"));
    const Word total = find(words, QStringLiteral("42"));
    const Word spacious = find(words, QStringLiteral("spacious"));
    const Word mb = find(words, QStringLiteral("MB"));
    const Word next = find(words, QStringLiteral("Next"));
    QVERIFY(!acme.text.isEmpty() && !office.text.isEmpty() && !total.text.isEmpty());
    const double points = column * printed.points;
    const auto columnOf = [&](double x) { return (x - acme.x) / points + 1; };
    // Every word of the long text is printed, within its field's columns 10 to 25.
    QStringList text;
    for (const Word& w : words) {
        if (w.x > acme.x + points && w.x < acme.x + 26 * points && w.text != QLatin1String("row"))
            text << w.text;
        if (w.y > acme.y && w.y < next.y) {
            QVERIFY2(columnOf(w.x) >= 10 - 0.05, qPrintable(w.text));
            QVERIFY2(columnOf(w.right) <= 26 + 0.05, qPrintable(w.text));
        }
    }
    QCOMPARE(text.join(u' '), QStringLiteral("Office desktop with a spacious case, 16 MB"));
    const Word with = find(words, QStringLiteral("with"));
    QVERIFY(spacious.y > office.y && mb.y > spacious.y);
    QCOMPARE(with.y, spacious.y);
    QVERIFY(qAbs(columnOf(with.x) - 10) < 0.05);
    // The fields beside it stay on the row's first line, at their columns.
    QCOMPARE(total.y, acme.y);
    QVERIFY(qAbs(columnOf(total.right) - 34) < 0.05);
    // The next row starts below the last line of this one.
    QVERIFY(next.y > mb.y);
    QCOMPARE(next.x, acme.x);
    // The printer's record shows the same: the text goes on at the field's start, a line lower.
    const platform::PrintRecorder::Piece first = drawn.find(QStringLiteral("Office desktop  "));
    const platform::PrintRecorder::Piece second = drawn.find(QStringLiteral("with a spacious "));
    QVERIFY(!first.text.isEmpty() && !second.text.isEmpty());
    QCOMPARE(second.x, first.x);
    QVERIFY(second.y > first.y);
}

QTEST_MAIN(PrinterTest)
#include "tst_printer.moc"
