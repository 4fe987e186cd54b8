#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace platform {

class DataGrid;

// Draws the cells of a DataGrid (style-set colours, fonts and pictures, 3-D buttons in button
// columns) and hands the keys typed into a cell to the grid's key events.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DataGridDelegate(DataGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // The text being typed into the active cell; Null when no cell is being edited.
    QVariant editText() const;
    // Ends the typing in the active cell and keeps what was typed.
    void finishEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGrid* m_grid;
    mutable QPointer<QLineEdit> m_editor;
};

} // namespace platform
