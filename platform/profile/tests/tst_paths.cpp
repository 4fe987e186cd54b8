#include "platform/profile/Paths.h"
#include "platform/profile/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void separators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("backslashes") << "C:\\HB\\Data\\pc.xmb" << "C:\\HB\\Data\\" << "pc.xmb";
        QTest::newRow("slashes") << "/srv/hb/pc.xmb" << "/srv/hb/" << "pc.xmb";
        QTest::newRow("mixed") << "data\\models/pc.xmb" << "data\\models/" << "pc.xmb";
        QTest::newRow("no folder") << "pc.xmb" << "" << "pc.xmb";
        QTest::newRow("folder only") << "/srv/hb/" << "/srv/hb/" << "";
    }
    void separators()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QCOMPARE(folderPart(path), folder);
        QCOMPARE(fileNamePart(path), name);
        QCOMPARE(joinPath(folder, name), path);
    }

    void joinAddsOneSeparator()
    {
        QCOMPARE(joinPath("/a", "b"), QString("/a/b"));
        QCOMPARE(joinPath("a\\", "b"), QString("a\\b"));
        QCOMPARE(joinPath("", "b"), QString("b"));
        QCOMPARE(toSlashes(".\\vantor.Ini"), QString("./vantor.Ini"));
    }

    void noDrives()
    {
        QCOMPARE(driveOf("C:\\HB\\pc.xmb"), QString());
        QVERIFY(changeDrive("C:"));
    }

    void tempFolderEndsWithSeparator()
    {
        QVERIFY(tempFolder().endsWith(u'/'));
        QCOMPARE(QDir(tempFolder()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    }

    void caseInsensitiveLookup()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Data/Models"));
        QFile f(dir.filePath("Data/Models/PC.xmb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString base = dir.path();
        QCOMPARE(resolveCaseInsensitive(base + "/Data/Models/PC.xmb"), base + "/Data/Models/PC.xmb");
        QCOMPARE(resolveCaseInsensitive(base + "\\DATA\\models\\pc.XMB"), base + "/Data/Models/PC.xmb");
        // A part that matches nothing is kept, so a new file gets the name asked for.
        QCOMPARE(resolveCaseInsensitive(base + "/data/NEW/x.txt"), base + "/Data/NEW/x.txt");
        QCOMPARE(resolveCaseInsensitive(base + "/data/models/"), base + "/Data/Models/");

        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(base));
        QCOMPARE(resolveCaseInsensitive("data\\MODELS\\pc.xmb"), QString("Data/Models/PC.xmb"));
        QCOMPARE(resolveCaseInsensitive("./DATA/Models/pc.xmb"), QString("./Data/Models/PC.xmb"));
        QVERIFY(QDir::setCurrent(old));
    }

    void folders()
    {
        qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
        qunsetenv("WINDIR");
        QCOMPARE(vantorConfigFolder(), QString("/tmp/cfg/vantor"));
        QCOMPARE(windowsFolder(), QString("/tmp/cfg/vantor"));
        QCOMPARE(hbcdIniPath(), QString("/tmp/cfg/vantor/HBCD.INI"));
        qputenv("WINDIR", "/srv/win/");
        QCOMPARE(windowsFolder(), QString("/srv/win"));
        qunsetenv("WINDIR");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(vantorConfigFolder(), QDir::homePath() + "/.config/vantor");
        QCOMPARE(helpIniPath(), QString("./vantor.Ini"));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
