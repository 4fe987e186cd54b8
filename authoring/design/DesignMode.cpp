#include "authoring/design/DesignMode.h"

#include "authoring/design/LayoutSave.h"
#include "authoring/design/frmEditGrid.h"
#include "authoring/design/frmEditItemMessage.h"
#include "authoring/design/frmSizeControl.h"
#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/forms/frmItemGrid.h"
#include "core/forms/frmWindow.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRubberBand>
#include <QTimer>

#include <algorithm>

namespace authoring {

using platform::MessageBox;

namespace {

// Shift-state bits and buttons as the handlers receive them.
constexpr int RightButton = 2;
constexpr int CtrlOnly = 2;

bool designMode()
{
    return core::session().InDesignMode;
}

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

// The elements a press grabs, and whether the grab moves the element's container instead.
struct Grabbable {
    const char* name;
    bool movesContainer;
};
constexpr Grabbable GrabbableElements[] = {
    {"grdOption", false},        {"Frame_Option", false},     {"picDrop", false},
    {"txtMessage", false},       {"Command_Option", true},    {"Label_Option", true},
    {"Command_Drop", true},      {"Label_Control", true},     {"Label_ControlName", true},
    {"Label_ControlItems", true},
};

const Grabbable* grabbableOf(const QWidget* widget)
{
    for (const Grabbable& g : GrabbableElements) {
        if (widget->objectName() == QLatin1String(g.name))
            return &g;
    }
    return nullptr;
}

// The drawn element of the window form that holds `widget` (a pool element from 1), or null.
QWidget* elementOf(QWidget* widget, core::frmWindow* form)
{
    for (QWidget* w = widget; w && w != form; w = w->parentWidget()) {
        if (grabbableOf(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

struct DragState {
    QPointer<QWidget> source;
    QPointer<QRubberBand> outline;
};

DragState& drag()
{
    static DragState state;
    return state;
}

void endDrag()
{
    if (drag().outline)
        drag().outline->hide();
    drag().source = nullptr;
}

void moveOutline(const QPoint& formPixels)
{
    core::frmWindow* form = core::frmWindow::loaded();
    QRubberBand* outline = drag().outline;
    if (!form || !outline || !drag().source)
        return;
    const int x = platform::pixelsToTwips(formPixels.x(), form) - form->DragOffsetX;
    const int y = platform::pixelsToTwips(formPixels.y(), form) - form->DragOffsetY;
    outline->move(platform::twipsToPixels(x, form), platform::twipsToPixels(y, form));
}

void setTreeEnabled(bool enabled)
{
    core::HBEFront1* frame = core::HBEFront1::instance();
    if (frame && frame->tvwComponents)
        frame->tvwComponents->setEnabled(enabled);
}

// The record of the message box under typing holds the text the box shows.
void txtMessage_Change(QPlainTextEdit* box)
{
    // A box being filled by the window builder shows its record already, under a tag that may
    // not be set yet.
    if (core::session().BuildingWindow)
        return;
    if (core::session().CurrentWindowIx < 0 || core::session().CurrentWindowIx >= core::model().ModelWindowCount)
        return;
    core::ModelWindow& window = core::model().ModelWindows[size_t(core::session().CurrentWindowIx)];
    const qint16 m = core::RoundToInt16(core::TextNum(box->property("Tag").toString()));
    if (m >= 0 && m < window.MessageCount)
        window.Messages[size_t(m)].Text = box->toPlainText();
}

void txtMessage_Click(QPlainTextEdit* box)
{
    setTreeEnabled(false);
    box->setFocus(Qt::MouseFocusReason);
    setTreeEnabled(true);
}

void Timer1_Timer(core::frmWindow* form)
{
    form->lblEditMode->setVisible(form->lblEditMode->isHidden());
}

// The design-mode side of the window form and the item grids: watches their events, acts only
// in design mode and lets every other event through.
class DesignModeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hookForm(core::frmWindow* form);
    bool mousePress(QWidget* target, QMouseEvent* event, core::frmWindow* form);
    bool mouseRelease(QWidget* target, QMouseEvent* event, core::frmWindow* form);
};

void DesignModeFilter::hookForm(core::frmWindow* form)
{
    // Events arrive while the form is still being made: its timer and mark come last.
    if (!form->Timer1 || !form->lblEditMode || form->property("designModeHooked").toBool())
        return;
    form->setProperty("designModeHooked", true);
    QObject::connect(form->Timer1, &QTimer::timeout, form, [form] { Timer1_Timer(form); });
}

bool DesignModeFilter::mousePress(QWidget* target, QMouseEvent* event, core::frmWindow* form)
{
    const int button = buttonCode(event->button());
    const int shift = shiftCode(event->modifiers());
    if (QWidget* element = elementOf(target, form)) {
        if (button != RightButton)
            return false;
        const QPoint at = target->mapTo(element, event->position().toPoint());
        WindowElementMouseDown(element, button, shift, platform::pixelsToTwips(at.x(), form),
                               platform::pixelsToTwips(at.y(), form));
        return true;
    }
    if (target != form)
        return false;
    // A press that a label let through to the form is not one on the empty window.
    const QPoint at = event->position().toPoint();
    QWidget* under = form->childAt(at);
    if (under && std::find(form->lnProd.begin(), form->lnProd.end(), under) == form->lnProd.end())
        return false;
    if (button != RightButton)
        return false;
    WindowFormMouseDown(button, shift, platform::pixelsToTwips(at.x(), form), platform::pixelsToTwips(at.y(), form));
    return true;
}

bool DesignModeFilter::mouseRelease(QWidget* target, QMouseEvent* event, core::frmWindow* form)
{
    if (drag().source && event->button() == Qt::RightButton) {
        QPointer<QWidget> source = drag().source;
        endDrag();
        const QPoint at = form->mapFromGlobal(event->globalPosition().toPoint());
        QWidget* under = form->rect().contains(at) ? form->childAt(at) : source.data();
        const bool bare = !under || std::find(form->lnProd.begin(), form->lnProd.end(), under) != form->lnProd.end();
        if (bare && source)
            WindowDragDrop(source, platform::pixelsToTwips(at.x(), form), platform::pixelsToTwips(at.y(), form));
        return true;
    }
    if (event->button() == Qt::LeftButton) {
        for (QWidget* w = target; w && w != form; w = w->parentWidget()) {
            if (auto* box = qobject_cast<QPlainTextEdit*>(w); box && box->objectName() == QLatin1String("txtMessage")) {
                txtMessage_Click(box);
                break;
            }
        }
    }
    return false;
}

bool DesignModeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!designMode() || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show) {
        if (auto* grid = qobject_cast<core::frmItemGrid*>(target); grid && !grid->property("designModeHooked").toBool()) {
            grid->setProperty("designModeHooked", true);
            QPointer<core::frmItemGrid> guarded(grid);
            QObject::connect(grid->SSDBGrid1, &platform::DataGrid::mouseDown, grid, [guarded](int button, int shift, int, int) {
                if (designMode() && guarded && button == RightButton && shift == CtrlOnly)
                    EditGrid(guarded);
            });
        }
    }
    // The window form holding the target, found through the widgets' own types: a form being
    // destroyed (which still sends its children's events) is no longer one.
    core::frmWindow* form = nullptr;
    for (QWidget* w = target; w && !form; w = w->parentWidget())
        form = qobject_cast<core::frmWindow*>(w);
    if (!form)
        return false;
    hookForm(form);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(target, static_cast<QMouseEvent*>(event), form);
    case QEvent::MouseMove:
        if (drag().source) {
            moveOutline(form->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        return mouseRelease(target, static_cast<QMouseEvent*>(event), form);
    case QEvent::ContextMenu:
        // The right button belongs to moving the elements and placing message boxes here; the
        // menu a text box would offer comes after the press, when its Edit Class dialog may
        // already have removed the box (Delete MsgBox).
        return true;
    case QEvent::KeyPress:
        // The text is copied once the key has taken effect (and after a paste or a cut too), so
        // that the record never lags behind what the box shows.
        if (auto* box = qobject_cast<QPlainTextEdit*>(target);
            box && box->objectName() == QLatin1String("txtMessage") && !box->property("designTextHooked").toBool()) {
            box->setProperty("designTextHooked", true);
            QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
                if (designMode())
                    txtMessage_Change(box);
            });
        }
        return false;
    case QEvent::FocusOut:
        if (target->objectName() == QLatin1String("txtMessage"))
            setTreeEnabled(true);
        return false;
    default:
        return false;
    }
}

} // namespace

void WindowElementMouseDown(QWidget* element, int button, int shift, int x, int y)
{
    core::frmWindow* form = core::frmWindow::loaded();
    if (!designMode() || button != RightButton || !element || !form)
        return;
    const Grabbable* grabbable = grabbableOf(element);
    if (!grabbable)
        return;
    QWidget* container = grabbable->movesContainer ? element->parentWidget() : element;
    if (!container)
        return;
    const QRectF at = core::TwipsGeometry(element);
    form->DragOffsetX = int(core::RoundHalfEven(grabbable->movesContainer ? at.left() + x : x));
    form->DragOffsetY = int(core::RoundHalfEven(grabbable->movesContainer ? at.top() + y : y));

    // A manual drag: an outline of the container follows the mouse until the button is released.
    if (!drag().outline)
        drag().outline = new QRubberBand(QRubberBand::Rectangle, form);
    else if (drag().outline->parentWidget() != form)
        drag().outline->setParent(form);
    drag().source = container;
    drag().outline->setGeometry(container->geometry());
    drag().outline->raise();
    drag().outline->show();
    core::session().LayoutChanged = true;
    core::formState().EditedControl = container;

    if (shift == CtrlOnly) {
        // The modal dialog takes the mouse: the drag ends here.
        endDrag();
        frmSizeControl dialog(core::HBEFront1::instance());
        dialog.exec();
    }
}

void WindowDragDrop(QWidget* source, int x, int y)
{
    core::frmWindow* form = core::frmWindow::loaded();
    if (!designMode() || !source || !form)
        return;
    core::SetTwipsLeft(source, x - form->DragOffsetX);
    core::SetTwipsTop(source, y - form->DragOffsetY);
    StoreEditedControl();
}

void WindowFormMouseDown(int button, int shift, int x, int y)
{
    Q_UNUSED(shift);
    core::frmWindow* form = core::frmWindow::loaded();
    if (!designMode() || button != RightButton || !form)
        return;
    if (core::session().CurrentWindowIx < 0 || core::session().CurrentWindowIx >= core::model().ModelWindowCount)
        return;
    if (MessageBox::show(QStringLiteral("Do you want to insert a Message Box at this location?"),
                         MessageBox::OkCancel | MessageBox::Question, QString(), core::HBEFront1::instance())
        != MessageBox::Ok)
        return;
    core::ModelWindow& window = core::model().ModelWindows[size_t(core::session().CurrentWindowIx)];
    core::WindowMessage message;
    message.Top = core::RoundToInt16(y / 1.5);
    message.Left = core::RoundToInt16(x);
    message.Height = 2000;
    message.Width = 2000;
    if (!core::AppendElement(window.Messages, window.MessageCount, message))
        return;
    core::session().LayoutChanged = true;
    form->BuildWindow(core::session().CurrentWindowIx);
}

bool DragInProgress()
{
    return drag().source != nullptr;
}

void installDesignMode()
{
    core::frameCommands().saveModelLayout = [] { SaveModelLayout(); };
    // A cell click on an item grid in design mode edits the item's message.
    core::frmItemGrid::setItemMessageEditor(&EditItemMessage);
    static QPointer<DesignModeFilter> filter;
    if (!filter && qApp) {
        filter = new DesignModeFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace authoring
