// Storing edited geometry in the model cache, saving the layout to the layout database and the
// item message editor, on the demo installation in design mode with the real engine in process.

#include "DesignSession.h"
#include "ProgramDriver.h"

#include "authoring/design/DesignMode.h"
#include "authoring/design/LayoutSave.h"
#include "authoring/design/frmEditItemMessage.h"
#include "core/forms/Forms.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmWindow.h"
#include "platform/database/Database.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <memory>

using namespace core;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {

const QString Criteria = QStringLiteral("System Criteria");

int countRows(const QString& sql, const QVariantList& values = {})
{
    const platform::Recordset rows = model().LayoutDb->query(sql, values);
    return rows.recordCount() > 0 ? rows.valueAt(0, 0).toInt() : -1;
}

// The whole content of a table as text, for before/after comparisons.
QStringList tableText(const QString& table)
{
    QStringList lines;
    const platform::Recordset rows = model().LayoutDb->openTable(table);
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < rows.fieldCount(); ++f)
            fields << rows.valueAt(r, f).toString();
        lines << fields.join(u'|');
    }
    return lines;
}

} // namespace

class DesignSaveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storeEditedControl_data();
    void storeEditedControl();
    void positionsHoldOverSaves();
    void dropBoxWidthAndCaption();
    void messageText();
    void saveWritesTheCache();
    void cancelWritesNothing();
    void failedSaveLeavesTheDatabase();
    void itemMessageWithout();
    void itemMessageWith();
    void itemMessageCloseWritesNothing();

private:
    bool start(const QString& sql = QString());
    qint16 criteria() const { return driver::windowIndex(Criteria); }

    DesignSession m_session;
    int m_copy = 0;
};

void DesignSaveTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
}

void DesignSaveTest::init()
{
    m_session.begin();
}

void DesignSaveTest::cleanup()
{
    m_session.end();
}

// Starts the program on a fresh copy of the demo database (edited with `sql`) and shows the
// criteria window.
bool DesignSaveTest::start(const QString& sql)
{
    if (!m_session.demo().useDatabaseCopy(QStringLiteral("design%1.MDB").arg(++m_copy), sql))
        return false;
    if (!driver::startProgram())
        return false;
    return session().InDesignMode && model().LayoutDb && !model().LayoutDb->isReadOnly() && driver::showWindow(criteria());
}

void DesignSaveTest::storeEditedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("left");
    QTest::addColumn<int>("storedTop");
    QTest::addColumn<int>("storedLeft");
    QTest::newRow("option grid") << "Options_MA" << 1650.0 << 300.0 << 1003 << 200;
    QTest::newRow("array frame") << "Platform" << 1650.0 << 630.0 << 1013 << 530;
    QTest::newRow("pop-up box") << "Systems" << 1410.0 << 300.0 << 1003 << 200;
    // An element left where its stored place draws it keeps the stored top (the inverse rules
    // alone would give 1103, 63 and 2953).
    QTest::newRow("option grid not moved") << "Options_MA" << 1800.0 << 200.0 << 1100 << 100;
    QTest::newRow("array frame not moved") << "Platform" << 225.0 << 200.0 << 50 << 100;
    QTest::newRow("pop-up box not moved") << "Systems" << 4335.0 << 200.0 << 2950 << 100;
    // Within the pixel it is drawn at it has not moved; a pixel further it has.
    QTest::newRow("option grid within its pixel") << "Options_MA" << 1806.0 << 200.0 << 1100 << 100;
    QTest::newRow("option grid one pixel lower") << "Options_MA" << 1815.0 << 200.0 << 1113 << 100;
}

