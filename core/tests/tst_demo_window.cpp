// The demo installation as a user meets it: every top-level window shown from its tool button,
// picks on option buttons and option grids, and what follows them: states, a contradiction with
// its warning pictures, the counters.

#include "DemoInstall.h"
#include "WindowKit.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/forms/Startup.h"
#include "core/forms/frmWindow.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/ScrollBarStyle.h"
#include "platform/desktop/CaptionFrame.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/PictureButton.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace core;
using platform::MessageBoxRecorder;

namespace {

QImage picture(int index)
{
    return ImageIcon(index).toImage();
}

platform::PictureButton* clickOption(const QString& caption)
{
    const int b = kit::optionButton(caption);
    return b > 0 && kit::clickOption(caption) ? frmWindow::loaded()->Command_Option[size_t(b)] : nullptr;
}

// The number a counter panel ends with.
int counter(int panel)
{
    const QString text = HBEFront1::instance()->PanelText(panel);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(":  (\\d+)$")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class DemoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyTopLevelWindow();
    void picksAndConflict();
    void optionFramesCrossNoControl();
    void newHidesTheSolutionsDivider();
    void itemCountShowsWhole();
    void optionGridScrollBarsStandOut();

private:
    bool show(int buttonPosition);

    std::unique_ptr<DemoInstall> m_demo;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void DemoWindowTest::initTestCase()
{
    m_demo = std::make_unique<DemoInstall>();
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error()));
    QString error;
    QVERIFY2(kit::registerEngine(&error), qPrintable(error));
    m_boxes = std::make_unique<MessageBoxRecorder>();
    QVERIFY(Main());
    HBEFront1::instance()->resize(1280, 900);
}

void DemoWindowTest::cleanupTestCase()
{
    kit::stopProgram();
    m_boxes.reset();
    m_demo.reset();
}

bool DemoWindowTest::show(int buttonPosition)
{
    QAction* button = HBEFront1::instance()->tbrComponents->actions().value(buttonPosition);
    if (!button)
        return false;
    button->trigger();
    kit::settle();
    return session().CurrentWindowIx == KeyWindowIx(button->data().toString()).value_or(-9);
}

void DemoWindowTest::everyTopLevelWindow()
{
    HBEFront1* frame = HBEFront1::instance();
    const QList<QAction*> buttons = frame->tbrComponents->actions();
    QCOMPARE(buttons.size(), 3);
    for (int b = 0; b < buttons.size(); ++b) {
        QVERIFY(show(b));
        const ModelWindow& window = model().ModelWindows[size_t(session().CurrentWindowIx)];
        QCOMPARE(frmWindow::loaded()->lblWindowCaption->text(), window.Name);
        QCOMPARE(frame->tvwComponents->currentItem()->text(0), window.Name);
        kit::screenshot(frame, QStringLiteral("demo-window-%1").arg(session().CurrentWindowIx));
    }
    // The criteria window's child came with it.
    QVERIFY(frame->tvwComponents->node(QStringLiteral("2Win")));
    QCOMPARE(frame->tvwComponents->node(QStringLiteral("2Win"))->parent(), frame->tvwComponents->node(QStringLiteral("0Win")));
    QCOMPARE(counter(2), 10);
    QCOMPARE(counter(3), 8);
    QCOMPARE(counter(4), 6);
    QCOMPARE(frame->PanelText(1), QString());
    QCOMPARE(m_boxes->count(), 0);
}

