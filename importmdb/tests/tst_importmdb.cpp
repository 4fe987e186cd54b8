// vantor-import-mdb run as a process on a real Access file, checked against what mdbtools' own
// mdb-export prints for the same file.

#include "demo/LayoutDb.h"
#include "importmdb/LayoutCheck.h"
#include "platform/database/Database.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/tests/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

using platform::Database;

namespace {

const QString Password = QStringLiteral("import-test-key");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

QProcessEnvironment importEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOR_DB_PASSWORD"), Password);
    return env;
}

QString importProgram()
{
    return qEnvironmentVariable("VANTOR_BIN_DIR") + QStringLiteral("/vantor-import-mdb");
}

Run runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(importEnvironment());
    p.start(program, args);
    Run run;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

Run runImport(const QStringList& args)
{
    return runProgram(importProgram(), args);
}

// One CSV field of mdb-export: its text and whether it was quoted (an unquoted empty field is
// a Null, or an empty text, which mdb-export prints alike).
struct CsvField {
    QString text;
    bool quoted = false;
};

QVector<QVector<CsvField>> parseCsv(const QString& csv)
{
    QVector<QVector<CsvField>> rows;
    QVector<CsvField> row;
    CsvField field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < csv.size() && csv.at(i + 1) == u'"') {
                field.text += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            field.quoted = true;
        } else if (c == u',') {
            row << field;
            field = CsvField();
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field = CsvField();
        } else if (c != u'\r') {
            field.text += c;
        }
    }
    if (!row.isEmpty() || !field.text.isEmpty())
        rows << (row << field);
    return rows;
}

QStringList lines(const QString& text)
{
    QStringList list = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : list)
        line = line.trimmed();
    return list;
}

// Files in the folder other than those named: a temporary file left behind shows here.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!expected.contains(name))
            stray << name;
    }
    return stray;
}