void DesignSaveTest::positionsHoldOverSaves()
{
    QVERIFY(start());
    frmWindow* form = frmWindow::loaded();
    const qint16 w = criteria();
    // Each kind of element is made wider (not moved) and the layout saved, three times.
    struct Element {
        QString control;
        QWidget* widget;
    };
    std::vector<Element> elements;
    for (qint16 g = 1; g <= core::frmWindow::loaded()->GridsUsed; ++g)
        elements.push_back({model().ModelWindows[size_t(w)].Controls[size_t(form->grdOption[size_t(g)]->tagVariant().toInt())].Name,
                            form->grdOption[size_t(g)]});
    for (qint16 f = 1; f <= core::frmWindow::loaded()->OptionFramesUsed; ++f)
        elements.push_back({model().ModelWindows[size_t(w)].Controls[size_t(form->Frame_Option[size_t(f)]->property("Tag").toString().toInt())].Name,
                            form->Frame_Option[size_t(f)]});
    for (qint16 n = 1; n <= core::frmWindow::loaded()->DropsUsed; ++n)
        elements.push_back({model().ModelWindows[size_t(w)].Controls[size_t(form->picDrop[size_t(n)]->property("Tag").toString().toInt())].Name,
                            form->picDrop[size_t(n)]});
    QVERIFY(elements.size() >= 3);
    QMap<QString, QPair<int, int>> before;
    const auto stored = [w](const QString& control) {
        const platform::Recordset row = model().LayoutDb->query(
            QStringLiteral("SELECT CONTROL_TOP, CONTROL_LEFT FROM CONTROL WHERE WINDOW_IX = ? AND CONTROL_IX = ?"),
            {int(w), int(driver::controlIndex(w, control))});
        return row.recordCount() == 1 ? qMakePair(row.valueAt(0, 0).toInt(), row.valueAt(0, 1).toInt())
                                      : qMakePair(-1, -1);
    };
    for (const Element& e : elements)
        before.insert(e.control, stored(e.control));
    for (int save = 1; save <= 3; ++save) {
        for (const Element& e : elements) {
            SetTwipsWidth(e.widget, TwipsGeometry(e.widget).width() + 60);
            formState().EditedControl = e.widget;
            authoring::StoreEditedControl();
        }
        m_session.boxes().answer(MessageBox::Ok);
        QVERIFY(authoring::SaveModelLayout());
        for (const Element& e : elements)
            QCOMPARE(stored(e.control), before.value(e.control));
    }
}

void DesignSaveTest::storeEditedControl()
{
    QFETCH(QString, control);
    QFETCH(double, top);
    QFETCH(double, left);
    QFETCH(int, storedTop);
    QFETCH(int, storedLeft);
    QVERIFY(start());
    frmWindow* form = frmWindow::loaded();
    const qint16 c = driver::controlIndex(criteria(), control);
    QVERIFY(c >= 0);
    const WindowControl& wc = model().ModelWindows[size_t(criteria())].Controls[size_t(c)];
    QWidget* element = nullptr;
    const QString tag = QStringLiteral(" %1").arg(c);
    if (wc.ControlType == QLatin1String("ctrl8")) {
        for (qint16 g = 1; g <= core::frmWindow::loaded()->GridsUsed; ++g)
            if (form->grdOption[size_t(g)]->tagVariant().toInt() == c)
                element = form->grdOption[size_t(g)];
    } else if (wc.ControlType == QLatin1String("ctrl7")) {
        for (qint16 f = 1; f <= core::frmWindow::loaded()->OptionFramesUsed; ++f)
            if (form->Frame_Option[size_t(f)]->property("Tag").toString() == tag)
                element = form->Frame_Option[size_t(f)];
    } else {
        for (qint16 n = 1; n <= core::frmWindow::loaded()->DropsUsed; ++n)
            if (form->picDrop[size_t(n)]->property("Tag").toString() == tag)
                element = form->picDrop[size_t(n)];
    }
    QVERIFY(element);
    const qint16 height = wc.Height;
    SetTwipsTop(element, top);
    SetTwipsLeft(element, left);
    formState().EditedControl = element;
    authoring::StoreEditedControl();
    QCOMPARE(int(wc.Top), storedTop);
    QCOMPARE(int(wc.Left), storedLeft);
    QCOMPARE(wc.Height, height);
}

void DesignSaveTest::dropBoxWidthAndCaption()
{
    QVERIFY(start());
    frmWindow* form = frmWindow::loaded();
    const qint16 c = driver::controlIndex(criteria(), QStringLiteral("Systems"));
    WindowControl& wc = model().ModelWindows[size_t(criteria())].Controls[size_t(c)];
    wc.Height = 777;
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(1));
    SetTwipsWidth(form->picDrop[1], 2350);
    form->Label_ControlName[1]->setText(QStringLiteral("Say \"when\""));
    formState().EditedControl = form->picDrop[1];
    authoring::StoreEditedControl();
    QCOMPARE(wc.Width, qint16(2500));
    QCOMPARE(wc.Height, qint16(777));
    QCOMPARE(wc.Caption, QStringLiteral("Say \"when\""));
}

