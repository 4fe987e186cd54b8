// The print job on this system's printers (none on the test machines: prints become PDF files),
// with a home folder of the test's own.

#include "platform/printer/PrintJob.h"

#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/Printer.h"
#include "platform/printer/tests/PdfText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::CommonDialogRecorder;
using platform::MessageBoxRecorder;
using platform::Printer;
using platform::PrintJob;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Prints one line through a job to the end, as a report does.
bool printThrough(PrintJob& job, const QString& line)
{
    Printer printer(job.device());
    printer.printLine(line);
    return job.finish(printer);
}

} // namespace

class PrintJobTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foldersInTheirOrder();
    void freeNames();
    void withoutPrinterIntoTheFolder();
    void withoutPrinterIntoTheDocuments();
    void aFileChosenInTheDialog();
    void aFileThatCannotBeWritten();
    void cancelled();

private:
    bool noPrinter() const { return QPrinterInfo::availablePrinterNames().isEmpty(); }
    QString home(const QString& name) const { return m_home->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_work; // the current folder
    QString m_current;
    QByteArray m_oldHome, m_oldConfig;
};

void PrintJobTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_work->isValid());
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(QStringLiteral(".config"))));
    m_current = QDir::currentPath();
    QDir::setCurrent(m_work->path());
}

void PrintJobTest::cleanup()
{
    QDir::setCurrent(m_current);
    qputenv("HOME", m_oldHome);
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

void PrintJobTest::foldersInTheirOrder()
{
    const QString configuration = home(QStringLiteral("configs"));
    const QString documents = home(QStringLiteral("Documents"));
    const QString current = QDir(m_work->path()).absolutePath();
    // No documents folder yet, the configuration's folder not there: the current folder.
    QCOMPARE(PrintJob::pdfFolders(configuration), QStringList{current});
    QVERIFY(QDir().mkpath(configuration));
    QCOMPARE(PrintJob::pdfFolders(configuration), (QStringList{configuration, current}));
    QVERIFY(QDir().mkpath(documents));
    QCOMPARE(PrintJob::pdfFolders(configuration), (QStringList{configuration, documents, current}));
    QCOMPARE(PrintJob::pdfFolders(QString()), (QStringList{documents, current}));
    // The documents folder the desktop names.
    const QString papers = home(QStringLiteral("Papers"));
    QVERIFY(QDir().mkpath(papers) && QDir().mkpath(home(QStringLiteral(".config"))));
    QFile dirs(home(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    dirs.close();
    QCOMPARE(PrintJob::pdfFolders(QString()), (QStringList{papers, current}));
    // A folder that cannot be written in is passed over.
    QVERIFY(QFile::setPermissions(configuration, QFile::ReadOwner | QFile::ExeOwner));
    if (!QFileInfo(configuration).isWritable())
        QCOMPARE(PrintJob::pdfFolders(configuration), (QStringList{papers, current}));
    QFile::setPermissions(configuration, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void PrintJobTest::freeNames()
{
    const QString folder = m_work->path();
    const QDir dir(folder);
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("PreQuote")), dir.filePath(QStringLiteral("PreQuote.pdf")));
    QFile(dir.filePath(QStringLiteral("PreQuote.pdf"))).open(QIODevice::WriteOnly);
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("PreQuote")), dir.filePath(QStringLiteral("PreQuote 2.pdf")));
    QFile(dir.filePath(QStringLiteral("PreQuote 2.pdf"))).open(QIODevice::WriteOnly);
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("PreQuote")), dir.filePath(QStringLiteral("PreQuote 3.pdf")));
    // A dangling link holds its name too.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("PreQuote 3.pdf"))));
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("PreQuote")), dir.filePath(QStringLiteral("PreQuote 4.pdf")));
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("Selection summary")),
             dir.filePath(QStringLiteral("Selection summary.pdf")));
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("In/Out")), dir.filePath(QStringLiteral("In_Out.pdf")));
    QCOMPARE(PrintJob::freePdfPath(folder, QStringLiteral("  ")), dir.filePath(QStringLiteral("Vantor.pdf")));
}

