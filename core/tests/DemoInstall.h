#pragma once

#include <QString>
#include <QTemporaryDir>

// The demo installation written into a temporary folder for a test, with the program's INI file
// pointed at it and the current folder in it (where the help INI lies). The loading display is
// not started unless a test names a command for it.
class DemoInstall {
public:
    DemoInstall();
    ~DemoInstall();
    DemoInstall(const DemoInstall&) = delete;
    DemoInstall& operator=(const DemoInstall&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString iniFile() const { return path(QStringLiteral("vantor.INI")); }
    QString dbPath() const { return path(QStringLiteral("UI.MDB")); }
    QString modelPath() const { return path(QStringLiteral("model/demo.xmb")); }
    QString password() const { return m_password; }

    // Writes a value into the installation's vantor.INI.
    bool setIni(const QString& section, const QString& key, const QString& value);
    // A copy of the layout database in the installation, used from now on; edit it with `sql`
    // (statements separated by ";").
    bool useDatabaseCopy(const QString& name, const QString& sql);

    static QString binDir();

private:
    QTemporaryDir m_dir;
    QString m_error;
    QString m_password;
    QString m_previousDir;
};
