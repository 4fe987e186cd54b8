#pragma once

// The demo's memory configurator: a small window that shows the part number of the system the
// configurator selected, as read from SYSTEM.TXT.

#include <QString>
#include <QWidget>

class QLabel;

class MemConfigWindow : public QWidget {
    Q_OBJECT
public:
    MemConfigWindow(const QString& systemFile, const QString& maker, QWidget* parent = nullptr);

    QString partNumber() const { return m_partNumber; }  // empty when none could be read
    QString statusText() const;

    // The first line of a SYSTEM.TXT file when it is a part number, else empty.
    static QString readPartNumber(const QString& systemFile, QString* why = nullptr);

private:
    QString m_partNumber;
    QLabel* m_status = nullptr;
};