void DesignSaveTest::messageText()
{
    QVERIFY(start());
    frmWindow* form = frmWindow::loaded();
    QVERIFY(core::frmWindow::loaded()->MessageBoxesUsed >= 1);
    QPlainTextEdit* box = form->txtMessage[1];
    QVERIFY(box->isVisible());
    const int m = box->property("Tag").toString().trimmed().toInt();
    SetTwipsTop(box, 1500);
    SetTwipsLeft(box, 3000);
    box->setPlainText(QStringLiteral("It's new"));
    formState().EditedControl = box;
    authoring::StoreEditedControl();
    const WindowMessage& wm = model().ModelWindows[size_t(criteria())].Messages[size_t(m)];
    QCOMPARE(wm.Top, qint16(1000));
    QCOMPARE(wm.Left, qint16(3000));
    QCOMPARE(wm.Text, QStringLiteral("It's new"));

    // An element of no editable kind changes nothing.
    formState().EditedControl = form->lblWindowCaption;
    authoring::StoreEditedControl();
    QCOMPARE(wm.Top, qint16(1000));
}

void DesignSaveTest::saveWritesTheCache()
{
    QVERIFY(start());
    const qint16 w = criteria();
    ModelWindow& window = model().ModelWindows[size_t(w)];
    const qint16 grid = driver::controlIndex(w, QStringLiteral("Options_MA"));
    const qint16 frame = driver::controlIndex(w, QStringLiteral("Platform"));
    WindowControl& options = window.Controls[size_t(grid)];
    options.Caption = QStringLiteral("Options \"extra\" and 'more'");
    options.Top = 1003;
    options.BackColor = 0x00FF0000;
    window.Controls[size_t(frame)].ControlType = QStringLiteral("ctrl8");
    window.Controls[size_t(frame)].MultiSelect = true;
    // The last grid column is removed.
    const int columnsBefore = countRows(QStringLiteral("SELECT COUNT(*) FROM CONTROLCOLUMN WHERE WINDOW_IX = ? AND "
                                                       "CONTROL_IX = ?"),
                                        {int(w), int(grid)});
    QVERIFY(columnsBefore >= 2);
    QCOMPARE(int(options.GridColumnCount), columnsBefore);
    options.GridColumns[size_t(options.GridColumnCount - 1)].Position = 999;
    --options.GridColumnCount;
    // The first message is erased, the second gets a quoted text.
    QVERIFY(window.MessageCount >= 2);
    const int messagesBefore = countRows(QStringLiteral("SELECT COUNT(*) FROM WINDOW_MESSAGE"));
    window.Messages[0].Text = QStringLiteral("%ERASED");
    window.Messages[1].Text = QStringLiteral("He said \"it's fine\"");
    window.Messages[1].FontSize = 8.25;
    session().LayoutChanged = true;

    const QDateTime stamp(QDate(2026, 12, 21), QTime(10, 11, 12));
    authoring::setSaveClock([stamp] { return stamp; });
    m_session.boxes().answer(MessageBox::Ok);
    QVERIFY(authoring::SaveModelLayout());
    authoring::setSaveClock({});
    QCOMPARE(m_session.boxes().count(), 1);
    QCOMPARE(m_session.boxes().last().text,
             QStringLiteral("Your changes will be permanently updated in the database. Do you want to continue ?"));
    QCOMPARE(m_session.boxes().last().buttons, int(MessageBox::OkCancel));
    QCOMPARE(m_session.boxes().last().icon, int(MessageBox::Question));
    QVERIFY(!session().LayoutChanged);

    platform::Recordset row = model().LayoutDb->query(
        QStringLiteral("SELECT CONTROL_CAPTION, CONTROL_TOP, CONTROL_COLOR, UPDATED FROM CONTROL WHERE WINDOW_IX = ? "
                       "AND CONTROL_IX = ?"),
        {int(w), int(grid)});
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.valueAt(0, 0).toString(), options.Caption);
    QCOMPARE(row.valueAt(0, 1).toInt(), 1003);
    QCOMPARE(row.valueAt(0, 2).toInt(), 0x00FF0000);
    QCOMPARE(row.valueAt(0, 3).toDateTime(), stamp);
    row = model().LayoutDb->query(QStringLiteral("SELECT CONTROL_TYPE, CONTROL_MULTISELECT FROM CONTROL WHERE WINDOW_IX = ? "
                                         "AND CONTROL_IX = ?"),
                          {int(w), int(frame)});
    QCOMPARE(row.valueAt(0, 0).toString(), QStringLiteral("ctrl8"));
    QCOMPARE(row.valueAt(0, 1).toString(), QStringLiteral("Y"));

    row = model().LayoutDb->query(QStringLiteral("SELECT COLUMN_IX, COLUMN_NAME FROM CONTROLCOLUMN WHERE WINDOW_IX = ? AND "
                                         "CONTROL_IX = ? ORDER BY COLUMN_IX"),
                          {int(w), int(grid)});
    QCOMPARE(row.recordCount(), columnsBefore - 1);
    for (int i = 0; i < row.recordCount(); ++i) {
        QCOMPARE(row.valueAt(i, 0).toInt(), i);
        QCOMPARE(row.valueAt(i, 1).toString(), options.GridColumns[size_t(i)].FieldName);
    }

    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM WINDOW_MESSAGE")), messagesBefore - 1);
    row = model().LayoutDb->query(QStringLiteral("SELECT MESSAGE_TEXT, MESSAGE_FONTSIZE FROM WINDOW_MESSAGE WHERE WINDOW_IX = ? "
                                         "ORDER BY rowid"),
                          {int(w)});
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.valueAt(0, 0).toString(), QStringLiteral("He said \"it's fine\""));
    QCOMPARE(row.valueAt(0, 1).toDouble(), 8.25);
}

