#include "core/forms/frmWindow.h"

#include "core/forms/Cascade.h"
#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/LookByState.h"
#include "core/forms/StateDisplay.h"
#include "core/model/ModelEvents.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CaptionFrame.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageLoop.h"
#include "platform/desktop/PictureButton.h"
#include "platform/desktop/Pointer.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace core {

namespace {

QPointer<frmWindow> loadedForm;
ItemGridOpener itemGridOpener;

const QString AreaName = QStringLiteral("frmWindowArea");
constexpr quint32 ButtonFace = 0x8000000F;
constexpr int ParkedLeft = 10000;
constexpr int RowStep = 280; // twips per option-button row
constexpr int FrameBottomMargin = 60; // twips between an array's last row and its frame's bottom
constexpr int FormLoadSize = 100000;

constexpr int CountWidth = 500; // twips of the item count box as designed
constexpr int CountIndent = 2; // pixels between the count and the box's border

// The width in twips the item count box needs to show the largest count, 32767, whole in its
// font: the designed width, or more.
int itemCountWidth(const QLabel* count)
{
    const int pixels =
        count->fontMetrics().horizontalAdvance(QStringLiteral("32767")) + 2 * count->frameWidth() + 2 * CountIndent + 1;
    int twips = std::max(CountWidth, platform::pixelsToTwips(pixels, count));
    while (platform::twipsToPixels(twips, count) < pixels)
        ++twips;
    return twips;
}

qint16 clamp16(qint64 value)
{
    return qint16(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

QFont sansSerif(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont arial(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setBackColor(QWidget* widget, quint32 stored)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, platform::storedColor(stored));
    palette.setColor(QPalette::Base, platform::storedColor(stored));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget* widget, quint32 stored)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, platform::storedColor(stored));
    palette.setColor(QPalette::Text, platform::storedColor(stored));
    widget->setPalette(palette);
}

void setTag(QWidget* widget, const QString& tag)
{
    widget->setProperty("Tag", tag);
}

// The element's window control as a number, beside its Tag text.
void setControlKey(QWidget* widget, qint16 controlIx)
{
    widget->setProperty(ControlIxProperty, QVariant::fromValue(controlIx));
}

// A label with a single sunken border.
void singleBorder(QLabel* label)
{
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setLineWidth(1);
}

// A button whose picture is its whole face, drawn at its own size.
void pictureFace(platform::PictureButton* button)
{
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; background: transparent; }"));
}

void putInto(QWidget* widget, QWidget* container)
{
    if (widget->parentWidget() != container)
        widget->setParent(container);
}

QScrollArea* windowArea(const frmWindow* form)
{
    QWidget* viewport = form ? form->parentWidget() : nullptr;
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

// The window area of the main frame, made at the first load of the window form.
QScrollArea* frameWindowArea()
{
    HBEFront1* frame = HBEFront1::instance();
    if (!frame || !frame->clientArea)
        return nullptr;
    auto* area = frame->clientArea->findChild<QScrollArea*>(AreaName, Qt::FindDirectChildrenOnly);
    if (area)
        return area;
    auto* layout = qobject_cast<QVBoxLayout*>(frame->clientArea->layout());
    if (!layout) {
        layout = new QVBoxLayout(frame->clientArea);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    area = new QScrollArea(frame->clientArea);
    area->setObjectName(AreaName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    setBackColor(area->viewport(), Silver);
    layout->addWidget(area);
    return area;
}

} // namespace

qint16 ElementControlIx(const QWidget* element)
{
    return element ? element->property(ControlIxProperty).value<qint16>() : qint16(0);
}

qint16 ElementItemIx(const QWidget* element)
{
    return element ? element->property(ItemIxProperty).value<qint16>() : qint16(0);
}

void SetItemGridOpener(ItemGridOpener opener)
{
    itemGridOpener = std::move(opener);
}

frmWindow* frmWindow::loaded()
{
    return loadedForm.data();
}

frmWindow* frmWindow::form()
{
    if (loadedForm)
        return loadedForm.data();
    QScrollArea* area = frameWindowArea();
    auto* form = new frmWindow(nullptr);
    loadedForm = form;
    if (area) {
        area->setWidget(form);
        area->viewport()->installEventFilter(form);
        area->show();
    }
    form->Form_Load();
    return form;
}

frmWindow::frmWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWindow"));
    ConnectViews();
    setFont(sansSerif(8.25, false));
    setBackColor(this, Silver);

    lblWindowCaption = new QLabel(QStringLiteral("Windowcaption"), this);
    lblWindowCaption->setObjectName(QStringLiteral("lblWindowCaption"));
    lblWindowCaption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblWindowCaption->setFont(sansSerif(12, true));
    lblWindowCaption->setTextFormat(Qt::PlainText);
    SetTwipsGeometry(lblWindowCaption, QRectF(-120, 0, 8175, 300));

    lblEditMode = new QLabel(QStringLiteral("EDIT MODE"), this);
    lblEditMode->setObjectName(QStringLiteral("lblEditMode"));
    lblEditMode->setFont(sansSerif(12, true));
    SetTwipsGeometry(lblEditMode, QRectF(0, -50, 1575, 255));
    lblEditMode->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(600);

    lblSolutions = new QLabel(QStringLiteral("Solutions"), this);
    lblSolutions->setObjectName(QStringLiteral("lblSolutions"));
    lblSolutions->setFont(arial(9.75, false));
    SetTwipsGeometry(lblSolutions, QRectF(0, 5640, 1095, 270));
    lblSolutions->hide();

    for (const quint32 colour : {0x00E0E0E0u, 0x00808080u, 0x00000000u}) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("lnProd"));
        setBackColor(line, colour);
        SetTwipsGeometry(line, QRectF(0, 0, 0, 15));
        line->hide();
        lnProd.push_back(line);
    }

    // Element 0 of every pool: the hidden templates.
    loadDrop();
    loadItemCountLabel();
    loadOptionFrame();
    loadOptionButton();
    loadGrid();
    loadMessageBox();
    resetPoolCounters();
}

