#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace authoring {

// The Edit Class dialog: size, caption, display type, multi-select and colours of the element of
// the window form last grabbed (EditedControl), or the font size and removal of a message box.
// Changes show at once and go into the model cache; the layout save writes them.
class frmSizeControl : public QDialog {
    Q_OBJECT
public:
    explicit frmSizeControl(QWidget* parent = nullptr);

    // One size step of the edited element (height or width, larger or smaller), then its
    // geometry into the cache.
    void SizeControl(bool SizeHeight, bool SizeUP);
    void Size_grdOption(bool SizeHeight, bool SizeUP);
    void Size_txtMessage(bool SizeHeight, bool SizeUP);
    void Size_frame_option(bool SizeHeight, bool SizeUP);
    void Size_picDrop(bool SizeHeight, bool SizeUP);
    // Loads the item list of the edited control's model control when it has none yet.
    void PossiblyReadItemValues();

    void optPopUp_Click();
    void optGrid_Click();
    void optArray_Click();
    void chkMultiSelect_Click();
    void txtClassCaption_Change();
    void cmdBackColor_Click();
    void cmdForeColor_Click();
    void txtFontSize_Change();
    void cmdDeleteMsg_Click();

    qint16 EditIx = 0;
    bool Loading = false;

    QLabel* lblTextCaption = nullptr;
    QLineEdit* txtClassCaption = nullptr;
    QPushButton* cmdHeightUP = nullptr;
    QPushButton* cmdHeightDN = nullptr;
    QPushButton* cmdWidthUP = nullptr;
    QPushButton* cmdWidthDN = nullptr;
    QRadioButton* optGrid = nullptr;
    QRadioButton* optArray = nullptr;
    QRadioButton* optPopUp = nullptr;
    QCheckBox* chkMultiSelect = nullptr;
    QPushButton* cmdForeColor = nullptr;
    QPushButton* cmdBackColor = nullptr;
    QLabel* lblFontSize = nullptr;
    QLineEdit* txtFontSize = nullptr;
    QPushButton* cmdDeleteMsg = nullptr;

private:
    void Form_Load();
    void setType(const QString& type);
    int dropElement() const;
    QString kind() const;
};

} // namespace authoring