// Every frame of every demo window holds its options: each control in it lies inside its border,
// and no border line runs through one.
void DemoWindowTest::optionFramesCrossNoControl()
{
    int frames = 0;
    for (qint16 w = 0; w < model().ModelWindowCount; ++w) {
        frmWindow::form()->BuildWindow(w);
        kit::settle();
        QCOMPARE(session().CurrentWindowIx, w);
        frmWindow* form = frmWindow::loaded();
        const QString window = model().ModelWindows[size_t(w)].Name;
        kit::screenshot(form, QStringLiteral("demo-option-frames-%1").arg(w));
        for (qint16 f = 1; f <= form->OptionFramesUsed; ++f, ++frames) {
            auto* frame = qobject_cast<platform::CaptionFrame*>(form->Frame_Option[size_t(f)]);
            QVERIFY(frame);
            const QString name = window + QStringLiteral(" / ") + frame->title();
            // The frame alone, without its children: the rows its border lines run along.
            QImage image(frame->size(), QImage::Format_RGB32);
            image.fill(Qt::magenta);
            frame->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            const QRgb background = image.pixel(frame->width() / 2, frame->height() / 2);
            QList<int> lines;
            for (int y = 0; y < image.height(); ++y) {
                int marked = 0;
                for (int x = frame->width() / 3; x < frame->width() * 2 / 3; ++x)
                    marked += image.pixel(x, y) != background ? 1 : 0;
                if (marked > frame->width() / 4)
                    lines << y;
            }
            QVERIFY2(!lines.isEmpty(), qPrintable(name));
            // The top line runs through the caption, which stands on the border.
            const int captionHeight = frame->fontMetrics().height();
            QVERIFY2(lines.first() > 0 && lines.first() < captionHeight, qPrintable(name));
            // Inside the border: below the top line's two pixels and above the bottom line's,
            // within the side lines.
            const QRect inside(2, frame->borderTop() + 2, frame->width() - 4, frame->height() - frame->borderTop() - 4);
            QCOMPARE(lines.last(), frame->height() - 1);
            int children = 0;
            for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!child->isVisible())
                    continue;
                ++children;
                const QString where = QStringLiteral("%1: %2 at %3,%4 %5x%6 outside %7,%8 %9x%10")
                                          .arg(name, child->objectName())
                                          .arg(child->x()).arg(child->y()).arg(child->width()).arg(child->height())
                                          .arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height());
                QVERIFY2(inside.contains(child->geometry()), qPrintable(where));
                for (int y : lines)
                    QVERIFY2(y < child->y() || y >= child->y() + child->height(),
                             qPrintable(QStringLiteral("%1: a line at %2 crosses %3 at %4..%5")
                                            .arg(name, QString::number(y), child->objectName(),
                                                 QString::number(child->y()), QString::number(child->y() + child->height()))));
            }
            // A button and a label for every option of the frame's class.
            const qint16 c = qint16(frame->property("Tag").toString().trimmed().toInt());
            const qint16 m = model().ModelWindows[size_t(w)].Controls[size_t(c)].ModelControlIx;
            QCOMPARE(children, 2 * model().ModelControls[size_t(m)].ItemTotal);
        }
    }
    // Criteria's three, the cases of the boards window and the memory upgrade's.
    QVERIFY(frames >= 5);
}