frmWindow::~frmWindow()
{
    Form_Unload();
    // Nothing of this form is shown any longer.
    ClearShownElements();
}

void frmWindow::Form_Load()
{
    Forms::add(this);
    setFormSizeTwips(FormLoadSize, FormLoadSize);
    move(0, 0);
    session().CurrentWindowIx = -2;
    session().DropControlIx = 1;
    if (designMode())
        Timer1->start();
    show();
}

void frmWindow::Form_Unload()
{
    // Only the main frame and this form stay: the most recently loaded other form goes first.
    for (;;) {
        const QList<QWidget*> forms = Forms::all();
        QWidget* last = nullptr;
        for (qsizetype i = forms.size() - 1; i >= 0 && !last; --i) {
            if (forms.at(i) != this && !qobject_cast<HBEFront1*>(forms.at(i)))
                last = forms.at(i);
        }
        if (!last)
            return;
        Forms::unload(last);
    }
}

bool frmWindow::designMode() const
{
    return session().InDesignMode;
}

void frmWindow::setFormSizeTwips(int width, int height)
{
    m_width = width;
    m_height = height;
    resize(platform::twipsToPixels(width, this), platform::twipsToPixels(height, this));
}

bool frmWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window area follows the main frame's size.
    if (event->type() == QEvent::Resize && watched != this) {
        static bool sizing = false;
        if (!sizing) {
            sizing = true;
            SizeModelWindow();
            sizing = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- pools ----

void frmWindow::resetPoolCounters()
{
    for (qint16* counter : {&DropsUsed, &DropsLoaded, &ItemCountLabelsUsed, &ItemCountLabelsLoaded, &OptionFramesUsed,
                            &OptionFramesLoaded, &OptionButtonsUsed, &OptionButtonsLoaded, &GridsUsed, &GridsLoaded,
                            &MessageBoxesUsed, &MessageBoxesLoaded})
        *counter = 0;
}

void frmWindow::loadDrop()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("picDrop"));
    setBackColor(box, Silver);
    box->hide();

    auto* value = new QLabel(this);
    value->setObjectName(QStringLiteral("Label_Control"));
    singleBorder(value);
    value->setTextFormat(Qt::PlainText);
    setBackColor(value, 0x00FFFFFF);
    SetTwipsGeometry(value, QRectF(0, 0, 1000, 255));
    value->hide();

    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("Label_ControlName"));
    singleBorder(caption);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(sansSerif(8.25, true));
    SetTwipsGeometry(caption, QRectF(0, 0, 1000, 255));
    caption->hide();

    auto* drop = new platform::PictureButton(this);
    drop->setObjectName(QStringLiteral("Command_Drop"));
    pictureFace(drop);
    drop->setPicture(ImageIcon(IconDropFace));
    SetTwipsGeometry(drop, QRectF(0, 0, 300, 315));
    drop->hide();

    const int n = int(picDrop.size());
    picDrop.push_back(box);
    Label_Control.push_back(value);
    Label_ControlName.push_back(caption);
    Command_Drop.push_back(drop);
    if (n > 0)
        connect(drop, &QPushButton::clicked, this, [this, n] { Command_Drop_Click(n); });
}

