#include "tools/priceupdate/FolderLists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>

namespace tools {

namespace {

QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit entryTaken(); });
    setPath(QDir::currentPath());
}

bool FolderList::setPath(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString clean = cleanFolder(folder);
    const bool moved = clean != m_path;
    m_path = clean;
    fill();
    if (moved)
        emit changed();
    return true;
}

void FolderList::fill()
{
    m_above.clear();
    for (QDir dir(m_path);; ) {
        m_above.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QFileInfoList entries = QDir(m_path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                             QDir::Name | QDir::IgnoreCase);
    m_subfolders.clear();
    for (const QFileInfo& entry : entries)
        m_subfolders << entry.absoluteFilePath();

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto line = [this](const QIcon& icon, const QString& folder, int depth) {
        const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
        addItem(new QListWidgetItem(icon, QString(depth * 2, u' ') + name));
    };
    for (int i = 0; i < m_above.size(); ++i)
        line(open, m_above[i], i);
    for (const QString& folder : std::as_const(m_subfolders))
        line(closed, folder, int(m_above.size()));
    setListIndex(-1);
    // The open folder at the top, its subfolders under it.
    scrollToItem(currentItem(), QAbstractItemView::PositionAtTop);
}

QString FolderList::list(int n) const
{
    if (n >= 0)
        return m_subfolders.value(n);
    const int above = int(m_above.size()) + n; // -1 is the open folder, the last of m_above
    return above >= 0 ? m_above.value(above) : QString();
}

int FolderList::listIndex() const
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    return row - int(m_above.size());
}

void FolderList::setListIndex(int n)
{
    const int row = int(m_above.size()) + n;
    if (row >= 0 && row < count())
        setCurrentRow(row);
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit entryTaken();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FileList::setPath(const QString& folder)
{
    m_path = folder;
    fill();
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    fill();
}

void FileList::fill()
{
    m_files.clear();
    if (m_path.isEmpty())
        return;
    // Name filters match without regard to letter case unless told otherwise.
    m_files = QDir(m_path).entryList({m_pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    roots << QDir::rootPath();
    roots.removeDuplicates();
    roots.sort();
    addItems(roots);
}

QString DriveList::driveOf(const QString& folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() ? volume.rootPath() : QDir::rootPath();
}

void DriveList::setDriveOf(const QString& folder)
{
    const QString drive = driveOf(folder);
    int at = findText(drive);
    if (at < 0) {
        addItem(drive);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

} // namespace tools
