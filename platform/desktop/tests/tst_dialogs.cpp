#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

using platform::CommonDialog;
using platform::CommonDialogRecorder;
using platform::HelpWindow;
using platform::MessageBox;
using platform::MessageBoxRecorder;

Q_DECLARE_METATYPE(MessageBox::Result)

class DialogsTest : public QObject {
    Q_OBJECT

private:
    // Runs `answer` on the modal dialog as soon as it is up.
    template <typename Dialog, typename Answer>
    static void whenModal(Answer answer)
    {
        QTimer::singleShot(0, qApp, [answer] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
                answer(dialog);
            else
                whenModal<Dialog>(answer);
        });
    }

private slots:
    void recorderSeesEveryBox_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<MessageBox::Result>("defaultAnswer");
        QTest::newRow("plain") << 0 << "" << "Vantor" << int(MessageBox::OkOnly) << 0 << MessageBox::Ok;
        QTest::newRow("save question") << (MessageBox::OkCancel | MessageBox::Question) << "" << "Vantor"
                                       << int(MessageBox::OkCancel) << int(MessageBox::Question) << MessageBox::Ok;
        QTest::newRow("titled stop") << int(MessageBox::Critical) << "Error" << "Error" << int(MessageBox::OkOnly)
                                     << int(MessageBox::Critical) << MessageBox::Ok;
        QTest::newRow("second default")
            << (MessageBox::YesNoCancel | MessageBox::Exclamation | MessageBox::DefaultButton2) << "Save"
            << "Save" << int(MessageBox::YesNoCancel) << int(MessageBox::Exclamation) << MessageBox::No;
        QTest::newRow("third default beyond the buttons") << (MessageBox::YesNo | MessageBox::DefaultButton3) << ""
                                                          << "Vantor" << int(MessageBox::YesNo) << 0
                                                          << MessageBox::No;
    }
    void recorderSeesEveryBox()
    {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(MessageBox::Result, defaultAnswer);
        MessageBoxRecorder boxes;
        QCOMPARE(MessageBox::show(QStringLiteral("Do it?"), style, title), defaultAnswer);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Do it?"));
        QCOMPARE(boxes.last().title, shownTitle);
        QCOMPARE(boxes.last().buttons, buttons);
        QCOMPARE(boxes.last().icon, icon);
    }

    void recorderGivesScriptedAnswersInTurn()
    {
        MessageBoxRecorder boxes;
        boxes.answer(MessageBox::Cancel);
        boxes.answer(MessageBox::Retry);
        QCOMPARE(MessageBox::show(QStringLiteral("one"), MessageBox::OkCancel), MessageBox::Cancel);
        QCOMPARE(MessageBox::show(QStringLiteral("two"), MessageBox::RetryCancel), MessageBox::Retry);
        QCOMPARE(MessageBox::show(QStringLiteral("three"), MessageBox::YesNo), MessageBox::Yes);
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.requests().at(1).text, QStringLiteral("two"));
    }

    void recordersNestAndRestore()
    {
        MessageBoxRecorder outer;
        {
            MessageBoxRecorder inner;
            MessageBox::show(QStringLiteral("inner"));
            QCOMPARE(inner.count(), 1);
        }
        MessageBox::show(QStringLiteral("outer"));
        QCOMPARE(outer.count(), 1);
        QCOMPARE(outer.last().text, QStringLiteral("outer"));
    }

    void realBoxHasTheButtonsAndIcon_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("click"); // standard button pressed
        QTest::addColumn<MessageBox::Result>("result");
        QTest::newRow("ok") << 0 << int(QMessageBox::Ok) << int(QMessageBox::NoIcon) << int(QMessageBox::Ok)
                            << MessageBox::Ok;
        QTest::newRow("ok cancel question") << (MessageBox::OkCancel | MessageBox::Question)
                                            << int(QMessageBox::Ok | QMessageBox::Cancel)
                                            << int(QMessageBox::Question) << int(QMessageBox::Cancel)
                                            << MessageBox::Cancel;
        QTest::newRow("yes no cancel exclamation")
            << (MessageBox::YesNoCancel | MessageBox::Exclamation)
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << int(QMessageBox::Warning)
            << int(QMessageBox::No) << MessageBox::No;
        QTest::newRow("abort retry ignore stop")
            << (MessageBox::AbortRetryIgnore | MessageBox::Critical)
            << int(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore) << int(QMessageBox::Critical)
            << int(QMessageBox::Ignore) << MessageBox::Ignore;
        QTest::newRow("yes no information") << (MessageBox::YesNo | MessageBox::Information)
                                            << int(QMessageBox::Yes | QMessageBox::No)
                                            << int(QMessageBox::Information) << int(QMessageBox::Yes)
                                            << MessageBox::Yes;
    }
    void realBoxHasTheButtonsAndIcon()
    {
        QFETCH(int, style);
        QFETCH(int, standardButtons);
        QFETCH(int, icon);
        QFETCH(int, click);
        QFETCH(MessageBox::Result, result);
        QString seenTitle;
        int seenButtons = 0;
        int seenIcon = -1;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            seenTitle = box->windowTitle();
            seenButtons = int(box->standardButtons());
            seenIcon = int(box->icon());
            box->button(QMessageBox::StandardButton(click))->click();
        });
        QCOMPARE(MessageBox::show(QStringLiteral("Text"), style), result);
        QCOMPARE(seenTitle, QStringLiteral("Vantor"));
        QCOMPARE(seenButtons, standardButtons);
        QCOMPARE(seenIcon, icon);
    }

    void realBoxEscapeMeansCancel()
    {
        whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(MessageBox::show(QStringLiteral("Text"), MessageBox::YesNoCancel), MessageBox::Cancel);
    }

    void filtersConvert_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("configuration") << "Configuration .qfg|*.qfg" << "Configuration .qfg (*.qfg)";
        QTest::newRow("blanks kept") << "Export      .txt|*.txt" << "Export      .txt (*.txt)";
        QTest::newRow("pattern list in the text")
            << "Tessel Models (*.xmn;*.xma;*.xmb)|*.xmn;*.xma;*.xmb||"
            << "Tessel Models (*.xmn *.xma *.xmb)";
        QTest::newRow("two, all files") << "Text|*.txt|All files|*.*" << "Text (*.txt);;All files (*)";
        QTest::newRow("empty") << "" << "";
    }
    void filtersConvert()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(CommonDialog::qtFilter(filter), qt);
    }

    void fileDialogThroughRecorder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        CommonDialogRecorder dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("mine")));

        CommonDialog::FileRequest request;
        request.title = QStringLiteral("Save a Configuration");
        request.filter = QStringLiteral("Configuration .qfg|*.qfg");
        request.defaultExt = QStringLiteral("QFG");
        request.flags = 2054;
        const QString chosen = CommonDialog::showSave(request);
        QCOMPARE(chosen, dir.filePath(QStringLiteral("mine.QFG")));
        QCOMPARE(dialogs.fileRequests().size(), 1);
        QCOMPARE(dialogs.fileRequests().first().kind, CommonDialog::FileKind::Save);
        QCOMPARE(dialogs.fileRequests().first().title, QStringLiteral("Save a Configuration"));
        // Without NoChangeDir the current folder follows the dialog.
        QCOMPARE(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
        QDir::setCurrent(before);

        // A cancelled dialog (no scripted answer) gives an empty path and changes nothing.
        QVERIFY(CommonDialog::showOpen(request).isEmpty());
        QCOMPARE(QDir::currentPath(), before);

        dialogs.answerFile(dir.filePath(QStringLiteral("other.txt")));
        request.flags |= CommonDialog::NoChangeDir;
        QCOMPARE(CommonDialog::showOpen(request), dir.filePath(QStringLiteral("other.txt")));
        QCOMPARE(QDir::currentPath(), before);
    }

    void colorPrintAndHelpThroughRecorder()
    {
        CommonDialogRecorder dialogs;
        dialogs.answerColor(QColor(0x80, 0, 0x80));
        QCOMPARE(CommonDialog::showColor(Qt::white), QColor(0x80, 0, 0x80));
        QVERIFY(!CommonDialog::showColor(Qt::black).isValid());
        QCOMPARE(dialogs.colorRequests(), (QList<QColor>{Qt::white, Qt::black}));

        QPrinter printer;
        dialogs.answerPrint(true);
        QVERIFY(CommonDialog::showPrinter(printer, CommonDialog::HidePrintToFile));
        QVERIFY(!CommonDialog::showPrinter(printer));
        QCOMPARE(dialogs.printRequests(), (QList<unsigned>{CommonDialog::HidePrintToFile, 0}));

        QVERIFY(CommonDialog::showHelp(QStringLiteral("help/vantor.html")));
        QCOMPARE(dialogs.helpRequests(), QStringList{QStringLiteral("help/vantor.html")});
    }

    void realSaveDialogTakesTheSettings()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        QStringList filters;
        QString suffix;
        QString title;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            title = dialog->windowTitle();
            dialog->selectFile(dir.filePath(QStringLiteral("PreQuote")));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        CommonDialog::FileRequest request;
        request.title = QStringLiteral("Export PreQuote");
        request.filter = QStringLiteral("Export      .txt|*.txt");
        request.defaultExt = QStringLiteral("txt");
        request.initDir = dir.path();
        request.flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly | CommonDialog::NoChangeDir;
        QCOMPARE(CommonDialog::showSave(request), dir.filePath(QStringLiteral("PreQuote.txt")));
        QCOMPARE(filters, QStringList{QStringLiteral("Export .txt (*.txt)")}); // the dialog collapses blanks
        QCOMPARE(suffix, QStringLiteral("txt"));
        QCOMPARE(title, QStringLiteral("Export PreQuote"));
        QCOMPARE(QDir::currentPath(), before);
    }

    void realFileDialogOpensInTheCurrentFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QString shown;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        CommonDialog::FileRequest request;
        request.fileName = QStringLiteral("Config1.qfg");
        request.flags = CommonDialog::NoChangeDir;
        QVERIFY(CommonDialog::showOpen(request).isEmpty());
        QDir::setCurrent(before);
        QCOMPARE(shown, QDir(dir.path()).absolutePath());
    }

    void printWithoutPrinterGoesToPdf()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QPrinter probe;
        if (!CommonDialog::printToPdfWithoutPrinter(probe))
            QSKIP("This system has a printer.");
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        CommonDialogRecorder dialogs;
        dialogs.answerPrint(true);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("PreQuote"));
        const bool print = CommonDialog::showPrinter(printer, CommonDialog::HidePrintToFile);
        QDir::setCurrent(before);
        QVERIFY(print);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), dir.filePath(QStringLiteral("PreQuote.pdf")));

        // A file chosen before the dialog stays chosen.
        QPrinter chosen(QPrinter::HighResolution);
        chosen.setDocName(QStringLiteral("PreQuote"));
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(dir.filePath(QStringLiteral("quotes/PreQuote 2.pdf")));
        dialogs.answerPrint(true);
        QVERIFY(CommonDialog::showPrinter(chosen));
        QCOMPARE(chosen.outputFileName(), dir.filePath(QStringLiteral("quotes/PreQuote 2.pdf")));
    }

    void helpWindowWhereTheDesktopHasNoViewer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile page(dir.filePath(QStringLiteral("help.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Test help</title></head><body><h1>Start</h1>"
                   "<p><a href=\"more.html\">More</a></p></body></html>");
        page.close();
        QFile more(dir.filePath(QStringLiteral("more.html")));
        QVERIFY(more.open(QIODevice::WriteOnly));
        more.write("<html><head><title>More help</title></head><body><h1>More</h1></body></html>");
        more.close();

        QStringList offered;
        CommonDialog::Handler handler;
        handler.desktop = [&offered](const QUrl& url) {
            offered << url.toLocalFile();
            return false;
        };
        const CommonDialog::Handler previous = CommonDialog::setHandler(handler);
        QVERIFY(!CommonDialog::showHelp(dir.filePath(QStringLiteral("missing.html"))));
        QVERIFY(!HelpWindow::current());
        QVERIFY(CommonDialog::showHelp(dir.filePath(QStringLiteral("help.html"))));
        CommonDialog::setHandler(previous);
        QCOMPARE(offered, QStringList{dir.filePath(QStringLiteral("help.html"))});

        QPointer<HelpWindow> window = HelpWindow::current();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Test help"));
        QVERIFY(window->browser()->toPlainText().contains(QLatin1String("Start")));
        QVERIFY(!window->backAction()->isEnabled());
        emit window->browser()->anchorClicked(QUrl(QStringLiteral("more.html")));
        QCOMPARE(window->windowTitle(), QStringLiteral("More help"));
        QVERIFY(window->backAction()->isEnabled());
        window->backAction()->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Test help"));
        QVERIFY(window->forwardAction()->isEnabled());
        window->forwardAction()->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("More help"));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!HelpWindow::current());
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