// Damaged copies of the real files. Every file here is Jet 4: pages of 4096 bytes, a data page
// starting with type 1 and the page of its table's definition at offset 4, its row count at
// 0x0c and the rows' offsets from 0x0e.
constexpr qsizetype PageSize = 4096;
// The catalogue's own table, MSysObjects, is defined on page 2 of every file.
constexpr int CatalogueDefinition = 2;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeCopy(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!platform::writeFileAtomically(path, bytes, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

quint32 le(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

void putLe(QByteArray& bytes, qsizetype at, int width, quint32 v)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xff);
}

void zeroPage(QByteArray& bytes, int page)
{
    bytes.replace(page * PageSize, PageSize, QByteArray(PageSize, '\0'));
}

// Where row `row` of a data page starts in the file.
qsizetype rowStart(const QByteArray& bytes, int page, int row)
{
    return page * PageSize + (le(bytes, page * PageSize + 0x0e + 2 * row, 2) & 0x1fff);
}

// The data pages that belong to the table defined on page `definition`.
QList<int> dataPagesOf(const QByteArray& bytes, int definition)
{
    QList<int> pages;
    for (int page = 1; page < bytes.size() / PageSize; ++page) {
        if (bytes.at(page * PageSize) == 1 && le(bytes, page * PageSize + 4, 4) == quint32(definition))
            pages << page;
    }
    return pages;
}

// The page holding the usage map of the table defined on page `definition` (its row and page
// at offset 55 of the definition).
int usageMapPage(const QByteArray& bytes, int definition)
{
    return int(le(bytes, definition * PageSize + 56, 3));
}

// Where fruit.mdb (of the mdb 0.1.0 package) keeps some of its long values, as libmdb reads them:
// the longer texts of its saved queries in rows of page 78; a form's 11,689-byte definition
// (MSysObjects' Lv value, row 31) in a chain of rows on pages 77, 80 and 83; and the properties
// of the table Fruit (its LvProp value, 2,622 bytes) in row 0 of page 51.
constexpr int QueryTextsPage = 78;
// The table Fruit Salad, one Text column, is defined on page 31 and its rows are on one data
// page. Its first row, "Apple", ends the page: the column count, the text, then the offsets of
// the row's variable columns from the last one back, their count and a byte of null mask.
constexpr int FruitSaladDefinition = 31;
// The table Fruit is defined on page 24: its 11 columns, the count at offset 45, are described
// after its 2 indexes (their count at 51), 12 bytes each, from offset 63; each column in 25
// bytes, its type first and its size at 23. Its second column, Fiber, is a Long Integer.
constexpr int FruitDefinition = 24;
qsizetype fruitFiberColumn(const QByteArray& bytes)
{
    const qsizetype page = qsizetype(FruitDefinition) * PageSize;
    if (bytes.at(page) != 2 || le(bytes, page + 45, 2) != 11 || le(bytes, page + 51, 4) != 2)
        return -1;
    return page + 63 + 2 * 12 + 25;
}
constexpr int FormChain[] = {77, 80, 83};
constexpr int FruitPropertiesPage = 51;
constexpr quint32 FruitPropertiesLength = 2622;

// The properties of the table Fruit: "MR2", then blocks of a 4-byte length and a 2-byte type,
// the first a list of names, the next the table's own values, each value a record of a 2-byte
// length, a byte, a 1-byte type, the name's number and the value's size.
qsizetype fruitProperties(const QByteArray& bytes)
{
    const qsizetype at = rowStart(bytes, FruitPropertiesPage, 0);
    return bytes.mid(at, 4) == QByteArray("MR2\0", 4) ? at : -1;
}

qsizetype firstPropertyRecord(const QByteArray& bytes, qsizetype blob)
{
    const qsizetype values = blob + 4 + le(bytes, blob + 4, 4);
    const qsizetype inside = values + 6;
    return inside + 6 + le(bytes, inside + 4, 2);
}

// The 12-byte header in the catalogue's row that points to the properties of Fruit.
qsizetype fruitPropertiesHeader(const QByteArray& bytes)
{
    QByteArray header(8, '\0');
    putLe(header, 0, 4, FruitPropertiesLength | 0x40000000u);  // in one row of another page
    putLe(header, 4, 4, quint32(FruitPropertiesPage) << 8);
    const qsizetype at = bytes.indexOf(header);
    return at >= 0 && bytes.indexOf(header, at + 1) < 0 ? at : -1;
}

// A run of the program that ends whatever it does: killed after `seconds` or once it has printed
// `outputLimit` bytes, and held to an address space of its own so that a run away import
// cannot take the machine's memory.
struct BoundedRun : Run {
    bool killed = false;
    qint64 milliseconds = 0;
};

BoundedRun runImportBounded(const QStringList& args, int seconds = 90, qint64 outputLimit = 8 * 1024 * 1024)
{
    QProcess p;
    p.setProcessEnvironment(importEnvironment());
#ifndef UNDER_ADDRESS_SANITIZER
    p.setChildProcessModifier([] {
        rlimit space{rlim_t(8) << 30, rlim_t(8) << 30};
        ::setrlimit(RLIMIT_AS, &space);
    });
#endif
    QElapsedTimer clock;
    clock.start();
    p.start(importProgram(), args);
    BoundedRun run;
    QByteArray out, err;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
        if (p.state() == QProcess::NotRunning)
            break;
        if (clock.elapsed() > qint64(seconds) * 1000 || out.size() + err.size() > outputLimit) {
            run.killed = true;
            p.kill();
            p.waitForFinished(10000);
            break;
        }
    }
    p.waitForFinished(10000);
    out += p.readAllStandardOutput();
    err += p.readAllStandardError();
    run.milliseconds = clock.elapsed();
    if (!run.killed && p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.out = QString::fromUtf8(out.left(64 * 1024));
    run.err = QString::fromUtf8(err.left(64 * 1024));
    return run;
}

// The last line of what the program printed on standard error.
QString lastLine(const QString& text)
{
    const QStringList all = lines(text);
    return all.isEmpty() ? QString() : all.last();
}

// A refused import of a damaged copy: a plain message naming the file as the program's last
// line, nothing on standard output, and no file written.
void checkRefused(const BoundedRun& run, const QString& source, const QString& folder, const QStringList& mentions)
{
    QVERIFY2(!run.killed, qPrintable(QStringLiteral("still running after %1 ms; printed %2")
                                         .arg(run.milliseconds)
                                         .arg(run.err.left(400))));
    QVERIFY2(run.status == 1, qPrintable(QStringLiteral("exit %1: %2 %3").arg(run.status).arg(run.out.left(2000), run.err.left(2000))));
    QCOMPARE(run.out, QString());
    const QString message = lastLine(run.err);
    QVERIFY2(message.startsWith(QStringLiteral("vantor-import-mdb: ")), qPrintable(run.err.left(4000)));
    QVERIFY2(message.contains(source), qPrintable(message));
    for (const QString& word : mentions)
        QVERIFY2(message.contains(word), qPrintable(message));
    QVERIFY2(run.err.size() < 16 * 1024, qPrintable(run.err.left(2000)));
    QCOMPARE(strayFiles(folder, {QFileInfo(source).fileName()}), QStringList());
}

// Every table of the Access file, as mdb-export prints it, against the imported database:
// the same tables, columns, rows and values, and the program's report line for each (none
// looked for in a null report).
void compareWithMdbExport(const QString& source, const QString& imported, const QString& report)
{
    QString error;
    auto db = Database::open(imported, platform::OpenMode::ReadOnly, Password, &error);
    QVERIFY2(db, qPrintable(error));
    QVERIFY(db->isEncrypted());

    const Run tables = runProgram(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), source});
    QCOMPARE(tables.status, 0);
    const QStringList names = lines(tables.out);
    QVERIFY(!names.isEmpty());
    QStringList importedTables = db->tables();
    importedTables.removeAll(QString::fromLatin1(Database::QueryDefsTable));
    QCOMPARE(importedTables, names);

    const QString iso = QStringLiteral("%Y-%m-%dT%H:%M:%S");
    for (const QString& table : names) {
        const Run exported =
            runProgram(QStringLiteral("mdb-export"), {QStringLiteral("-D"), iso, QStringLiteral("-T"), iso, source, table});
        QCOMPARE(exported.status, 0);
        const QVector<QVector<CsvField>> csv = parseCsv(exported.out);
        QVERIFY(!csv.isEmpty());
        const platform::Recordset rows = db->openTable(table);
        QVERIFY2(rows.isValid(), qPrintable(rows.error()));

        QStringList header;
        for (const CsvField& f : csv.first())
            header << f.text;
        QCOMPARE(rows.fieldNames(), header);
        QCOMPARE(rows.recordCount(), int(csv.size() - 1));
        if (!report.isNull())
            QVERIFY2(report.contains(QStringLiteral("\"%1\": %2 %3, %4 %5")
                                         .arg(table)
                                         .arg(header.size())
                                         .arg(header.size() == 1 ? "column" : "columns")
                                         .arg(csv.size() - 1)
                                         .arg(csv.size() == 2 ? "row" : "rows")),
                     qPrintable(report));
        for (int r = 1; r < csv.size(); ++r) {
            QCOMPARE(csv.at(r).size(), header.size());
            for (int c = 0; c < header.size(); ++c) {
                const CsvField& expected = csv.at(r).at(c);
                const QVariant actual = rows.valueAt(r - 1, c);
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(r).arg(header.at(c));
                if (!expected.quoted && expected.text.isEmpty()) {
                    QVERIFY2(!actual.isValid() || actual.toString().isEmpty(), qPrintable(where));
                } else if (rows.fieldType(c) == platform::FieldType::Double) {
                    QVERIFY2(qFuzzyCompare(actual.toDouble(), expected.text.toDouble()), qPrintable(where));
                } else if (rows.fieldType(c) == platform::FieldType::DateTime) {
                    QCOMPARE(actual.toDateTime(), QDateTime::fromString(expected.text, Qt::ISODate));
                } else {
                    QVERIFY2(actual.isValid(), qPrintable(where));
                    QCOMPARE(actual.toString(), expected.text);
                }
            }
        }
    }
}

}  // namespace

class ImportMdbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTableAsMdbExportPrintsIt();
    void savedQueries();
    void queryTheProgramRunsIsReplaced();
    void checkRunsTheLayoutLoader();
    void badInput_data();
    void badInput();
    void fullDisk();
    void replaceOnlyWhenAsked();
    void startupNamesTheImport();
    void otherRealFiles_data();
    void otherRealFiles();
    void damagedCatalogue_data();
    void damagedCatalogue();
    void damagedLongValue_data();
    void damagedLongValue();
    void libmdbThatNeverEnds_data();
    void libmdbThatNeverEnds();
    void damagedRow_data();
    void damagedRow();
    void narrowFixedWidthColumn();
    void standardStreamsClosed();
    void hangUpIgnored();
    void interruptedWhileCopying_data();
    void interruptedWhileCopying();
    void targetThatIsTheSource_data();
    void targetThatIsTheSource();

private:
    QString fruit() const { return QStringLiteral(FRUIT_MDB); }
    QTemporaryDir m_dir;
    QString m_imported;  // fruit.mdb imported once, read by several cases
    Run m_run;
};

void ImportMdbTest::initTestCase()
{
    QVERIFY2(QFile::exists(fruit()), qPrintable(fruit()));
    QVERIFY(m_dir.isValid());
    m_imported = m_dir.filePath(QStringLiteral("fruit.db"));
    m_run = runImport({fruit(), m_imported});
    QVERIFY2(m_run.status == 0, qPrintable(m_run.err));
    qputenv("VANTOR_DB_PASSWORD", Password.toUtf8());
}

void ImportMdbTest::everyTableAsMdbExportPrintsIt()
{
    compareWithMdbExport(fruit(), m_imported, m_run.out);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_run.out.contains(QStringLiteral("\"Muffin/Bread\": 1 column, 13 rows")));
    QVERIFY(m_run.out.contains(QStringLiteral("\"MSysObjects\": a system table of Access")));
    QCOMPARE(strayFiles(m_dir.path(), {QStringLiteral("fruit.db")}), QStringList());
}