void frmWindow::loadItemCountLabel()
{
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label_ControlItems"));
    singleBorder(label);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setIndent(CountIndent);
    label->setFont(sansSerif(8.25, true));
    SetTwipsGeometry(label, QRectF(0, 0, CountWidth, 255));
    label->hide();
    Label_ControlItems.push_back(label);
}

void frmWindow::loadOptionFrame()
{
    auto* frame = new platform::CaptionFrame(this);
    frame->setObjectName(QStringLiteral("Frame_Option"));
    frame->setFont(sansSerif(8.25, true));
    setBackColor(frame, Silver);
    frame->hide();
    Frame_Option.push_back(frame);
}

void frmWindow::loadOptionButton()
{
    auto* button = new platform::PictureButton(this);
    button->setObjectName(QStringLiteral("Command_Option"));
    pictureFace(button);
    SetTwipsGeometry(button, QRectF(0, 0, 250, 250));
    button->hide();

    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label_Option"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(sansSerif(8.25, false));
    setBackColor(label, Silver);
    label->hide();

    const int b = int(Command_Option.size());
    Command_Option.push_back(button);
    Label_Option.push_back(label);
    if (b > 0)
        connect(button, &QPushButton::clicked, this, [this, b] { Command_Option_Click(b); });
}

void frmWindow::loadGrid()
{
    auto* grid = new platform::DataGrid(platform::DataGrid::Unbound, this);
    grid->setObjectName(QStringLiteral("grdOption"));
    grid->setFont(arial(8.25, true));
    grid->setRedraw(false);
    const struct {
        const char* name;
        int picture;
    } pictured[] = {{"Check0", IconCheckEmpty},   {"Check1", IconCheckTicked},     {"CheckElim", IconCheckGreyed},
                    {"Option0", IconOptionEmpty}, {"Option1", IconOptionSelected}, {"OptionElim", IconOptionGreyed},
                    {"Conflict", IconWarning}};
    for (const auto& set : pictured) {
        platform::StyleSet& style = grid->addStyleSet(QString::fromLatin1(set.name));
        style.picture = ImageIcon(set.picture);
        style.backColor = Silver;
    }
    // Row texts are black on the silver rows, as the option labels are; the grid's own fore
    // colour (white on the class colour) is for its caption.
    platform::StyleSet& normal = grid->addStyleSet(QStringLiteral("NormalRow"));
    normal.backColor = Silver;
    normal.foreColor = 0x00000000;
    platform::StyleSet& eliminated = grid->addStyleSet(QStringLiteral("EliminatedRow"));
    eliminated.backColor = Silver;
    eliminated.foreColor = LabelGrey;
    QFont italic = sansSerif(8.25, false);
    italic.setItalic(true);
    eliminated.font = italic;
    // The columns carry no headings (the caption names the class) and fill the grid's width:
    // no headings row, no sideways scrolling, not even to a clicked cell.
    if (auto* view = grid->findChild<QTableView*>()) {
        view->horizontalHeader()->hide();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAutoScroll(false);
    }
    grid->hide();

    const int g = int(grdOption.size());
    grdOption.push_back(grid);
    m_gridMouseDown.push_back(QPoint(-1, -1));
    if (g > 0) {
        connect(grid, &platform::DataGrid::clicked, this, [this, g] { grdOption_Click(g); });
        connect(grid, &platform::DataGrid::mouseDown, this,
                [this, g](int button, int shift, int x, int y) { grdOption_MouseDown(g, button, shift, x, y); });
        connect(grid, &platform::DataGrid::unboundRead, this,
                [this, g](platform::RowBuffer* buffer, const QVariant& start, bool backwards) {
                    grdOption_UnboundReadData(g, buffer, start, backwards);
                });
        connect(grid, &platform::DataGrid::rowLoaded, this,
                [this, g](const QVariant& bookmark) { grdOption_RowLoaded(g, bookmark); });
    }
}

void frmWindow::loadMessageBox()
{
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblMessage"));
    singleBorder(label);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->hide();
    lblMessage.push_back(label);

    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("txtMessage"));
    text->hide();
    txtMessage.push_back(text);
}

