#include "DemoInstall.h"

#include "demo/Demo.h"
#include "platform/database/Database.h"
#include "platform/profile/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

DemoInstall::DemoInstall() : m_previousDir(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!demo::writeDemo(m_dir.path(), 0, binDir(), &m_error)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the demo installation was not written");
        return;
    }
    qputenv("VANTOR_INI", QFile::encodeName(iniFile()));
    qunsetenv("VANTOR_DB_PASSWORD");
    m_password = demo::demoDbPassword(m_dir.path());
    setIni(QStringLiteral("paths"), QStringLiteral("progress icon"), QString());
    QDir::setCurrent(m_dir.path());
}

DemoInstall::~DemoInstall()
{
    QDir::setCurrent(m_previousDir);
    qunsetenv("VANTOR_INI");
}

QString DemoInstall::binDir()
{
    const QString dir = qEnvironmentVariable("VANTOR_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

bool DemoInstall::setIni(const QString& section, const QString& key, const QString& value)
{
    return platform::writeProfileString(section, key, value, iniFile());
}

bool DemoInstall::useDatabaseCopy(const QString& name, const QString& sql)
{
    const QString copy = path(name);
    QFile::remove(copy);
    if (!QFile::copy(dbPath(), copy))
        return false;
    {
        auto db = platform::Database::open(copy, platform::OpenMode::ReadWrite, m_password, &m_error);
        if (!db)
            return false;
        if (!sql.isEmpty()) {
            const platform::ExecResult result = db->executeScript(sql);
            if (!result.ok) {
                m_error = result.error;
                return false;
            }
        }
    }
    return setIni(QStringLiteral("paths"), QStringLiteral("DBPath"), copy);
}
