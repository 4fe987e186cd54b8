// The product pop-ups of item grid rows, on the demo installation with the real engine in process:
// status texts, included options, copying and printing.

#include "DemoInstall.h"
#include "ProgramDriver.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmItemGrid.h"
#include "core/forms/frmOptionIncluded.h"
#include "core/forms/frmProductSpecifications.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/Printer.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace core;
using platform::MessageBoxRecorder;

namespace {

const QString Solutions = QStringLiteral("Solutions");

int columnNamed(frmItemGrid* grid, const QString& name)
{
    for (int col = 1; col < grid->SSDBGrid1->columnCount(); ++col) {
        if (grid->SSDBGrid1->column(col)->name() == name)
            return col;
    }
    return -1;
}

int rowOfPart(frmItemGrid* grid, const QString& partNo)
{
    for (int row = 0; row < grid->RecordTotal(); ++row) {
        if (grid->SSDBGrid1->column(grid->PartNoCol())->cellValue(row).toString() == partNo)
            return row;
    }
    return -1;
}

// A left click on a cell, as the user makes it.
void clickCell(frmItemGrid* grid, int row, int col)
{
    QTableView* view = driver::viewOf(grid->SSDBGrid1);
    const QModelIndex index = view->model()->index(row, col);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    driver::settle();
}

QWidget* shownForm(const QString& name)
{
    QWidget* form = Forms::find(name);
    return form && form->isVisible() ? form : nullptr;
}

} // namespace

class ItemGridPopupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statusTexts_data();
    void statusTexts();
    void specificationsCopyAndPrint();
    void specificationsPrintedWithoutPrinter();
    void buttonColumnOpensNoPopup();

private:
    frmItemGrid* openSystems();

    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void ItemGridPopupTest::initTestCase()
{
    m_temporary = driver::ownTemporaryFolder();
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    const QString error = driver::registerEngine();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Three rows with chosen statuses and options: 7, then ones no status text belongs to.
    QVERIFY2(m_demo->useDatabaseCopy(
                 QStringLiteral("popups.mdb"),
                 QStringLiteral("UPDATE Systems SET Statu = '7', Incl_Opt = 'Mouse#Keyboard#Monitor' WHERE sName = '500010';"
                                "UPDATE Systems SET Statu = '10' WHERE sName = '500020';"
                                "UPDATE Systems SET Statu = '' WHERE sName = '500070';")),
             qPrintable(m_demo->error()));
}

void ItemGridPopupTest::init()
{
    ResetProgramState();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void ItemGridPopupTest::cleanup()
{
    driver::endProgram();
    m_boxes.reset();
}

frmItemGrid* ItemGridPopupTest::openSystems()
{
    if (!driver::startProgram() || !driver::showWindow(driver::windowIndex(Solutions)))
        return nullptr;
    frmItemGrid* grid = driver::pressDrop(QStringLiteral("Systems"));
    driver::settle();
    return grid;
}

void ItemGridPopupTest::statusTexts_data()
{
    QTest::addColumn<QString>("partNo");
    QTest::addColumn<QString>("status");
    QTest::newRow("7") << "500010" << "This product is \nHB DISCONTINUED";
    // Every click clears the small pop-up; 10 and an empty status put nothing in it.
    QTest::newRow("10") << "500020" << "";
    QTest::newRow("empty") << "500070" << "";
}

void ItemGridPopupTest::statusTexts()
{
    QFETCH(QString, partNo);
    QFETCH(QString, status);
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    settings().ShowOptionInclMessages = false;
    const int statusCol = columnNamed(grid, QStringLiteral("Statu"));
    QVERIFY(statusCol > 0);
    QVERIFY(columnNamed(grid, QStringLiteral("Incl_Opt")) > 0);

    clickCell(grid, rowOfPart(grid, QStringLiteral("500010")), statusCol);
    QVERIFY(grid->lOnRow);
    auto* small = qobject_cast<frmOptionIncluded*>(shownForm(QStringLiteral("frmOptionIncluded")));
    QVERIFY(small);
    QCOMPARE(small->windowTitle(), QStringLiteral("Options and Status"));
    QVERIFY(!shownForm(QStringLiteral("frmProductSpecifications")));
    const int row = rowOfPart(grid, partNo);
    QVERIFY(row >= 0);
    clickCell(grid, row, statusCol);
    QCOMPARE(small->lblStatus->text(), status);
    QCOMPARE(small->lblOptionMsg->text(), QString());
    QCOMPARE(m_boxes->count(), 0);
    if (!status.isEmpty())
        qInfo() << "status:" << driver::screenshot(small, QStringLiteral("vantor-popup-status"));
    // The pop-up goes with the item grid window.
    grid->close();
    driver::settle();
    QVERIFY(!Forms::find(QStringLiteral("frmOptionIncluded")));
}

void ItemGridPopupTest::specificationsCopyAndPrint()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    settings().ShowOptionInclMessages = true;
    const int row = rowOfPart(grid, QStringLiteral("500010"));
    clickCell(grid, row, grid->DescriptionCol());
    auto* form = qobject_cast<frmProductSpecifications*>(shownForm(QStringLiteral("frmProductSpecifications")));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Product Specifications"));
    QCOMPARE(form->lblStatus->text(), QStringLiteral("This product is \nHB DISCONTINUED"));
    // Two "#" signs: three lines.
    QCOMPARE(form->lblOptionMsg->text(), QStringLiteral("Mouse\nKeyboard\nMonitor"));
    const int sysInfo = columnNamed(grid, QStringLiteral("SysInfo"));
    const int trd = columnNamed(grid, QStringLiteral("TRD"));
    auto expected = [&](int col) {
        return col > 0 ? grid->SSDBGrid1->column(col)->cellValue(row).toString().replace(u'#', u'\n') : QString();
    };
    QCOMPARE(form->lblSysInfo->text(), expected(sysInfo));
    QCOMPARE(form->lblTRD->text(), expected(trd));
    qInfo() << "specifications:" << driver::screenshot(form, QStringLiteral("vantor-popup-specifications"));
    // A status no text belongs to leaves the last one.
    clickCell(grid, rowOfPart(grid, QStringLiteral("500020")), grid->DescriptionCol());
    QCOMPARE(form->lblStatus->text(), QStringLiteral("This product is \nHB DISCONTINUED"));
    clickCell(grid, row, grid->DescriptionCol());

    form->Copy->trigger();
    const QString crlf = QStringLiteral("\r\n");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Product Specifications") + crlf + crlf + form->lblStatus->text() + crlf + crlf
                 + form->lblSysInfo->text() + crlf + crlf + QStringLiteral("Options Included") + crlf + crlf
                 + form->lblOptionMsg->text() + crlf + form->lblTRD->text());
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));

    // A cancelled dialog prints nothing; a PDF file chosen in it gets the page; a file that
    // cannot be written is named in a message.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("specifications.pdf"));
    const QString unwritable = out.filePath(QStringLiteral("no/such/folder/specifications.pdf"));
    QList<unsigned> flags;
    QString target;
    bool accept = false;
    platform::CommonDialog::Handler handler;
    handler.print = [&](const platform::CommonDialog::PrintRequest& request) {
        flags << request.flags;
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(target);
        return accept;
    };
    const platform::CommonDialog::Handler previous = platform::CommonDialog::setHandler(handler);
    target = pdf;
    form->mPrint->trigger();
    QVERIFY(!QFile::exists(pdf));
    accept = true;
    target = unwritable;
    form->mPrint->trigger();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(unwritable), qPrintable(m_boxes->last().text));
    m_boxes->clear();
    target = pdf;
    platform::PrintRecorder drawn;
    form->mPrint->trigger();
    platform::CommonDialog::setHandler(previous);
    // The heading of the included options stands out in bold and underlined; the texts around it
    // do not.
    struct Look {
        QString text;
        bool bold, underline;
    };
    for (const Look& look : {Look{QStringLiteral("Product Specifications"), true, false},
                             Look{QStringLiteral("Options Included"), true, true},
                             Look{form->lblOptionMsg->text().section(u'\n', 0, 0), false, false}}) {
        const platform::PrintRecorder::Piece piece = drawn.find(look.text);
        QVERIFY2(!piece.text.isEmpty(), qPrintable(look.text));
        QCOMPARE(piece.font.bold(), look.bold);
        QCOMPARE(piece.font.underline(), look.underline);
    }
    QCOMPARE(flags, (QList<unsigned>{0x100000, 0x100000, 0x100000}));
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& line : {QStringLiteral("Product Specifications"), QStringLiteral("HB DISCONTINUED"),
                                QStringLiteral("Options Included"), QStringLiteral("Keyboard"), QStringLiteral("Monitor")})
        QVERIFY2(printed.contains(line), qPrintable(printed));
    QCOMPARE(m_boxes->count(), 0);
}