void ImportMdbTest::savedQueries()
{
    QString error;
    auto db = Database::open(m_imported, platform::OpenMode::ReadOnly, Password, &error);
    QVERIFY2(db, qPrintable(error));
    const Run listed = runProgram(QStringLiteral("mdb-queries"), {QStringLiteral("-1"), fruit()});
    QCOMPARE(listed.status, 0);
    int carried = 0;
    for (const QString& name : lines(listed.out)) {
        if (name.startsWith(u'~')) {
            // A form's own record source goes with the form.
            QVERIFY(!db->hasSavedQuery(name));
            QVERIFY(m_run.out.contains(QStringLiteral("\"%1\": a hidden query").arg(name)));
            continue;
        }
        QVERIFY2(db->hasSavedQuery(name), qPrintable(name));
        QVERIFY(m_run.out.contains(QStringLiteral("\"%1\": carried over").arg(name)));
        ++carried;
    }
    QVERIFY(carried > 0);
    QCOMPARE(db->savedQuery(QStringLiteral("In Dried")),
             QStringLiteral("SELECT Fruit.Fruit, IIf([muffin/bread].[fruit] Is Not Null,\"Yes\",\"No\") AS [Bread?] "
                            "FROM Fruit LEFT JOIN [Muffin/Bread] ON Fruit.Fruit = [Muffin/Bread].fruit"));
    QVERIFY(m_run.out.contains(QStringLiteral("%1 saved queries.").arg(carried)));
}

void ImportMdbTest::queryTheProgramRunsIsReplaced()
{
    // A copy whose query "In Fruit Salad" is renamed, in place and with a name of the same
    // length, to one the price update runs.
    QFile f(fruit());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    for (auto encoding : {QStringConverter::Utf16LE, QStringConverter::Latin1}) {
        QStringEncoder encode(encoding);
        const QByteArray from = encode(QStringLiteral("In Fruit Salad"));
        const QByteArray to = encode(QStringLiteral("CreateTempProd"));
        bytes.replace(from, to);
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("prices.mdb"));
    QFile copy(source);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    copy.close();

    const QString target = dir.filePath(QStringLiteral("prices.db"));
    const Run run = runImport({source, target});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("\"CreateTempProd\": replaced by the program's own form")), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("[Fruit Salad?]")));  // what Access had, for the record
    QString error;
    auto db = Database::open(target, platform::OpenMode::ReadOnly, Password, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->savedQuery(QStringLiteral("CreateTempProd")), demo::createTempProdSql());
    QVERIFY(db->hasSavedQuery(QStringLiteral("In Dried")));
}

void ImportMdbTest::checkRunsTheLayoutLoader()
{
    // The fruit file is no layout database: the loader refuses it for its first missing table.
    const Run checked = runImport({QStringLiteral("--check"), m_imported});
    QCOMPARE(checked.status, 3);
    QVERIFY2(checked.out.contains(QStringLiteral("would refuse")), qPrintable(checked.out));
    QVERIFY2(checked.out.contains(QStringLiteral("The table WINDOW is missing.")), qPrintable(checked.out));
    QVERIFY(checked.out.contains(m_imported));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("checked.db"));
    const Run both = runImport({QStringLiteral("--check"), fruit(), target});
    QCOMPARE(both.status, 3);
    QVERIFY(both.out.contains(QStringLiteral("Imported ")));
    QVERIFY(both.out.contains(QStringLiteral("The table WINDOW is missing.")));
    QVERIFY(QFile::exists(target));
}

void ImportMdbTest::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("not an Access file") << "text" << "is not an Access database";
    QTest::newRow("our own database format") << "sqlite" << "is not an Access database";
    QTest::newRow("missing file") << "missing" << "does not exist";
    QTest::newRow("a folder") << "folder" << "is not a file";
    QTest::newRow("Jet version libmdb cannot read") << "version" << "format version this import cannot read";
    QTest::newRow("cut short in its catalogue") << "truncated" << "is damaged";
    QTest::newRow("a table's rows lost") << "rows lost" << "of which only 0 can be read";
    QTest::newRow("target exists, no --replace") << "exists" << "exists already";
}