void DemoWindowTest::picksAndConflict()
{
    HBEFront1* frame = HBEFront1::instance();
    QVERIFY(show(0)); // System criteria
    platform::PictureButton* desktop = clickOption(QStringLiteral("Desktop"));
    QVERIFY(desktop);
    QCOMPARE(desktop->picture().toImage(), picture(IconOptionSelected));
    // The desktop platform leaves the desktop systems and cases.
    QCOMPARE(counter(3), 3);
    QCOMPARE(counter(4), 2);
    QCOMPARE(frmWindow::loaded()->Label_ControlItems[1]->text(), QStringLiteral("3"));

    // A row of the options grid.
    platform::DataGrid* options = kit::optionGrid(QStringLiteral("Options_MA"));
    QVERIFY(options);
    const int sound = kit::gridRowOf(options, QStringLiteral("16-bit sound card"));
    QVERIFY(sound >= 0);
    QVERIFY(kit::clickGridRow(options, sound));
    kit::settle();
    options = kit::optionGrid(QStringLiteral("Options_MA"));
    QCOMPARE(kit::cellPicture(options, kit::gridRowOf(options, QStringLiteral("16-bit sound card")), 0), picture(IconCheckTicked));

    // On the boards and cases window, the big tower cases are eliminated by the desktop.
    QVERIFY(show(1));
    const int bigTower = kit::optionButton(QStringLiteral("Big tower case, 250 W, 5 bays"));
    QVERIFY(bigTower > 0);
    QCOMPARE(frmWindow::loaded()->Command_Option[size_t(bigTower)]->picture().toImage(), picture(IconOptionGreyed));
    QVERIFY(frmWindow::loaded()->Label_Option[size_t(bigTower)]->font().italic());
    kit::screenshot(frame, QStringLiteral("demo-before-conflict"));

    // Picked all the same: a contradiction.
    QVERIFY(clickOption(QStringLiteral("Big tower case, 250 W, 5 bays")));
    kit::screenshot(frame, QStringLiteral("demo-after-conflict"));
    frmWindow* form = frmWindow::loaded();
    QCOMPARE(form->Command_Option[size_t(bigTower)]->picture().toImage(), picture(IconWarning));
    QVERIFY(!form->Label_Option[size_t(bigTower)]->font().italic());
    // The Platform pop-up box on this window warns too, and so do both windows' tree pictures.
    QCOMPARE(form->Label_Control[1]->text(), QStringLiteral("Desktop"));
    QCOMPARE(form->Command_Drop[1]->picture().toImage(), picture(IconWarning));
    const int count = model().ModelWindowCount;
    QCOMPARE(NodeImage(frame->tvwComponents->node(QStringLiteral("0Win"))), 2 + count);
    QCOMPARE(NodeImage(frame->tvwComponents->node(QStringLiteral("1Win"))), 3 + count);
    // Cases stands on the solutions window as well.
    QCOMPARE(NodeImage(frame->tvwComponents->node(QStringLiteral("3Win"))), 5 + count);

    // Withdrawn: the warnings go.
    QVERIFY(clickOption(QStringLiteral("Big tower case, 250 W, 5 bays")));
    QCOMPARE(form->Command_Drop[1]->picture().toImage(), picture(IconDropFace));
    QCOMPARE(NodeImage(frame->tvwComponents->node(QStringLiteral("0Win"))), 2);
    QCOMPARE(NodeImage(frame->tvwComponents->node(QStringLiteral("1Win"))), 3);

    // The solutions window shows the picks in its pop-up boxes.
    QVERIFY(show(2));
    kit::screenshot(frame, QStringLiteral("demo-solutions"));
    // The windows were added by the first test: each button says so and shows its window.
    QCOMPARE(m_boxes->count(), 3);
    for (const platform::MessageBox::Request& box : m_boxes->requests())
        QVERIFY2(box.text.endsWith(QLatin1String(" already added to configuration.")), qPrintable(box.text));
}

