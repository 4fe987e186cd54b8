#include "authoring/design/frmSizeControl.h"

#include "authoring/design/LayoutSave.h"
#include "core/model/LayoutLoader.h"
#include "core/forms/Forms.h"
#include "core/forms/LookByState.h"
#include "core/model/ProgramState.h"
#include "core/model/StartupError.h"
#include "core/model/Text.h"
#include "core/forms/frmWindow.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/PictureButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace authoring {

using platform::MessageBox;

namespace {

constexpr int Step = 20; // twips per size step
constexpr int SmallestToShrink = 500; // a dimension shrinks only while above this

// The change of one step: +20, -20 while above 500, else 0.
int stepOf(double current, bool up)
{
    if (up)
        return Step;
    return current > SmallestToShrink ? -Step : 0;
}

// Grows or shrinks one dimension of a widget; gives the change.
int stepSize(QWidget* widget, bool height, bool up)
{
    QRectF g = core::TwipsGeometry(widget);
    const int delta = stepOf(height ? g.height() : g.width(), up);
    if (height)
        g.setHeight(g.height() + delta);
    else
        g.setWidth(g.width() + delta);
    core::SetTwipsGeometry(widget, g);
    return delta;
}

quint32 storedOf(const QColor& colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

void paintBack(QWidget* widget, quint32 stored)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, platform::storedColor(stored));
    palette.setColor(QPalette::Base, platform::storedColor(stored));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void paintFore(QWidget* widget, quint32 stored)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, platform::storedColor(stored));
    palette.setColor(QPalette::Text, platform::storedColor(stored));
    widget->setPalette(palette);
}

QColor askColour(QWidget* parent)
{
    return platform::CommonDialog::showColor(QColor(Qt::white), parent);
}

template <class T>
T* make(QWidget* parent, const char* name, const QRect& twips)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(platform::twipsRect(twips.x(), twips.y(), twips.width(), twips.height(), parent));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& twips)
{
    auto* b = make<QPushButton>(parent, name, twips);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSizeControl::frmSizeControl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSizeControl"));
    setWindowTitle(QStringLiteral("Edit Class"));
    setModal(true);
    setFixedSize(platform::twipsToPixels(4560, this), platform::twipsToPixels(3240, this));

    lblTextCaption = make<QLabel>(this, "lblTextCaption", QRect(120, 120, 2000, 255));
    lblTextCaption->setText(QStringLiteral("Class Caption"));
    txtClassCaption = make<QLineEdit>(this, "txtClassCaption", QRect(120, 360, 4320, 315));
    auto* height = make<QLabel>(this, "lblHeight", QRect(120, 900, 700, 255));
    height->setText(QStringLiteral("Height"));
    cmdHeightUP = button(this, "cmdHeightUP", QStringLiteral("+"), QRect(840, 840, 375, 375));
    cmdHeightDN = button(this, "cmdHeightDN", QStringLiteral("-"), QRect(1260, 840, 375, 375));
    auto* width = make<QLabel>(this, "lblWidth", QRect(120, 1380, 700, 255));
    width->setText(QStringLiteral("Width"));
    cmdWidthUP = button(this, "cmdWidthUP", QStringLiteral("+"), QRect(840, 1320, 375, 375));
    cmdWidthDN = button(this, "cmdWidthDN", QStringLiteral("-"), QRect(1260, 1320, 375, 375));
    optGrid = make<QRadioButton>(this, "optGrid", QRect(2400, 840, 1800, 285));
    optGrid->setText(QStringLiteral("Grid"));
    optArray = make<QRadioButton>(this, "optArray", QRect(2400, 1140, 1800, 285));
    optArray->setText(QStringLiteral("Array"));
    optPopUp = make<QRadioButton>(this, "optPopUp", QRect(2400, 1440, 1800, 285));
    optPopUp->setText(QStringLiteral("Pop Up"));
    chkMultiSelect = make<QCheckBox>(this, "chkMultiSelect", QRect(2400, 1800, 1800, 285));
    chkMultiSelect->setText(QStringLiteral("Multi Select"));
    cmdForeColor = button(this, "cmdForeColor", QStringLiteral("ForeColor"), QRect(120, 2220, 1215, 375));
    cmdBackColor = button(this, "cmdBackColor", QStringLiteral("BackColor"), QRect(1440, 2220, 1215, 375));
    lblFontSize = make<QLabel>(this, "lblFontSize", QRect(120, 2760, 900, 255));
    lblFontSize->setText(QStringLiteral("Font Size"));
    txtFontSize = make<QLineEdit>(this, "txtFontSize", QRect(1080, 2720, 700, 315));
    cmdDeleteMsg = button(this, "cmdDeleteMsg", QStringLiteral("Delete MsgBox"), QRect(2760, 2700, 1680, 375));

    connect(cmdWidthUP, &QPushButton::clicked, this, [this] { SizeControl(false, true); });
    connect(cmdWidthDN, &QPushButton::clicked, this, [this] { SizeControl(false, false); });
    connect(cmdHeightUP, &QPushButton::clicked, this, [this] { SizeControl(true, true); });
    connect(cmdHeightDN, &QPushButton::clicked, this, [this] { SizeControl(true, false); });
    // A choice set while loading also raises these; Loading keeps them quiet then.
    connect(optPopUp, &QRadioButton::toggled, this, [this](bool on) { if (on) optPopUp_Click(); });
    connect(optGrid, &QRadioButton::toggled, this, [this](bool on) { if (on) optGrid_Click(); });
    connect(optArray, &QRadioButton::toggled, this, [this](bool on) { if (on) optArray_Click(); });
    connect(chkMultiSelect, &QCheckBox::toggled, this, &frmSizeControl::chkMultiSelect_Click);
    connect(txtClassCaption, &QLineEdit::textChanged, this, &frmSizeControl::txtClassCaption_Change);
    connect(cmdBackColor, &QPushButton::clicked, this, &frmSizeControl::cmdBackColor_Click);
    connect(cmdForeColor, &QPushButton::clicked, this, &frmSizeControl::cmdForeColor_Click);
    connect(txtFontSize, &QLineEdit::textChanged, this, &frmSizeControl::txtFontSize_Change);
    connect(cmdDeleteMsg, &QPushButton::clicked, this, &frmSizeControl::cmdDeleteMsg_Click);

    Form_Load();
}