namespace {

// Taking an element: the used counter grows; past the loaded counter the next element of every
// array of the group is loaded.
int take(qint16& used, qint16& loaded, const std::function<void()>& load)
{
    ++used;
    if (used > loaded) {
        load();
        loaded = used;
    }
    return used;
}

} // namespace

int frmWindow::takeDrop()
{
    return take(DropsUsed, DropsLoaded, [this] { loadDrop(); });
}

int frmWindow::takeItemCountLabel()
{
    return take(ItemCountLabelsUsed, ItemCountLabelsLoaded, [this] { loadItemCountLabel(); });
}

int frmWindow::takeOptionFrame()
{
    return take(OptionFramesUsed, OptionFramesLoaded, [this] { loadOptionFrame(); });
}

int frmWindow::takeOptionButton()
{
    return take(OptionButtonsUsed, OptionButtonsLoaded, [this] { loadOptionButton(); });
}

int frmWindow::takeGrid()
{
    return take(GridsUsed, GridsLoaded, [this] { loadGrid(); });
}

int frmWindow::takeMessageBox()
{
    return take(MessageBoxesUsed, MessageBoxesLoaded, [this] { loadMessageBox(); });
}

// ---- building ----

void frmWindow::BuildWindow(qint16 WindowIx)
{
    if (session().BuildingWindow)
        return;
    if (WindowIx < 0 || WindowIx >= model().ModelWindowCount)
        return;
    platform::ShowHourglass();
    session().BuildingWindow = true;
    SetStatusText(QStringLiteral("Please wait, building window"));
    session().LayoutBottom = 0;
    session().LayoutRight = 0;

    QPointer<frmWindow> self(this);
    const auto abandoned = [&self] {
        if (self)
            return false;
        session().BuildingWindow = false;
        platform::RestorePointer();
        return true;
    };

    setUpdatesEnabled(false);
    Filling = true;
    ClearForm();
    ShowSolutionsDivider(false, false, 0);
    session().CurrentWindowIx = WindowIx;

    for (qint16 c = 0; c < model().ModelWindows[size_t(WindowIx)].ControlCount; ++c) {
        platform::YieldToMessageLoop();
        if (abandoned())
            return;
        BuildControl(WindowIx, c);
    }
    for (qint16 m = 0; m < model().ModelWindows[size_t(WindowIx)].MessageCount; ++m) {
        if (model().ModelWindows[size_t(WindowIx)].Messages[size_t(m)].Text == QLatin1String("%ERASED"))
            continue;
        platform::YieldToMessageLoop();
        if (abandoned())
            return;
        BuildMessageBox(WindowIx, m);
    }

    // The model reads what the drawn elements show, then they show it. The option buttons'
    // states come first: their query may let the waiting messages run.
    ReadOptionButtonStates();
    if (abandoned())
        return;
    ReadBuiltWindow(WindowIx);
    ShowOptionButtonStates();
    RefreshDropCaptions();
    RefreshDropConflictIcons();
    RefreshTreeImages();
    RefreshItemCounts();
    ShowControls();

    setUpdatesEnabled(true);
    update();
    RefreshCommandDrop();
    Filling = false;

    RefreshOptionGrids();
    SizeModelWindow();

    lblWindowCaption->setText(model().ModelWindows[size_t(WindowIx)].Name);
    SetStatusText(QString());
    platform::RestorePointer();
    session().BuildingWindow = false;
}

void frmWindow::ClearForm()
{
    for (qint16 n = 1; n <= DropsLoaded; ++n) {
        picDrop[size_t(n)]->hide();
        Label_Control[size_t(n)]->hide();
        Label_ControlName[size_t(n)]->hide();
        Command_Drop[size_t(n)]->hide();
    }
    for (qint16 b = 1; b <= OptionButtonsLoaded; ++b) {
        Command_Option[size_t(b)]->hide();
        Label_Option[size_t(b)]->hide();
    }
    for (qint16 f = 1; f <= OptionFramesLoaded; ++f)
        Frame_Option[size_t(f)]->hide();
    for (qint16 k = 1; k <= ItemCountLabelsLoaded; ++k)
        Label_ControlItems[size_t(k)]->hide();
    for (qint16 n = 1; n <= MessageBoxesLoaded; ++n) {
        if (designMode())
            txtMessage[size_t(n)]->hide();
        else
            lblMessage[size_t(n)]->hide();
    }
    for (qint16 g = 1; g <= GridsLoaded; ++g) {
        platform::DataGrid* grid = grdOption[size_t(g)];
        grid->removeAllColumns();
        grid->hide();
        SetTwipsLeft(grid, ParkedLeft);
    }
    // The divider belongs to the priced pop-up boxes: it goes with them, also when a New or a
    // Reset leaves the form empty.
    lblSolutions->hide();
    for (QWidget* line : lnProd)
        line->hide();
    lblWindowCaption->setText(QString());
    ClearShownElements();
    DropsUsed = 0;
    ItemCountLabelsUsed = 0;
    OptionFramesUsed = 0;
    OptionButtonsUsed = 0;
    GridsUsed = 0;
    MessageBoxesUsed = 0;
}

