#include "core/model/SettingsFile.h"

#include "core/model/LayoutLoader.h"
#include "core/model/ProgramState.h"
#include "core/model/StartupError.h"
#include "core/model/Text.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/Paths.h"
#include "platform/profile/Profile.h"
#include "platform/profile/Settings.h"

#include <QFileInfo>

namespace core {

namespace {

const QString Paths = QStringLiteral("paths");
const QString Options = QStringLiteral("options");

// A value replaces the setting only when the file gives one that is not empty.
void readPath(const QString& key, QString& target)
{
    const QString value = platform::getProfileString(Paths, key, QString(), settings().IniFile);
    if (value.size() > 0)
        target = value;
}

struct CounterDefault {
    QString* source;
    QString* caption;
    const char* defaultSource;
    const char* defaultCaption;
};

} // namespace

void ReadIniPaths()
{
    settings().IniFile = platform::vantorIniPath();
    // A missing file is no failure: the defaults apply. One that is there but cannot be read is.
    platform::IniDocument document;
    QString error;
    if (QFileInfo::exists(settings().IniFile) && !document.load(settings().IniFile, &error))
        throw StartupError{QStringLiteral("Error ") + NumText(qint64(75)) + QStringLiteral(" has occured in Sub - OpenFile! ")
                               + QStringLiteral("Path/File access error: ") + error,
                           MessageStyle::Critical, QString()};
    readPath(QStringLiteral("modelpath"), settings().ModelFilePath);
    readPath(QStringLiteral("progress icon"), settings().ProgressIconCmd);
    readPath(QStringLiteral("DBPath"), settings().DbPath);
    readPath(QStringLiteral("JNSPath"), settings().JnsPath);
}

QString PathSettingSource(const QString& key)
{
    const QString file = settings().IniFile.isEmpty() ? platform::vantorIniPath() : settings().IniFile;
    const QString where = QStringLiteral("key %1 in section [%2]").arg(key, Paths);
    if (!QFileInfo::exists(platform::resolveCaseInsensitive(file)))
        return QStringLiteral("the settings file %1 does not exist (%2 was looked up)").arg(file, where);
    if (platform::getProfileString(Paths, key, QString(), file).isEmpty())
        return QStringLiteral("the settings file %1 has no value for %2").arg(file, where);
    return QStringLiteral("%1 of the settings file %2").arg(where, file);
}

QString ReadIniSwitch(const QString& key, const QString& defaultValue)
{
    return platform::getProfileString(Options, key, defaultValue, settings().IniFile).left(1);
}

bool IniSwitchOn(const QString& key, const QString& defaultValue)
{
    return ReadIniSwitch(key, defaultValue) == QLatin1String("Y");
}

void ReadIniOptions()
{
    settings().ShowProductMessages = IniSwitchOn(QStringLiteral("ProductMessages"), QStringLiteral("Y"));
    settings().ShowConfigurationMessages = IniSwitchOn(QStringLiteral("ConfigurationMessages"), QStringLiteral("Y"));
    settings().ShowOptionInclMessages = IniSwitchOn(QStringLiteral("OptionInclMessages"), QStringLiteral("Y"));
    settings().AvailableOnTop = IniSwitchOn(QStringLiteral("AvailableItemsOnTop"), QStringLiteral("Y"));
    settings().ProductCounterSource1 = platform::getProfileString(Options, QStringLiteral("ProductCounterName1"), QString(), settings().IniFile);
    settings().ProductCounterSource2 = platform::getProfileString(Options, QStringLiteral("ProductCounterName2"), QString(), settings().IniFile);
    settings().ProductCounterSource3 = platform::getProfileString(Options, QStringLiteral("ProductCounterName3"), QString(), settings().IniFile);

    // A counter that names no model control (letter case counts) falls back to its default.
    const CounterDefault counters[] = {
        {&settings().ProductCounterSource1, &settings().ProductCounterCaption1, "Motherboards_Only", "Motherboards"},
        {&settings().ProductCounterSource2, &settings().ProductCounterCaption2, "Systems", "System solution"},
        {&settings().ProductCounterSource3, &settings().ProductCounterCaption3, "Cases", "Cases"},
    };
    for (const CounterDefault& counter : counters) {
        const qint16 ix = FindModelControl(*counter.source);
        if (ix >= 0) {
            *counter.caption = model().ModelControls[size_t(ix)].Caption;
        } else {
            *counter.source = QString::fromLatin1(counter.defaultSource);
            *counter.caption = QString::fromLatin1(counter.defaultCaption);
        }
    }

    session().InDesignMode = IniSwitchOn(QStringLiteral("DesignMode"), QStringLiteral("N"));
}

QString GetHelpPathFromINI()
{
    return platform::getProfileString(QStringLiteral("Paths"), QStringLiteral("HelpPath"), QString(),
                                      platform::helpIniPath());
}

QString LayoutDbPasswordSetting()
{
    return platform::layoutDbPassword();
}

QString ResolveDataPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    return platform::resolveCaseInsensitive(path);
}

} // namespace core
