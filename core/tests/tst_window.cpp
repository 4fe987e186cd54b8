// The window form: stored layout units to form positions, the pools, message boxes, the divider,
// the option grids' row supply, the look of every engine state and the build's guard.

#include "LayoutFixture.h"
#include "WindowKit.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/LookByState.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/forms/StateDisplay.h"
#include "core/forms/frmWindow.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/RowBuffer.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/PictureButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace core;
using platform::MessageBox;
using platform::MessageBoxRecorder;

namespace {

const QString Password = QStringLiteral("window-key");

enum Window { Mixed = 0, FiveDrops = 1, ThreeDrops = 2, Empty = 3, Unknown = 4 };
// Control indexes on the mixed window.
enum MixedControl { CasesArray = 0, SystemsBox = 1, BoardsGrid = 2, UsageArray = 3, PartsGrid = 4 };

QImage picture(int index)
{
    return ImageIcon(index).toImage();
}

// Every engine state with its pictures (single choice, multiple choice) and whether it greys.
void stateRows(bool withUnknown)
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("multi");
    QTest::addColumn<bool>("grey");
    QTest::newRow("0 available") << 0 << int(IconOptionEmpty) << int(IconCheckEmpty) << false;
    QTest::newRow("1 picked") << 1 << int(IconOptionSelected) << int(IconCheckTicked) << false;
    QTest::newRow("2 implied") << 2 << int(IconOptionSelected) << int(IconCheckTicked) << false;
    QTest::newRow("3 eliminated") << 3 << int(IconOptionGreyed) << int(IconCheckGreyed) << true;
    QTest::newRow("4 selected") << 4 << int(IconOptionSelected) << int(IconCheckTicked) << false;
    QTest::newRow("5 conflict") << 5 << int(IconWarning) << int(IconWarning) << false;
    QTest::newRow("6 conflict") << 6 << int(IconWarning) << int(IconWarning) << false;
    QTest::newRow("7 conflict") << 7 << int(IconWarning) << int(IconWarning) << false;
    if (withUnknown)
        QTest::newRow("9 unknown") << 9 << -1 << -1 << false;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void forwardRule_data();
    void forwardRule();
    void optionArrayGeometry();
    void pricedPopUpBox();
    void popUpBoxWithoutPrice();
    void optionGridHeight();
    void messageBoxes();
    void designModeMessageBoxes();
    void poolsAreReused();
    void emptyWindow();
    void unknownControlType();
    void rowSupply_data();
    void rowSupply();
    void rowSupplyWhileFilling();
    void optionButtonLooks_data();
    void optionButtonLooks();
    void gridRowLooks_data();
    void gridRowLooks();
    void buildGuard();
    void windowAreaSize();

private:
    void build(qint16 window);
    void answerState(const QString& command, int state);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    QPointer<HBEFront1> m_frame;
};

void WindowTest::initTestCase()
{
    platform::installFontSubstitutes();
    qputenv("VANTOR_DB_PASSWORD", Password.toUtf8());
}

