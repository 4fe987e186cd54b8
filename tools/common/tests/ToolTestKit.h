#pragma once

// The one kit of the tool windows' tests: the program started on the demo installation with the
// real engine in process, picks made the way the windows make them, grid cells read and clicked
// as a user would, a window's resize checked, prints sent to a PDF file (read back with
// PdfText.h), and pictures and prints kept for looking at. The engine tap and the window look-ups
// are the program driver's (core/tests/ProgramDriver.h).

#include "platform/desktop/CommonDialog.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DemoInstall;
class QTemporaryDir;
class QWidget;

namespace platform {
class DataGrid;
} // namespace platform

namespace toolkit {

// The demo installation in a temporary folder (the current folder moves into it), the engine's
// registration, the Windows folder pointed at the installation's and the program's fonts.
// start() runs the program's start-up; a test installs the commands of its own tool before.
class DemoProgram {
public:
    DemoProgram();
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    DemoInstall& install() { return *m_install; }
    QString path(const QString& name) const;
    // Starts the program; false when start-up failed.
    bool start();
    // Exits the program when it runs (a test's configuration is not kept: Exit asks nothing),
    // deletes its forms, forgets its state and goes back into the installation's folder.
    void stop();

private:
    std::unique_ptr<DemoInstall> m_install;
    QString m_error;
};

// The engine item number of the product-table row whose part number is `partNo`; 0.
qint16 itemNumber(const QString& control, const QVariant& partNo);
// Picks the item with part number `partNo` of `control` on its first window, as a window's
// control does (pick text: the name, a blank and the number). False when nothing was picked.
bool pick(const QString& control, const QVariant& partNo, const QString& text = QString());
// The engine state of one item now.
int engineState(const QString& control, const QVariant& partNo);

// The text a cell holds (not its display form).
QString cell(platform::DataGrid* grid, int row, int column);
// The text a cell shows.
QString shown(platform::DataGrid* grid, int row, int column);
QImage cellPicture(platform::DataGrid* grid, int row, int column);
bool cellBold(platform::DataGrid* grid, int row, int column);
// Clicks a cell (its button in a button column) as a user would.
bool clickCell(platform::DataGrid* grid, int row, int column);
// Lets posted events, the grids' row loading and deferred deletions run.
void settle();

// A control that is to follow its window's resize: wider with it, taller with it, or both.
struct Follower {
    QWidget* widget = nullptr;
    bool wider = false;
    bool taller = false;
};
// Makes a tool window larger than it opened, then tries it smaller than that, and says what went
// wrong: a window that cannot grow or shrinks below its opening size, a follower that did not
// grow with it or left it. Empty when all is well.
QString checkResize(QWidget* window, const QList<Follower>& followers);

// The folder this test run keeps its pictures and prints in, for looking at: made new under the
// temporary folder on first use and left in place after the run (its path is logged once).
QString lookFolder();
// A PNG of a widget in the look folder; its path.
QString screenshot(QWidget* widget, const QString& name);
// A copy of a file in the look folder under `name`; its path.
QString keepForLooking(const QString& file, const QString& name);

// Before the application object exists: the offscreen platform gets one screen of a desktop's
// size (1920 x 1080 at 96 dpi) instead of its small default, so a window can grow as it would on
// a user's screen. Lives as long as the application.
class DesktopScreen {
public:
    DesktopScreen();
    ~DesktopScreen();
    DesktopScreen(const DesktopScreen&) = delete;
    DesktopScreen& operator=(const DesktopScreen&) = delete;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The common dialogs, answered while this lives. The print dialog prints into the PDF file named
// last, or where it was offered to print (printAsOffered), or is cancelled when neither was
// asked for; a file dialog answers the next scripted path, or is cancelled when none is left.
class Dialogs {
public:
    Dialogs();
    ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    void printTo(const QString& pdfPath) { m_pdf = pdfPath; m_asOffered = false; }
    void printAsOffered() { m_pdf.clear(); m_asOffered = true; }
    void cancelPrint() { m_pdf.clear(); m_asOffered = false; }
    void answerFile(const QString& path) { m_files << path; }

    int printDialogs() const { return m_printFlags.size(); }
    const QList<unsigned>& printFlags() const { return m_printFlags; }
    const QList<platform::CommonDialog::FileRequest>& fileRequests() const { return m_fileRequests; }

private:
    QString m_pdf;
    bool m_asOffered = false;
    QStringList m_files;
    QList<unsigned> m_printFlags;
    QList<platform::CommonDialog::FileRequest> m_fileRequests;
};

} // namespace toolkit