void DesignSaveTest::cancelWritesNothing()
{
    QVERIFY(start());
    const QStringList before = tableText(QStringLiteral("CONTROL"));
    model().ModelWindows[size_t(criteria())].Controls[0].Caption = QStringLiteral("changed");
    session().LayoutChanged = true;
    m_session.boxes().answer(MessageBox::Cancel);
    QVERIFY(!authoring::SaveModelLayout());
    QVERIFY(session().LayoutChanged);
    QCOMPARE(tableText(QStringLiteral("CONTROL")), before);
}

void DesignSaveTest::failedSaveLeavesTheDatabase()
{
    // The message rows come last; refusing them fails the save after the other tables were
    // rewritten.
    QVERIFY(start(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WINDOW_MESSAGE BEGIN SELECT RAISE(ABORT, "
                                 "'refused'); END")));
    const QStringList controls = tableText(QStringLiteral("CONTROL"));
    const QStringList columns = tableText(QStringLiteral("CONTROLCOLUMN"));
    const QStringList messages = tableText(QStringLiteral("WINDOW_MESSAGE"));
    QVERIFY(!messages.isEmpty());
    model().ModelWindows[size_t(criteria())].Controls[0].Caption = QStringLiteral("changed");
    session().LayoutChanged = true;
    m_session.boxes().answer(MessageBox::Ok);
    QVERIFY(!authoring::SaveModelLayout());
    QCOMPARE(m_session.boxes().count(), 2);
    QVERIFY(m_session.boxes().last().text.startsWith(QStringLiteral("The model layout could not be saved: ")));
    QVERIFY(m_session.boxes().last().text.contains(QStringLiteral("refused")));
    QCOMPARE(m_session.boxes().last().icon, int(MessageBox::Exclamation));
    QVERIFY(session().LayoutChanged);
    QCOMPARE(tableText(QStringLiteral("CONTROL")), controls);
    QCOMPARE(tableText(QStringLiteral("CONTROLCOLUMN")), columns);
    QCOMPARE(tableText(QStringLiteral("WINDOW_MESSAGE")), messages);
}

