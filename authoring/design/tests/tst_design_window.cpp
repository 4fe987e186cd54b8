// Design-mode editing of the drawn model window and the Edit Class dialog, on the demo
// installation in design mode with the real engine in process.

#include "DesignSession.h"
#include "ProgramDriver.h"

#include "authoring/design/DesignMode.h"
#include "authoring/design/frmSizeControl.h"
#include "core/forms/Forms.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/desktop/FormMetrics.h"
#include "core/forms/frmWindow.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/PictureButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace core;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {

const QString Criteria = QStringLiteral("System Criteria");

frmWindow* form()
{
    return frmWindow::loaded();
}

QString tagOf(qint16 c)
{
    return QStringLiteral(" %1").arg(c);
}

QGroupBox* frameOf(qint16 c)
{
    for (qint16 f = 1; f <= core::frmWindow::loaded()->OptionFramesUsed; ++f)
        if (form()->Frame_Option[size_t(f)]->property("Tag").toString() == tagOf(c))
            return form()->Frame_Option[size_t(f)];
    return nullptr;
}

int dropOf(qint16 c)
{
    for (qint16 n = 1; n <= core::frmWindow::loaded()->DropsUsed; ++n)
        if (form()->picDrop[size_t(n)]->property("Tag").toString() == tagOf(c))
            return n;
    return -1;
}

platform::DataGrid* gridOf(qint16 c)
{
    for (qint16 g = 1; g <= core::frmWindow::loaded()->GridsUsed; ++g)
        if (form()->grdOption[size_t(g)]->tagVariant().toInt() == c)
            return form()->grdOption[size_t(g)];
    return nullptr;
}

// The first option label inside a frame.
QLabel* firstLabelIn(QWidget* frame)
{
    for (qint16 b = 1; b <= core::frmWindow::loaded()->OptionButtonsUsed; ++b)
        if (form()->Label_Option[size_t(b)]->parentWidget() == frame)
            return form()->Label_Option[size_t(b)];
    return nullptr;
}

// A pixel of the form that no element covers.
QPoint barePoint()
{
    for (int y = form()->height() - 5; y > 0; y -= 7)
        for (int x = form()->width() - 5; x > 0; x -= 7)
            if (!form()->childAt(x, y))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// Answers the next modal dialog with `act` once it is open.
void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
    });
}

} // namespace

class DesignWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void grabOffsetAndDrop();
    void dragWithTheMouse();
    void dropOverAnElementMovesNothing();
    void leftButtonNeverGrabs();
    void ctrlOpensEditClass_data();
    void ctrlOpensEditClass();
    void insertMessage();
    void outsideDesignMode();
    void typedTextIsStoredAsShown();
    void editModeBlinks();
    void widthSteps();
    void dropBoxSize();
    void arrayType_data();
    void arrayType();
    void gridTypeKept();
    void multiSelectAndCaption();
    void messageBoxEdits();
    void screenshots();

private:
    bool start();
    qint16 criteria() const { return driver::windowIndex(Criteria); }
    qint16 control(const QString& name) const { return driver::controlIndex(criteria(), name); }
    WindowControl& record(const QString& name) { return model().ModelWindows[size_t(criteria())].Controls[size_t(control(name))]; }

    DesignSession m_session;
};

void DesignWindowTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
}

void DesignWindowTest::init()
{
    m_session.begin();
}

void DesignWindowTest::cleanup()
{
    m_session.end();
}

bool DesignWindowTest::start()
{
    if (!driver::startProgram())
        return false;
    return session().InDesignMode && driver::showWindow(criteria()) && form();
}

