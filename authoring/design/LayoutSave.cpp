#include "authoring/design/LayoutSave.h"

#include "core/forms/Forms.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/LookByState.h"
#include "core/forms/frmWindow.h"
#include "core/model/ModelEvents.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/database/Database.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <algorithm>

namespace authoring {

using core::RoundToInt16;
using platform::MessageBox;

namespace {

std::function<QDateTime()>& saveClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime saveStamp()
{
    QDateTime now = saveClock() ? saveClock()() : QDateTime::currentDateTime();
    const QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

template <class T>
int elementOf(const std::vector<T*>& pool, const QWidget* widget)
{
    const auto found = std::find(pool.begin(), pool.end(), widget);
    return found == pool.end() ? -1 : int(found - pool.begin());
}

// Element ix of one of the current window's arrays, or null.
template <class T>
T* currentWindowRecord(std::vector<T> core::ModelWindow::*array, qint16 core::ModelWindow::*count, int ix)
{
    if (core::session().CurrentWindowIx < 0 || core::session().CurrentWindowIx >= core::model().ModelWindowCount)
        return nullptr;
    core::ModelWindow& window = core::model().ModelWindows[size_t(core::session().CurrentWindowIx)];
    if (ix < 0 || ix >= window.*count || size_t(ix) >= (window.*array).size())
        return nullptr;
    return &(window.*array)[size_t(ix)];
}

int tagIndex(const QWidget* widget)
{
    return int(core::RoundToInt16(core::TextNum(widget->property("Tag").toString())));
}

void setStatus(const QString& text)
{
    core::SetStatusText(text);
    if (core::HBEFront1* frame = core::HBEFront1::instance()) {
        if (frame->sbarStatus)
            frame->sbarStatus->repaint();
    }
}

// Thrown out of the write when a statement fails; the transaction then rolls back.
struct SaveFailure {
    QString error;
};

void require(const platform::ExecResult& result)
{
    if (!result)
        throw SaveFailure{result.error};
}

void writeLayout(platform::Database& db, const QDateTime& stamp)
{
    require(db.execute(QStringLiteral("DELETE FROM WINDOW_MESSAGE")));
    require(db.execute(QStringLiteral("DELETE FROM CONTROLCOLUMN")));
    const QStringList columnFields{QStringLiteral("WINDOW_IX"),      QStringLiteral("CONTROL_IX"),
                                   QStringLiteral("COLUMN_IX"),      QStringLiteral("COLUMN_NAME"),
                                   QStringLiteral("COLUMN_CAPTION"), QStringLiteral("COLUMN_WIDTH"),
                                   QStringLiteral("UPDATED")};
    const QStringList messageFields{QStringLiteral("WINDOW_IX"),         QStringLiteral("MESSAGE_TEXT"),
                                    QStringLiteral("MESSAGE_TOP"),       QStringLiteral("MESSAGE_LEFT"),
                                    QStringLiteral("MESSAGE_WIDTH"),     QStringLiteral("MESSAGE_HEIGHT"),
                                    QStringLiteral("MESSAGE_BACKCOLOR"), QStringLiteral("MESSAGE_FORECOLOR"),
                                    QStringLiteral("MESSAGE_FONTSIZE")};
    const QString updateControl = QStringLiteral(
        "UPDATE CONTROL SET CONTROL_CAPTION = ?, CONTROL_TYPE = ?, CONTROL_MULTISELECT = ?, CONTROL_TOP = ?, "
        "CONTROL_LEFT = ?, CONTROL_WIDTH = ?, CONTROL_HEIGHT = ?, CONTROL_COLOR = ?, UPDATED = ? "
        "WHERE WINDOW_IX = ? AND CONTROL_IX = ?");
    for (qint16 j = 0; j < core::model().ModelWindowCount; ++j) {
        const core::ModelWindow& window = core::model().ModelWindows[size_t(j)];
        for (qint16 k = 0; k < window.ControlCount; ++k) {
            const core::WindowControl& wc = window.Controls[size_t(k)];
            const int columns = std::min<int>(wc.GridColumnCount, int(wc.GridColumns.size()));
            for (int i = 0; i < columns; ++i) {
                const core::GridColumn& column = wc.GridColumns[size_t(i)];
                require(db.insertRow(QStringLiteral("CONTROLCOLUMN"),
                                     {int(j), int(k), i, column.FieldName, column.Caption, int(column.Width), stamp},
                                     columnFields));
            }
            require(db.execute(updateControl,
                               {wc.Caption, wc.ControlType, wc.MultiSelect ? QStringLiteral("Y") : QStringLiteral("N"),
                                int(wc.Top), int(wc.Left), int(wc.Width), int(wc.Height), wc.BackColor, stamp, int(j),
                                int(k)}));
        }
        for (qint16 m = 0; m < window.MessageCount; ++m) {
            const core::WindowMessage& wm = window.Messages[size_t(m)];
            if (wm.Text == QLatin1String("%ERASED"))
                continue;
            require(db.insertRow(QStringLiteral("WINDOW_MESSAGE"),
                                 {int(j), wm.Text, int(wm.Top), int(wm.Left), int(wm.Width), int(wm.Height),
                                  wm.BackColor, wm.ForeColor, wm.FontSize},
                                 messageFields));
        }
    }
}

// The stored top of an element: the inverse rule for a form top the user moved it to, or the
// stored value itself while the element stands, to the pixel, where that value draws it. The
// inverse rules are not exact inverses of the drawing rule (a grid drawn from 1100 would come
// back as 1103), so an element that was only resized must not creep at every save.
qint16 storedTop(qint16 stored, double drawnTop, double formTop, double inverse, const QWidget* widget)
{
    if (platform::twipsToPixels(qRound(formTop), widget) == platform::twipsToPixels(qRound(drawnTop), widget))
        return stored;
    return RoundToInt16(inverse);
}

} // namespace

core::WindowControl* CurrentWindowControl(int ix)
{
    return currentWindowRecord(&core::ModelWindow::Controls, &core::ModelWindow::ControlCount, ix);
}

core::WindowMessage* CurrentWindowMessage(int ix)
{
    return currentWindowRecord(&core::ModelWindow::Messages, &core::ModelWindow::MessageCount, ix);
}

void setSaveClock(std::function<QDateTime()> clock)
{
    saveClock() = std::move(clock);
}

void StoreEditedControl()
{
    QWidget* edited = core::formState().EditedControl.data();
    core::frmWindow* form = core::frmWindow::loaded();
    if (!edited || !form)
        return;
    const QRectF g = core::TwipsGeometry(edited);
    const QString kind = edited->objectName();
    if (kind == QLatin1String("grdOption")) {
        auto* grid = qobject_cast<platform::DataGrid*>(edited);
        core::WindowControl* wc = grid ? CurrentWindowControl(grid->tagVariant().toInt()) : nullptr;
        if (!wc)
            return;
        wc->Top = storedTop(wc->Top, core::DrawnTop(wc->Top), g.top(), (g.top() - 100) / 1.5 - 30, edited);
        wc->Left = RoundToInt16(g.left() - 100);
        wc->Width = RoundToInt16(g.width());
        wc->Height = RoundToInt16(g.height());
        wc->Caption = grid->caption();
    } else if (kind == QLatin1String("Frame_Option")) {
        core::WindowControl* wc = CurrentWindowControl(tagIndex(edited));
        auto* frame = qobject_cast<QGroupBox*>(edited);
        if (!wc || !frame)
            return;
        wc->Top = storedTop(wc->Top, core::DrawnTop(wc->Top), g.top(), (g.top() - 100) / 1.5 - 20, edited);
        wc->Left = RoundToInt16(g.left() - 100);
        wc->Width = RoundToInt16(g.width());
        wc->Height = RoundToInt16(g.height());
        wc->Caption = frame->title();
    } else if (kind == QLatin1String("picDrop")) {
        core::WindowControl* wc = CurrentWindowControl(tagIndex(edited));
        const int n = elementOf(form->picDrop, edited);
        if (!wc || n < 1 || n >= int(form->Label_ControlName.size()))
            return;
        // The box stands 240 above the control's drawn top.
        wc->Top = storedTop(wc->Top, core::DrawnTop(wc->Top) - 240, g.top(), 130 + (g.top() - 100) / 1.5, edited);
        wc->Left = RoundToInt16(g.left() - 100);
        wc->Width = RoundToInt16(g.width() + 150);
        wc->Caption = form->Label_ControlName[size_t(n)]->text();
    } else if (kind == QLatin1String("txtMessage")) {
        core::WindowMessage* wm = CurrentWindowMessage(tagIndex(edited));
        auto* text = qobject_cast<QPlainTextEdit*>(edited);
        if (!wm || !text)
            return;
        wm->Top = storedTop(wm->Top, core::MessageTop(wm->Top), g.top(), g.top() / 1.5, edited);
        wm->Left = RoundToInt16(g.left());
        wm->Width = RoundToInt16(g.width());
        wm->Height = RoundToInt16(g.height());
        wm->Text = text->toPlainText();
    }
}

bool SaveModelLayout()
{
    QWidget* frame = core::HBEFront1::instance();
    if (MessageBox::show(QStringLiteral("Your changes will be permanently updated in the database. Do you want to "
                                        "continue ?"),
                         MessageBox::OkCancel | MessageBox::Question, QString(), frame)
        != MessageBox::Ok)
        return false;
    platform::ShowHourglass();
    setStatus(QStringLiteral("Please wait, saving model layout"));
    core::session().LayoutChanged = false;

    QString error;
    platform::Database* db = core::model().LayoutDb.get();
    if (!db) {
        error = QStringLiteral("the layout database is not open");
    } else if (db->isReadOnly()) {
        error = QStringLiteral("the layout database is open for reading only");
    } else {
        platform::Transaction transaction(*db);
        try {
            if (!transaction.isActive())
                throw SaveFailure{db->lastError()};
            writeLayout(*db, saveStamp());
            if (!transaction.commit())
                throw SaveFailure{db->lastError()};
        } catch (const SaveFailure& failure) {
            transaction.rollback();
            error = failure.error;
        }
    }

    setStatus(QString());
    platform::RestorePointer();
    if (error.isEmpty())
        return true;
    // Nothing was written: the edits stay in the cache and still count as unsaved.
    core::session().LayoutChanged = true;
    MessageBox::show(QStringLiteral("The model layout could not be saved: %1. The database was left as it was.")
                         .arg(error),
                     MessageBox::OkOnly | MessageBox::Exclamation, QString(), frame);
    return false;
}

} // namespace authoring