void ImportMdbTest::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.db"));
    QStringList expected{QStringLiteral("source.mdb")};
    QByteArray fruitBytes;
    {
        QFile f(fruit());
        QVERIFY(f.open(QIODevice::ReadOnly));
        fruitBytes = f.readAll();
    }
    auto write = [&source](const QByteArray& bytes) {
        QFile f(source);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QString named = source;
    if (kind == QLatin1String("text")) {
        QVERIFY(write("WINDOW_NAME,WINDOW_IX\nSystems,0\n"));
    } else if (kind == QLatin1String("sqlite")) {
        QString error;
        QVERIFY2(Database::create(source, Password, &error), qPrintable(error));
    } else if (kind == QLatin1String("missing")) {
        expected.clear();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(source));
        expected.clear();
    } else if (kind == QLatin1String("version")) {
        fruitBytes[0x14] = char(0x7f);
        QVERIFY(write(fruitBytes));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(write(fruitBytes.left(4096)));
    } else if (kind == QLatin1String("rows lost")) {
        // The data page of the table Fruit Salad, defined on page 31.
        const QList<int> pages = dataPagesOf(fruitBytes, 31);
        QCOMPARE(pages.size(), 1);
        zeroPage(fruitBytes, pages.first());
        QVERIFY(write(fruitBytes));
    } else if (kind == QLatin1String("exists")) {
        QVERIFY(QFile::copy(fruit(), source));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("an earlier file") == 15);
        f.close();
        expected << QStringLiteral("target.db");
        named = target;
    }

    const Run run = runImport({source, target});
    QVERIFY2(run.status != 0 && run.status != -1, qPrintable(run.err));
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QVERIFY2(run.err.contains(mentions), qPrintable(run.err));
    // libmdb's own lines, blank ones too, never reach standard output; the program's message
    // is the last line.
    QCOMPARE(run.out, QString());
    QVERIFY2(lastLine(run.err).startsWith(QStringLiteral("vantor-import-mdb: ")), qPrintable(run.err));
    if (kind == QLatin1String("exists")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier file"));
    } else {
        QVERIFY(!QFileInfo::exists(target));
    }
    QCOMPARE(strayFiles(dir.path(), expected), QStringList());
}

void ImportMdbTest::fullDisk()
{
    QTemporaryDir dir;
    SmallDisk disk(dir.filePath(QStringLiteral("disk")), 256);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.skipReason()));
    QVERIFY(disk.fill(8 * 1024));
    const QString target = disk.folder() + QStringLiteral("/UI.db");
    const Run run = runImport({fruit(), target});
    QVERIFY2(run.status != 0 && run.status != -1, qPrintable(run.out));
    QVERIFY2(run.err.contains(target), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("full")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(strayFiles(disk.folder(), {QStringLiteral("filler")}), QStringList());
}

void ImportMdbTest::replaceOnlyWhenAsked()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("UI.db"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("an earlier file") == 15);
    }
    const Run run = runImport({QStringLiteral("--replace"), fruit(), target});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QString error;
    auto db = Database::open(target, platform::OpenMode::ReadOnly, Password, &error);
    QVERIFY2(db, qPrintable(error));
    QVERIFY(db->tableExists(QStringLiteral("Veggie Salad")));
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("UI.db")}), QStringList());
}

void ImportMdbTest::startupNamesTheImport()
{
    // DbPath naming an Access file: the loader's stop message says so and names the import.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("UI.MDB"));
    QVERIFY(QFile::copy(fruit(), copy));
    const QString message = importmdb::layoutRefusal(copy);
    QVERIFY2(message.contains(QStringLiteral("is an Access database file")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("vantor-import-mdb")));
    QVERIFY(message.contains(copy));
    QVERIFY(!message.contains(QStringLiteral("password")));
}

void ImportMdbTest::otherRealFiles_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("renamedFrom");  // a table renamed in place in a copy
    QTest::addColumn<QString>("renamedTo");
    QTest::newRow("users, with dates, yes/no values and Chinese text") << QStringLiteral(USERS_MDB) << QString() << QString();
    QTest::newRow("states") << QStringLiteral(STATES_MDB) << QString() << QString();
    // The catalogue lists its folder "Tables", an object of another type, before the table.
    QTest::newRow("a table named like an object of another type") << QStringLiteral(STATES_MDB) << QStringLiteral("states")
                                                                   << QStringLiteral("Tables");
}

void ImportMdbTest::otherRealFiles()
{
    QFETCH(QString, source);
    QFETCH(QString, renamedFrom);
    QFETCH(QString, renamedTo);
    QVERIFY2(QFile::exists(source), qPrintable(source));
    QTemporaryDir dir;
    if (!renamedFrom.isEmpty()) {
        QByteArray bytes = fileBytes(source);
        QStringEncoder encode(QStringConverter::Utf16LE);
        const QByteArray from = encode(renamedFrom);
        const QByteArray to = encode(renamedTo);
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        source = dir.filePath(QStringLiteral("renamed.mdb"));
        QVERIFY(writeCopy(source, bytes));
        const Run listed = runProgram(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), source});
        QCOMPARE(lines(listed.out), QStringList{renamedTo});
    }
    const QString target = dir.filePath(QStringLiteral("imported.db"));
    const Run run = runImport({source, target});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    compareWithMdbExport(source, target, run.out);
}

