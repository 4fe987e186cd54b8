#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform {

class DataGrid;
struct StyleSet;

// One row as the grid holds it: values by column index, the bookmark, its looks, and how far it
// has been read and shown.
struct GridRow {
    QVariant bookmark;
    QList<QVariant> values;
    QString rowStyle;
    QStringList cellStyles;
    bool hasData = false; // values are here (add-item rows always)
    bool absent = false; // an unbound read found no row here; not asked again until a rebind
    bool loadedShown = false; // the row-loaded event ran since the last rebind or refresh
};

// The table model behind a DataGrid: its rows, and the looks the grid's columns and style sets give
// them.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ButtonCellRole = Qt::UserRole + 1, // bool: the cell shows a button
        SelectedColumnRole, // bool: the cell's column is chosen by its heading
        PictureRole, // QPixmap of the cell's style set
    };

    explicit DataGridModel(DataGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    std::vector<GridRow>& rows() { return m_rows; }
    const std::vector<GridRow>& rows() const { return m_rows; }
    GridRow* rowAt(int row);
    const GridRow* rowAt(int row) const;

    void setRowCount(int count);
    void insertRow(int before, GridRow row);
    void removeRowAt(int row);
    void clearRows();
    // Forget the values and looks of every row, keep the count.
    void forgetRows();
    // Forget the looks and row-loaded marks, keep the values.
    void forgetLooks();
    void insertColumnAt(int column);
    void removeColumnAt(int column);
    void removeAllColumns();
    void rowChanged(int row);
    void columnChanged(int column);
    void headingChanged(int column);
    void everythingChanged();

    // Formats a numeric value by a number format ("0.00", "##,##0.00", "0", "currency").
    static QString formatValue(const QVariant& value, const QString& format);

private:
    const StyleSet* cellStyle(const GridRow& row, int column) const;
    const StyleSet* rowStyle(const GridRow& row) const;

    DataGrid* m_grid;
    std::vector<GridRow> m_rows;
    int m_columnCount = 0; // follows the grid's columns inside the insert and remove notices
};

} // namespace platform
