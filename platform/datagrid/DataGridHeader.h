#pragma once

#include <QHeaderView>

namespace platform {

class DataGrid;

// The column headings of a DataGrid: raised faces in the grid's bevel colour, a chosen column
// shown inverted.
class DataGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DataGridHeader(DataGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    DataGrid* m_grid;
};

} // namespace platform