void PrintJobTest::withoutPrinterIntoTheFolder()
{
    if (!noPrinter())
        QSKIP("This system has a printer.");
    const QString folder = home(QStringLiteral("configs"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(home(QStringLiteral("Documents"))));
    CommonDialogRecorder dialogs;
    MessageBoxRecorder boxes;
    dialogs.answerPrint(true);
    PrintJob first(QStringLiteral("PreQuote"), folder);
    QVERIFY(first.choose(platform::CommonDialog::HidePrintToFile, nullptr));
    QCOMPARE(dialogs.printRequests(), QList<unsigned>{platform::CommonDialog::HidePrintToFile});
    QVERIFY(printThrough(first, QStringLiteral("first")));
    const QString written = QDir(folder).filePath(QStringLiteral("PreQuote.pdf"));
    QCOMPARE(first.writtenFile(), written);
    QCOMPARE(pdftext::find(pdftext::words(written), QStringLiteral("first")).text, QStringLiteral("first"));
    // Said once, naming the file.
    QCOMPARE(boxes.count(), 0);
    first.tellPrinted(nullptr);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(written), qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().icon, 0);
    // The work file is gone; only the print is left.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("PreQuote.pdf")});

    // A second print keeps the first.
    const QByteArray earlier = contents(written);
    dialogs.answerPrint(true);
    PrintJob second(QStringLiteral("PreQuote"), folder);
    QVERIFY(second.choose(0, nullptr));
    QVERIFY(printThrough(second, QStringLiteral("second")));
    const QString next = QDir(folder).filePath(QStringLiteral("PreQuote 2.pdf"));
    QCOMPARE(second.writtenFile(), next);
    QCOMPARE(contents(written), earlier);
    QCOMPARE(pdftext::find(pdftext::words(next), QStringLiteral("second")).text, QStringLiteral("second"));
    // With a message of the report's own, the place follows it in the same box.
    second.tellPrinted(nullptr, QStringLiteral("SELECTION SUMMARY printed"));
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.last().text.startsWith(QLatin1String("SELECTION SUMMARY printed\n")));
    QVERIFY(boxes.last().text.contains(next));

    // A file of that name that comes while the print runs stays too.
    dialogs.answerPrint(true);
    PrintJob third(QStringLiteral("PreQuote"), folder);
    QVERIFY(third.choose(0, nullptr));
    {
        QFile meanwhile(QDir(folder).filePath(QStringLiteral("PreQuote 3.pdf")));
        QVERIFY(meanwhile.open(QIODevice::WriteOnly));
        meanwhile.write("someone else's");
    }
    QVERIFY(printThrough(third, QStringLiteral("third")));
    QCOMPARE(third.writtenFile(), QDir(folder).filePath(QStringLiteral("PreQuote 4.pdf")));
    QCOMPARE(contents(QDir(folder).filePath(QStringLiteral("PreQuote 3.pdf"))), QByteArray("someone else's"));
}

void PrintJobTest::withoutPrinterIntoTheDocuments()
{
    if (!noPrinter())
        QSKIP("This system has a printer.");
    CommonDialogRecorder dialogs;
    MessageBoxRecorder boxes;
    // No configuration folder: the documents folder; without one, the current folder.
    QVERIFY(QDir().mkpath(home(QStringLiteral("Documents"))));
    dialogs.answerPrint(true);
    PrintJob job(QStringLiteral("Selection summary"));
    QVERIFY(job.choose(0, nullptr));
    QVERIFY(printThrough(job, QStringLiteral("summary")));
    QCOMPARE(job.writtenFile(), home(QStringLiteral("Documents/Selection summary.pdf")));
    QVERIFY(QFile::exists(job.writtenFile()));

    QVERIFY(QDir(home(QStringLiteral("Documents"))).removeRecursively());
    dialogs.answerPrint(true);
    PrintJob here(QStringLiteral("Product Specifications"), home(QStringLiteral("no such folder")));
    QVERIFY(here.choose(0, nullptr));
    QVERIFY(printThrough(here, QStringLiteral("specifications")));
    QCOMPARE(here.writtenFile(), QDir(m_work->path()).filePath(QStringLiteral("Product Specifications.pdf")));
    QVERIFY(QFile::exists(here.writtenFile()));
    QCOMPARE(boxes.count(), 0);
}

void PrintJobTest::aFileChosenInTheDialog()
{
    // The user names the file: it is written there, and nothing more needs saying.
    const QString chosen = home(QStringLiteral("mine.pdf"));
    {
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    platform::CommonDialog::Handler handler;
    handler.print = [&](const platform::CommonDialog::PrintRequest& request) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(chosen);
        return true;
    };
    const platform::CommonDialog::Handler previous = platform::CommonDialog::setHandler(handler);
    MessageBoxRecorder boxes;
    PrintJob job(QStringLiteral("PreQuote"), m_work->path());
    const bool chose = job.choose(0, nullptr);
    platform::CommonDialog::setHandler(previous);
    QVERIFY(chose);
    QVERIFY(printThrough(job, QStringLiteral("replaced")));
    QVERIFY(job.writtenFile().isEmpty());
    QVERIFY(job.whereWritten().isEmpty());
    job.tellPrinted(nullptr);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(pdftext::find(pdftext::words(chosen), QStringLiteral("replaced")).text, QStringLiteral("replaced"));
    QVERIFY(QDir(m_work->path()).entryList(QDir::Files).isEmpty());
}

void PrintJobTest::aFileThatCannotBeWritten()
{
    if (!noPrinter())
        QSKIP("This system has a printer.");
    const QString folder = home(QStringLiteral("configs"));
    QVERIFY(QDir().mkpath(folder));
    CommonDialogRecorder dialogs;
    dialogs.answerPrint(true);
    PrintJob job(QStringLiteral("PreQuote"), folder);
    QVERIFY(job.choose(0, nullptr));
    // The folder goes while the print runs: the print fails, naming the file, and leaves nothing.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!printThrough(job, QStringLiteral("lost")));
    QVERIFY2(job.errorText().contains(QDir(folder).filePath(QStringLiteral("PreQuote.pdf"))), qPrintable(job.errorText()));
    QVERIFY(job.writtenFile().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
}

void PrintJobTest::cancelled()
{
    CommonDialogRecorder dialogs; // no answer: the dialog is cancelled
    PrintJob job(QStringLiteral("PreQuote"), m_work->path());
    QVERIFY(!job.choose(0, nullptr));
    QCOMPARE(dialogs.printRequests().size(), 1);
    QVERIFY(QDir(m_work->path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(PrintJobTest)
#include "tst_printjob.moc"
