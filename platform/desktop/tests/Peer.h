#pragma once

#include <QCoreApplication>
#include <QDir>

// The helper program the tests start as a second process; it is built into the binaries folder.
inline QString peerProgram()
{
    QString dir = qEnvironmentVariable("VANTOR_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("vdesktop-test-peer"));
}

// A title no other test run uses at the same time.
inline QString uniqueTitle(const QString& base)
{
    static int serial = 0;
    return QStringLiteral("%1 %2-%3").arg(base).arg(QCoreApplication::applicationPid()).arg(++serial);
}