QString frmSizeControl::kind() const
{
    return core::formState().EditedControl ? core::formState().EditedControl->objectName() : QString();
}

int frmSizeControl::dropElement() const
{
    core::frmWindow* form = core::frmWindow::loaded();
    if (!form || !core::formState().EditedControl)
        return -1;
    const auto found = std::find(form->picDrop.begin(), form->picDrop.end(), core::formState().EditedControl.data());
    return found == form->picDrop.end() ? -1 : int(found - form->picDrop.begin());
}

void frmSizeControl::Form_Load()
{
    Loading = true;
    QWidget* edited = core::formState().EditedControl.data();
    const QString k = kind();
    const bool message = k == QLatin1String("txtMessage");
    if (edited && k == QLatin1String("grdOption"))
        EditIx = qint16(qobject_cast<platform::DataGrid*>(edited)->tagVariant().toInt());
    else if (edited)
        EditIx = core::RoundToInt16(core::TextNum(edited->property("Tag").toString()));
    const core::WindowControl* wc = message ? nullptr : CurrentWindowControl(EditIx);

    optGrid->setVisible(!message);
    optArray->setVisible(!message);
    optPopUp->setVisible(!message);
    chkMultiSelect->setVisible(!message);
    chkMultiSelect->setChecked(wc && wc->MultiSelect);
    cmdForeColor->setVisible(message);
    cmdBackColor->setVisible(k != QLatin1String("Frame_Option"));
    lblFontSize->setVisible(message);
    txtFontSize->setVisible(message);
    cmdDeleteMsg->setVisible(message);

    core::frmWindow* form = core::frmWindow::loaded();
    if (k == QLatin1String("picDrop")) {
        const int n = dropElement();
        if (form && n > 0)
            txtClassCaption->setText(form->Label_ControlName[size_t(n)]->text());
        optPopUp->setChecked(true);
    } else if (k == QLatin1String("Frame_Option")) {
        txtClassCaption->setText(qobject_cast<QGroupBox*>(edited)->title());
        optArray->setChecked(true);
    } else if (k == QLatin1String("grdOption")) {
        txtClassCaption->setText(qobject_cast<platform::DataGrid*>(edited)->caption());
        optGrid->setChecked(true);
    } else if (message) {
        txtClassCaption->clear();
        txtClassCaption->setEnabled(false);
        const core::WindowMessage* wm = CurrentWindowMessage(EditIx);
        txtFontSize->setText(core::NumText(wm ? wm->FontSize : 0.0));
    }
    Loading = false;
}

void frmSizeControl::SizeControl(bool SizeHeight, bool SizeUP)
{
    const QString k = kind();
    if (k == QLatin1String("grdOption"))
        Size_grdOption(SizeHeight, SizeUP);
    else if (k == QLatin1String("txtMessage"))
        Size_txtMessage(SizeHeight, SizeUP);
    else if (k == QLatin1String("Frame_Option"))
        Size_frame_option(SizeHeight, SizeUP);
    else if (k == QLatin1String("picDrop"))
        Size_picDrop(SizeHeight, SizeUP);
    StoreEditedControl();
}

