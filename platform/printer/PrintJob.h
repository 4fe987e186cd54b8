#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;
class QWidget;

namespace platform {

class Printer;

// One print of a report, from the print dialog to the printer or the file it went to; every
// report the program prints goes through one.
//
// On a system without a printer the print becomes a PDF file named after the document
// ("PreQuote.pdf"), in the first of these folders that is there to be written in: the folder
// given (the configuration's, when it has one), the user's documents folder, the current folder.
// An earlier print of that name stays as it is: the new one is "PreQuote 2.pdf", then
// "PreQuote 3.pdf" and so on. The print dialog still shows, with that file chosen.
//
// A PDF file, chosen either way, is drawn into a work file and written in its place whole, once
// the document has ended, so a failed print leaves no part of a file behind.
class PrintJob {
public:
    // `docName` names the document (the printer's queue shows it) and its PDF file.
    explicit PrintJob(const QString& docName, const QString& folder = QString());
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The device the report is printed on.
    QPrinter& device() { return m_device; }

    // Shows the print dialog (print dialog flags of CommonDialog); false when the user cancelled
    // it, or when no work file for a PDF print could be made (a message says so).
    bool choose(unsigned flags, QWidget* parent);
    // Ends the printer's document and puts a PDF file in its place. False when the printer
    // failed or the file could not be written; errorText() says why.
    bool finish(Printer& printer);
    QString errorText() const { return m_error; }

    // The PDF file the program chose for a system without a printer, once it is written;
    // empty otherwise.
    QString writtenFile() const { return m_written; }
    // Where that file was written, naming it; empty when the program wrote none.
    QString whereWritten() const;
    // Tells the user the print is done, in one message box: `done` when given, then where the
    // program wrote its PDF file. Shows nothing when there is neither.
    void tellPrinted(QWidget* parent, const QString& done = QString()) const;

    // The folders a PDF print goes to without a printer, the first one first: `folder` (when
    // given), the user's documents folder, the current folder; only folders that exist and can
    // be written in, the current folder always.
    static QStringList pdfFolders(const QString& folder);
    // The first name in `folder` that no file holds: "Name.pdf", "Name 2.pdf", "Name 3.pdf"...
    static QString freePdfPath(const QString& folder, const QString& docName);

private:
    QPrinter m_device{QPrinter::HighResolution};
    QString m_folder;
    QString m_chosen; // the file the program chose, before the dialog
    QString m_target; // the PDF file the print goes to, after the dialog
    std::unique_ptr<QTemporaryFile> m_work;
    QString m_written;
    QString m_error;
};

} // namespace platform