void ImportMdbTest::damagedCatalogue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("catalogue's usage map zeroed") << "map zeroed";
    QTest::newRow("last catalogue page zeroed") << "page zeroed";
    QTest::newRow("cut short after the catalogue's first pages") << "cut";
    // libmdb prints what it cannot read of them, a page of hexadecimal, on standard output.
    QTest::newRow("a table's properties zeroed") << "properties zeroed";
    QTest::newRow("a catalogue value cut in the middle of its chain") << "chain cut";
    QTest::newRow("a catalogue value whose chain runs in a circle") << "chain circle";
}

void ImportMdbTest::damagedCatalogue()
{
    QFETCH(QString, kind);
    QByteArray bytes = fileBytes(fruit());
    QVERIFY(!bytes.isEmpty());
    const QList<int> cataloguePages = dataPagesOf(bytes, CatalogueDefinition);
    QCOMPARE(cataloguePages.size(), 2);
    const int mapPage = usageMapPage(bytes, CatalogueDefinition);
    QVERIFY(mapPage > CatalogueDefinition && mapPage < cataloguePages.first());
    QStringList mentions{QStringLiteral("is damaged"), QStringLiteral("catalogue")};
    if (kind == QLatin1String("map zeroed")) {
        zeroPage(bytes, mapPage);
    } else if (kind == QLatin1String("page zeroed")) {
        zeroPage(bytes, cataloguePages.last());
    } else if (kind == QLatin1String("cut")) {
        bytes.truncate((mapPage + 1) * PageSize);
    } else if (kind == QLatin1String("properties zeroed")) {
        QVERIFY(fruitProperties(bytes) > 0);
        zeroPage(bytes, FruitPropertiesPage);
        mentions << QStringLiteral("row 18, column LvProp");
    } else if (kind == QLatin1String("chain cut")) {
        zeroPage(bytes, FormChain[1]);
        mentions << QStringLiteral("row 31, column Lv");
    } else {
        // The chain's last row points back to its first.
        const qsizetype last = rowStart(bytes, FormChain[2], 0);
        QCOMPARE(le(bytes, last, 4), 0u);
        putLe(bytes, last, 4, quint32(FormChain[0]) << 8);
        mentions << QStringLiteral("row 31, column Lv") << QStringLiteral("runs in a circle");
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QVERIFY(writeCopy(source, bytes));
    const BoundedRun run = runImportBounded({source, dir.filePath(QStringLiteral("target.db"))});
    checkRefused(run, source, dir.path(), mentions);
}

void ImportMdbTest::damagedLongValue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("saved queries' long texts zeroed") << "zeroed";
    QTest::newRow("a saved query's text longer than its row says") << "length";
}

void ImportMdbTest::damagedLongValue()
{
    QFETCH(QString, kind);
    QByteArray bytes = fileBytes(fruit());
    QVERIFY(!bytes.isEmpty());
    QStringList mentions{QStringLiteral("The table MSysQueries"), QStringLiteral("column Expression"),
                         QStringLiteral("its long value")};
    if (kind == QLatin1String("zeroed")) {
        QCOMPARE(bytes.at(QueryTextsPage * PageSize), char(1));
        zeroPage(bytes, QueryTextsPage);
        mentions << QStringLiteral("row 6,");
    } else {
        // The header of the 98-byte text of row 6, one byte longer.
        QByteArray header(8, '\0');
        putLe(header, 0, 4, 98u | 0x40000000u);
        putLe(header, 4, 4, (quint32(QueryTextsPage) << 8) | 4u);
        const qsizetype at = bytes.indexOf(header);
        QVERIFY(at >= 0);
        putLe(bytes, at, 1, 99);
        mentions << QStringLiteral("row 6,") << QStringLiteral("99 bytes stored, 98 found");
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QVERIFY(writeCopy(source, bytes));
    const BoundedRun run = runImportBounded({source, dir.filePath(QStringLiteral("target.db"))});
    checkRefused(run, source, dir.path(), mentions);
}

void ImportMdbTest::libmdbThatNeverEnds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mentions");
    // libmdb reads one property record of length 0 for ever, printing a warning each time.
    QTest::newRow("a property record of length 0") << "record" << "printed more than";
    // libmdb reads a block of properties of length 0 for ever, printing nothing.
    QTest::newRow("a block of properties of length 0") << "block" << "processor time";
    // libmdb follows a long value's chain back to itself, growing until memory runs out.
    QTest::newRow("properties whose chain points to itself") << "circle" << "";
}