void WindowTest::init()
{
    ResetProgramState();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_dir = std::make_unique<QTemporaryDir>();
    settings().DbPath = m_dir->filePath(QStringLiteral("UI.MDB"));
    settings().IniFile = m_dir->filePath(QStringLiteral("vantor.INI"));
    {
        LayoutFixture f(settings().DbPath, Password);
        f.window(QStringLiteral("Mixed"), Mixed, 5);
        f.window(QStringLiteral("Five_Drops"), FiveDrops, 5);
        f.window(QStringLiteral("Three Drops"), ThreeDrops, 3);
        f.window(QStringLiteral("Empty"), Empty, 0);
        f.window(QStringLiteral("Unknown"), Unknown, 2);
        f.control(Mixed, CasesArray, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl7"),
                  QStringLiteral("SS"), 4, 1400, QVariant(), 1000, 200, 3000);
        f.control(Mixed, SystemsBox, QStringLiteral("Systems"), QStringLiteral("System solution"),
                  QStringLiteral("ctrl3"), QStringLiteral("  "), 5, 550, QVariant(), 1000, 4000, 4000);
        f.control(Mixed, BoardsGrid, QStringLiteral("Boards"), QStringLiteral("Boards"), QStringLiteral("ctrl8"),
                  QStringLiteral("MA"), 30, 500, QVariant(), 2000, 200, 4000);
        f.control(Mixed, UsageArray, QStringLiteral("Usage_MO"), QStringLiteral("Used for"), QStringLiteral("ctrl7"),
                  QStringLiteral("MO"), 2, 800, QVariant(), 3000, 4500, 3000);
        f.control(Mixed, PartsGrid, QStringLiteral("Parts"), QStringLiteral("Parts"), QStringLiteral("ctrl8"),
                  QStringLiteral("  "), 3, 1200, QVariant(), 3000, 200, 4000);
        for (int c = 0; c < 5; ++c)
            f.control(FiveDrops, c, QStringLiteral("Drop%1_SS").arg(c), QStringLiteral("Drop %1").arg(c),
                      QStringLiteral("ctrl3"), QStringLiteral("SS"), 2, 550, QVariant(), 600 * c, 100, 3000);
        for (int c = 0; c < 3; ++c)
            f.control(ThreeDrops, c, QStringLiteral("Drop%1_SS").arg(c), QStringLiteral("Drop %1").arg(c),
                      QStringLiteral("ctrl3"), QStringLiteral("SS"), 2, 550, QVariant(), 600 * c, 100, 3000);
        f.control(Unknown, 0, QStringLiteral("Cases"), QStringLiteral("Cases"), QStringLiteral("ctrl5"),
                  QStringLiteral("SS"), 4, 550);
        f.control(Unknown, 1, QStringLiteral("Systems"), QStringLiteral("Systems"), QStringLiteral("none"),
                  QStringLiteral("  "), 5, 550);
        f.message(Mixed, QStringLiteral("Pick one case."), 101, 50, 2000, 400, 0, 0, 0);
        f.message(Mixed, QStringLiteral("%ERASED"), 500, 50, 2000, 400);
        f.message(Mixed, QStringLiteral("Coloured"), 200, 3000, 1500, 300, 0x00E0FFFF, 0x00000080, 12);
        f.productTable(QStringLiteral("Cases"), 4);
        f.productTable(QStringLiteral("Boards"), 30);
        f.productTable(QStringLiteral("Usage_MO"), 2);
        f.productTable(QStringLiteral("Parts"), 3);
        QVERIFY2(f.ok(), qPrintable(f.error()));
    }
    LoadModelLayout();
    m_frame = new HBEFront1;
    InstallConfigTree(m_frame);
    m_frame->MDIForm_Load();
    m_frame->resize(1200, 800);
}

void WindowTest::cleanup()
{
    kit::stopProgram();
    m_boxes.reset();
    QVERIFY(m_frame.isNull());
}

void WindowTest::build(qint16 window)
{
    frmWindow::form()->BuildWindow(window);
    kit::settle();
}

void WindowTest::answerState(const QString& command, int state)
{
    kit::EngineTap::install().answer(command, QStringLiteral("1\t%1\t1\tx\nDone\n").arg(state));
}

void WindowTest::forwardRule_data()
{
    QTest::addColumn<int>("storedTop");
    QTest::addColumn<int>("storedLeft");
    QTest::addColumn<int>("drawnTop");
    QTest::addColumn<int>("drawnLeft");
    QTest::addColumn<double>("messageTop");
    QTest::newRow("origin") << 0 << 0 << 150 << 100 << 0.0;
    QTest::newRow("1000, 200") << 1000 << 200 << 1650 << 300 << 1500.0;
    QTest::newRow("half goes down to even") << 999 << 5 << 1648 << 105 << 1498.5;
    QTest::newRow("half goes up to even") << 1001 << 5 << 1652 << 105 << 1501.5;
    QTest::newRow("message not made whole") << 101 << 0 << 302 << 100 << 151.5;
    QTest::newRow("negative") << -100 << -100 << 0 << 0 << -150.0;
}

void WindowTest::forwardRule()
{
    QFETCH(int, storedTop);
    QFETCH(int, storedLeft);
    QFETCH(int, drawnTop);
    QFETCH(int, drawnLeft);
    QFETCH(double, messageTop);
    QCOMPARE(DrawnTop(storedTop), drawnTop);
    QCOMPARE(DrawnLeft(storedLeft), drawnLeft);
    QCOMPARE(MessageTop(storedTop), messageTop);
}

