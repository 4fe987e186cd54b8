#include "core/forms/StateDisplay.h"

#include "core/forms/LookByState.h"
#include "core/forms/frmWindow.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/PictureButton.h"

#include <QLabel>

namespace core {

namespace {

// The window control of the shown window at ControlIx, or null.
WindowControl* shownControl(int controlIx)
{
    if (session().CurrentWindowIx < 0 || session().CurrentWindowIx >= model().ModelWindowCount)
        return nullptr;
    ModelWindow& window = model().ModelWindows[size_t(session().CurrentWindowIx)];
    if (controlIx < 0 || controlIx >= window.ControlCount)
        return nullptr;
    return &window.Controls[size_t(controlIx)];
}

ModelControl* modelControlOf(const WindowControl* wc)
{
    if (!wc || wc->ModelControlIx < 0 || wc->ModelControlIx >= model().ModelControlCount)
        return nullptr;
    return &model().ModelControls[size_t(wc->ModelControlIx)];
}

} // namespace

void SetOptionButtonState(qint16 State, qint16 ControlIx, qint16 ButtonIx)
{
    frmWindow* form = frmWindow::loaded();
    const WindowControl* wc = shownControl(ControlIx);
    if (!form || !wc || ButtonIx < 1 || ButtonIx >= qint16(form->Command_Option.size()))
        return;
    const StateLook look = LookOfState(State, wc->MultiSelect);
    if (!look.known)
        return;
    form->Command_Option[size_t(ButtonIx)]->setPicture(ImageIcon(look.picture));
    QLabel* label = form->Label_Option[size_t(ButtonIx)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::storedColor(look.labelColor));
    label->setPalette(palette);
    QFont font = label->font();
    font.setItalic(look.labelItalic);
    label->setFont(font);
}

void SetGridRowStyle(qint16 GridIx, const QVariant& Bookmark, int Row)
{
    frmWindow* form = frmWindow::loaded();
    if (!form || GridIx < 1 || GridIx >= qint16(form->grdOption.size()))
        return;
    platform::DataGrid* grid = form->grdOption[size_t(GridIx)];
    const WindowControl* wc = shownControl(grid->tagVariant().toInt());
    platform::DataGridColumn* picture = grid->column(0);
    platform::DataGridColumn* index = grid->column(1);
    platform::DataGridColumn* text = grid->column(2);
    if (!wc || !picture || !index || !text)
        return;
    const qint16 itemIx = RoundToInt16(TextNum(index->cellValue(Bookmark).toString()));
    // A failed query reads as state 0: the row then looks available.
    const qint16 state = RoundToInt16(TextNum(TabField(2, ItemStateReply(wc->Name, itemIx))));
    const StateLook look = LookOfState(state, wc->MultiSelect);
    if (!look.known)
        platform::MessageBox::show(QStringLiteral("Unknown State :") + NumText(qint64(state)),
                                   platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    picture->setCellStyleSet(look.gridColumn0, Row);
    text->setCellStyleSet(look.gridColumn2, Row);
}

void ShowOptionButtonStates()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    // Button b was drawn as the model's option button b - 1.
    const std::vector<ShownOptionButton>& shown = model().Views.OptionButtons;
    for (qint16 b = 1; b <= form->OptionButtonsUsed && b < qint16(form->Command_Option.size()); ++b) {
        if (size_t(b) > shown.size())
            return;
        if (shown[size_t(b - 1)].StateRead)
            SetOptionButtonState(shown[size_t(b - 1)].State, ElementControlIx(form->Label_Option[size_t(b)]), b);
    }
}

void RefreshOptionButtons()
{
    ReadOptionButtonStates();
    ShowOptionButtonStates();
}

void RefreshOptionGrids()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    const qint16 used = std::min<qint16>(form->GridsUsed, qint16(form->grdOption.size() - 1));
    for (qint16 g = 1; g <= used; ++g) {
        platform::DataGrid* grid = form->grdOption[size_t(g)];
        const ModelControl* mc = modelControlOf(shownControl(grid->tagVariant().toInt()));
        grid->setRedraw(false);
        grid->rebind();
        if (!mc)
            continue;
        grid->setRows(mc->ItemTotal);
        // The row supply gives row r the list item at position r, so the current item's row is
        // found in the list without reading the rows.
        int target = 0;
        if (mc->CurrentItemIx != -1) {
            const int rows = std::min<int>(grid->rows(), int(mc->ListItems.size()));
            for (int r = 0; r < rows; ++r) {
                if (mc->ListItems[size_t(r)].ItemIx == mc->CurrentItemIx) {
                    target = r;
                    break;
                }
            }
        }
        grid->setFirstRow(target);
    }
    for (qint16 g = 1; g <= used; ++g)
        form->grdOption[size_t(g)]->setRedraw(true);
}

void RefreshDropCaptions()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    for (qint16 n = 1; n <= form->DropsUsed && n < qint16(form->Command_Drop.size()); ++n) {
        const ModelControl* mc = modelControlOf(shownControl(ElementControlIx(form->Command_Drop[size_t(n)])));
        QString caption = QStringLiteral("None");
        if (mc) {
            for (qint16 p = 0; p < mc->PickCount; ++p) {
                if (mc->Picks[size_t(p)].Selected) {
                    caption = mc->Picks[size_t(p)].Text;
                    break;
                }
            }
        }
        form->Label_Control[size_t(n)]->setText(caption);
    }
}

void RefreshDropConflictIcons()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    for (qint16 n = 1; n <= form->DropsUsed && n < qint16(form->Command_Drop.size()); ++n) {
        const ModelControl* mc = modelControlOf(shownControl(ElementControlIx(form->Command_Drop[size_t(n)])));
        form->Command_Drop[size_t(n)]->setPicture(ImageIcon(mc && mc->HasConflict ? IconWarning : IconDropFace));
    }
}

void RefreshItemCounts()
{
    frmWindow* form = frmWindow::loaded();
    if (!form)
        return;
    // Label k was drawn as the model's item count k - 1.
    const std::vector<ShownItemCount>& shown = model().Views.ItemCounts;
    for (qint16 k = 1; k <= form->ItemCountLabelsUsed && k < qint16(form->Label_ControlItems.size()); ++k) {
        if (size_t(k) > shown.size())
            return;
        form->Label_ControlItems[size_t(k)]->setText(QString::number(shown[size_t(k - 1)].Count));
    }
}

} // namespace core
