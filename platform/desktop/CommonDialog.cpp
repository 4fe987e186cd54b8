#include "platform/desktop/CommonDialog.h"

#include "platform/desktop/HelpWindow.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace platform {

namespace {

CommonDialog::Handler& handlerSlot()
{
    static CommonDialog::Handler handler;
    return handler;
}

QString runRealFileDialog(const CommonDialog::FileRequest& request)
{
    QString folder = request.initDir;
    if (folder.isEmpty() && !request.fileName.isEmpty() && QFileInfo(request.fileName).isAbsolute())
        folder = QFileInfo(request.fileName).absolutePath();
    // The current folder is the one a dialog last chose a file in (or the program's start).
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    QFileDialog dialog(request.parent, request.title, folder);
    const QString filter = CommonDialog::qtFilter(request.filter);
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(qBound(1, request.filterIndex, int(filters.size())) - 1));
    }
    if (request.kind == CommonDialog::FileKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & CommonDialog::OverwritePrompt));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((request.flags & CommonDialog::FileMustExist) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
    }
    dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(QFileInfo(request.fileName).fileName());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString runFileDialog(CommonDialog::FileRequest request)
{
    const CommonDialog::Handler handler = handlerSlot();
    QString path = handler.file ? handler.file(request) : runRealFileDialog(request);
    if (path.isEmpty())
        return QString();
    QFileInfo info(path);
    if (!request.defaultExt.isEmpty() && info.suffix().isEmpty()
        && (request.kind == CommonDialog::FileKind::Save || !info.exists())) {
        path += QLatin1Char('.') + request.defaultExt;
        info.setFile(path);
    }
    if (!(request.flags & CommonDialog::NoChangeDir))
        QDir::setCurrent(info.absolutePath());
    return path;
}

// Qt hands a file to xdg-open without knowing whether any viewer is set for its type, and
// reports success either way: ask the desktop first.
bool desktopOpens(const QUrl& url)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

template <typename T>
T takeFront(std::deque<T>& queue, T whenEmpty)
{
    if (queue.empty())
        return whenEmpty;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

QString CommonDialog::showOpen(FileRequest request)
{
    request.kind = FileKind::Open;
    return runFileDialog(std::move(request));
}

QString CommonDialog::showSave(FileRequest request)
{
    request.kind = FileKind::Save;
    return runFileDialog(std::move(request));
}

QColor CommonDialog::showColor(const QColor& initial, QWidget* parent)
{
    const Handler handler = handlerSlot();
    if (handler.color)
        return handler.color(ColorRequest{initial, parent});
    return QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), parent);
}

bool CommonDialog::showPrinter(QPrinter& printer, unsigned flags, QWidget* parent)
{
    printToPdfWithoutPrinter(printer);
    const Handler handler = handlerSlot();
    if (handler.print)
        return handler.print(PrintRequest{&printer, flags, parent});
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

bool CommonDialog::printToPdfWithoutPrinter(QPrinter& printer)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return false;
    // A file the caller chose already stays.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return true;
    QString name = printer.docName().trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("Vantor");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::current().absoluteFilePath(name + QStringLiteral(".pdf")));
    return true;
}

bool CommonDialog::showHelp(const QString& helpFile)
{
    const Handler handler = handlerSlot();
    if (handler.help)
        return handler.help(helpFile);
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile())
        return false;
    const QString path = QFileInfo(helpFile).absoluteFilePath();
    const QUrl url = QUrl::fromLocalFile(path);
    if (handler.desktop ? handler.desktop(url) : desktopOpens(url))
        return true;
    HelpWindow::showFile(path);
    return true;
}

CommonDialog::Handler CommonDialog::setHandler(Handler handler)
{
    Handler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

QString CommonDialog::qtFilter(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            if (!p.isEmpty())
                patterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (patterns.isEmpty())
            continue;
        QString description = parts.at(i);
        description.remove(trailingPatterns);
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

CommonDialogRecorder::CommonDialogRecorder()
{
    CommonDialog::Handler handler;
    handler.file = [this](const CommonDialog::FileRequest& request) {
        m_fileRequests.append(request);
        return takeFront(m_files, QString());
    };
    handler.color = [this](const CommonDialog::ColorRequest& request) {
        m_colorRequests.append(request.initial);
        return takeFront(m_colors, QColor());
    };
    handler.print = [this](const CommonDialog::PrintRequest& request) {
        m_printRequests.append(request.flags);
        return takeFront(m_prints, false);
    };
    handler.help = [this](const QString& helpFile) {
        m_helpRequests.append(helpFile);
        return true;
    };
    m_previous = CommonDialog::setHandler(std::move(handler));
}

CommonDialogRecorder::~CommonDialogRecorder() { CommonDialog::setHandler(std::move(m_previous)); }

} // namespace platform