// File > New/Reset, answered No, empties the window: the divider above the priced pop-up box
// goes with the rest, on screen as well.
void DemoWindowTest::newHidesTheSolutionsDivider()
{
    HBEFront1* frame = HBEFront1::instance();
    QVERIFY(show(0)); // System criteria: the System solution pop-up box stands below the divider
    frmWindow* form = frmWindow::loaded();
    QVERIFY(form->lblSolutions->isVisible());
    QVERIFY(clickOption(QStringLiteral("Desktop")));
    const int lineY = form->lnProd[1]->y();
    const QColor grey = form->lnProd[1]->palette().color(QPalette::Window);

    m_boxes->clear();
    m_boxes->answer(platform::MessageBox::No);
    frame->mNew->trigger();
    kit::settle();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(session().CurrentWindowIx, qint16(-1));
    QVERIFY(!form->lblSolutions->isVisible());
    for (QWidget* line : form->lnProd)
        QVERIFY(!line->isVisible());
    QCOMPARE(core::frmWindow::loaded()->DropsUsed, qint16(0));

    // What the emptied form shows where the divider ran: nothing but its background.
    const QImage shown = form->grab().toImage();
    kit::screenshot(frame, QStringLiteral("demo-after-new"));
    int marked = 0;
    for (int x = 0; x < shown.width(); ++x)
        marked += QColor(shown.pixel(x, lineY)) == grey ? 1 : 0;
    QCOMPARE(marked, 0);
    const QRect title = form->lblSolutions->geometry();
    const QColor background = form->palette().color(QPalette::Window);
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            QVERIFY2(QColor(shown.pixel(x, y)) == background, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

// The item count beside a priced pop-up box shows any count a class can have, up to 32767, whole
// in its own font, and leaves the caption beside it whole too.
void DemoWindowTest::itemCountShowsWhole()
{
    QVERIFY(show(2) || session().CurrentWindowIx >= 0); // Solutions: four priced pop-up boxes
    frmWindow* form = frmWindow::loaded();
    QVERIFY(form->ItemCountLabelsUsed > 0);
    for (qint16 k = 1; k <= form->ItemCountLabelsUsed; ++k) {
        QLabel* count = form->Label_ControlItems[size_t(k)];
        QVERIFY(count->isVisible());
        const QFontMetrics metrics = count->fontMetrics();
        const int indent =
            count->indent() >= 0 ? count->indent() : (count->frameWidth() > 0 ? metrics.horizontalAdvance(u'x') / 2 : 0);
        QVERIFY2(count->contentsRect().width() - indent >= metrics.horizontalAdvance(QStringLiteral("32767")),
                 qPrintable(QStringLiteral("%1 pixels for the count").arg(count->contentsRect().width() - indent)));
        // Its caption ends before it.
        QWidget* box = count->parentWidget();
        for (QLabel* caption : box->findChildren<QLabel*>(QStringLiteral("Label_ControlName")))
            QVERIFY(caption->geometry().right() < count->x());

        // On screen: the largest count's first digit stands clear of the box's left border.
        const QString shown = count->text();
        for (const QString& text : {QStringLiteral("10000"), QStringLiteral("32767")}) {
            count->setText(text);
            const QImage image = count->grab().toImage();
            const QRgb background = image.pixel(image.width() / 2, count->frameWidth());
            int firstInk = image.width();
            for (int x = count->frameWidth(); x < image.width() - count->frameWidth() && firstInk == image.width(); ++x)
                for (int y = count->frameWidth() + 1; y < image.height() - count->frameWidth() - 1; ++y)
                    if (image.pixel(x, y) != background) {
                        firstInk = x;
                        break;
                    }
            QVERIFY2(firstInk > count->frameWidth() && firstInk < image.width(), qPrintable(text));
        }
        count->setText(shown);
    }
    kit::screenshot(form, QStringLiteral("demo-item-counts"));
}

// The scroll bar of an option grid whose rows do not all fit: its thumb stands out from its track.
void DemoWindowTest::optionGridScrollBarsStandOut()
{
    QVERIFY(show(0)); // System criteria: the Options grid scrolls
    platform::DataGrid* grid = kit::optionGrid(QStringLiteral("Options_MA"));
    QVERIFY(grid);
    QTableView* view = grid->findChild<QTableView*>();
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    const QRect thumb = platform::ScrollBarStyle::partRect(bar, QStyle::SC_ScrollBarSlider);
    const QRect track = platform::ScrollBarStyle::partRect(bar, QStyle::SC_ScrollBarAddPage);
    QVERIFY(thumb.height() > 4 && track.height() > 4);
    const QImage image = bar->grab().toImage();
    kit::screenshot(grid, QStringLiteral("demo-option-scroll-bar"));
    const QColor thumbColour = image.pixelColor(thumb.center());
    const QColor trackColour = image.pixelColor(track.center());
    const double ratio = platform::contrastRatio(thumbColour, trackColour);
    QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("thumb %1 on track %2: %3 to 1")
                                          .arg(thumbColour.name(), trackColour.name())
                                          .arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(DemoWindowTest)
#include "tst_demo_window.moc"
