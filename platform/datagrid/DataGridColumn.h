#pragma once

#include <QString>
#include <QVariant>

namespace platform {

class DataGrid;

// One column of a DataGrid. The grid owns its columns; a pointer stays valid until the column is
// removed. `Name` is the product-table field the column shows; widths are in twips.
class DataGridColumn {
public:
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    enum Style { StyleEdit = 0, StyleButton = 4 };

    int index() const { return m_index; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Width in twips; shown at 15 twips to a pixel at 96 dpi. A width the user drags is read back
    // in twips; one set here reads back unchanged.
    int width() const { return m_width; }
    void setWidth(int twips);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // Display order from 0 (hidden columns keep their place).
    int position() const;
    void setPosition(int position);

    // Chosen by a click on the heading (Ctrl adds to the choice).
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);

    // Format of numeric values: digits "0" and "#", "," for thousands, "." for the fraction, or
    // "currency". Other values and an empty format show the value as it stands.
    QString numberFormat() const { return m_numberFormat; }
    void setNumberFormat(const QString& format);

    int style() const { return m_style; }
    void setStyle(int style);

    // With the button style: a button in every cell, not only in the current one.
    bool buttonsAlways() const { return m_buttonsAlways; }
    void setButtonsAlways(bool always);

    // A locked column takes no typing. Columns start locked.
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

    // The cell of the current row (empty when there is none).
    QVariant value() const;
    void setValue(const QVariant& value);

    // The cell of the row with that bookmark; an unbound grid reads the row when it has not yet.
    QVariant cellValue(const QVariant& bookmark) const;

    // Gives the cell the named style set. Without a row: the row being loaded during the row-loaded
    // event, else the current row. With a row: inside the row-loaded event an offset from the row
    // being loaded (0 = that row), elsewhere an offset from the first displayed row.
    void setCellStyleSet(const QString& styleSet, int row = -1);

private:
    friend class DataGrid;
    DataGridColumn(DataGrid* grid, int index) : m_grid(grid), m_index(index) {}

    DataGrid* m_grid;
    int m_index;
    QString m_name;
    QString m_caption;
    int m_width = 1000;
    bool m_visible = true;
    bool m_selected = false;
    int m_alignment = AlignLeft;
    QString m_numberFormat;
    int m_style = StyleEdit;
    bool m_buttonsAlways = false;
    bool m_locked = true;
};

} // namespace platform