void frmSizeControl::Size_grdOption(bool SizeHeight, bool SizeUP)
{
    if (core::formState().EditedControl)
        stepSize(core::formState().EditedControl, SizeHeight, SizeUP);
}

void frmSizeControl::Size_txtMessage(bool SizeHeight, bool SizeUP)
{
    Size_grdOption(SizeHeight, SizeUP);
}

void frmSizeControl::Size_frame_option(bool SizeHeight, bool SizeUP)
{
    QWidget* frame = core::formState().EditedControl.data();
    core::frmWindow* form = core::frmWindow::loaded();
    if (!frame || !form)
        return;
    const int delta = stepSize(frame, SizeHeight, SizeUP);
    if (SizeHeight || delta == 0)
        return;
    // The option labels follow the frame's width.
    for (qint16 b = 1; b <= form->OptionButtonsLoaded && size_t(b) < form->Label_Option.size(); ++b) {
        QLabel* label = form->Label_Option[size_t(b)];
        if (label->parentWidget() == frame)
            core::SetTwipsWidth(label, core::TwipsGeometry(label).width() + delta);
    }
}

void frmSizeControl::Size_picDrop(bool SizeHeight, bool SizeUP)
{
    QWidget* box = core::formState().EditedControl.data();
    core::frmWindow* form = core::frmWindow::loaded();
    const int n = dropElement();
    if (!box || !form || n < 1)
        return;
    if (SizeHeight) {
        MessageBox::show(QStringLiteral("Height adjustment not allowed for this control"),
                         MessageBox::OkOnly | MessageBox::Exclamation, QString(), this);
        return;
    }
    const int delta = stepSize(box, false, SizeUP);
    if (delta == 0)
        return;
    for (QWidget* label : {static_cast<QWidget*>(form->Label_Control[size_t(n)]),
                           static_cast<QWidget*>(form->Label_ControlName[size_t(n)])})
        core::SetTwipsWidth(label, core::TwipsGeometry(label).width() + delta);
    QWidget* drop = form->Command_Drop[size_t(n)];
    core::SetTwipsLeft(drop, core::TwipsGeometry(drop).left() + delta);
    for (qint16 k = 1; k <= form->ItemCountLabelsLoaded && size_t(k) < form->Label_ControlItems.size(); ++k) {
        QLabel* count = form->Label_ControlItems[size_t(k)];
        if (count->parentWidget() == box) {
            core::SetTwipsLeft(count, core::TwipsGeometry(count).left() + delta);
            break;
        }
    }
}

void frmSizeControl::PossiblyReadItemValues()
{
    const core::WindowControl* wc = CurrentWindowControl(EditIx);
    if (!wc || wc->ModelControlIx < 0 || wc->ModelControlIx >= core::model().ModelControlCount)
        return;
    if (int(core::model().ModelControls[size_t(wc->ModelControlIx)].ListItems.size()) - 1 > 0)
        return;
    try {
        core::LoadControlList(wc->ModelControlIx);
    } catch (const core::StartupError& failure) {
        MessageBox::show(failure.text, MessageBox::OkOnly | MessageBox::Exclamation, QString(), this);
    }
}

void frmSizeControl::setType(const QString& type)
{
    if (core::WindowControl* wc = CurrentWindowControl(EditIx))
        wc->ControlType = type;
}

void frmSizeControl::optPopUp_Click()
{
    if (Loading)
        return;
    setType(QStringLiteral("ctrl3"));
    if (core::frmWindow* form = core::frmWindow::loaded())
        form->BuildWindow(core::session().CurrentWindowIx);
    done(QDialog::Accepted);
}

void frmSizeControl::optGrid_Click()
{
    if (Loading)
        return;
    setType(QStringLiteral("ctrl8"));
    PossiblyReadItemValues();
    if (core::frmWindow* form = core::frmWindow::loaded())
        form->BuildWindow(core::session().CurrentWindowIx);
    done(QDialog::Accepted);
}

