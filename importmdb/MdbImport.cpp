#include "importmdb/MdbImport.h"

#include "importmdb/GuardedRead.h"
#include "importmdb/SignalCleanup.h"

#include "demo/LayoutDb.h"
#include "platform/database/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace importmdb {

namespace {

using platform::Database;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A free name beside target for the database while it is being built.
QString workPathFor(const QString& target)
{
    const QFileInfo info(target);
    for (int n = 0;; ++n) {
        const QString work = info.absoluteDir().filePath(
            QStringLiteral(".%1.import-%2-%3").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(n));
        if (!QFileInfo::exists(work) && !QFileInfo(work).isSymLink())
            return work;
    }
}

// Gives the finished file target's name: over an existing target only when replacing, else
// refused in the same step when a target has appeared in the meantime.
bool moveIntoPlace(const QString& work, const QString& target, bool replace, QString* error)
{
    const QByteArray from = QFile::encodeName(work);
    const QByteArray to = QFile::encodeName(target);
    if (replace) {
        if (std::rename(from.constData(), to.constData()) != 0) {
            *error = systemError();
            return false;
        }
        return true;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno == EEXIST ? QStringLiteral("it exists already") : systemError();
        return false;
    }
    // A file system without that kind of rename: a hard link fails just the same on a target that exists.
    if (::link(from.constData(), to.constData()) != 0) {
        *error = errno == EEXIST ? QStringLiteral("it exists already") : systemError();
        return false;
    }
    ::unlink(from.constData());
    return true;
}

class Importer {
public:
    Importer(const AccessContent& source, Database& db, ImportReport& report) : m_source(source), m_db(db), m_report(report) {}

    bool run(QString* error)
    {
        if (!m_db.begin())
            return fail(m_db.lastError(), error);
        for (const AccessTable& table : m_source.tables) {
            if (!copyTable(table, error))
                return false;
        }
        m_report.skipped << m_source.skippedQueries;
        if (!copyQueries(error))
            return false;
        if (!m_db.commit())
            return fail(m_db.lastError(), error);
        return true;
    }

private:
    bool fail(const QString& why, QString* error)
    {
        *error = why;
        return false;
    }

    bool copyTable(const AccessTable& table, QString* error)
    {
        const QString& name = table.name;
        QList<platform::ColumnDef> defs;
        QStringList names;
        for (const AccessColumn& column : table.columns) {
            if (column.type == platform::FieldType::Unknown) {
                m_report.skipped << SkippedObject{QStringLiteral("%1.%2").arg(name, column.name),
                                                  QStringLiteral("a column of type %1, which has no counterpart here")
                                                      .arg(column.accessTypeName)};
                continue;
            }
            defs << platform::ColumnDef{column.name, column.type};
            names << column.name;
        }
        if (defs.isEmpty()) {
            m_report.skipped << SkippedObject{name, QStringLiteral("a table none of whose columns can be carried over")};
            return true;
        }
        if (const platform::ExecResult made = m_db.createTable(name, defs); !made)
            return fail(QStringLiteral("The table %1 cannot be created: %2").arg(name, made.error), error);
        if (!table.rows.isEmpty()) {
            if (const platform::ExecResult filled = m_db.insertRows(name, names, table.rows); !filled)
                return fail(QStringLiteral("The rows of table %1 cannot be written: %2").arg(name, filled.error), error);
        }
        m_report.tables << ImportReport::TableLine{name, int(defs.size()), qint64(table.rows.size())};
        return true;
    }

    bool copyQueries(QString* error)
    {
        for (const AccessQuery& query : m_source.queries) {
            const QString own = ownQuerySql(query.name);
            const QString sql = own.isEmpty() ? query.sql : own;
            if (const platform::ExecResult saved = m_db.saveQuery(query.name, sql); !saved)
                return fail(QStringLiteral("The saved query %1 cannot be written: %2").arg(query.name, saved.error), error);
            if (own.isEmpty())
                m_report.queries << query.name;
            else
                m_report.replacedQueries << ImportReport::ReplacedQuery{query.name, query.sql};
        }
        return true;
    }

