#include "Grabs.h"

#include <QDebug>
#include <QDir>
#include <QTemporaryDir>

namespace {

// The folder as the test started: a test may point TMPDIR elsewhere later, for files of the
// program, and remove that folder when it ends.
const QString startTemp = qEnvironmentVariableIsEmpty("TMPDIR") ? QString() : QDir::tempPath();

QString grabFolder()
{
    static const QString folder = [] {
        if (!startTemp.isEmpty()) {
            const QString path = QDir(startTemp).filePath(QStringLiteral("grabs"));
            QDir().mkpath(path);
            return path;
        }
        QTemporaryDir made(QDir(QDir::tempPath()).filePath(QStringLiteral("vantor-grabs-XXXXXX")));
        made.setAutoRemove(false);
        qInfo() << "grabs in" << made.path();
        return made.path();
    }();
    return folder;
}

} // namespace

QString GrabPath(const QString& name)
{
    return QDir(grabFolder()).filePath(name + QStringLiteral(".png"));
}