void ImportMdbTest::libmdbThatNeverEnds()
{
    QFETCH(QString, kind);
    QFETCH(QString, mentions);
    QByteArray bytes = fileBytes(fruit());
    const qsizetype blob = fruitProperties(bytes);
    QVERIFY(blob > 0);
    if (kind == QLatin1String("record")) {
        const qsizetype record = firstPropertyRecord(bytes, blob);
        putLe(bytes, record, 2, 0);
        bytes[record + 3] = 0;
    } else if (kind == QLatin1String("block")) {
        putLe(bytes, blob + 4, 4, 0);
    } else {
        const qsizetype header = fruitPropertiesHeader(bytes);
        QVERIFY(header > 0);
        bytes[header + 3] = 0;  // a chain of rows, each starting with the next one's place
        putLe(bytes, blob, 4, quint32(FruitPropertiesPage) << 8);
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QVERIFY(writeCopy(source, bytes));
    const BoundedRun run = runImportBounded({source, dir.filePath(QStringLiteral("target.db"))});
    checkRefused(run, source, dir.path(), mentions.isEmpty() ? QStringList() : QStringList{mentions});
    QVERIFY2(run.milliseconds < 60000, qPrintable(QString::number(run.milliseconds)));
    // libmdb's lines, marked, come first and are few.
    const QStringList said = lines(run.err);
    for (qsizetype i = 0; i + 1 < said.size(); ++i)
        QVERIFY2(said.at(i).startsWith(QStringLiteral("libmdb: ")), qPrintable(said.at(i)));
    QVERIFY(said.size() <= 30);
}

void ImportMdbTest::damagedRow_data()
{
    QTest::addColumn<int>("end");  // where the row's text is said to end, from the row's start
    QTest::addColumn<QStringList>("mentions");
    // libmdb takes the offsets as they are, and the size for their difference.
    QTest::newRow("a text of negative size")
        << 1 << QStringList{QStringLiteral("row 1, column Fruit: its value is damaged: -1 bytes")};
    // libmdb passes over such a row as if it were not there.
    QTest::newRow("a text that runs past the page") << 4000 << QStringList{QStringLiteral("of which only 17 can be read")};
}

void ImportMdbTest::damagedRow()
{
    QFETCH(int, end);
    QFETCH(QStringList, mentions);
    QByteArray bytes = fileBytes(fruit());
    const QList<int> pages = dataPagesOf(bytes, FruitSaladDefinition);
    QCOMPARE(pages.size(), 1);
    const int page = pages.first();
    const qsizetype row = rowStart(bytes, page, 0);
    const qsizetype mask = qsizetype(page + 1) * PageSize - 1;
    QCOMPARE(le(bytes, row, 2), 1u);        // one column
    QCOMPARE(le(bytes, mask - 2, 2), 1u);   // a variable one
    QCOMPARE(le(bytes, mask - 4, 2), 2u);   // its text starts after the column count
    QCOMPARE(le(bytes, mask - 6, 2), 9u);   // and ends after its 7 bytes
    putLe(bytes, mask - 6, 2, quint32(end));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QVERIFY(writeCopy(source, bytes));
    const BoundedRun run = runImportBounded({source, dir.filePath(QStringLiteral("target.db"))});
    checkRefused(run, source, dir.path(), QStringList{QStringLiteral("The table Fruit Salad")} + mentions);
}

void ImportMdbTest::narrowFixedWidthColumn()
{
    // A Long Integer column whose definition gives it 2 bytes in the row.
    QByteArray bytes = fileBytes(fruit());
    const qsizetype fiber = fruitFiberColumn(bytes);
    QVERIFY(fiber > 0);
    QCOMPARE(int(bytes.at(fiber)), 4);  // Long Integer
    QCOMPARE(le(bytes, fiber + 23, 2), 4u);
    putLe(bytes, fiber + 23, 2, 2);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("damaged.mdb"));
    QVERIFY(writeCopy(source, bytes));
    const BoundedRun run = runImportBounded({source, dir.filePath(QStringLiteral("target.db"))});
    checkRefused(run, source, dir.path(),
                 {QStringLiteral("The table Fruit of"), QStringLiteral(", column Fiber: its value is damaged: 2 bytes, where a Long Integer value takes 4")});
}

void ImportMdbTest::standardStreamsClosed()
{
    // Started with none of its standard streams open, the import still reads the whole file.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("UI.db"));
    QProcess p;
    p.setProcessEnvironment(importEnvironment());
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral(R"(exec "$0" "$@" <&- >&- 2>&-)"), importProgram(), fruit(), target});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(p.readAllStandardError(), QByteArray());
    compareWithMdbExport(fruit(), target, QString());
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("UI.db")}), QStringList());
}