void WindowTest::optionArrayGeometry()
{
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    QVERIFY(form);
    QCOMPARE(session().CurrentWindowIx, qint16(Mixed));
    QCOMPARE(form->lblWindowCaption->text(), QStringLiteral("Mixed"));
    QCOMPARE(core::frmWindow::loaded()->OptionFramesUsed, qint16(2));
    QGroupBox* frame = form->Frame_Option[1];
    QVERIFY(frame->isVisible());
    QCOMPARE(TwipsGeometry(frame), QRectF(300, 1650, 3000, 1400));
    QCOMPARE(frame->title(), QStringLiteral("Cases"));
    QCOMPARE(frame->property("Tag").toString(), QStringLiteral(" 0"));
    QCOMPARE(core::frmWindow::loaded()->OptionButtonsUsed, qint16(4 + 2));
    const int tops[] = {180, 460, 740, 1020};
    for (int b = 1; b <= 4; ++b) {
        platform::PictureButton* button = form->Command_Option[size_t(b)];
        QLabel* label = form->Label_Option[size_t(b)];
        QCOMPARE(button->parentWidget(), frame);
        QCOMPARE(TwipsGeometry(button), QRectF(50, tops[b - 1], 250, 250));
        QCOMPARE(TwipsGeometry(label), QRectF(360, tops[b - 1] + 40, 3000 - 390, 200));
        QCOMPARE(button->property("Tag").toString(), QStringLiteral("Cases\t %1").arg(b));
        QCOMPARE(label->property("Tag").toString(), QStringLiteral(" 0"));
        QCOMPARE(label->text(), QStringLiteral("description %1").arg(b));
        QVERIFY(button->isVisible());
    }
}

void WindowTest::pricedPopUpBox()
{
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(1));
    QCOMPARE(TwipsGeometry(form->picDrop[1]), QRectF(4100, 1410, 4000 - 150, 550));
    QCOMPARE(TwipsGeometry(form->Label_Control[1]), QRectF(5, 260, 4000 - 350, 255));
    QCOMPARE(TwipsGeometry(form->Label_ControlName[1]).topLeft(), QPointF(5, 5));
    QCOMPARE(TwipsGeometry(form->Command_Drop[1]).topLeft(), QPointF(4000 - 430, 245));
    QCOMPARE(form->Label_ControlName[1]->text(), QStringLiteral("System solution"));
    QCOMPARE(form->Command_Drop[1]->property("Tag").toString(), QStringLiteral(" 1"));
    // The item count of a priced class, and the divider above it.
    QCOMPARE(core::frmWindow::loaded()->ItemCountLabelsUsed, qint16(1));
    QLabel* count = form->Label_ControlItems[1];
    QVERIFY(count->isVisible());
    QCOMPARE(count->parentWidget(), form->picDrop[1]);
    QCOMPARE(count->property("Tag").toString(), QStringLiteral("Systems"));
    // The count box ends where it was designed to (its designed left 4000 - 680, 500 wide) and
    // is wide enough for any count in its font; the caption ends 15 twips before it.
    const QRectF countBox = TwipsGeometry(count);
    QCOMPARE(countBox.top(), 5.0);
    QCOMPARE(countBox.left() + countBox.width(), 4000.0 - 180);
    QVERIFY(countBox.width() >= 500);
    QCOMPARE(TwipsGeometry(form->Label_ControlName[1]).width(), countBox.left() - 15 - 5);
    QCOMPARE(TwipsGeometry(form->lnProd[0]).top(), 1260.0);
    QCOMPARE(TwipsGeometry(form->lnProd[1]).top(), 1290.0);
    QCOMPARE(TwipsGeometry(form->lnProd[2]).top(), 1300.0);
    QCOMPARE(TwipsGeometry(form->lblSolutions).top(), 960.0);
    QCOMPARE(TwipsGeometry(form->lblSolutions).left(), 150.0);
    QVERIFY(form->lblSolutions->isVisible());
    // The divider runs across the whole form.
    QCOMPARE(TwipsGeometry(form->lnProd[0]).width(), double(form->formWidthTwips()));
    // No engine: no pick, no conflict.
    QCOMPARE(form->Label_Control[1]->text(), QStringLiteral("None"));
    QCOMPARE(form->Command_Drop[1]->picture().toImage(), picture(IconDropFace));
    QCOMPARE(count->text(), QStringLiteral("0"));
}

