#include "platform/profile/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace platform {

bool isPathSeparator(QChar c) { return c == u'/' || c == u'\\'; }

QString toSlashes(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString fileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString folderPart(const QString& path) { return path.left(lastSeparator(path) + 1); }

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (isPathSeparator(folder.back()))
        return folder + name;
    return folder + u'/' + name;
}

QString driveOf(const QString&) { return QString(); }

bool changeDrive(const QString&) { return true; }

QString resolveCaseInsensitive(const QString& path)
{
    const QString p = toSlashes(path);
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = joinPath(done, part);
        if (part != u"." && part != u".." && !QFileInfo::exists(next)) {
            const QDir dir(done.isEmpty() ? QStringLiteral(".") : done);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name);
            const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return e.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (match == entries.end()) {
                // Nothing matches from here on: keep the rest as asked.
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    next = joinPath(next, parts[j]);
                done = next;
                break;
            }
            next = joinPath(done, *match);
        }
        done = next;
    }
    if (p.endsWith(u'/') && !done.endsWith(u'/'))
        done += u'/';
    return done;
}

QString tempFolder()
{
    QString t = QDir::tempPath();
    if (!t.endsWith(u'/'))
        t += u'/';
    return t;
}

QString vantorConfigFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : toSlashes(xdg);
    return joinPath(base, QStringLiteral("vantor"));
}

QString windowsFolder()
{
    QString win = toSlashes(qEnvironmentVariable("WINDIR"));
    while (win.size() > 1 && win.endsWith(u'/'))
        win.chop(1);
    return win.isEmpty() ? vantorConfigFolder() : win;
}

} // namespace platform