namespace {

// Grids and arrays reach as far as they are drawn (their stored size, an array's frame grown to
// hold its rows); the step gives the width.
int growLayoutExtent(int top, int left, const WindowControl& wc, int height)
{
    session().LayoutBottom = clamp16(std::max<qint64>(session().LayoutBottom, qint64(top) + height));
    session().LayoutRight = clamp16(std::max<qint64>(session().LayoutRight, qint64(left) + wc.Width));
    return wc.Width;
}

int growLayoutExtent(int top, int left, const WindowControl& wc)
{
    return growLayoutExtent(top, left, wc, wc.Height);
}

// The height an array's frame is drawn with: its stored height, or more when its rows need it.
// The layout keeps an array as long as its rows fit at 290 twips a row, rounded to the nearest
// row, while the rows are drawn 280 apart from 150 down: a frame near that limit would have its
// bottom border run through its last row.
int optionFrameHeight(const WindowControl& wc, int rows)
{
    const qint64 needed = 150 + qint64(RowStep) * std::max(rows, 0) + FrameBottomMargin;
    return int(std::min<qint64>(std::max<qint64>(wc.Height, needed), std::numeric_limits<qint16>::max()));
}

} // namespace

void frmWindow::BuildControl(qint16 WindowIx, qint16 ControlIx)
{
    WindowControl& wc = model().ModelWindows[size_t(WindowIx)].Controls[size_t(ControlIx)];
    if (wc.ModelControlIx < 0 || wc.ModelControlIx >= model().ModelControlCount)
        return;
    const int top = DrawnTop(wc.Top);
    const int left = DrawnLeft(wc.Left);
    if (wc.ControlType == QLatin1String("ctrl3"))
        buildDropBox(ControlIx, wc, top, left);
    else if (wc.ControlType == QLatin1String("ctrl7"))
        buildOptionArray(ControlIx, wc, top, left);
    else if (wc.ControlType == QLatin1String("ctrl8"))
        buildOptionGrid(ControlIx, wc, top, left);
}

void frmWindow::buildDropBox(qint16 ControlIx, const WindowControl& wc, int top, int left)
{
    const int width = wc.Width;
    const bool priced = wc.SelectionType == QLatin1String("  ");
    if (priced)
        ShowSolutionsDivider(false, true, top - 390);
    const int n = takeDrop();
    QWidget* box = picDrop[size_t(n)];
    putInto(Label_ControlName[size_t(n)], box);
    putInto(Command_Drop[size_t(n)], box);
    putInto(Label_Control[size_t(n)], box);
    setTag(Command_Drop[size_t(n)], NumText(qint64(ControlIx)));
    setControlKey(Command_Drop[size_t(n)], ControlIx);
    setTag(box, NumText(qint64(ControlIx)));
    setControlKey(box, ControlIx);
    session().LayoutBottom = clamp16(std::max<qint64>(session().LayoutBottom, qint64(top) + 255));
    session().LayoutRight = clamp16(std::max<qint64>(session().LayoutRight, qint64(left) + width - 180));

    SetTwipsGeometry(box, QRectF(left, top - 240, width - 150, 550));
    SetTwipsGeometry(Label_Control[size_t(n)], QRectF(5, 260, width - 350, 255));
    QLabel* caption = Label_ControlName[size_t(n)];
    SetTwipsTop(caption, 5);
    SetTwipsLeft(caption, 5);
    caption->setText(wc.Caption);
    SetTwipsTop(Command_Drop[size_t(n)], 245);
    SetTwipsLeft(Command_Drop[size_t(n)], width - 430);
    if (!priced) {
        SetTwipsWidth(caption, width - 180);
    } else {
        const int k = takeItemCountLabel();
        QLabel* count = Label_ControlItems[size_t(k)];
        putInto(count, box);
        // The box keeps its right edge and grows to the left until any count up to 32767 shows
        // whole in its font; the caption ends where it did before the box, 15 twips short of it.
        const int countWidth = itemCountWidth(count);
        SetTwipsGeometry(count, QRectF(width - 180 - countWidth, 5, countWidth, 255));
        setBackColor(count, quint32(wc.BackColor));
        setForeColor(count, quint32(wc.ForeColor));
        setTag(count, wc.Name);
        AddShownItemCount(wc.Name);
        SetTwipsWidth(caption, width - 200 - countWidth);
    }
    setBackColor(caption, quint32(wc.BackColor));
    setForeColor(caption, quint32(wc.ForeColor));
    // The drop button stands over the value label's right end.
    Command_Drop[size_t(n)]->raise();
}