void DesignSaveTest::itemMessageWithout()
{
    QVERIFY(start(QStringLiteral("DELETE FROM ITEM_MESSAGE WHERE WINDOW_IX = 0 AND CONTROL_IX = 4 AND ITEM_IX = 2")));
    authoring::frmEditItemMessage editor;
    editor.ReadAndShowMessage(0, 4, 2);
    QVERIFY(editor.txtMessage->toPlainText().isEmpty());
    QVERIFY(editor.cmdAdd->isEnabled());
    QVERIFY(!editor.cmdUpdate->isEnabled());
    QVERIFY(!editor.cmdDelete->isEnabled());
    const QString text = QStringLiteral("Needs the \"big\" case; it's heavy");
    editor.txtMessage->setPlainText(text);
    QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
    // The new record can be updated and deleted at once.
    QVERIFY(!editor.cmdAdd->isEnabled() && editor.cmdUpdate->isEnabled() && editor.cmdDelete->isEnabled());
    const QString where = QStringLiteral(" FROM ITEM_MESSAGE WHERE WINDOW_IX = 0 AND CONTROL_IX = 4 AND ITEM_IX = 2");
    const platform::Recordset rows = model().LayoutDb->query(QStringLiteral("SELECT MESSAGE") + where);
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(rows.valueAt(0, 0).toString(), text);
    QVERIFY(!session().LayoutChanged);
    editor.txtMessage->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
    QCOMPARE(model().LayoutDb->query(QStringLiteral("SELECT MESSAGE") + where).valueAt(0, 0).toString(), QStringLiteral("changed"));
    QTest::mouseClick(editor.cmdDelete, Qt::LeftButton);
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*)") + where), 0);
    QVERIFY(editor.cmdAdd->isEnabled() && !editor.cmdUpdate->isEnabled() && !editor.cmdDelete->isEnabled());
    editor.txtMessage->setPlainText(text);
    QTest::mouseClick(editor.cmdAdd, Qt::LeftButton);
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*)") + where), 1);

    authoring::frmEditItemMessage again;
    again.ReadAndShowMessage(0, 4, 2);
    QCOMPARE(again.txtMessage->toPlainText(), text);
}

void DesignSaveTest::itemMessageWith()
{
    QVERIFY(start(QStringLiteral("INSERT INTO ITEM_MESSAGE VALUES (0, 4, 3, 'old')")));
    authoring::frmEditItemMessage editor;
    editor.ReadAndShowMessage(0, 4, 3);
    QCOMPARE(editor.txtMessage->toPlainText(), QStringLiteral("old"));
    QVERIFY(!editor.cmdAdd->isEnabled());
    QVERIFY(editor.cmdUpdate->isEnabled() && editor.cmdDelete->isEnabled());
    const QString where = QStringLiteral(" FROM ITEM_MESSAGE WHERE WINDOW_IX = 0 AND CONTROL_IX = 4 AND ITEM_IX = 3");
    for (const QString& text : {QStringLiteral("first 'one'"), QStringLiteral("second \"one\"")}) {
        editor.txtMessage->setPlainText(text);
        QTest::mouseClick(editor.cmdUpdate, Qt::LeftButton);
        QVERIFY(editor.cmdUpdate->isEnabled());
        QCOMPARE(model().LayoutDb->query(QStringLiteral("SELECT MESSAGE") + where).valueAt(0, 0).toString(), text);
    }
    QTest::mouseClick(editor.cmdDelete, Qt::LeftButton);
    // Only a new message can follow.
    QVERIFY(editor.cmdAdd->isEnabled() && !editor.cmdUpdate->isEnabled() && !editor.cmdDelete->isEnabled());
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*)") + where), 0);
}

void DesignSaveTest::itemMessageCloseWritesNothing()
{
    QVERIFY(start());
    const QStringList before = tableText(QStringLiteral("ITEM_MESSAGE"));
    QString title;
    QTimer::singleShot(0, [&title] {
        if (auto* editor = qobject_cast<authoring::frmEditItemMessage*>(QApplication::activeModalWidget())) {
            title = editor->windowTitle();
            editor->txtMessage->setPlainText(QStringLiteral("typed, not written"));
            driver::screenshot(editor, QStringLiteral("design-item-message"));
            editor->reject();
        }
    });
    authoring::EditItemMessage(0, 4, 1, QStringLiteral("50010"), nullptr);
    QCOMPARE(title, QStringLiteral("Edit Message for 50010"));
    QCOMPARE(tableText(QStringLiteral("ITEM_MESSAGE")), before);
}

QTEST_MAIN(DesignSaveTest)
#include "tst_design_save.moc"
