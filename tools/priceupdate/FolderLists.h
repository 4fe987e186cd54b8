#pragma once

// The drive, folder and file lists of the price file search.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace tools {

// The folders above the open folder, the open folder itself and its subfolders, each a line,
// indented by depth. Entries are numbered as the search counts them: the subfolders from 0 in
// name order, the open folder -1, the folders above it -2, -3, ... upwards. Hidden folders and
// links to folders are not listed, so a search never runs in circles.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The open folder (absolute, "/" separated).
    QString path() const { return m_path; }
    // Opens a folder; false (nothing changed) when it is not an existing folder.
    bool setPath(const QString& folder);

    // Number of subfolders of the open folder, and the full path of entry n (see above).
    int listCount() const { return int(m_subfolders.size()); }
    QString list(int n) const;
    // The highlighted entry.
    int listIndex() const;
    void setListIndex(int n);

signals:
    // The open folder changed.
    void changed();
    // The user took the highlighted entry (a double click or Enter).
    void entryTaken();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    QString m_path;
    QStringList m_above; // root first, the open folder last
    QStringList m_subfolders;
};

// The files of one folder that match a pattern, without regard to letter case.
class FileList {
public:
    QString path() const { return m_path; }
    void setPath(const QString& folder);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    int listCount() const { return int(m_files.size()); }
    QString list(int n) const { return m_files.value(n); }

private:
    void fill();
    QString m_path;
    QString m_pattern = QStringLiteral("*");
    QStringList m_files;
};

// The mounted volumes, by the folder each is mounted on.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    QString drive() const { return currentText(); }
    // Shows the volume that holds `folder`.
    void setDriveOf(const QString& folder);
    // The folder the volume holding `folder` is mounted on.
    static QString driveOf(const QString& folder);
};

} // namespace tools