    const AccessContent& m_source;
    Database& m_db;
    ImportReport& m_report;
};

// Whether both paths name one file, through links or other spellings alike.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Reads the finished file back as the program will: it opens with the password, is sound, and
// holds every row and query written.
bool verify(const QString& work, const QString& password, const ImportReport& report, QString* error)
{
    std::unique_ptr<Database> db = Database::open(work, platform::OpenMode::ReadOnly, password, error);
    if (!db)
        return false;
    const platform::Recordset check = db->query(QStringLiteral("PRAGMA integrity_check"));
    if (check.value(0).toString() != QLatin1String("ok")) {
        *error = QStringLiteral("the new database does not pass its integrity check");
        return false;
    }
    for (const ImportReport::TableLine& table : report.tables) {
        const platform::Recordset count =
            db->query(QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoteIdentifier(table.name)));
        if (!count.isValid() || count.value(0).toLongLong() != table.rows) {
            *error = QStringLiteral("the table %1 does not read back whole").arg(table.name);
            return false;
        }
    }
    const platform::Recordset queries = db->query(
        QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoteIdentifier(QString::fromLatin1(Database::QueryDefsTable))));
    if (!queries.isValid() || queries.value(0).toLongLong() != report.queries.size() + report.replacedQueries.size()) {
        *error = QStringLiteral("the saved queries do not read back whole");
        return false;
    }
    return true;
}

}  // namespace

QString ownQuerySql(const QString& name)
{
    if (name == QLatin1String("CreateTempProd"))
        return demo::createTempProdSql();
    if (name == QLatin1String("CreateIndex"))
        return demo::createIndexSql();
    return QString();
}

bool importAccessFile(const QString& source, const QString& target, const QString& password, bool replace,
                      ImportReport* report, QString* error)
{
    *report = ImportReport();
    if (sameFile(source, target)) {
        *error = QStringLiteral("%1 is the same file as %2: nothing was imported.").arg(target, source);
        return false;
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        if (!targetInfo.isFile()) {
            *error = QStringLiteral("%1 exists and is not a file: nothing was imported.").arg(target);
            return false;
        }
        if (!replace) {
            *error = QStringLiteral("%1 exists already: nothing was imported. Give --replace to replace it.").arg(target);
            return false;
        }
    }
    if (!targetInfo.absoluteDir().exists()) {
        *error = QStringLiteral("The folder of %1 does not exist: nothing was imported.").arg(target);
        return false;
    }

    SignalCleanup cleanup;
    AccessContent content;
    if (!readAccessFileGuarded(source, ReadLimits::forFileSize(QFileInfo(source).size()), &content, &report->libmdbLines,
                               error))
        return false;
    report->sourceFormat = content.formatName;
    report->skipped = content.skipped;

    const QString work = workPathFor(target);
    cleanup.setWorkFile(work);
    auto failWrite = [&](QString why) {
        Database::removeWorkFiles(work);
        // The work file is gone: name the file the user asked for.
        why.replace(work, target);
        *error = QStringLiteral("%1 cannot be written: %2. Nothing was imported.").arg(target, why);
        return false;
    };
    {
        QString why;
        std::unique_ptr<Database> db = Database::create(work, password, &why);
        if (!db)
            return failWrite(why);
        Importer importer(content, *db, *report);
        if (!importer.run(&why)) {
            db.reset();
            return failWrite(why);
        }
    }
    QString why;
    if (!verify(work, password, *report, &why))
        return failWrite(why);
    if (!Database::syncToDisk(work, false))
        return failWrite(QStringLiteral("the new file cannot be flushed to disk: ") + systemError());
    if (!moveIntoPlace(work, target, replace, &why))
        return failWrite(why);
    cleanup.setWorkFile(QString());
    Database::syncToDisk(targetInfo.absolutePath(), true);
    return true;
}

}  // namespace importmdb