void ImportMdbTest::hangUpIgnored()
{
    // Started with hang-ups ignored, as nohup starts it, in a process group of its own that is
    // sent one hang-up after another for as long as it runs: the process reading the Access
    // file ignores them too, and the import completes.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("UI.db"));
        QProcess p;
        p.setProcessEnvironment(importEnvironment());
        p.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::signal(SIGHUP, SIG_IGN);
        });
        p.start(importProgram(), {fruit(), target});
        QVERIFY(p.waitForStarted());
        const pid_t group = pid_t(p.processId());
        int sent = 0;
        QElapsedTimer clock;
        clock.start();
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            if (::kill(-group, SIGHUP) == 0)
                ++sent;
            p.waitForFinished(1);
        }
        QCOMPARE(p.state(), QProcess::NotRunning);
        QVERIFY(sent > 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(QStringLiteral("exit %1 after %2 hang-ups: %3").arg(p.exitCode()).arg(sent).arg(err)));
        compareWithMdbExport(fruit(), target, QString::fromUtf8(p.readAllStandardOutput()));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(strayFiles(dir.path(), {QStringLiteral("UI.db")}), QStringList());
    }
}

void ImportMdbTest::interruptedWhileCopying_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void ImportMdbTest::interruptedWhileCopying()
{
    QFETCH(int, sig);
    // The import is stopped as soon as its work file appears, sent the signal and let go. Its
    // copying takes milliseconds: try until one stop lands while the work file is there.
    int interrupted = 0;
    for (int attempt = 0; attempt < 40 && interrupted == 0; ++attempt) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("UI.db"));
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE) >= 0);
        QProcess p;
        p.setProcessEnvironment(importEnvironment());
        p.start(importProgram(), {fruit(), target});
        QVERIFY(p.waitForStarted());
        const pid_t pid = pid_t(p.processId());
        bool during = false;
        QElapsedTimer clock;
        clock.start();
        while (!during && p.state() == QProcess::Running && clock.elapsed() < 30000) {
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, 20) <= 0)
                continue;
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len && QByteArray(event->name).startsWith(".UI.db.import-")) {
                    ::kill(pid, SIGSTOP);
                    during = true;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        if (during) {
            // Stopped: the work file must still be there for this attempt to count.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 2000) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T "))
                    break;
            }
            during = !strayFiles(dir.path(), {}).filter(QStringLiteral(".import-")).isEmpty();
            ::kill(pid, sig);
            ::kill(pid, SIGCONT);
        }
        QVERIFY(p.waitForFinished(60000));
        const QStringList left = strayFiles(dir.path(), {});
        // Whatever the moment, no work file is left behind.
        QCOMPARE(left.filter(QStringLiteral(".import-")), QStringList());
        if (during) {
            ++interrupted;
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            QCOMPARE(left, QStringList());
        }
    }
    QVERIFY2(interrupted > 0, "no signal arrived while the tables were being copied");
}

void ImportMdbTest::targetThatIsTheSource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the same path") << "same";
    QTest::newRow("a symbolic link to it") << "symlink";
    QTest::newRow("another path to it") << "path";
    QTest::newRow("a hard link to it") << "hardlink";
}

void ImportMdbTest::targetThatIsTheSource()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("UI.mdb"));
    const QByteArray original = fileBytes(fruit());
    QVERIFY(writeCopy(source, original));
    QStringList expected{QStringLiteral("UI.mdb")};
    QString target = source;
    if (kind == QLatin1String("symlink")) {
        target = dir.filePath(QStringLiteral("UI.db"));
        QVERIFY(QFile::link(source, target));
        expected << QStringLiteral("UI.db");
    } else if (kind == QLatin1String("path")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        target = dir.filePath(QStringLiteral("sub/../UI.mdb"));
    } else if (kind == QLatin1String("hardlink")) {
        target = dir.filePath(QStringLiteral("UI.db"));
        QVERIFY(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0);
        expected << QStringLiteral("UI.db");
    }
    const Run run = runImport({QStringLiteral("--replace"), source, target});
    QVERIFY2(run.status == 1, qPrintable(run.out + run.err));
    QVERIFY2(run.err.contains(QStringLiteral("is the same file as")), qPrintable(run.err));
    QVERIFY(run.err.contains(target));
    QCOMPARE(run.out, QString());
    QVERIFY(fileBytes(source) == original);
    QCOMPARE(strayFiles(dir.path(), expected), QStringList());
}

QTEST_GUILESS_MAIN(ImportMdbTest)
#include "tst_importmdb.moc"
