#include "demo/memconfig/MemConfigWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestMemConfig : public QObject {
    Q_OBJECT
private slots:
    void readsPartNumber_data();
    void readsPartNumber();
    void showsPartNumber();
};

void TestMemConfig::readsPartNumber_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("system line") << QByteArray("500010\r\n") << "500010";
    QTest::newRow("no line end") << QByteArray("5000123") << "5000123";
    QTest::newRow("not a number") << QByteArray("none\r\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestMemConfig::readsPartNumber()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("SYSTEM.TXT");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(MemConfigWindow::readPartNumber(path), expected);
    QVERIFY(MemConfigWindow::readPartNumber(tmp.filePath("missing.txt")).isEmpty());
}

void TestMemConfig::showsPartNumber()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("SYSTEM.TXT");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("500050\r\n");
    f.close();
    MemConfigWindow w(path, "Norrland Memory");
    QCOMPARE(w.partNumber(), QString("500050"));
    QVERIFY(w.statusText().contains("500050"));
    QVERIFY(w.windowTitle().startsWith("Norrland Memory"));
    MemConfigWindow none(tmp.filePath("nothing.txt"), QString());
    QVERIFY(none.partNumber().isEmpty());
    QVERIFY(none.statusText().startsWith("No system is selected."));
    if (!qEnvironmentVariableIsEmpty("VANTOR_SCREENSHOTS")) {
        w.show();
        w.grab().save(QDir(qEnvironmentVariable("VANTOR_SCREENSHOTS")).filePath("memconfig.png"));
    }
}

QTEST_MAIN(TestMemConfig)
#include "tst_memconfig.moc"