void WindowTest::popUpBoxWithoutPrice()
{
    build(FiveDrops);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(core::frmWindow::loaded()->ItemCountLabelsUsed, qint16(0));
    QCOMPARE(TwipsGeometry(form->Label_ControlName[1]).width(), 3000.0 - 180);
    QVERIFY(!form->lblSolutions->isVisible());
    // Stored tops 0, 600, ...: drawn at nearest((top + 100) x 1.5), the box 240 above.
    QCOMPARE(TwipsGeometry(form->picDrop[2]).top(), double(DrawnTop(600) - 240));
    QCOMPARE(session().LayoutBottom, qint16(DrawnTop(2400) + 255));
    QCOMPARE(session().LayoutRight, qint16(200 + 3000 - 180));
}

void WindowTest::optionGridHeight()
{
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(core::frmWindow::loaded()->GridsUsed, qint16(2));
    platform::DataGrid* grid = form->grdOption[1];
    QCOMPARE(grid->tagVariant().toInt(), int(BoardsGrid));
    // Stored 500 high: drawn 800 high, and the model now holds 800 too.
    QCOMPARE(TwipsGeometry(grid), QRectF(300, DrawnTop(2000), 4000, 800));
    QCOMPARE(model().ModelWindows[Mixed].Controls[BoardsGrid].Height, qint16(800));
    QCOMPARE(model().ModelWindows[Mixed].Controls[PartsGrid].Height, qint16(1200));
    QCOMPARE(grid->caption(), QStringLiteral("Boards"));
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->column(0)->width(), 300);
    QVERIFY(grid->column(0)->isVisible());
    QVERIFY(!grid->column(1)->isVisible());
    QCOMPARE(grid->column(2)->width(), 4000 - 300);
    QCOMPARE(grid->rows(), 30);
    QVERIFY(grid->redraw());
    QCOMPARE(kit::cellText(grid, 0, 2), QStringLiteral("description 1"));
    QCOMPARE(grid->column(1)->cellValue(0).toInt(), 1);
}

void WindowTest::messageBoxes()
{
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    // The erased message is not drawn.
    QCOMPARE(core::frmWindow::loaded()->MessageBoxesUsed, qint16(2));
    QLabel* first = form->lblMessage[1];
    QVERIFY(first->isVisible());
    QVERIFY(!form->txtMessage[1]->isVisible());
    QCOMPARE(first->text(), QStringLiteral("Pick one case."));
    QCOMPARE(TwipsGeometry(first), QRectF(50, 151.5, 2000, 400));
    QCOMPARE(first->font().pointSizeF(), 10.0);
    QCOMPARE(first->palette().color(QPalette::Window), platform::storedColor(0x8000000F));
    QCOMPARE(first->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(first->property("Tag").toString(), QStringLiteral(" 0"));
    QLabel* coloured = form->lblMessage[2];
    QCOMPARE(coloured->property("Tag").toString(), QStringLiteral(" 2"));
    QCOMPARE(coloured->font().pointSizeF(), 12.0);
    QCOMPARE(coloured->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE0));
    QCOMPARE(coloured->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
    // Messages do not count for the layout's extent.
    QCOMPARE(session().LayoutRight, qint16(std::max(4100 + 4000 - 180, 4600 + 3000)));
}

void WindowTest::designModeMessageBoxes()
{
    session().InDesignMode = true;
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(core::frmWindow::loaded()->MessageBoxesUsed, qint16(2));
    QVERIFY(form->txtMessage[1]->isVisible());
    QVERIFY(!form->lblMessage[1]->isVisible());
    QCOMPARE(form->txtMessage[1]->toPlainText(), QStringLiteral("Pick one case."));
}

void WindowTest::poolsAreReused()
{
    build(FiveDrops);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(5));
    QCOMPARE(core::frmWindow::loaded()->DropsLoaded, qint16(5));
    QWidget* fourth = form->picDrop[4];
    build(ThreeDrops);
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(3));
    QCOMPARE(core::frmWindow::loaded()->DropsLoaded, qint16(5));
    QCOMPARE(form->picDrop[4], fourth);
    QVERIFY(!form->picDrop[4]->isVisible());
    QVERIFY(!form->picDrop[5]->isVisible());
    QVERIFY(form->picDrop[3]->isVisible());
    QCOMPARE(form->Label_ControlName[3]->text(), QStringLiteral("Drop 2"));

    // Grids beyond those used are parked with their columns removed.
    build(Mixed);
    QCOMPARE(core::frmWindow::loaded()->GridsLoaded, qint16(2));
    build(FiveDrops);
    QCOMPARE(core::frmWindow::loaded()->GridsUsed, qint16(0));
    QCOMPARE(core::frmWindow::loaded()->GridsLoaded, qint16(2));
    for (int g = 1; g <= 2; ++g) {
        QVERIFY(!form->grdOption[size_t(g)]->isVisible());
        QCOMPARE(form->grdOption[size_t(g)]->columnCount(), 0);
        QCOMPARE(TwipsGeometry(form->grdOption[size_t(g)]).left(), 10000.0);
    }
    QVERIFY(!form->Frame_Option[1]->isVisible());
    QCOMPARE(core::frmWindow::loaded()->OptionButtonsLoaded, qint16(6));
    QVERIFY(!form->Command_Option[1]->isVisible());
}

