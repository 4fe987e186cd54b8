#include "platform/profile/Settings.h"

#include "platform/profile/IniDocument.h"
#include "platform/profile/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {
// The built-in password of the layout database, kept as the default of the setting.
constexpr auto defaultLayoutDbPassword = "kwt946";

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}
} // namespace

QString vantorIniPath()
{
    const QString env = qEnvironmentVariable("VANTOR_INI");
    if (!env.isEmpty())
        return toSlashes(env);
    return joinPath(programFolder(), QStringLiteral("vantor.INI"));
}

QString helpIniPath() { return QStringLiteral("./vantor.Ini"); }

QString hbcdIniPath() { return joinPath(windowsFolder(), QStringLiteral("HBCD.INI")); }

QString layoutDbPassword()
{
    if (qEnvironmentVariableIsSet("VANTOR_DB_PASSWORD"))
        return qEnvironmentVariable("VANTOR_DB_PASSWORD");
    IniDocument ini;
    if (ini.load(resolveCaseInsensitive(vantorIniPath())))
        if (const std::optional<QString> v = ini.value(QStringLiteral("paths"), QStringLiteral("LayoutDbPassword")))
            return *v;
    return QString::fromLatin1(defaultLayoutDbPassword);
}

} // namespace platform
