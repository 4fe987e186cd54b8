#include "platform/profile/IniDocument.h"
#include "platform/profile/Profile.h"
#include "platform/profile/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace platform;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray sample = "; settings of the program\r\n"
                          "[paths]\r\n"
                          "modelpath=C:\\Models\\pc.xmb\r\n"
                          "DBPath = \"/data/UI.MDB\" \r\n"
                          "JNSPath=\r\n"
                          "\r\n"
                          "[Options]\r\n"
                          "ProductMessages=N\r\n"
                          "Count=12abc\r\n"
                          "Negative=-7\r\n"
                          "Word=abc\r\n";

} // namespace

class TestProfile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_ini;

private slots:
    void init()
    {
        m_ini = m_dir.filePath(QStringLiteral("vantor.INI"));
        writeAll(m_ini, sample);
    }

    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "paths" << "modelpath" << "C:\\Models\\pc.xmb";
        QTest::newRow("case of section and key") << "PATHS" << "ModelPath" << "C:\\Models\\pc.xmb";
        QTest::newRow("blanks and quotes removed") << "paths" << "dbpath" << "/data/UI.MDB";
        QTest::newRow("present but empty") << "paths" << "JNSPath" << "";
        QTest::newRow("absent key") << "paths" << "QSPath" << "dflt";
        QTest::newRow("absent section") << "nowhere" << "modelpath" << "dflt";
        QTest::newRow("key of another section") << "options" << "modelpath" << "dflt";
        QTest::newRow("comment is no key") << "paths" << "; settings of the program" << "dflt";
    }
    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(getProfileString(section, key, QStringLiteral("dflt"), m_ini), expected);
    }

    void missingFileGivesDefault()
    {
        QCOMPARE(getProfileString("paths", "modelpath", "d", m_dir.filePath("none.ini")), QString("d"));
        QCOMPARE(getProfileInt("paths", "modelpath", 4, m_dir.filePath("none.ini")), 4);
        QCOMPARE(getProfileString("paths", "modelpath", "d", QString()), QString("d"));
    }

    void readInt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("leading digits") << "Count" << 12;
        QTest::newRow("negative") << "Negative" << -7;
        QTest::newRow("no digits") << "Word" << 0;
        QTest::newRow("absent") << "Missing" << 99;
    }
    void readInt()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        QCOMPARE(getProfileInt("options", key, 99, m_ini), expected);
        QCOMPARE(getProfileInt("paths", "JNSPath", 5, m_ini), 5); // empty value: the default
    }

    void longValueIsReadWhole()
    {
        const QString longPath = QStringLiteral("/srv/") + QString(300, u'x') + QStringLiteral("/model.xmb");
        QVERIFY(writeProfileString("paths", "modelpath", longPath, m_ini));
        QCOMPARE(getProfileString("paths", "modelpath", "", m_ini), longPath);
    }

    void fileNameWithOtherCaseAndBackslashes()
    {
        const QString asked = m_dir.path() + QStringLiteral("\\VANTOR.ini");
        QCOMPARE(getProfileString("options", "ProductMessages", "Y", asked), QString("N"));
        QVERIFY(writeProfileString("options", "ProductMessages", "Y", asked));
        QCOMPARE(getProfileString("options", "ProductMessages", "", m_ini), QString("Y"));
        QVERIFY(!QFile::exists(m_dir.filePath("VANTOR.ini")));
    }

    void writeInPlaceKeepsEveryOtherByte()
    {
        QVERIFY(writeProfileString("PATHS", "dbpath", "/other/UI.MDB", m_ini));
        QByteArray expected = sample;
        expected.replace("DBPath = \"/data/UI.MDB\" \r\n", "DBPath = /other/UI.MDB\r\n");
        QCOMPARE(readAll(m_ini), expected);
    }

    void writeNewKeyAtEndOfItsSection()
    {
        QVERIFY(writeProfileString("paths", "QSPath", "/q", m_ini));
        QVERIFY(writeProfileString("options", "DesignMode", "Y", m_ini));
        QByteArray expected = sample;
        expected.replace("JNSPath=\r\n", "JNSPath=\r\nQSPath=/q\r\n");
        expected += "DesignMode=Y\r\n";
        QCOMPARE(readAll(m_ini), expected);
    }

    void writeNewSectionAtEndOfFile()
    {
        QVERIFY(writeProfileString("Settings", "Catalogdatapath", "/cat", m_ini));
        QCOMPARE(readAll(m_ini), sample + "\r\n[Settings]\r\nCatalogdatapath=/cat\r\n");
        QCOMPARE(getProfileString("settings", "catalogdatapath", "", m_ini), QString("/cat"));
    }

    void newFileUsesCrLf()
    {
        const QString file = m_dir.filePath("new.ini");
        QVERIFY(writeProfileString("options", "AvailableItemsOnTop", "N", file));
        QVERIFY(writeProfileString("options", "ConfigurationMessages", "Y", file));
        QCOMPARE(readAll(file), QByteArray("[options]\r\nAvailableItemsOnTop=N\r\nConfigurationMessages=Y\r\n"));
    }

    void lineFeedFileKeepsLineFeeds()
    {
        const QString file = m_dir.filePath("lf.ini");
        writeAll(file, "[a]\nx=1\n[b]\ny=2");
        QVERIFY(writeProfileString("a", "z", "3", file));
        QVERIFY(writeProfileString("b", "y", "4", file));
        QCOMPARE(readAll(file), QByteArray("[a]\nx=1\nz=3\n[b]\ny=4"));
        QVERIFY(writeProfileString("b", "w", "5", file));
        QCOMPARE(readAll(file), QByteArray("[a]\nx=1\nz=3\n[b]\ny=4\nw=5\n"));
    }

    void singleByteTextSurvivesAWrite()
    {
        const QString file = m_dir.filePath("latin.ini");
        writeAll(file, "[a]\r\nname=Caf\xe9\r\nx=1\r\n");
        QCOMPARE(getProfileString("a", "name", "", file), QString::fromUtf8("Caf\u00e9"));
        QVERIFY(writeProfileString("a", "x", "2", file));
        QCOMPARE(readAll(file), QByteArray("[a]\r\nname=Caf\xe9\r\nx=2\r\n"));
    }

    void singleByteFileRefusesTextItCannotHold()
    {
        const QString file = m_dir.filePath("latin.ini");
        const QByteArray before = "[a]\r\nname=Caf\xe9\r\nx=1\r\n";
        writeAll(file, before);
        QVERIFY(!writeProfileString("a", "x", QString::fromUtf8("5 \u20ac"), file));
        QVERIFY(!writeProfileString(QString::fromUtf8("\u0141odz"), "x", "1", file));
        QCOMPARE(readAll(file), before);
    }

    void valueThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "paths" << "modelpath" << "a\r\n[evil]";
        QTest::newRow("empty key") << "paths" << "" << "v";
        QTest::newRow("= in key") << "paths" << "a=b" << "v";
        QTest::newRow("] in section") << "pa]ths" << "k" << "v";
    }
    void valueThatCannotBeStoredIsRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(!writeProfileString(section, key, value, m_ini));
        QCOMPARE(readAll(m_ini), sample);
    }

    void failedWriteLeavesOldFile()
    {
        // A file size limit makes the temporary file's write fail half-way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = writeProfileString("paths", "modelpath", QString(500, u'x'), m_ini);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!written);
        QCOMPARE(readAll(m_ini), sample);
        QCOMPARE(QDir(m_dir.path()).entryList({"vantor.INI*"}, QDir::Files | QDir::Hidden), QStringList{"vantor.INI"});
    }

    void documentRemovesKeysAndSections()
    {
        IniDocument doc = IniDocument::fromBytes(sample);
        QCOMPARE(doc.sections(), (QStringList{"paths", "Options"}));
        QCOMPARE(doc.keys("options"), (QStringList{"ProductMessages", "Count", "Negative", "Word"}));
        QVERIFY(doc.removeKey("OPTIONS", "count"));
        QVERIFY(!doc.removeKey("options", "count"));
        QVERIFY(doc.removeSection("Paths"));
        QVERIFY(!doc.hasSection("paths"));
        QCOMPARE(doc.toBytes(),
                 QByteArray("; settings of the program\r\n[Options]\r\nProductMessages=N\r\nNegative=-7\r\nWord=abc\r\n"));
    }

    void layoutDbPasswordSetting()
    {
        qputenv("VANTOR_INI", m_ini.toUtf8());
        qunsetenv("VANTOR_DB_PASSWORD");
        QCOMPARE(vantorIniPath(), m_ini);
        QCOMPARE(layoutDbPassword(), QString("kwt946"));
        QVERIFY(writeProfileString("paths", "LayoutDbPassword", "fromIni", m_ini));
        QCOMPARE(layoutDbPassword(), QString("fromIni"));
        QVERIFY(writeProfileString("paths", "LayoutDbPassword", "", m_ini));
        QCOMPARE(layoutDbPassword(), QString()); // present and empty: a plain database
        qputenv("VANTOR_DB_PASSWORD", "fromEnv");
        QCOMPARE(layoutDbPassword(), QString("fromEnv"));
        qunsetenv("VANTOR_DB_PASSWORD");
        qunsetenv("VANTOR_INI");
        QCOMPARE(vantorIniPath(), QCoreApplication::applicationDirPath() + "/vantor.INI");
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