void frmWindow::buildOptionArray(qint16 ControlIx, const WindowControl& wc, int top, int left)
{
    const ModelControl& mc = model().ModelControls[size_t(wc.ModelControlIx)];
    const int f = takeOptionFrame();
    const int height = optionFrameHeight(wc, mc.ItemTotal);
    const int width = growLayoutExtent(top, left, wc, height);
    QGroupBox* frame = Frame_Option[size_t(f)];
    setTag(frame, NumText(qint64(ControlIx)));
    setControlKey(frame, ControlIx);
    SetTwipsGeometry(frame, QRectF(left, top, width, height));
    frame->setTitle(wc.Caption);
    for (int i = 0; i < mc.ItemTotal; ++i) {
        const ListItem item = size_t(i) < mc.ListItems.size() ? mc.ListItems[size_t(i)] : ListItem();
        const int row = 150 + RowStep * i;
        const int b = takeOptionButton();
        platform::PictureButton* button = Command_Option[size_t(b)];
        QLabel* label = Label_Option[size_t(b)];
        putInto(button, frame);
        putInto(label, frame);
        SetTwipsGeometry(button, QRectF(50, row + 30, 250, 250));
        // The tag is the item's pick text and state query as the engine is sent them.
        setTag(button, AddShownOptionButton(ControlIx, wc.Name, item.ItemIx).Tag);
        setControlKey(button, ControlIx);
        button->setProperty(ItemIxProperty, QVariant::fromValue(item.ItemIx));
        SetTwipsGeometry(label, QRectF(360, row + 70, width - 390, 200));
        setTag(label, NumText(qint64(ControlIx)));
        setControlKey(label, ControlIx);
        label->setText(item.Description);
    }
}

void frmWindow::buildOptionGrid(qint16 ControlIx, WindowControl& wc, int top, int left)
{
    const ModelControl& mc = model().ModelControls[size_t(wc.ModelControlIx)];
    const int g = takeGrid();
    // An option grid is never lower than 800; the saved layout then carries 800 too.
    if (wc.Height < 800)
        wc.Height = 800;
    const int width = growLayoutExtent(top, left, wc);
    platform::DataGrid* grid = grdOption[size_t(g)];
    grid->setRedraw(false);
    grid->setBevelColorFace(quint32(wc.BackColor));
    grid->setForeColor(quint32(wc.ForeColor));
    SetTwipsHeight(grid, wc.Height);
    SetTwipsWidth(grid, width);
    grid->setCaption(wc.Caption);
    grid->setTagVariant(int(ControlIx));

    platform::DataGridColumn* picture = grid->addColumn(0);
    picture->setVisible(true);
    picture->setCaption(QString());
    picture->setWidth(300);
    grid->addColumn(1)->setVisible(true);
    platform::DataGridColumn* text = grid->addColumn(2);
    text->setVisible(true);
    text->setWidth(width - 300);
    grid->setRows(mc.ItemTotal);
    grid->column(1)->setVisible(false);
    SetTwipsTop(grid, top);
    SetTwipsLeft(grid, left);
}

void frmWindow::BuildMessageBox(qint16 WindowIx, qint16 MessageIx)
{
    if (WindowIx < 0 || WindowIx >= model().ModelWindowCount || MessageIx < 0
        || MessageIx >= model().ModelWindows[size_t(WindowIx)].MessageCount)
        return;
    const WindowMessage& wm = model().ModelWindows[size_t(WindowIx)].Messages[size_t(MessageIx)];
    const int n = takeMessageBox();
    QWidget* box = nullptr;
    if (designMode()) {
        txtMessage[size_t(n)]->setPlainText(wm.Text);
        box = txtMessage[size_t(n)];
    } else {
        lblMessage[size_t(n)]->setText(wm.Text);
        box = lblMessage[size_t(n)];
    }
    setTag(box, NumText(qint64(MessageIx)));
    SetTwipsGeometry(box, QRectF(wm.Left, MessageTop(wm.Top), wm.Width, wm.Height));
    setBackColor(box, wm.BackColor > 0 ? quint32(wm.BackColor) : ButtonFace);
    setForeColor(box, wm.ForeColor > 0 ? quint32(wm.ForeColor) : 0x00000000u);
    QFont font = box->font();
    font.setPointSizeF(wm.FontSize > 0 ? wm.FontSize : 10.0);
    box->setFont(font);
}

