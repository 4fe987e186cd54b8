#pragma once

#include "platform/database/Database.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class DataGrid;
class DataGridColumn;
class FormCaption;
class RowBuffer;
} // namespace platform

namespace core {

// The item grid window of one product class: every row of the control's product table, the
// items the engine still offers first, each row headed by a state button that picks the item.
// A drop button opens a new window each time; each stays bound to the window and control that
// were current when it opened, and every pick refreshes every open one (UpdateGridState) from
// the engine's offer the model read for it (core/model/ViewState.h).
class frmItemGrid : public QWidget {
    Q_OBJECT
public:
    // Opens a new window for the control of the drop button pressed last (DropControlIx) on the
    // window shown (CurrentWindowIx), as a drop button does: counts it in ItemGridForms, loads
    // it, shows it and applies the column widths. Null when it closed while it loaded (the
    // engine's offer did not add up, or its product table cannot be read).
    static frmItemGrid* OpenItemGrid();

    explicit frmItemGrid(QWidget* parent = nullptr);
    ~frmItemGrid() override;

    // Load: binds the window to its control and fills the grid. False when the window closed
    // meanwhile; it is then not to be shown.
    bool Form_Load();

    // Members the refresh cascade, design mode and the tests call. RebindGrid asks the model for
    // the engine's offer first; UpdateGridState, the cascade's step, shows the offer the model
    // read at the pick.
    bool RecordsetInitOpen();
    void RebindGrid();
    void UpdateGridState();
    bool GetAvailableItems();
    bool IsEliminated(qint16 itemIx) const;
    qint16 GetSavedItemState(qint16 itemIx) const;
    void SetRecordPointer(int gridRow);
    void SetGridState(const QVariant& bookmark, int rowIx);
    void PositionToIndex(qint16 itemIx);
    void UpdateFormCaption();
    void SortGridColumns();
    void AddColumns();
    void SetColWidth();

    // The window's binding and state, read by other forms and tests.
    qint16 windowIx() const { return m_windowIx; }
    qint16 controlIx() const { return m_controlIx; }
    qint16 modelControlIx() const { return m_modelControlIx; }
    const platform::Recordset& itemRecords() const { return m_itemRecords; }
    int RecordTotal() const { return m_recordTotal; }
    qint16 AvailableCount() const { return m_availableCount; }
    const std::vector<qint16>& AvailableItemNos() const { return m_availableItemNos; }
    const std::vector<qint16>& AvailableStates() const { return m_availableStates; }
    int CurrentRow() const { return m_currentRow; }
    int PartNoCol() const { return m_partNoCol; }
    int DescriptionCol() const { return m_descriptionCol; }
    bool closing() const { return m_closing; }
    // The item number of the record shown in a grid row; 0 when the row has no record.
    qint16 rowItemNo(int gridRow);

    bool lOnRow = false;
    // Find state (set by Find; the row look marks the last hit).
    bool RestartFind = false;
    bool CancelFind = false;
    qint16 FoundItemNo = 0;
    int FoundCol = 0;

    // Controls of the form.
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optAscending = nullptr;
    QRadioButton* optDescending = nullptr;
    QLineEdit* Text_Query = nullptr;
    QPushButton* Command_Find = nullptr;
    QPushButton* Command_Sort = nullptr;
    platform::FormCaption* SSFormFX1 = nullptr;
    platform::DataGrid* SSDBGrid1 = nullptr;

    // The button pick of a row (the grid's button click).
    void SSDBGrid1_BtnClick();
    // A click on a data cell: the row's item message and its product pop-up.
    void SSDBGrid1_Click();
    // In design mode a cell click opens the item message editor of the layout authoring, which
    // supplies it here (window index, control index, item number, part number, parent).
    using ItemMessageEditor = std::function<void(qint16, qint16, qint16, const QString&, QWidget*)>;
    static void setItemMessageEditor(ItemMessageEditor editor);
    // Find and Sort on the columns chosen by their headings.
    void Command_Find_Click();
    void Command_Sort_Click();
    // Whether a cell matches a Find query: "*text" anywhere in the cell, ">n" and "<n" against
    // the number at the start of the cell, otherwise the start of the cell exactly.
    static bool findHit(const QString& query, const QString& cell);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeStyleSets();
    // Design mode: a column move reorders the definitions; widths are taken back at unload.
    void SSDBGrid1_ColumnsMoved();
    void captureColumnWidths();
    // Widens a single-select window that has just opened until its grid shows every column, as
    // far as the screen allows.
    void growToColumns();
    platform::DataGridColumn* gridColumnNamed(const QString& name) const;
    void ShowProductStatus(QWidget* popup, platform::DataGridColumn* statusColumn, const QVariant& bookmark);
    void unboundRead(platform::RowBuffer* buffer, const QVariant& startBookmark, bool readBackwards);
    void mouseDown(int button, int shift, int x, int y);
    void refreshTitle();
    void showOffer();
    void closeWindow();
    void Form_Unload();
    bool validControl() const;

    qint16 m_windowIx = 0;
    qint16 m_controlIx = 0;
    qint16 m_modelControlIx = 0;
    bool m_multiSelect = false;
    int m_offer = 0; // the key of the model's offer of the control; 0 while none is open

    platform::Recordset m_itemRecords;
    int m_recordTotal = 0;
    qint16 m_availableCount = 0;
    std::vector<qint16> m_availableItemNos;
    std::vector<qint16> m_availableStates;
    // Position in the offer of each item number (-1: not offered), so the row assignment asks
    // in constant time.
    std::vector<int> m_offerIndex;
    std::vector<int> m_rowBookmarks; // snapshot position of each grid row; -1 not yet known
    int m_scanBookmark = -1; // first record not yet given a row; -1 the first record
    bool m_scanDone = false; // every record has its row
    int m_nextAvailableRow = 0;
    int m_nextOtherRow = 0;
    int m_currentRow = -1;
    int m_partNoCol = 0;
    int m_descriptionCol = 0;
    qint16 m_lastPickedItemNo = 0;
    bool m_pickedHere = false;
    int m_findAfterRow = -1; // the row of the last hit, which the next Find walks on from
    bool m_building = false;
    bool m_closing = false;
    bool m_unloaded = false;
};

} // namespace core