void ItemGridPopupTest::specificationsPrintedWithoutPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("This system has a printer.");
    // A configuration saved in a folder of its own: the specifications print there, each print
    // to a file of its own, and the user is told once which file it is.
    QTemporaryDir out;
    const QString configuration = out.filePath(QStringLiteral("Office.qfg"));
    platform::CommonDialog::Handler handler;
    handler.file = [&](const platform::CommonDialog::FileRequest&) { return configuration; };
    handler.print = [](const platform::CommonDialog::PrintRequest&) { return true; };
    const platform::CommonDialog::Handler previous = platform::CommonDialog::setHandler(handler);
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    HBEFront1::instance()->mSaveAs->trigger();
    QVERIFY(QFile::exists(configuration));
    settings().ShowOptionInclMessages = true;
    clickCell(grid, rowOfPart(grid, QStringLiteral("500010")), grid->DescriptionCol());
    auto* form = qobject_cast<frmProductSpecifications*>(shownForm(QStringLiteral("frmProductSpecifications")));
    QVERIFY(form);
    m_boxes->clear();
    form->mPrint->trigger();
    form->mPrint->trigger();
    platform::CommonDialog::setHandler(previous);
    const QString first = out.filePath(QStringLiteral("Product Specifications.pdf"));
    const QString second = out.filePath(QStringLiteral("Product Specifications 2.pdf"));
    QCOMPARE(m_boxes->count(), 2);
    QVERIFY2(m_boxes->requests()[0].text.contains(first), qPrintable(m_boxes->requests()[0].text));
    QVERIFY2(m_boxes->requests()[1].text.contains(second), qPrintable(m_boxes->requests()[1].text));
    for (const QString& pdf : {first, second}) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QLatin1String("HB DISCONTINUED")));
    }
    QCOMPARE(HBEFront1::instance()->PanelText(1), QStringLiteral(" "));
}

void ItemGridPopupTest::buttonColumnOpensNoPopup()
{
    frmItemGrid* grid = openSystems();
    QVERIFY(grid);
    settings().ShowOptionInclMessages = false;
    grid->SSDBGrid1->setRow(0);
    grid->SSDBGrid1->setCol(0);
    grid->SSDBGrid1_Click();
    QVERIFY(!shownForm(QStringLiteral("frmOptionIncluded")));
    QVERIFY(!shownForm(QStringLiteral("frmProductSpecifications")));
}

QTEST_MAIN(ItemGridPopupTest)
#include "tst_itemgrid_popup.moc"