void frmWindow::ShowControls()
{
    for (qint16 k = 1; k <= ItemCountLabelsUsed; ++k)
        Label_ControlItems[size_t(k)]->show();
    for (qint16 n = 1; n <= DropsUsed; ++n) {
        Label_Control[size_t(n)]->show();
        Label_ControlName[size_t(n)]->show();
        picDrop[size_t(n)]->show();
        Command_Drop[size_t(n)]->show();
        Command_Drop[size_t(n)]->update();
    }
    for (qint16 b = 1; b <= OptionButtonsUsed; ++b) {
        Command_Option[size_t(b)]->show();
        Label_Option[size_t(b)]->show();
    }
    for (qint16 f = 1; f <= OptionFramesUsed; ++f) {
        Frame_Option[size_t(f)]->show();
        Frame_Option[size_t(f)]->lower();
    }
    for (qint16 n = 1; n <= MessageBoxesUsed; ++n) {
        if (designMode())
            txtMessage[size_t(n)]->show();
        else
            lblMessage[size_t(n)]->show();
    }
    for (qint16 g = 1; g <= GridsLoaded; ++g) {
        platform::DataGrid* grid = grdOption[size_t(g)];
        if (g <= GridsUsed) {
            grid->setRedraw(true);
            grid->show();
        } else {
            grid->setRedraw(false);
            grid->hide();
            SetTwipsLeft(grid, ParkedLeft);
        }
    }
}

void frmWindow::RefreshCommandDrop()
{
    for (qint16 n = 1; n <= DropsUsed; ++n)
        Command_Drop[size_t(n)]->update();
}

// ---- picking ----

void frmWindow::Command_Option_Click(int b)
{
    if (b < 1 || b > OptionButtonsUsed)
        return;
    // The engine is sent the button's tag as it stands.
    const QString pickText = Command_Option[size_t(b)]->property("Tag").toString();
    MakePick(session().CurrentWindowIx, ElementControlIx(Label_Option[size_t(b)]),
             ElementItemIx(Command_Option[size_t(b)]), Label_Option[size_t(b)]->text(), pickText);
}

void frmWindow::grdOption_MouseDown(int g, int button, int shift, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    if (g >= 1 && g < int(m_gridMouseDown.size()))
        m_gridMouseDown[size_t(g)] = QPoint(x, y);
}

void frmWindow::grdOption_Click(int g)
{
    if (g < 1 || g > GridsUsed)
        return;
    platform::DataGrid* grid = grdOption[size_t(g)];
    const qint16 controlIx = qint16(grid->tagVariant().toInt());
    // Only a click on a data row picks: not one on the caption, the headings or below the rows.
    const QPoint at = m_gridMouseDown[size_t(g)];
    m_gridMouseDown[size_t(g)] = QPoint(-1, -1);
    const int area = at.x() < 0 ? platform::DataGrid::HitNone : grid->hitTest(at.x(), at.y());
    if (grid->row() < 0 || (area != platform::DataGrid::HitCell && area != platform::DataGrid::HitRowBeyondColumns))
        return;
    if (session().CurrentWindowIx < 0 || session().CurrentWindowIx >= model().ModelWindowCount || controlIx < 0
        || controlIx >= model().ModelWindows[size_t(session().CurrentWindowIx)].ControlCount)
        return;
    if (PickOrBuildRunning())
        return;
    QVariant bookmark = grid->bookmark();
    if (bookmark.isNull() || !bookmark.isValid())
        bookmark = 0;
    // The grid holds the item number as a number.
    const qint16 itemIx = RoundToInt16(grid->column(1)->cellValue(bookmark).toDouble());
    const QString text = grid->column(2)->cellValue(bookmark).toString();
    MakePick(session().CurrentWindowIx, controlIx, itemIx, text);
}

void frmWindow::Command_Drop_Click(int d)
{
    if (d < 1 || d > DropsUsed || PickOrBuildRunning())
        return;
    platform::ShowHourglass();
    session().DropControlIx = ElementControlIx(Command_Drop[size_t(d)]);
    // Each press opens another item grid window, also for a class whose grid is open.
    if (itemGridOpener)
        itemGridOpener();
    platform::RestorePointer();
}

