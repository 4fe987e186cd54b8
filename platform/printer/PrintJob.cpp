#include "platform/printer/PrintJob.h"

#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/printer/Printer.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {

namespace {

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

// The document's name as a file name: no folder separator in it, never empty.
QString fileBaseName(const QString& docName)
{
    QString name = docName.trimmed();
    name.replace(u'/', u'_');
    return name.isEmpty() ? QStringLiteral("Vantor") : name;
}

} // namespace

PrintJob::PrintJob(const QString& docName, const QString& folder) : m_folder(folder)
{
    m_device.setDocName(docName);
}

PrintJob::~PrintJob() = default;

QStringList PrintJob::pdfFolders(const QString& folder)
{
    QStringList folders;
    const auto add = [&folders](const QString& candidate) {
        const QString path = QDir(candidate).absolutePath();
        if (writableFolder(candidate) && !folders.contains(path))
            folders << path;
    };
    add(folder);
    add(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString current = QDir::currentPath();
    if (!folders.contains(current))
        folders << current;
    return folders;
}

QString PrintJob::freePdfPath(const QString& folder, const QString& docName)
{
    const QDir dir(folder);
    const QString base = fileBaseName(docName);
    QString path = dir.absoluteFilePath(base + QStringLiteral(".pdf"));
    // A folder holds finitely many names: a free one comes.
    for (qint64 number = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++number)
        path = dir.absoluteFilePath(QStringLiteral("%1 %2.pdf").arg(base).arg(number));
    return path;
}

bool PrintJob::choose(unsigned flags, QWidget* parent)
{
    m_chosen.clear();
    m_target.clear();
    m_written.clear();
    m_error.clear();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_chosen = freePdfPath(pdfFolders(m_folder).constFirst(), m_device.docName());
        m_device.setOutputFormat(QPrinter::PdfFormat);
        m_device.setOutputFileName(m_chosen);
    }
    if (!CommonDialog::showPrinter(m_device, flags, parent))
        return false;
    if (m_device.outputFormat() != QPrinter::PdfFormat || m_device.outputFileName().isEmpty())
        return true;

    // The print is drawn into a work file of the program's own; its place gets it whole at the end.
    m_target = QFileInfo(m_device.outputFileName()).absoluteFilePath();
    m_work = std::make_unique<QTemporaryFile>(tempFolder() + QStringLiteral("print-XXXXXX.pdf"));
    if (!m_work->open()) {
        const QString reason = m_work->errorString();
        m_work.reset();
        MessageBox::show(QStringLiteral("The print cannot start: no work file can be made in %1.\n%2")
                             .arg(QDir::toNativeSeparators(tempFolder()), reason),
                         MessageBox::Critical, QString(), parent);
        return false;
    }
    m_work->close();
    m_device.setOutputFileName(m_work->fileName());
    return true;
}

bool PrintJob::finish(Printer& printer)
{
    const bool printed = printer.endDoc();
    if (!printed)
        m_error = printer.errorText();
    if (!m_work)
        return printed;
    const std::unique_ptr<QTemporaryFile> work = std::move(m_work);
    if (!printed)
        return false;
    QFile drawn(work->fileName());
    if (!drawn.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The printed pages cannot be read back: %1.").arg(drawn.errorString());
        return false;
    }
    const QByteArray bytes = drawn.readAll();
    drawn.close();
    // A file of the program's choosing that turned up meanwhile stays too.
    const bool ours = !m_chosen.isEmpty() && m_target == QFileInfo(m_chosen).absoluteFilePath();
    if (ours && QFileInfo::exists(m_target))
        m_target = freePdfPath(QFileInfo(m_target).absolutePath(), m_device.docName());
    QString error;
    if (!writeFileAtomically(m_target, bytes, &error)) {
        m_error = error;
        return false;
    }
    if (ours)
        m_written = m_target;
    return true;
}

QString PrintJob::whereWritten() const
{
    if (m_written.isEmpty())
        return QString();
    return QStringLiteral("No printer is installed: the print was written to the file\n")
        + QDir::toNativeSeparators(m_written);
}

void PrintJob::tellPrinted(QWidget* parent, const QString& done) const
{
    QStringList parts;
    if (!done.isEmpty())
        parts << done;
    if (!whereWritten().isEmpty())
        parts << whereWritten();
    if (!parts.isEmpty())
        MessageBox::show(parts.join(u'\n'), MessageBox::OkOnly, QString(), parent);
}

} // namespace platform