void frmSizeControl::optArray_Click()
{
    if (Loading)
        return;
    const core::WindowControl* wc = CurrentWindowControl(EditIx);
    if (wc && wc->ModelControlIx >= 0 && wc->ModelControlIx < core::model().ModelControlCount) {
        const qint64 rows = core::RoundHalfEven((wc->Height - 150) / 290.0);
        const bool fits = rows >= core::model().ModelControls[size_t(wc->ModelControlIx)].ItemTotal;
        if (fits
            || MessageBox::show(QStringLiteral("The number of items in this class will not fit inside the frame. Do "
                                               "you still want to change the display type ?"),
                                MessageBox::OkCancel | MessageBox::Exclamation, QString(), this)
                   == MessageBox::Ok) {
            setType(QStringLiteral("ctrl7"));
            PossiblyReadItemValues();
            if (core::frmWindow* form = core::frmWindow::loaded())
                form->BuildWindow(core::session().CurrentWindowIx);
        }
    }
    done(QDialog::Accepted);
}

void frmSizeControl::chkMultiSelect_Click()
{
    if (Loading)
        return;
    if (core::WindowControl* wc = CurrentWindowControl(EditIx))
        wc->MultiSelect = chkMultiSelect->isChecked();
    if (core::frmWindow* form = core::frmWindow::loaded())
        form->BuildWindow(core::session().CurrentWindowIx);
}

void frmSizeControl::txtClassCaption_Change()
{
    QWidget* edited = core::formState().EditedControl.data();
    core::frmWindow* form = core::frmWindow::loaded();
    if (!edited || !form)
        return;
    const QString k = kind();
    const QString text = txtClassCaption->text();
    if (k == QLatin1String("picDrop")) {
        const int n = dropElement();
        if (n > 0)
            form->Label_ControlName[size_t(n)]->setText(text);
    } else if (k == QLatin1String("Frame_Option")) {
        qobject_cast<QGroupBox*>(edited)->setTitle(text);
    } else if (k == QLatin1String("grdOption")) {
        qobject_cast<platform::DataGrid*>(edited)->setCaption(text);
    }
}

void frmSizeControl::cmdBackColor_Click()
{
    QWidget* edited = core::formState().EditedControl.data();
    core::frmWindow* form = core::frmWindow::loaded();
    const QColor colour = askColour(this);
    if (!edited || !form || !colour.isValid())
        return;
    const quint32 stored = storedOf(colour);
    const QString k = kind();
    if (k == QLatin1String("grdOption")) {
        qobject_cast<platform::DataGrid*>(edited)->setBevelColorFace(stored);
        if (core::WindowControl* wc = CurrentWindowControl(EditIx))
            wc->BackColor = qint32(stored);
    } else if (k == QLatin1String("picDrop")) {
        const int n = dropElement();
        if (core::WindowControl* wc = CurrentWindowControl(EditIx))
            wc->BackColor = qint32(stored);
        if (n > 0)
            paintBack(form->Label_ControlName[size_t(n)], stored);
        for (qint16 c = 1; c <= form->ItemCountLabelsLoaded && size_t(c) < form->Label_ControlItems.size(); ++c) {
            if (form->Label_ControlItems[size_t(c)]->parentWidget() == edited) {
                paintBack(form->Label_ControlItems[size_t(c)], stored);
                break;
            }
        }
    } else if (k == QLatin1String("txtMessage")) {
        if (core::WindowMessage* wm = CurrentWindowMessage(EditIx))
            wm->BackColor = qint32(stored);
        paintBack(edited, stored);
    }
}

void frmSizeControl::cmdForeColor_Click()
{
    QWidget* edited = core::formState().EditedControl.data();
    const QColor colour = askColour(this);
    if (!edited || !colour.isValid() || kind() != QLatin1String("txtMessage"))
        return;
    const quint32 stored = storedOf(colour);
    paintFore(edited, stored);
    if (core::WindowMessage* wm = CurrentWindowMessage(EditIx))
        wm->ForeColor = qint32(stored);
}

void frmSizeControl::txtFontSize_Change()
{
    const double size = core::TextNum(txtFontSize->text());
    const QString shown = core::NumText(size);
    if (txtFontSize->text() != shown) {
        txtFontSize->setText(shown); // raises this handler again, which then finds the text level
        return;
    }
    if (Loading || size <= 0)
        return;
    QWidget* edited = core::formState().EditedControl.data();
    if (!edited || kind() != QLatin1String("txtMessage"))
        return;
    QFont font = edited->font();
    font.setPointSizeF(size);
    edited->setFont(font);
    if (core::WindowMessage* wm = CurrentWindowMessage(EditIx))
        wm->FontSize = size;
}

void frmSizeControl::cmdDeleteMsg_Click()
{
    if (core::WindowMessage* wm = CurrentWindowMessage(EditIx))
        wm->Text = QStringLiteral("%ERASED");
    if (core::frmWindow* form = core::frmWindow::loaded())
        form->BuildWindow(core::session().CurrentWindowIx);
    done(QDialog::Accepted);
}

} // namespace authoring
