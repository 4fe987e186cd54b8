#include "platform/datagrid/DataGridDelegate.h"

#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/datagrid/DataGridView.h"
#include "platform/desktop/FormMetrics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <qdrawutil.h>

namespace platform {

DataGridDelegate::DataGridDelegate(DataGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect rect = option.rect;
    const QVariant background = index.data(Qt::BackgroundRole);
    painter->fillRect(rect, background.isValid() ? background.value<QBrush>() : option.palette.brush(QPalette::Base));

    const QString text = index.data(Qt::DisplayRole).toString();
    const QPixmap picture = index.data(DataGridModel::PictureRole).value<QPixmap>();
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : option.font;
    const QColor fore = index.data(Qt::ForegroundRole).value<QBrush>().color();
    const Qt::Alignment alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    painter->setFont(font);

    // The style set's picture, centred when the cell has no text, else left of the text. A picture
    // taller than the room is shrunk to fit.
    const auto drawContent = [&](const QRect& inner, Qt::Alignment textAlignment) {
        QPixmap shown = picture;
        if (!shown.isNull() && shown.height() > inner.height())
            shown = shown.scaledToHeight(std::max(inner.height(), 1), Qt::SmoothTransformation);
        int textLeft = inner.left();
        if (!shown.isNull()) {
            const int width = int(shown.width() / shown.devicePixelRatio());
            const int height = int(shown.height() / shown.devicePixelRatio());
            const int x = text.isEmpty() ? inner.left() + (inner.width() - width) / 2 : inner.left();
            painter->drawPixmap(x, inner.top() + (inner.height() - height) / 2, shown);
            textLeft = x + width + 3;
        }
        if (!text.isEmpty()) {
            painter->setPen(fore);
            const QRect room(textLeft, inner.top(), inner.right() - textLeft + 1, inner.height());
            painter->drawText(room, textAlignment | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
        }
    };

    if (index.data(DataGridModel::ButtonCellRole).toBool()) {
        const bool sunken = m_grid->m_pressedCell.isValid() && m_grid->m_pressedCell == index;
        QPalette palette = option.palette;
        const QColor face = storedColor(m_grid->bevelColorFace());
        palette.setColor(QPalette::Button, face);
        palette.setColor(QPalette::Light, face.lighter(160));
        palette.setColor(QPalette::Midlight, face.lighter(125));
        palette.setColor(QPalette::Dark, face.darker(160));
        palette.setColor(QPalette::Shadow, Qt::black);
        const QBrush fill(face);
        qDrawWinButton(painter, rect, palette, sunken, &fill);
        const int shift = sunken ? 1 : 0;
        drawContent(rect.adjusted(2, 2, -2, -2).translated(shift, shift), Qt::AlignCenter);
    } else {
        drawContent(rect.adjusted(2, 0, -2, 0), alignment);
    }

    // Chosen rows and heading-chosen columns are tinted, so the row's own look stays readable.
    const bool chosen = (option.state & QStyle::State_Selected) || index.data(DataGridModel::SelectedColumnRole).toBool();
    if (chosen) {
        QColor tint = option.palette.color(QPalette::Highlight);
        tint.setAlpha(70);
        painter->fillRect(rect, tint);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(m_grid);
        focus.rect = rect.adjusted(1, 1, -1, -1);
        focus.backgroundColor = option.palette.color(QPalette::Base);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
    }
    painter->restore();
}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(index.data(Qt::TextAlignmentRole).value<Qt::Alignment>());
    Q_UNUSED(option);
    m_editor = editor;
    return editor;
}

void DataGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QVariant DataGridDelegate::editText() const { return m_editor ? QVariant(m_editor->text()) : QVariant(); }

void DataGridDelegate::finishEditing()
{
    if (!m_editor)
        return;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool DataGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_editor) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter ends the typing first, so the key-press handler finds the typed value in the
            // cell and may overwrite it.
            finishEditing();
            m_grid->editorKeyPressed(key);
            return true;
        }
        if (!m_grid->m_view->keyBeingForwarded())
            m_grid->editorKeyPressed(key);
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace platform