void WindowTest::emptyWindow()
{
    build(Mixed);
    build(Empty);
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(form->lblWindowCaption->text(), QStringLiteral("Empty"));
    QVERIFY(!form->lblSolutions->isVisible());
    QVERIFY(!form->lnProd[0]->isVisible());
    QCOMPARE(session().LayoutBottom, qint16(0));
    QCOMPARE(session().LayoutRight, qint16(0));
    // The form fills the window area.
    auto* area = m_frame->clientArea->findChild<QScrollArea*>();
    QVERIFY(area);
    QCOMPARE(form->formWidthTwips(), platform::pixelsToTwips(area->maximumViewportSize().width(), form));
    QCOMPARE(form->formHeightTwips(), platform::pixelsToTwips(area->maximumViewportSize().height(), form));
    QCOMPARE(TwipsGeometry(form->lblWindowCaption).width(), double(form->formWidthTwips()));
    QCOMPARE(m_frame->PanelText(1), QString());
}

void WindowTest::unknownControlType()
{
    build(Unknown);
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(0));
    QCOMPARE(core::frmWindow::loaded()->OptionFramesUsed, qint16(0));
    QCOMPARE(core::frmWindow::loaded()->GridsUsed, qint16(0));
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(frmWindow::loaded()->lblWindowCaption->text(), QStringLiteral("Unknown"));
}

void WindowTest::rowSupply_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<int>>("bookmarks");
    QTest::newRow("forwards from 25") << QVariant(25) << false << 10 << QList<int>{26, 27, 28, 29};
    QTest::newRow("backwards from Null") << QVariant() << true << 3 << QList<int>{29, 28, 27};
    QTest::newRow("forwards from Null") << QVariant() << false << 2 << QList<int>{0, 1};
    QTest::newRow("backwards from 1") << QVariant(1) << true << 5 << QList<int>{0};
}

void WindowTest::rowSupply()
{
    build(Mixed);
    QFETCH(QVariant, start);
    QFETCH(bool, backwards);
    QFETCH(int, wanted);
    QFETCH(QList<int>, bookmarks);
    platform::RowBuffer buffer(wanted, 3);
    frmWindow::loaded()->grdOption_UnboundReadData(1, &buffer, start, backwards);
    QCOMPARE(buffer.returnedRowCount(), int(bookmarks.size()));
    for (int i = 0; i < bookmarks.size(); ++i) {
        QCOMPARE(buffer.bookmark(i).toInt(), bookmarks[i]);
        QCOMPARE(buffer.value(i, 1).toInt(), bookmarks[i] + 1);
        QCOMPARE(buffer.value(i, 2).toString(), QStringLiteral("description %1").arg(bookmarks[i] + 1));
    }
}

void WindowTest::rowSupplyWhileFilling()
{
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    form->Filling = true;
    platform::RowBuffer buffer(5, 3);
    form->grdOption_UnboundReadData(1, &buffer, QVariant(), false);
    form->Filling = false;
    QCOMPARE(buffer.returnedRowCount(), 0);
}

void WindowTest::optionButtonLooks_data()
{
    stateRows(false);
}

