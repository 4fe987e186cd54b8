#include "platform/desktop/ProcessStart.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

namespace platform {

bool startProcess(const QString& commandLine, const QString& workingFolder, qint64* pid)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    if (!workingFolder.isEmpty() && !QDir(workingFolder).exists())
        return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments, workingFolder, pid);
}

} // namespace platform