void frmWindow::grdOption_UnboundReadData(int g, platform::RowBuffer* buffer, const QVariant& startBookmark,
                                          bool readBackwards)
{
    if (Filling || !buffer || g < 1 || g >= int(grdOption.size()))
        return;
    platform::DataGrid* grid = grdOption[size_t(g)];
    if (session().CurrentWindowIx < 0 || session().CurrentWindowIx >= model().ModelWindowCount)
        return;
    const int controlIx = grid->tagVariant().toInt();
    const ModelWindow& window = model().ModelWindows[size_t(session().CurrentWindowIx)];
    if (controlIx < 0 || controlIx >= window.ControlCount)
        return;
    const qint16 m = window.Controls[size_t(controlIx)].ModelControlIx;
    if (m < 0 || m >= model().ModelControlCount)
        return;
    const ModelControl& mc = model().ModelControls[size_t(m)];
    const int total = mc.ItemTotal;
    grid->setRows(total);
    if (total == 0)
        return;
    const int step = readBackwards ? -1 : 1;
    int position = 0;
    if (startBookmark.isNull() || !startBookmark.isValid())
        position = readBackwards ? total - 1 : 0;
    else
        position = startBookmark.toInt() + step;
    // Positions beyond the loaded list are not supplied.
    const int listed = std::min<int>(total, int(mc.ListItems.size()));
    int rows = 0;
    for (int i = 0; i < buffer->rowCount() && position >= 0 && position < listed; ++i) {
        if (buffer->readType() == platform::RowBuffer::ReadForDisplay
            || buffer->readType() == platform::RowBuffer::ReadForValue) {
            buffer->setValue(i, 1, int(mc.ListItems[size_t(position)].ItemIx));
            buffer->setValue(i, 2, mc.ListItems[size_t(position)].Description);
        }
        buffer->setBookmark(i, position);
        ++rows;
        position += step;
    }
    buffer->setReturnedRowCount(rows);
}

void frmWindow::grdOption_RowLoaded(int g, const QVariant& bookmark)
{
    if (!bookmark.isValid() || bookmark.isNull())
        return;
    SetGridRowStyle(qint16(g), bookmark, 0);
}

// ---- sizing and the divider ----

void SizeModelWindow()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    int available = 0;
    int availableHeight = 0;
    if (QScrollArea* area = windowArea(form)) {
        // The whole window area, less a scroll bar where the layout needs one.
        const QSize room = area->maximumViewportSize();
        available = platform::pixelsToTwips(room.width(), form);
        availableHeight = platform::pixelsToTwips(room.height(), form);
        const int barWidth = platform::pixelsToTwips(area->verticalScrollBar()->sizeHint().width(), form);
        const int barHeight = platform::pixelsToTwips(area->horizontalScrollBar()->sizeHint().height(), form);
        const bool tall = session().LayoutBottom + 50 >= availableHeight;
        const bool wide = session().LayoutRight + 50 >= available;
        if (tall)
            available -= barWidth;
        if (wide)
            availableHeight -= barHeight;
    }
    const int height = session().LayoutBottom + 50 < availableHeight ? availableHeight : session().LayoutBottom + 50;
    const int width = session().LayoutRight + 50 < available ? available : session().LayoutRight + 50;
    form->setFormSizeTwips(width, height);
    SetTwipsWidth(form->lblWindowCaption, width);
    ShowSolutionsDivider(true, false, 0);
}

void ShowSolutionsDivider(bool stretchOnly, bool show, int top)
{
    frmWindow* form = frmWindow::form();
    const auto stretch = [form] {
        for (QWidget* line : form->lnProd) {
            SetTwipsLeft(line, 0);
            SetTwipsWidth(line, form->formWidthTwips());
        }
    };
    if (stretchOnly) {
        stretch();
        return;
    }
    if (show) {
        for (QWidget* line : form->lnProd)
            line->show();
        form->lblSolutions->show();
        SetTwipsLeft(form->lblSolutions, 150);
        SetTwipsTop(form->lblSolutions, top - 300);
        stretch();
        SetTwipsTop(form->lnProd[0], top);
        SetTwipsTop(form->lnProd[1], top + 30);
        SetTwipsTop(form->lnProd[2], top + 40);
        return;
    }
    for (QWidget* line : form->lnProd)
        line->hide();
    form->lblSolutions->hide();
}

} // namespace core
