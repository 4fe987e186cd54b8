#include "platform/database/Database.h"
#include "platform/database/DatabaseKey.h"
#include "platform/database/DatabaseTestHooks.h"

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

const QString Password = QStringLiteral("kwt946");

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

    // A small layout-like database: WINDOW with three rows, in the order given.
    std::unique_ptr<Database> makeDb(const QString& password = Password)
    {
        QString error;
        auto db = Database::create(m_path, password, &error);
        if (!db) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        const ExecResult r = db->createTable(QStringLiteral("WINDOW"),
                                             {{QStringLiteral("WINDOW_NAME"), FieldType::Text},
                                              {QStringLiteral("WINDOW_IX"), FieldType::Integer},
                                              {QStringLiteral("WINDOW_PARENT"), FieldType::Integer},
                                              {QStringLiteral("SCALE"), FieldType::Double},
                                              {QStringLiteral("UPDATED"), FieldType::DateTime}});
        if (!r)
            qWarning("%s", qPrintable(r.error));
        const ExecResult ins = db->insertRows(
            QStringLiteral("WINDOW"), {},
            {{QStringLiteral("System_Criteria"), 0, -1, 1.5, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0))},
             {QStringLiteral("Memory"), 1, 0, 2.25, QVariant()},
             {QStringLiteral("Orphan"), 2, QVariant(), QVariant(), QVariant()}});
        if (!ins)
            qWarning("%s", qPrintable(ins.error));
        return db;
    }

    QStringList windowNames(Database& db)
    {
        Recordset r = db.openTable(QStringLiteral("WINDOW"));
        QStringList names;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            names << r.value(QStringLiteral("WINDOW_NAME")).toString();
        return names;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("UI.MDB"));
        QFile::remove(m_path);
        QFile::remove(Database::compactWorkPath(m_path));
        setCompactFaultHook({});
    }

    void opensWithRightPasswordOnly()
    {
        makeDb().reset();
        // The file is really encrypted: neither the header nor the data shows.
        const QByteArray raw = fileBytes(m_path);
        QVERIFY(!raw.startsWith("SQLite format 3"));
        QVERIFY(!raw.contains("System_Criteria"));

        QString error;
        auto db = Database::open(m_path, OpenMode::ReadOnly, Password, &error);
        QVERIFY2(db, qPrintable(error));
        QVERIFY(db->isEncrypted());
        QCOMPARE(windowNames(*db), QStringList({"System_Criteria", "Memory", "Orphan"}));
        db.reset();

        for (const QString& wrong : {QString(), QStringLiteral("kwt947")}) {
            error.clear();
            QVERIFY(!Database::open(m_path, OpenMode::ReadOnly, wrong, &error));
            QVERIFY2(error.contains(m_path), qPrintable(error));
            QVERIFY(!error.contains(Password));
            QVERIFY(wrong.isEmpty() || !error.contains(wrong));
        }
    }

    // The key worked out for the library is the library's own: PBKDF2 with HMAC-SHA1 as the
    // cryptography library computes it, and a database made with the password opens with it alone.
    void passwordsOfEveryKindOpen_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("short") << Password;
        QTest::newRow("one character") << QStringLiteral("k");
        QTest::newRow("longer than a digest block") << QString(100, u'p') + QStringLiteral("!");
        QTest::newRow("not ASCII") << QStringLiteral("Kennwort-\u00e4\u00f6\u00fc-\u20ac");
    }

    void passwordsOfEveryKindOpen()
    {
        QFETCH(QString, password);
        const QByteArray utf8 = password.toUtf8();
        for (const QByteArray& salt : {QByteArray(16, '\0'), QByteArray::fromHex("00112233445566778899aabbccddeeff")}) {
            for (const int rounds : {1, 2, 64000}) {
                unsigned char expected[32];
                QVERIFY(PKCS5_PBKDF2_HMAC_SHA1(utf8.constData(), int(utf8.size()),
                                               reinterpret_cast<const unsigned char*>(salt.constData()),
                                               int(salt.size()), rounds, sizeof expected, expected));
                const QByteArray hex = QByteArray(reinterpret_cast<const char*>(expected), sizeof expected).toHex().toUpper();
                QCOMPARE(derivedDatabaseKey(utf8, salt, rounds), "x'" + hex + "'");
            }
        }
        QVERIFY(derivedDatabaseKey(utf8, QByteArray(15, 'a'), 64000).isEmpty());

        makeDb(password).reset();
        QString error;
        auto db = Database::open(m_path, OpenMode::ReadOnly, password, &error);
        QVERIFY2(db, qPrintable(error));
        QCOMPARE(windowNames(*db), QStringList({"System_Criteria", "Memory", "Orphan"}));
        db.reset();
        QVERIFY(!Database::open(m_path, OpenMode::ReadOnly, password + u'x', &error));
        QVERIFY2(error.contains(QStringLiteral("password is not valid")), qPrintable(error));
    }

    void plainFileOpensWithAnyPassword()
    {
        makeDb(QString()).reset();
        QVERIFY(fileBytes(m_path).startsWith("SQLite format 3"));
        for (const QString& pw : {QString(), Password}) {
            QString error;
            auto db = Database::open(m_path, OpenMode::ReadWrite, pw, &error);
            QVERIFY2(db, qPrintable(error));
            QVERIFY(!db->isEncrypted());
            QCOMPARE(windowNames(*db).size(), 3);
        }
    }

    void badFilesGiveErrorNamingFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("text") << QByteArray(4096, 'x') << true;
        QTest::newRow("short") << QByteArray("hello\n") << true;
    }

    void badFilesGiveErrorNamingFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        if (exists) {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        for (const QString& pw : {QString(), Password}) {
            QString error;
            QVERIFY(!Database::open(m_path, OpenMode::ReadWrite, pw, &error));
            QVERIFY2(error.contains(m_path), qPrintable(error));
            QVERIFY(pw.isEmpty() || !error.contains(pw));
        }
        // A failed open never creates or changes the file.
        QCOMPARE(QFile::exists(m_path), exists);
        if (exists)
            QCOMPARE(fileBytes(m_path), content);
    }

    void createRefusesExistingFile()
    {
        makeDb().reset();
        const QByteArray before = fileHash(m_path);
        QString error;
        QVERIFY(!Database::create(m_path, Password, &error));
        QVERIFY(error.contains(m_path));
        QCOMPARE(fileHash(m_path), before);
    }

    void readOnlyRefusesWrites()
    {
        makeDb().reset();
        const QByteArray before = fileHash(m_path);
        auto db = Database::open(m_path, OpenMode::ReadOnly, Password);
        QVERIFY(db);
        QVERIFY(db->isReadOnly());
        QVERIFY(!db->execute(QStringLiteral("DELETE FROM WINDOW")));
        QVERIFY(!db->insertRow(QStringLiteral("WINDOW"), {"x", 9, -1, 0.0, QVariant()}));
        QVERIFY(!db->executeScript(QStringLiteral("UPDATE WINDOW SET WINDOW_IX = 5; DELETE FROM WINDOW")));
        QVERIFY(!db->createTable(QStringLiteral("T"), {{QStringLiteral("A"), FieldType::Text}}));
        QVERIFY(!db->saveQuery(QStringLiteral("Q"), QStringLiteral("SELECT 1")));
        QVERIFY(!db->query(QStringLiteral("DELETE FROM WINDOW")).isValid());
        QVERIFY(!db->prepare(QStringLiteral("INSERT INTO WINDOW (WINDOW_IX) VALUES (?)")));
        const ExecResult r = db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = ?"), {"y"});
        QVERIFY(r.error.contains(QStringLiteral("read-only")));
        QCOMPARE(windowNames(*db).size(), 3);
        db.reset();
        QCOMPARE(fileHash(m_path), before);
    }

    void quotedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("double quote") << QStringLiteral("14\" monitor");
        QTest::newRow("apostrophe") << QStringLiteral("Bob's \"best\" PC");
        QTest::newRow("sql") << QStringLiteral("x'); DROP TABLE WINDOW; --");
        QTest::newRow("unicode") << QStringLiteral("M\u00fcller \u20ac 12");
        QTest::newRow("empty") << QString();
    }

    void quotedTextRoundTrips()
    {
        QFETCH(QString, text);
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = ? WHERE WINDOW_IX = ?"), {text, 1}));
        QVERIFY(db->insertRow(QStringLiteral("WINDOW"), {text, 7}, {"WINDOW_NAME", "WINDOW_IX"}));
        Recordset r = db->query(QStringLiteral("SELECT WINDOW_IX FROM WINDOW WHERE WINDOW_NAME = ? ORDER BY WINDOW_IX"),
                                {text});
        QCOMPARE(r.recordCount(), 2);
        QCOMPARE(r.valueAt(0, 0).toInt(), 1);
        QCOMPARE(r.valueAt(1, 0).toInt(), 7);
        r = db->query(QStringLiteral("SELECT WINDOW_NAME FROM WINDOW WHERE WINDOW_IX = 7"));
        QCOMPARE(r.value(0).toString(), text);
        // An empty text is a text, not Null.
        QVERIFY(r.value(0).isValid());
        QCOMPARE(windowNames(*db).size(), 4);
    }

    void quotedIdentifiers()
    {
        QCOMPARE(Database::quoteIdentifier(QStringLiteral("WINDOW")), QStringLiteral("\"WINDOW\""));
        QCOMPARE(Database::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        auto db = makeDb();
        QVERIFY(db);
        const QString odd = QStringLiteral("Memory \"MA\"; DROP TABLE WINDOW");
        QVERIFY(db->createTable(odd, {{QStringLiteral("Item_index"), FieldType::Integer},
                                      {QStringLiteral("say \"hi\""), FieldType::Text}}));
        QVERIFY(db->tableExists(odd));
        QVERIFY(db->insertRow(odd, {1, "x"}));
        QVERIFY(db->insertRow(odd, {2, "y"}, {"Item_index", "say \"hi\""}));
        Recordset r = db->openTable(odd);
        QCOMPARE(r.recordCount(), 2);
        QCOMPARE(r.fieldNames(), QStringList({"Item_index", "say \"hi\""}));
        QCOMPARE(r.valueAt(1, 1).toString(), QStringLiteral("y"));
        QVERIFY(db->tableExists(QStringLiteral("WINDOW")));
        QVERIFY(db->dropTable(odd));
        QVERIFY(!db->tableExists(odd));
    }

    void identifierNotInSchemaRefused()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->createTable(QStringLiteral("Memory"), {{QStringLiteral("Item_index"), FieldType::Integer},
                                                           {QStringLiteral("Description"), FieldType::Text}}));
        QString error;
        QVERIFY(!db->checkTable(QStringLiteral("Nope"), &error));
        QVERIFY(error.contains(QStringLiteral("Nope")));
        QVERIFY(error.contains(m_path));
        // Names are exact: letter case counts.
        QVERIFY(db->tableExists(QStringLiteral("Memory")));
        QVERIFY(!db->tableExists(QStringLiteral("memory")));
        QVERIFY(!db->checkColumn(QStringLiteral("Memory"), QStringLiteral("description"), &error));
        QVERIFY(error.contains(QStringLiteral("description")));
        QVERIFY(db->checkColumn(QStringLiteral("Memory"), QStringLiteral("Description")));

        const Recordset missing = db->openTable(QStringLiteral("WINDOW; DROP TABLE WINDOW"));
        QVERIFY(!missing.isValid());
        QVERIFY(missing.error().contains(QStringLiteral("is not in the database")));
        QVERIFY(!db->insertRow(QStringLiteral("Nope"), {1}));
        QVERIFY(!db->insertRow(QStringLiteral("Memory"), {1}, {QStringLiteral("Item_index"), QStringLiteral("sName")}));
        QVERIFY(!db->insertRows(QStringLiteral("Memory"), {QStringLiteral("Item_index) VALUES (1); --")}, {{1}}));
        QVERIFY(!db->dropTable(QStringLiteral("memory")));
        QVERIFY(db->tableExists(QStringLiteral("WINDOW")));
        QCOMPARE(db->query(QStringLiteral("SELECT * FROM Memory")).recordCount(), 0);

        // A recordset looks fields up exactly too.
        const Recordset r = db->openTable(QStringLiteral("Memory"));
        QCOMPARE(r.fieldIndex(QStringLiteral("Description")), 1);
        QCOMPARE(r.fieldIndex(QStringLiteral("description")), -1);
    }

    void oneStatementOnly()
    {
        auto db = makeDb();
        QVERIFY(db);
        const ExecResult r = db->execute(QStringLiteral("SELECT 1; DROP TABLE WINDOW"));
        QVERIFY(!r);
        QVERIFY(!db->query(QStringLiteral("SELECT * FROM WINDOW; DELETE FROM WINDOW")).isValid());
        QVERIFY(db->tableExists(QStringLiteral("WINDOW")));
        QCOMPARE(windowNames(*db).size(), 3);
        // Trailing blanks, a semicolon and comments are fine.
        QVERIFY(db->execute(QStringLiteral("UPDATE WINDOW SET SCALE = 1 ; -- all\n")));
        QVERIFY(!db->execute(QStringLiteral("   ")));
    }

    void parameterCountMustMatch()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(!db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = ? WHERE WINDOW_IX = ?"), {"x"}));
        QVERIFY(!db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = ?"), {"x", 1}));
        const ExecResult r = db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = ?"), {QVariant(QPoint(1, 2))});
        QVERIFY(!r);
        QVERIFY(r.error.contains(QStringLiteral("QPoint")));
        QCOMPARE(windowNames(*db), QStringList({"System_Criteria", "Memory", "Orphan"}));
    }

    void nullReadBack()
    {
        auto db = makeDb();
        QVERIFY(db);
        Recordset r = db->query(QStringLiteral("SELECT * FROM WINDOW ORDER BY WINDOW_IX"));
        QVERIFY(r.moveTo(2));
        QVERIFY(r.isNull(QStringLiteral("WINDOW_PARENT")));
        QVERIFY(!r.value(QStringLiteral("WINDOW_PARENT")).isValid());
        QVERIFY(r.isNull(3));
        QVERIFY(r.moveTo(1));
        QVERIFY(!r.isNull(QStringLiteral("WINDOW_PARENT")));
        QCOMPARE(r.value(QStringLiteral("WINDOW_PARENT")).toInt(), 0);  // 0 is a value, not Null
        QVERIFY(r.isNull(QStringLiteral("UPDATED")));

        // Binding an invalid QVariant stores NULL.
        QVERIFY(db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_PARENT = ? WHERE WINDOW_IX = 0"), {QVariant()}));
        QCOMPARE(db->query(QStringLiteral("SELECT count(*) FROM WINDOW WHERE WINDOW_PARENT IS NULL")).value(0).toInt(), 2);
    }

    void readsByOrdinalAndName()
    {
        auto db = makeDb();
        QVERIFY(db);
        Recordset r = db->query(QStringLiteral("SELECT * FROM WINDOW ORDER BY WINDOW_IX"));
        QVERIFY(r.isValid());
        QCOMPARE(r.recordCount(), 3);
        QCOMPARE(r.fieldCount(), 5);
        QCOMPARE(r.fieldNames(),
                 QStringList({"WINDOW_NAME", "WINDOW_IX", "WINDOW_PARENT", "SCALE", "UPDATED"}));
        QCOMPARE(r.fieldName(1), QStringLiteral("WINDOW_IX"));
        QCOMPARE(r.fieldType(0), FieldType::Text);
        QCOMPARE(r.fieldType(1), FieldType::Integer);
        QCOMPARE(r.fieldType(3), FieldType::Double);
        QCOMPARE(r.fieldType(4), FieldType::DateTime);

        QVERIFY(!r.bof());
        QVERIFY(!r.eof());
        QCOMPARE(r.position(), 0);
        QCOMPARE(r.value(0).toString(), QStringLiteral("System_Criteria"));
        QCOMPARE(r.value(QStringLiteral("WINDOW_NAME")), r.value(0));
        QCOMPARE(r.value(1).typeId(), int(QMetaType::LongLong));
        QCOMPARE(r.value(QStringLiteral("WINDOW_PARENT")).toInt(), -1);
        QCOMPARE(r.value(3).toDouble(), 1.5);
        QCOMPARE(r.value(4).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0)));
        QVERIFY(!r.value(QStringLiteral("NO_SUCH")).isValid());
        QVERIFY(!r.hasField(QStringLiteral("NO_SUCH")));
        QVERIFY(!r.value(99).isValid());

        r.moveNext();
        QCOMPARE(r.value(QStringLiteral("WINDOW_NAME")).toString(), QStringLiteral("Memory"));
        r.moveLast();
        QCOMPARE(r.value(0).toString(), QStringLiteral("Orphan"));
        r.moveNext();
        QVERIFY(r.eof());
        QVERIFY(!r.hasCurrent());
        QVERIFY(!r.value(0).isValid());
        r.moveNext();  // stays at EOF
        QCOMPARE(r.position(), 3);
        r.movePrevious();
        QCOMPARE(r.value(0).toString(), QStringLiteral("Orphan"));
        r.moveFirst();
        r.movePrevious();
        QVERIFY(r.bof());
        QVERIFY(!r.moveTo(3));
        QVERIFY(r.bof());
        QCOMPARE(r.valueAt(1, 1).toInt(), 1);

        // Copies keep their own position.
        Recordset copy = r;
        copy.moveLast();
        QVERIFY(r.bof());
        QCOMPARE(copy.position(), 2);

        const Recordset empty = db->query(QStringLiteral("SELECT * FROM WINDOW WHERE WINDOW_IX > 100"));
        QVERIFY(empty.isValid());
        QCOMPARE(empty.recordCount(), 0);
        QVERIFY(empty.bof() && empty.eof());
        QCOMPARE(empty.fieldCount(), 5);

        // An expression column is typed by its values.
        const Recordset expr = db->query(QStringLiteral("SELECT max(SCALE), count(*) FROM WINDOW"));
        QCOMPARE(expr.fieldType(0), FieldType::Double);
        QCOMPARE(expr.fieldType(1), FieldType::Integer);
    }

    void valueTypesBind()
    {
        auto db = makeDb();
        QVERIFY(db);
        const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58));
        QVERIFY(db->insertRow(QStringLiteral("WINDOW"), {QStringLiteral("T"), true, qlonglong(1) << 40, 3.0f, stamp}));
        Recordset r = db->query(QStringLiteral("SELECT * FROM WINDOW WHERE UPDATED = ?"), {stamp});
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.value(1).toInt(), 1);
        QCOMPARE(r.value(2).toLongLong(), qlonglong(1) << 40);
        QCOMPARE(r.value(3).toDouble(), 3.0);
        QCOMPARE(r.value(4).toDateTime(), stamp);
        r = db->query(QStringLiteral("SELECT typeof(UPDATED), UPDATED || '' FROM WINDOW WHERE WINDOW_NAME = 'T'"));
        QCOMPARE(r.value(0).toString(), QStringLiteral("text"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("2023-12-31T23:59:58"));
    }

    void storedOrderIsRowidOrder()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 0")));
        QVERIFY(db->insertRow(QStringLiteral("WINDOW"), {"Alpha", 0}, {"WINDOW_NAME", "WINDOW_IX"}));
        QCOMPARE(windowNames(*db), QStringList({"Memory", "Orphan", "Alpha"}));
        db.reset();
        QVERIFY(Database::compact(m_path, Password));
        db = Database::open(m_path, OpenMode::ReadOnly, Password);
        QVERIFY(db);
        QCOMPARE(windowNames(*db), QStringList({"Memory", "Orphan", "Alpha"}));
    }

    void schemaListing()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->createTable(QStringLiteral("Systems"), {{QStringLiteral("Item_index"), FieldType::Integer},
                                                            {QStringLiteral("sName"), FieldType::Integer},
                                                            {QStringLiteral("Your_Cost"), FieldType::Double},
                                                            {QStringLiteral("description"), FieldType::Text}}));
        QCOMPARE(db->tables(), QStringList({"MSysQueryDefs", "WINDOW", "Systems"}));
        const QList<ColumnInfo> cols = db->columns(QStringLiteral("Systems"));
        QCOMPARE(cols.size(), 4);
        QCOMPARE(cols.at(0).name, QStringLiteral("Item_index"));
        QCOMPARE(cols.at(0).declaredType, QStringLiteral("INTEGER"));
        QCOMPARE(cols.at(2).type, FieldType::Double);
        QCOMPARE(cols.at(3).type, FieldType::Text);
        QVERIFY(db->columns(QStringLiteral("systems")).isEmpty());

        QVERIFY(Database::isSystemTable(QStringLiteral("MSysQueryDefs")));
        QVERIFY(Database::isSystemTable(QStringLiteral("MSysObjects")));
        QVERIFY(!Database::isSystemTable(QStringLiteral("Systems")));
        QVERIFY(!Database::isSystemTable(QStringLiteral("WINDOW")));
        QVERIFY(!db->dropTable(QStringLiteral("MSysQueryDefs")));
        QVERIFY(db->tableExists(QStringLiteral("MSysQueryDefs")));
        QVERIFY(!db->createTable(QStringLiteral("Systems"), {{QStringLiteral("x"), FieldType::Text}}));
        QVERIFY(!db->createTable(QStringLiteral(""), {{QStringLiteral("x"), FieldType::Text}}));
        QVERIFY(!db->createTable(QStringLiteral("E"), {}));
    }

    void transactionRollsBackUnlessCommitted()
    {
        auto db = makeDb();
        QVERIFY(db);
        {
            Transaction t(*db);
            QVERIFY(t.isActive());
            QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW")));
            QVERIFY(db->createTable(QStringLiteral("Scratch"), {{QStringLiteral("A"), FieldType::Text}}));
        }
        QCOMPARE(windowNames(*db).size(), 3);
        QVERIFY(!db->tableExists(QStringLiteral("Scratch")));

        {
            Transaction outer(*db);
            QVERIFY(db->execute(QStringLiteral("UPDATE WINDOW SET WINDOW_NAME = 'x' WHERE WINDOW_IX = 0")));
            {
                Transaction inner(*db);
                QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 1")));
                QVERIFY(inner.commit());
            }
            {
                Transaction inner(*db);
                QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 2")));
            }
            QCOMPARE(windowNames(*db), QStringList({"x", "Orphan"}));
            outer.rollback();
        }
        QCOMPARE(windowNames(*db), QStringList({"System_Criteria", "Memory", "Orphan"}));

        {
            Transaction t(*db);
            QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 2")));
            QVERIFY(t.commit());
        }
        QCOMPARE(windowNames(*db).size(), 2);

        QVERIFY(db->begin());
        QVERIFY(db->inTransaction());
        QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW")));
        QVERIFY(db->rollback());
        QVERIFY(!db->inTransaction());
        QCOMPARE(windowNames(*db).size(), 2);
    }

    void failedBulkInsertLeavesTableAsItWas()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE Cases (Item_index INTEGER NOT NULL, sName TEXT)")));
        QVERIFY(db->insertRows(QStringLiteral("Cases"), {}, {{1, "A"}, {2, "B"}}));
        const ExecResult r = db->insertRows(QStringLiteral("Cases"), {}, {{3, "C"}, {4, "D"}, {QVariant(), "E"}, {6, "F"}});
        QVERIFY(!r);
        QVERIFY2(r.error.startsWith(QStringLiteral("Row 3")), qPrintable(r.error));
        Recordset t = db->openTable(QStringLiteral("Cases"));
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.valueAt(1, 1).toString(), QStringLiteral("B"));

        QVector<QVariantList> many;
        for (int i = 0; i < 5000; ++i)
            many.append({i + 10, QStringLiteral("P%1").arg(i)});
        const ExecResult ok = db->insertRows(QStringLiteral("Cases"), {"Item_index", "sName"}, many);
        QVERIFY2(ok, qPrintable(ok.error));
        QCOMPARE(ok.rowsChanged, 5000);
        QCOMPARE(db->openTable(QStringLiteral("Cases")).recordCount(), 5002);
    }

    void executeReportsChangesAndRowid()
    {
        auto db = makeDb();
        QVERIFY(db);
        ExecResult r = db->execute(QStringLiteral("UPDATE WINDOW SET SCALE = 0 WHERE WINDOW_IX >= ?"), {1});
        QVERIFY(r);
        QCOMPARE(r.rowsChanged, 2);
        QCOMPARE(db->rowsChanged(), 2);
        r = db->execute(QStringLiteral("INSERT INTO WINDOW (WINDOW_NAME) VALUES (?)"), {"N"});
        QCOMPARE(r.rowsChanged, 1);
        QCOMPARE(r.lastInsertId, 4);
        QCOMPARE(db->lastInsertRowId(), 4);
        r = db->execute(QStringLiteral("CREATE TABLE Z (A TEXT)"));
        QCOMPARE(r.rowsChanged, 0);

        QString error;
        auto stmt = db->prepare(QStringLiteral("SELECT WINDOW_NAME FROM WINDOW WHERE WINDOW_IX = ?"), &error);
        QVERIFY2(stmt, qPrintable(error));
        QCOMPARE(stmt->query({0}).value(0).toString(), QStringLiteral("System_Criteria"));
        QCOMPARE(stmt->query({1}).value(0).toString(), QStringLiteral("Memory"));
        QCOMPARE(stmt->query({9}).recordCount(), 0);
    }

    void sortedSnapshot()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->insertRows(QStringLiteral("WINDOW"), {"WINDOW_NAME", "SCALE"},
                               {{"beta", 10.0}, {"Alpha", 1.5}, {"gamma", 0.5}}));
        const Recordset all = db->openTable(QStringLiteral("WINDOW"));
        Recordset byName = all.sorted(QStringLiteral("WINDOW_NAME"), Qt::AscendingOrder);
        QCOMPARE(byName.position(), 0);
        QStringList names;
        for (; !byName.eof(); byName.moveNext())
            names << byName.value(0).toString();
        QCOMPARE(names, QStringList({"Alpha", "beta", "gamma", "Memory", "Orphan", "System_Criteria"}));

        const Recordset byScale = all.sorted(QStringLiteral("SCALE"), Qt::DescendingOrder);
        QCOMPARE(byScale.valueAt(0, 0).toString(), QStringLiteral("beta"));
        QCOMPARE(byScale.valueAt(3, 0).toString(), QStringLiteral("Alpha"));  // 1.5 keeps stored order
        QCOMPARE(byScale.valueAt(5, 0).toString(), QStringLiteral("Orphan"));  // Null last when descending
        QCOMPARE(all.sorted(QStringLiteral("SCALE"), Qt::AscendingOrder).valueAt(0, 0).toString(),
                 QStringLiteral("Orphan"));
        QVERIFY(!all.sorted(QStringLiteral("scale"), Qt::AscendingOrder).isValid());
        QCOMPARE(all.valueAt(0, 0).toString(), QStringLiteral("System_Criteria"));  // source unchanged
    }

    void savedQueryRunByName()
    {
        auto db = makeDb();
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE PRODUCTS (PARTNUM TEXT, PRICE DOUBLE, ONHAND INTEGER, STAT TEXT)")));
        QVERIFY(db->insertRows(QStringLiteral("PRODUCTS"), {}, {{"50010", 949.5, 3, "2"}, {"50030", 899.0, 0, "5"}}));
        QVERIFY(db->saveQuery(QStringLiteral("CreateTempProd"),
                              QStringLiteral("CREATE TABLE PRODUCT2 AS SELECT PARTNUM AS PART_NO, PRICE AS COST, "
                                             "ONHAND AS QTY, STAT AS STATUS FROM PRODUCTS")));
        QVERIFY(db->saveQuery(QStringLiteral("CreateIndex"),
                              QStringLiteral("CREATE INDEX PRODUCT2_PART_NO ON PRODUCT2 (PART_NO)")));
        QVERIFY(db->hasSavedQuery(QStringLiteral("CreateTempProd")));
        QVERIFY(!db->hasSavedQuery(QStringLiteral("createtempprod")));
        QVERIFY(db->savedQuery(QStringLiteral("CreateIndex")).startsWith(QStringLiteral("CREATE INDEX")));

        QVERIFY(db->runSavedQuery(QStringLiteral("CreateTempProd")));
        QVERIFY(db->runSavedQuery(QStringLiteral("CreateIndex")));
        Recordset r = db->query(QStringLiteral("SELECT COST, QTY FROM PRODUCT2 WHERE PART_NO = ?"), {"50010"});
        QCOMPARE(r.value(QStringLiteral("COST")).toDouble(), 949.5);
        QCOMPARE(r.value(QStringLiteral("QTY")).toInt(), 3);

        // Replacing keeps one row per name.
        QVERIFY(db->saveQuery(QStringLiteral("CreateIndex"), QStringLiteral("SELECT 1")));
        QCOMPARE(db->query(QStringLiteral("SELECT count(*) FROM MSysQueryDefs WHERE QUERY_NAME = 'CreateIndex'"))
                     .value(0).toInt(), 1);

        ExecResult missing = db->runSavedQuery(QStringLiteral("NoSuchQuery"));
        QVERIFY(!missing);
        QVERIFY(missing.error.contains(QStringLiteral("NoSuchQuery")));

        // A saved query of several statements is all or nothing.
        QVERIFY(db->saveQuery(QStringLiteral("Broken"),
                              QStringLiteral("DELETE FROM PRODUCTS; INSERT INTO NOWHERE VALUES (1);")));
        const ExecResult broken = db->runSavedQuery(QStringLiteral("Broken"));
        QVERIFY(!broken);
        QVERIFY(broken.error.contains(QStringLiteral("Broken")));
        QCOMPARE(db->openTable(QStringLiteral("PRODUCTS")).recordCount(), 2);
    }

    void compactionKeepsNameAndPassword()
    {
        {
            auto db = makeDb();
            QVERIFY(db);
            QVector<QVariantList> rows;
            for (int i = 0; i < 3000; ++i)
                rows.append({QStringLiteral("Filler row %1 with some text to take space").arg(i), 100 + i});
            QVERIFY(db->insertRows(QStringLiteral("WINDOW"), {"WINDOW_NAME", "WINDOW_IX"}, rows));
            QVERIFY(db->saveQuery(QStringLiteral("CreateIndex"), QStringLiteral("SELECT 1")));
            QVERIFY(db->execute(QStringLiteral("CREATE INDEX WIX ON WINDOW (WINDOW_IX)")));
            QVERIFY(db->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX >= 100")));
            QVERIFY(db->execute(QStringLiteral("PRAGMA user_version = 7")));
        }
        const qint64 before = QFileInfo(m_path).size();
        QCOMPARE(Database::compactWorkPath(m_path), m_dir.filePath(QStringLiteral("UI.new")));

        QString error;
        QVERIFY2(Database::compact(m_path, Password, &error), qPrintable(error));
        QVERIFY(QFile::exists(m_path));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("UI.new"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("UI.new-journal"))));
        QVERIFY(QFileInfo(m_path).size() < before);

        QVERIFY(!Database::open(m_path, OpenMode::ReadOnly, QString()));
        auto db = Database::open(m_path, OpenMode::ReadOnly, Password, &error);
        QVERIFY2(db, qPrintable(error));
        QVERIFY(db->isEncrypted());
        QCOMPARE(windowNames(*db), QStringList({"System_Criteria", "Memory", "Orphan"}));
        QCOMPARE(db->savedQuery(QStringLiteral("CreateIndex")), QStringLiteral("SELECT 1"));
        QCOMPARE(db->query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'WIX'"))
                     .value(0).toInt(), 1);
        QCOMPARE(db->query(QStringLiteral("PRAGMA user_version")).value(0).toInt(), 7);
        db.reset();

        // A plain database stays plain.
        QFile::remove(m_path);
        makeDb(QString()).reset();
        QVERIFY(Database::compact(m_path, Password, &error));
        QVERIFY(fileBytes(m_path).startsWith("SQLite format 3"));
        QVERIFY(!QFile::exists(Database::compactWorkPath(m_path)));
    }

    void compactionFailingHalfWayLeavesDatabase_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("after copy") << int(CompactStep::CopyWritten);
        QTest::newRow("before rename") << int(CompactStep::BeforeRename);
    }

    void compactionFailingHalfWayLeavesDatabase()
    {
        QFETCH(int, step);
        makeDb().reset();
        const QByteArray before = fileHash(m_path);
        bool reached = false;
        setCompactFaultHook([&](CompactStep s) {
            if (int(s) != step)
                return true;
            reached = true;
            // The work file is really there when the step fails.
            return !QFile::exists(Database::compactWorkPath(m_path));
        });
        QString error;
        QVERIFY(!Database::compact(m_path, Password, &error));
        setCompactFaultHook({});
        QVERIFY(reached);
        QVERIFY(error.contains(m_path));
        QVERIFY(!error.contains(Password));
        QCOMPARE(fileHash(m_path), before);
        QVERIFY(!QFile::exists(Database::compactWorkPath(m_path)));
        QVERIFY(!QFile::exists(Database::compactWorkPath(m_path) + QStringLiteral("-journal")));
        auto db = Database::open(m_path, OpenMode::ReadOnly, Password);
        QVERIFY(db);
        QCOMPARE(windowNames(*db).size(), 3);
    }

    void compactionRefusals()
    {
        makeDb().reset();
        const QByteArray before = fileHash(m_path);
        QString error;
        // Wrong password: nothing written.
        QVERIFY(!Database::compact(m_path, QStringLiteral("nope"), &error));
        QVERIFY(error.contains(m_path));
        QVERIFY(!error.contains(QStringLiteral("nope")));
        QVERIFY(!QFile::exists(Database::compactWorkPath(m_path)));
        // Open in this process: refused, the connection is not pulled away.
        {
            auto db = Database::open(m_path, OpenMode::ReadWrite, Password);
            QVERIFY(db);
            QVERIFY(!Database::compact(m_path, Password, &error));
            QVERIFY(error.contains(QStringLiteral("still open")));
        }
        // Missing file.
        QVERIFY(!Database::compact(m_dir.filePath(QStringLiteral("NONE.MDB")), Password, &error));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("NONE.new"))));
        QCOMPARE(fileHash(m_path), before);

        // A leftover work file from an interrupted run is replaced.
        {
            QFile stale(Database::compactWorkPath(m_path));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("left over");
        }
        QVERIFY2(Database::compact(m_path, Password, &error), qPrintable(error));
        QVERIFY(!QFile::exists(Database::compactWorkPath(m_path)));
        QVERIFY(Database::open(m_path, OpenMode::ReadOnly, Password));
    }

    void exclusiveOpenRefusesSecondOpener()
    {
        makeDb().reset();
        QString error;
        auto owner = Database::open(m_path, OpenMode::Exclusive, Password, &error);
        QVERIFY2(owner, qPrintable(error));
        for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite, OpenMode::Exclusive}) {
            error.clear();
            QVERIFY(!Database::open(m_path, mode, Password, &error));
            QVERIFY2(error.contains(m_path), qPrintable(error));
            QVERIFY(error.contains(QStringLiteral("in use")));
        }
        // The owner works normally.
        QVERIFY(owner->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 2")));
        QCOMPARE(windowNames(*owner).size(), 2);
        owner.reset();
        auto later = Database::open(m_path, OpenMode::ReadOnly, Password, &error);
        QVERIFY2(later, qPrintable(error));
        QCOMPARE(windowNames(*later).size(), 2);

        // Exclusive use is refused while someone else is reading.
        Recordset dummy;
        QVERIFY(later->begin());
        dummy = later->query(QStringLiteral("SELECT * FROM WINDOW"));
        QVERIFY(!Database::open(m_path, OpenMode::Exclusive, Password, &error));
        QVERIFY(later->commit());
        QVERIFY(Database::open(m_path, OpenMode::Exclusive, Password, &error));
    }

    void sharedOpenersCoexist()
    {
        makeDb().reset();
        auto a = Database::open(m_path, OpenMode::ReadWrite, Password);
        auto b = Database::open(m_path, OpenMode::ReadOnly, Password);
        QVERIFY(a && b);
        QVERIFY(a->execute(QStringLiteral("DELETE FROM WINDOW WHERE WINDOW_IX = 0")));
        QCOMPARE(windowNames(*b), QStringList({"Memory", "Orphan"}));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
