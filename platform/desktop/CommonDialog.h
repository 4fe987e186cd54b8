#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QPrinter;
class QUrl;
class QWidget;

namespace platform {

// The program's file, colour, print and help dialogs. Every dialog goes through one replaceable
// handler so tests can answer them without a screen.
class CommonDialog {
public:
    // File dialog flags, with the values the callers store.
    enum FileFlag : unsigned {
        OverwritePrompt = 0x2,
        HideReadOnly = 0x4,
        NoChangeDir = 0x8,
        PathMustExist = 0x800,
        FileMustExist = 0x1000,
    };
    // Print dialog flags.
    enum PrintFlag : unsigned { HidePrintToFile = 0x100000 };

    enum class FileKind { Open, Save };
    struct FileRequest {
        FileKind kind = FileKind::Open;
        QString title;
        QString filter; // "Description|pattern[;pattern]|Description|pattern..."
        int filterIndex = 1; // 1-based
        QString defaultExt; // without the dot: appended to a chosen name without an extension
        QString fileName; // proposed file name or path
        QString initDir;
        unsigned flags = 0;
        QWidget* parent = nullptr;
    };
    struct ColorRequest {
        QColor initial;
        QWidget* parent = nullptr;
    };
    struct PrintRequest {
        QPrinter* printer = nullptr;
        unsigned flags = 0;
        QWidget* parent = nullptr;
    };

    // A handler answers with the chosen path ("" = cancelled), the chosen colour (invalid =
    // cancelled), whether to print, and whether the help file could be opened. `desktop` stands
    // for the desktop's viewer alone (true when it took the file), so the program's own help
    // window can be shown where the desktop has none.
    struct Handler {
        std::function<QString(const FileRequest&)> file;
        std::function<QColor(const ColorRequest&)> color;
        std::function<bool(const PrintRequest&)> print;
        std::function<bool(const QString& helpFile)> help;
        std::function<bool(const QUrl& file)> desktop;
    };

    // Returns the chosen path, or "" when the user cancels. Unless NoChangeDir is set, the
    // current folder becomes the chosen file's folder, as the stored dialog settings expect.
    static QString showOpen(FileRequest request);
    static QString showSave(FileRequest request);
    // Returns the chosen colour, or an invalid colour when the user cancels.
    static QColor showColor(const QColor& initial, QWidget* parent = nullptr);
    // Shows the print dialog for `printer`; true when the user chose to print. The dialog always
    // offers a PDF file beside the printers (HidePrintToFile hid a printer's own file output,
    // which this platform does not have); without any printer the PDF file is chosen already.
    static bool showPrinter(QPrinter& printer, unsigned flags = 0, QWidget* parent = nullptr);
    // Without a printer on the system, makes `printer` write a PDF file: the one it names
    // already, else one named after its document in the current folder. True when it did.
    static bool printToPdfWithoutPrinter(QPrinter& printer);
    // Opens the help file in the desktop's viewer for its type or, where the desktop cannot, in
    // the program's own help window. False when there is no such file (the caller names it).
    static bool showHelp(const QString& helpFile);

    // Replaces the dialogs; an empty member keeps the real dialog. Returns the previous handler.
    static Handler setHandler(Handler handler);
    // "Text .txt|*.txt|All|*.*" -> "Text .txt (*.txt);;All (*)"
    static QString qtFilter(const QString& filter);
};

// Answers every dialog while it lives: records each request and replies with the next scripted
// answer; with no answer left a dialog is cancelled (help always succeeds).
class CommonDialogRecorder {
public:
    CommonDialogRecorder();
    ~CommonDialogRecorder();
    CommonDialogRecorder(const CommonDialogRecorder&) = delete;
    CommonDialogRecorder& operator=(const CommonDialogRecorder&) = delete;

    void answerFile(const QString& path) { m_files.push_back(path); }
    void answerColor(const QColor& color) { m_colors.push_back(color); }
    void answerPrint(bool print) { m_prints.push_back(print); }

    const QList<CommonDialog::FileRequest>& fileRequests() const { return m_fileRequests; }
    const QList<QColor>& colorRequests() const { return m_colorRequests; }
    const QList<unsigned>& printRequests() const { return m_printRequests; }
    const QStringList& helpRequests() const { return m_helpRequests; }

private:
    CommonDialog::Handler m_previous;
    std::deque<QString> m_files;
    std::deque<QColor> m_colors;
    std::deque<bool> m_prints;
    QList<CommonDialog::FileRequest> m_fileRequests;
    QList<QColor> m_colorRequests;
    QList<unsigned> m_printRequests;
    QStringList m_helpRequests;
};

} // namespace platform
