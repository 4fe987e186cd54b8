#pragma once

#include <QDialog>

// The control's About box: its name and version.
class CTesselMAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTesselMAboutDlg(QWidget* parent = nullptr);
};
