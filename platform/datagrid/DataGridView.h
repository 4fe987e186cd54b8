#pragma once

#include <QTableView>

namespace platform {

class DataGrid;

// The data area of a DataGrid: hands mouse, key and scroll events to the grid, which turns them
// into its own events and reads the rows that come into view.
class DataGridView : public QTableView {
    Q_OBJECT
public:
    explicit DataGridView(DataGrid* grid);

    // Lays out rows and scroll bars now rather than at the next event-loop turn.
    void layoutNow();
    // True while a key that the view hands on to a fresh editor is being handled.
    bool keyBeingForwarded() const { return m_forwarding; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DataGrid* m_grid;
    bool m_forwarding = false;
    bool m_afterDoubleClick = false;
};

} // namespace platform