void WindowTest::optionButtonLooks()
{
    QFETCH(int, state);
    QFETCH(int, single);
    QFETCH(int, multi);
    QFETCH(bool, grey);
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    // Button 1 is the single-choice Cases, button 5 the multiple-choice Usage_MO.
    answerState(QStringLiteral("BEviewItemsByIndexGet Cases\t 1"), state);
    answerState(QStringLiteral("BEviewItemsByIndexGet Usage_MO\t 1"), state);
    RefreshOptionButtons();
    QCOMPARE(form->Command_Option[1]->picture().toImage(), picture(single));
    QCOMPARE(form->Command_Option[5]->picture().toImage(), picture(multi));
    for (QLabel* label : {form->Label_Option[1], form->Label_Option[5]}) {
        QCOMPARE(label->palette().color(QPalette::WindowText), grey ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
        QCOMPARE(label->font().italic(), grey);
    }
    // A state outside 0 to 7 leaves the button as it was.
    answerState(QStringLiteral("BEviewItemsByIndexGet Cases\t 1"), 9);
    RefreshOptionButtons();
    QCOMPARE(form->Command_Option[1]->picture().toImage(), picture(single));
    QCOMPARE(m_boxes->count(), 0);
}

void WindowTest::gridRowLooks_data()
{
    stateRows(true);
}

void WindowTest::gridRowLooks()
{
    QFETCH(int, state);
    QFETCH(int, single);
    QFETCH(int, multi);
    answerState(QStringLiteral("BEviewItemsByIndexGet Boards  1"), state);
    answerState(QStringLiteral("BEviewItemsByIndexGet Parts  1"), state);
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    platform::DataGrid* boards = form->grdOption[1]; // multiple choice
    platform::DataGrid* parts = form->grdOption[2]; // a priced class: single choice
    QCOMPARE(kit::cellPicture(boards, 0, 0), multi < 0 ? QImage() : picture(multi));
    QCOMPARE(kit::cellPicture(parts, 0, 0), single < 0 ? QImage() : picture(single));
    QFETCH(bool, grey);
    const bool eliminated = grey;
    for (platform::DataGrid* grid : {boards, parts}) {
        QCOMPARE(kit::cellFont(grid, 0, 2).italic(), eliminated);
        if (eliminated)
            QCOMPARE(kit::cellForeground(grid, 0, 2), QColor(0x80, 0x80, 0x80));
        // Row 1 is available.
        QCOMPARE(kit::cellFont(grid, 1, 2).italic(), false);
    }
    QCOMPARE(kit::cellPicture(boards, 1, 0), picture(IconCheckEmpty));
    QCOMPARE(kit::cellPicture(parts, 1, 0), picture(IconOptionEmpty));
    if (state == 9) {
        // One box per row loaded with the unknown state, then the normal look.
        QVERIFY(m_boxes->count() >= 2);
        QCOMPARE(m_boxes->last().text, QStringLiteral("Unknown State : 9"));
        QCOMPARE(m_boxes->last().icon, int(MessageBox::Exclamation));
    } else {
        QCOMPARE(m_boxes->count(), 0);
    }
}

void WindowTest::buildGuard()
{
    build(FiveDrops);
    frmWindow* form = frmWindow::loaded();
    bool ran = false;
    bool pickRefused = false;
    // Something handled while the build yields: a second build, a pick.
    QTimer::singleShot(0, form, [&] {
        ran = true;
        QVERIFY(session().BuildingWindow);
        QVERIFY(form->Filling);
        form->BuildWindow(ThreeDrops);
        PickSession picking;
        pickRefused = !picking.started();
        form->Command_Option_Click(1);
    });
    form->BuildWindow(Mixed);
    QVERIFY(ran);
    QVERIFY(pickRefused);
    QVERIFY(!session().BuildingWindow);
    QVERIFY(!form->Filling);
    QCOMPARE(session().CurrentWindowIx, qint16(Mixed));
    QCOMPARE(form->lblWindowCaption->text(), QStringLiteral("Mixed"));
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(1));
    for (qint16 m = 0; m < model().ModelControlCount; ++m)
        QCOMPARE(model().ModelControls[size_t(m)].PickCount, qint16(0));
}

void WindowTest::windowAreaSize()
{
    // A layout larger than the window area makes the form larger: the area scrolls.
    model().ModelWindows[Mixed].Controls[PartsGrid].Top = 9000;
    model().ModelWindows[Mixed].Controls[PartsGrid].Left = 16000;
    build(Mixed);
    frmWindow* form = frmWindow::loaded();
    auto* area = m_frame->clientArea->findChild<QScrollArea*>();
    QVERIFY(area);
    QCOMPARE(session().LayoutBottom, qint16(DrawnTop(9000) + 1200));
    QCOMPARE(form->formHeightTwips(), session().LayoutBottom + 50);
    QCOMPARE(form->formWidthTwips(), session().LayoutRight + 50);
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(area->horizontalScrollBar()->isVisible());
    // A smaller layout fills the area again.
    build(Empty);
    QCOMPARE(form->formWidthTwips(), platform::pixelsToTwips(area->maximumViewportSize().width(), form));
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