void DesignWindowTest::grabOffsetAndDrop()
{
    QVERIFY(start());
    QGroupBox* frame = frameOf(control(QStringLiteral("Platform")));
    QLabel* label = firstLabelIn(frame);
    QVERIFY(label);
    QCOMPARE(TwipsGeometry(label).left(), 360.0);
    authoring::WindowElementMouseDown(label, 2, 0, 10, 20);
    QCOMPARE(form()->DragOffsetX, 370);
    QCOMPARE(form()->DragOffsetY, int(TwipsGeometry(label).top()) + 20);
    QVERIFY(session().LayoutChanged);
    QCOMPARE(formState().EditedControl.data(), static_cast<QWidget*>(frame));
    QVERIFY(authoring::DragInProgress());
    authoring::WindowDragDrop(frame, 1000, 3000);
    QCOMPARE(TwipsGeometry(frame).left(), 630.0);
    QCOMPARE(int(record(QStringLiteral("Platform")).Left), 530);
    QCOMPARE(m_session.boxes().count(), 0);
}

void DesignWindowTest::dragWithTheMouse()
{
    QVERIFY(start());
    QGroupBox* frame = frameOf(control(QStringLiteral("Platform")));
    QLabel* label = firstLabelIn(frame);
    const QPoint target = barePoint();
    QVERIFY(target.x() >= 0);
    QTest::mousePress(label, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(authoring::DragInProgress());
    QTest::mouseRelease(label, Qt::RightButton, Qt::NoModifier, label->mapFrom(form(), target));
    QVERIFY(!authoring::DragInProgress());
    // The grabbed point stays under the mouse.
    const QPoint grabbed = frame->mapFrom(form(), target);
    QCOMPARE(label->mapTo(frame, QPoint(2, 2)).x(), grabbed.x());
    const WindowControl& wc = record(QStringLiteral("Platform"));
    QCOMPARE(int(wc.Left), int(RoundHalfEven(TwipsGeometry(frame).left() - 100)));
    QVERIFY(session().LayoutChanged);
}

void DesignWindowTest::dropOverAnElementMovesNothing()
{
    QVERIFY(start());
    QGroupBox* frame = frameOf(control(QStringLiteral("Platform")));
    platform::DataGrid* grid = gridOf(control(QStringLiteral("Options_MA")));
    QVERIFY(frame && grid);
    const QRectF frameBefore = TwipsGeometry(frame);
    const QRectF gridBefore = TwipsGeometry(grid);
    const qint16 storedLeft = record(QStringLiteral("Platform")).Left;
    QTest::mousePress(frame, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    const QPoint overGrid = grid->mapTo(form(), QPoint(grid->width() / 2, grid->height() / 2));
    QTest::mouseRelease(frame, Qt::RightButton, Qt::NoModifier, frame->mapFrom(form(), overGrid));
    QVERIFY(!authoring::DragInProgress());
    QCOMPARE(TwipsGeometry(frame), frameBefore);
    QCOMPARE(TwipsGeometry(grid), gridBefore);
    QCOMPARE(record(QStringLiteral("Platform")).Left, storedLeft);
}

void DesignWindowTest::leftButtonNeverGrabs()
{
    QVERIFY(start());
    const int n = dropOf(control(QStringLiteral("Systems")));
    QVERIFY(n > 0);
    QTest::mousePress(form()->picDrop[size_t(n)], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(form()->picDrop[size_t(n)], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QVERIFY(!authoring::DragInProgress());
    QVERIFY(!session().LayoutChanged);
    authoring::WindowElementMouseDown(form()->picDrop[size_t(n)], 1, 2, 10, 10);
    QVERIFY(!authoring::DragInProgress());
    QVERIFY(!session().LayoutChanged);
}

void DesignWindowTest::ctrlOpensEditClass_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Ctrl") << 2 << true;
    QTest::newRow("Ctrl and Shift") << 3 << false;
    QTest::newRow("none") << 0 << false;
}

void DesignWindowTest::ctrlOpensEditClass()
{
    QFETCH(int, shift);
    QFETCH(bool, opens);
    QVERIFY(start());
    const int n = dropOf(control(QStringLiteral("Systems")));
    QString opened;
    whenModal([&opened](QWidget* modal) {
        opened = modal->windowTitle();
        static_cast<QDialog*>(modal)->reject();
    });
    authoring::WindowElementMouseDown(form()->Label_ControlName[size_t(n)], 2, shift, 10, 10);
    QCOMPARE(formState().EditedControl.data(), form()->picDrop[size_t(n)]);
    QVERIFY(session().LayoutChanged);
    QCOMPARE(opened, opens ? QStringLiteral("Edit Class") : QString());
    QCOMPARE(authoring::DragInProgress(), !opens);
    QCoreApplication::processEvents();
}

void DesignWindowTest::insertMessage()
{
    QVERIFY(start());
    ModelWindow& window = model().ModelWindows[size_t(criteria())];
    const qint16 count = window.MessageCount;
    m_session.boxes().answer(MessageBox::Cancel);
    authoring::WindowFormMouseDown(2, 0, 3000, 1500);
    QCOMPARE(m_session.boxes().last().text, QStringLiteral("Do you want to insert a Message Box at this location?"));
    QCOMPARE(m_session.boxes().last().buttons, int(MessageBox::OkCancel));
    QCOMPARE(m_session.boxes().last().icon, int(MessageBox::Question));
    QCOMPARE(window.MessageCount, count);
    QVERIFY(!session().LayoutChanged);

    // Through the mouse on the empty window.
    const QPoint bare = barePoint();
    m_session.boxes().answer(MessageBox::Ok);
    QTest::mousePress(form(), Qt::RightButton, Qt::NoModifier, bare);
    QCOMPARE(window.MessageCount, qint16(count + 1));
    QVERIFY(session().LayoutChanged);
    QCOMPARE(window.Messages.size(), size_t(count) + 2);
    const WindowMessage& added = window.Messages[size_t(count)];
    QCOMPARE(int(added.Left), platform::pixelsToTwips(bare.x(), form()));
    QCOMPARE(added.Width, qint16(2000));
    QCOMPARE(added.Height, qint16(2000));
    QVERIFY(added.Text.isEmpty());

    m_session.boxes().answer(MessageBox::Ok);
    authoring::WindowFormMouseDown(2, 0, 3000, 1500);
    const WindowMessage& second = window.Messages[size_t(count) + 1];
    QCOMPARE(second.Top, qint16(1000));
    QCOMPARE(second.Left, qint16(3000));
    QPlainTextEdit* box = nullptr;
    for (qint16 m = 1; m <= core::frmWindow::loaded()->MessageBoxesUsed; ++m)
        if (form()->txtMessage[size_t(m)]->property("Tag").toString() == tagOf(qint16(count + 1)))
            box = form()->txtMessage[size_t(m)];
    QVERIFY(box && box->isVisible());
    QCOMPARE(TwipsGeometry(box), QRectF(3000, 1500, 2000, 2000));
    QCOMPARE(box->font().pointSizeF(), 10.0);
}

void DesignWindowTest::outsideDesignMode()
{
    QVERIFY(start());
    session().InDesignMode = false;
    QGroupBox* frame = frameOf(control(QStringLiteral("Platform")));
    const QRectF before = TwipsGeometry(frame);
    QTest::mousePress(frame, Qt::RightButton, Qt::ControlModifier, QPoint(5, 5));
    QVERIFY(!authoring::DragInProgress());
    authoring::WindowElementMouseDown(frame, 2, 0, 5, 5);
    authoring::WindowDragDrop(frame, 5000, 5000);
    authoring::WindowFormMouseDown(2, 0, 3000, 1500);
    QCOMPARE(TwipsGeometry(frame), before);
    QCOMPARE(m_session.boxes().count(), 0);
    QVERIFY(!session().LayoutChanged);
}

// Every key is in the record as soon as the box shows it: "ab" typed and saved is "ab".
void DesignWindowTest::typedTextIsStoredAsShown()
{
    QVERIFY(start());
    QPlainTextEdit* box = form()->txtMessage[1];
    const int m = box->property("Tag").toString().trimmed().toInt();
    const WindowMessage& wm = model().ModelWindows[size_t(criteria())].Messages[size_t(m)];
    box->clear();
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("ab"));
    QCOMPARE(box->toPlainText(), QStringLiteral("ab"));
    QCOMPARE(wm.Text, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(wm.Text, QStringLiteral("a"));
    QTest::keyClick(box, Qt::Key_C);
    QCOMPARE(wm.Text, QStringLiteral("ac"));
}

void DesignWindowTest::editModeBlinks()
{
    QVERIFY(start());
    QVERIFY(form()->Timer1->isActive());
    QCOMPARE(form()->Timer1->interval(), 600);
    const bool hidden = form()->lblEditMode->isHidden();
    QTRY_VERIFY_WITH_TIMEOUT(form()->lblEditMode->isHidden() != hidden, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(form()->lblEditMode->isHidden() == hidden, 3000);
}

void DesignWindowTest::widthSteps()
{
    QVERIFY(start());
    platform::DataGrid* grid = gridOf(control(QStringLiteral("Options_MA")));
    formState().EditedControl = grid;
    SetTwipsWidth(grid, 510);
    authoring::frmSizeControl dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Class"));
    QTest::mouseClick(dialog.cmdWidthDN, Qt::LeftButton);
    QCOMPARE(TwipsGeometry(grid).width(), 490.0);
    QCOMPARE(int(record(QStringLiteral("Options_MA")).Width), 490);
    // Moved meanwhile: the step that changes nothing still stores the geometry.
    SetTwipsLeft(grid, 700);
    QTest::mouseClick(dialog.cmdWidthDN, Qt::LeftButton);
    QCOMPARE(TwipsGeometry(grid).width(), 490.0);
    QCOMPARE(int(record(QStringLiteral("Options_MA")).Left), 600);
    QTest::mouseClick(dialog.cmdHeightUP, Qt::LeftButton);
    QCOMPARE(int(record(QStringLiteral("Options_MA")).Height), int(TwipsGeometry(grid).height()));
}

void DesignWindowTest::dropBoxSize()
{
    QVERIFY(start());
    const int n = dropOf(control(QStringLiteral("Systems")));
    QWidget* box = form()->picDrop[size_t(n)];
    formState().EditedControl = box;
    const QRectF boxBefore = TwipsGeometry(box);
    const double value = TwipsGeometry(form()->Label_Control[size_t(n)]).width();
    const double caption = TwipsGeometry(form()->Label_ControlName[size_t(n)]).width();
    const double drop = TwipsGeometry(form()->Command_Drop[size_t(n)]).left();
    QLabel* count = nullptr;
    for (qint16 k = 1; k <= core::frmWindow::loaded()->ItemCountLabelsUsed; ++k)
        if (form()->Label_ControlItems[size_t(k)]->parentWidget() == box)
            count = form()->Label_ControlItems[size_t(k)];
    QVERIFY(count);
    const double countLeft = TwipsGeometry(count).left();

    authoring::frmSizeControl dialog;
    QVERIFY(dialog.optPopUp->isChecked());
    QVERIFY(!dialog.cmdForeColor->isVisibleTo(&dialog));
    QVERIFY(dialog.cmdBackColor->isVisibleTo(&dialog));
    QVERIFY(!dialog.cmdDeleteMsg->isVisibleTo(&dialog));
    QCOMPARE(dialog.txtClassCaption->text(), form()->Label_ControlName[size_t(n)]->text());
    QTest::mouseClick(dialog.cmdHeightUP, Qt::LeftButton);
    QCOMPARE(m_session.boxes().last().text, QStringLiteral("Height adjustment not allowed for this control"));
    QCOMPARE(m_session.boxes().last().icon, int(MessageBox::Exclamation));
    QCOMPARE(TwipsGeometry(box), boxBefore);

    QTest::mouseClick(dialog.cmdWidthUP, Qt::LeftButton);
    QCOMPARE(TwipsGeometry(box).width(), boxBefore.width() + 20);
    QCOMPARE(TwipsGeometry(form()->Label_Control[size_t(n)]).width(), value + 20);
    QCOMPARE(TwipsGeometry(form()->Label_ControlName[size_t(n)]).width(), caption + 20);
    QCOMPARE(TwipsGeometry(form()->Command_Drop[size_t(n)]).left(), drop + 20);
    QCOMPARE(TwipsGeometry(count).left(), countLeft + 20);
    QCOMPARE(int(record(QStringLiteral("Systems")).Width), int(boxBefore.width()) + 170);
}

void DesignWindowTest::arrayType_data()
{
    QTest::addColumn<int>("extraRows");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("changed");
    QTest::newRow("fits") << 0 << int(MessageBox::Ok) << false << true;
    QTest::newRow("one short, OK") << -1 << int(MessageBox::Ok) << true << true;
    QTest::newRow("one short, Cancel") << -1 << int(MessageBox::Cancel) << true << false;
}

void DesignWindowTest::arrayType()
{
    QFETCH(int, extraRows);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, changed);
    QVERIFY(start());
    WindowControl& wc = record(QStringLiteral("Options_MA"));
    const int items = model().ModelControls[size_t(wc.ModelControlIx)].ItemTotal;
    wc.Height = qint16(150 + 290 * (items + extraRows));
    formState().EditedControl = gridOf(control(QStringLiteral("Options_MA")));
    m_session.boxes().answer(MessageBox::Result(answer));
    authoring::frmSizeControl dialog;
    QVERIFY(dialog.optGrid->isChecked());
    dialog.show();
    QTest::mouseClick(dialog.optArray, Qt::LeftButton, {}, QPoint(5, dialog.optArray->height() / 2));
    QCOMPARE(m_session.boxes().count(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_session.boxes().last().text, QStringLiteral("The number of items in this class will not fit inside the frame. "
                                                      "Do you still want to change the display type ?"));
    QCOMPARE(wc.ControlType, changed ? QStringLiteral("ctrl7") : QStringLiteral("ctrl8"));
    QVERIFY(!dialog.isVisible());
    if (changed)
        QVERIFY(frameOf(control(QStringLiteral("Options_MA"))));
}

void DesignWindowTest::gridTypeKept()
{
    QVERIFY(start());
    formState().EditedControl = gridOf(control(QStringLiteral("Options_MA")));
    authoring::frmSizeControl dialog;
    QVERIFY(dialog.optGrid->isChecked());
    QCOMPARE(record(QStringLiteral("Options_MA")).ControlType, QStringLiteral("ctrl8"));
    // Pop Up turns it into a pop-up box at once and closes the dialog.
    dialog.show();
    QTest::mouseClick(dialog.optPopUp, Qt::LeftButton, {}, QPoint(5, dialog.optPopUp->height() / 2));
    QCOMPARE(record(QStringLiteral("Options_MA")).ControlType, QStringLiteral("ctrl3"));
    QVERIFY(!dialog.isVisible());
    QVERIFY(dropOf(control(QStringLiteral("Options_MA"))) > 0);
}

void DesignWindowTest::multiSelectAndCaption()
{
    QVERIFY(start());
    QGroupBox* frame = frameOf(control(QStringLiteral("Platform")));
    formState().EditedControl = frame;
    authoring::frmSizeControl dialog;
    QVERIFY(dialog.optArray->isChecked());
    QVERIFY(!dialog.cmdBackColor->isVisibleTo(&dialog));
    QCOMPARE(dialog.chkMultiSelect->isChecked(), record(QStringLiteral("Platform")).MultiSelect);
    dialog.txtClassCaption->setText(QStringLiteral("Say \"when\""));
    QCOMPARE(frame->title(), QStringLiteral("Say \"when\""));
    QTest::mouseClick(dialog.cmdHeightUP, Qt::LeftButton);
    QCOMPARE(record(QStringLiteral("Platform")).Caption, QStringLiteral("Say \"when\""));
    const bool multi = record(QStringLiteral("Platform")).MultiSelect;
    dialog.chkMultiSelect->setChecked(!multi);
    QCOMPARE(record(QStringLiteral("Platform")).MultiSelect, !multi);
}

void DesignWindowTest::messageBoxEdits()
{
    QVERIFY(start());
    QPlainTextEdit* box = form()->txtMessage[1];
    const int m = box->property("Tag").toString().trimmed().toInt();
    WindowMessage& wm = model().ModelWindows[size_t(criteria())].Messages[size_t(m)];
    formState().EditedControl = box;
    platform::CommonDialogRecorder colours;
    colours.answerColor(QColor(0x10, 0x20, 0x30));
    colours.answerColor(QColor(0xFF, 0, 0));
    authoring::frmSizeControl dialog;
    QVERIFY(!dialog.txtClassCaption->isEnabled());
    QVERIFY(!dialog.optGrid->isVisibleTo(&dialog));
    QVERIFY(dialog.cmdDeleteMsg->isVisibleTo(&dialog));
    QCOMPARE(dialog.txtFontSize->text(), QStringLiteral(" 9"));
    QTest::mouseClick(dialog.cmdBackColor, Qt::LeftButton);
    QCOMPARE(wm.BackColor, qint32(0x00302010));
    QTest::mouseClick(dialog.cmdForeColor, Qt::LeftButton);
    QCOMPARE(wm.ForeColor, qint32(0x000000FF));
    dialog.txtFontSize->setText(QStringLiteral("12pt"));
    QCOMPARE(dialog.txtFontSize->text(), QStringLiteral(" 12"));
    QCOMPARE(wm.FontSize, 12.0);
    QCOMPARE(box->font().pointSizeF(), 12.0);
    dialog.txtFontSize->setText(QStringLiteral("big"));
    QCOMPARE(dialog.txtFontSize->text(), QStringLiteral(" 0"));
    QCOMPARE(wm.FontSize, 12.0);
    dialog.show();
    QTest::mouseClick(dialog.cmdDeleteMsg, Qt::LeftButton);
    QCOMPARE(wm.Text, QStringLiteral("%ERASED"));
    QVERIFY(!dialog.isVisible());
    for (qint16 b = 1; b <= core::frmWindow::loaded()->MessageBoxesUsed; ++b)
        QVERIFY(form()->txtMessage[size_t(b)]->property("Tag").toString() != tagOf(qint16(m)));

    // The context menu the desktop sends after the right press that opened the dialog finds
    // the box gone: no text box menu comes up on the window.
    bool menuShown = false;
    QTimer::singleShot(100, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), box->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box->viewport(), &menu);
    QTest::qWait(200);
    QVERIFY(!menuShown);
}

void DesignWindowTest::screenshots()
{
    QVERIFY(start());
    driver::settle();
    QVERIFY(!driver::screenshot(form(), QStringLiteral("design-window")).isEmpty());
    formState().EditedControl = frameOf(control(QStringLiteral("Platform")));
    authoring::frmSizeControl frame;
    frame.show();
    QVERIFY(!driver::screenshot(&frame, QStringLiteral("design-edit-class-frame")).isEmpty());
    formState().EditedControl = form()->txtMessage[1];
    authoring::frmSizeControl message;
    message.show();
    QVERIFY(!driver::screenshot(&message, QStringLiteral("design-edit-class-message")).isEmpty());
}

QTEST_MAIN(DesignWindowTest)
#include "tst_design_window.moc"
