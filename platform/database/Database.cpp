#include "platform/database/Database.h"
#include "platform/database/DatabaseKey.h"
#include "platform/database/DatabaseTestHooks.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <utility>
#include <unistd.h>

namespace platform {

namespace {

// Readers wait this long for a writer's lock before giving up.
constexpr int BusyTimeoutMs = 1000;
constexpr char CompactAlias[] = "vantor_compacted";
const QByteArray PlainHeader("SQLite format 3\0", 16);

QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Files this process holds open, so a compaction never pulls one away under a connection.
// Never destroyed: a database held by a global object closes after every function-local static.
QHash<QString, int>& openFiles()
{
    static auto* files = new QHash<QString, int>;
    return *files;
}

std::mutex& openFilesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

bool isOpenHere(const QString& path)
{
    const std::lock_guard<std::mutex> guard(openFilesLock());
    return openFiles().contains(fileKey(path));
}

std::function<bool(CompactStep)>& compactHook()
{
    static std::function<bool(CompactStep)> hook;
    return hook;
}

bool compactStepAllowed(CompactStep step)
{
    const auto& hook = compactHook();
    return !hook || hook(step);
}

// The rounds of the key derivation that DatabaseKey works out as this library does (SQLCipher 3:
// PBKDF2 with HMAC-SHA1), or 0 for a library that derives its keys otherwise.
int ownKeyDerivationRounds(sqlite3* db)
{
    struct Settings {
        QByteArray version;
        int rounds = 0;
    } settings;
    const auto read = [](void* into, int columns, char** values, char**) {
        auto* s = static_cast<Settings*>(into);
        if (columns > 0 && values[0]) {
            if (s->version.isNull())
                s->version = values[0];
            else
                s->rounds = std::atoi(values[0]);
        }
        return 0;
    };
    if (sqlite3_exec(db, "PRAGMA cipher_version", read, &settings, nullptr) != SQLITE_OK || !settings.version.startsWith("3."))
        return 0;
    if (sqlite3_exec(db, "PRAGMA cipher_default_kdf_iter", read, &settings, nullptr) != SQLITE_OK)
        return 0;
    return settings.rounds;
}

// The next row of a statement, the cipher's instructions at their speed (DatabaseKey.h).
int step(sqlite3_stmt* stmt)
{
    clearVectorUpperState();
    return sqlite3_step(stmt);
}

QString isoText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

FieldType typeFromDeclaration(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return FieldType::DateTime;
    if (t.contains(u"INT") || t.contains(u"LONG") || t.contains(u"SHORT") || t.contains(u"BYTE")
        || t.contains(u"BOOL") || t.contains(u"COUNTER"))
        return FieldType::Integer;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT") || t.contains(u"MEMO"))
        return FieldType::Text;
    if (t.contains(u"BLOB") || t.contains(u"BINARY"))
        return FieldType::Blob;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB") || t.contains(u"SINGLE")
        || t.contains(u"NUM") || t.contains(u"DEC") || t.contains(u"CURRENCY") || t.contains(u"MONEY"))
        return FieldType::Double;
    return FieldType::Unknown;
}

// The types the statement's columns were declared with, one per column.
QVector<FieldType> declaredTypes(sqlite3_stmt* stmt)
{
    QVector<FieldType> types;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const char* decl = sqlite3_column_decltype(stmt, i);
        types << typeFromDeclaration(decl ? QString::fromUtf8(decl) : QString());
    }
    return types;
}

FieldType typeFromValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return FieldType::Integer;
    case QMetaType::Double: return FieldType::Double;
    case QMetaType::QString: return FieldType::Text;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QDateTime: return FieldType::DateTime;
    default: return FieldType::Unknown;
    }
}

QString declarationOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Blob: return QStringLiteral("BLOB");
    case FieldType::Text:
    case FieldType::Unknown: break;
    }
    return QStringLiteral("TEXT");
}

QVariant columnValue(sqlite3_stmt* stmt, int i, FieldType declared)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        const QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
        if (declared == FieldType::DateTime) {
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            if (dt.isValid())
                return QVariant(dt);
        }
        return QVariant(s);
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

int bindText(sqlite3_stmt* stmt, int i, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Binds one value; false with an error for a type the database cannot hold.
bool bindValue(sqlite3_stmt* stmt, int i, const QVariant& v, QString* error)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, i, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max())) {
                *error = QStringLiteral("Value %1 is too large for the database").arg(i);
                return false;
            }
            rc = sqlite3_bind_int64(stmt, i, qint64(u));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, i, v.toDouble());
            break;
        case QMetaType::QString:
        case QMetaType::QChar:
            rc = bindText(stmt, i, v.toString());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = b.isEmpty() ? sqlite3_bind_zeroblob(stmt, i, 0)
                             : sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            rc = bindText(stmt, i, isoText(v.toDateTime()));
            break;
        case QMetaType::QDate:
            rc = bindText(stmt, i, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
            break;
        case QMetaType::QTime:
            rc = bindText(stmt, i, v.toTime().toString(QStringLiteral("HH:mm:ss")));
            break;
        default:
            *error = QStringLiteral("Value %1 has a type the database cannot store (%2)")
                         .arg(i)
                         .arg(QString::fromLatin1(v.typeName()));
            return false;
        }
    }
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("Value %1 cannot be bound: %2").arg(i).arg(QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    return true;
}

bool bindParams(sqlite3_stmt* stmt, const QVariantList& params, QString* error)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size()) {
        *error = QStringLiteral("The statement takes %1 values but %2 were given")
                     .arg(expected)
                     .arg(params.size());
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (!bindValue(stmt, i + 1, params.at(i), error))
            return false;
    }
    return true;
}

// Orders Null first, then numbers by value, then text without regard to case.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool anum = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Double;
    const bool bnum = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Double;
    if (anum && bnum) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (anum != bnum)
        return anum ? -1 : 1;
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

}  // namespace

void setCompactFaultHook(std::function<bool(CompactStep)> hook)
{
    compactHook() = std::move(hook);
}

// ---------------------------------------------------------------- Recordset

Recordset Recordset::failed(const QString& error)
{
    Recordset r;
    r.m_error = error;
    return r;
}

int Recordset::recordCount() const { return m_data ? int(m_data->rows.size()) : 0; }
int Recordset::fieldCount() const { return m_data ? int(m_data->names.size()) : 0; }
QStringList Recordset::fieldNames() const { return m_data ? m_data->names : QStringList(); }

QString Recordset::fieldName(int field) const
{
    return m_data && field >= 0 && field < m_data->names.size() ? m_data->names.at(field) : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_data ? int(m_data->names.indexOf(name)) : -1;
}

FieldType Recordset::fieldType(int field) const
{
    return m_data && field >= 0 && field < m_data->types.size() ? m_data->types.at(field) : FieldType::Unknown;
}

bool Recordset::bof() const { return recordCount() == 0 || m_pos < 0; }
bool Recordset::eof() const { return recordCount() == 0 || m_pos >= recordCount(); }
void Recordset::moveFirst() { m_pos = recordCount() == 0 ? -1 : 0; }
void Recordset::moveLast() { m_pos = recordCount() - 1; }
void Recordset::moveNext() { m_pos = std::min(m_pos + 1, recordCount()); }
void Recordset::movePrevious() { m_pos = std::max(m_pos - 1, -1); }

int Recordset::position() const { return m_pos; }

bool Recordset::moveTo(int position)
{
    if (position < 0 || position >= recordCount())
        return false;
    m_pos = position;
    return true;
}

QVariant Recordset::valueAt(int position, int field) const
{
    if (!m_data || position < 0 || position >= m_data->rows.size() || field < 0
        || field >= m_data->names.size())
        return QVariant();
    return m_data->rows.at(position).at(field);
}

QVariant Recordset::value(int field) const { return valueAt(m_pos, field); }
QVariant Recordset::value(const QString& name) const { return valueAt(m_pos, fieldIndex(name)); }

Recordset Recordset::sorted(const QString& field, Qt::SortOrder order) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return failed(QStringLiteral("The recordset has no field \"%1\"").arg(field));
    auto data = std::make_shared<Data>(*m_data);
    std::stable_sort(data->rows.begin(), data->rows.end(),
                     [f, order](const QVariantList& a, const QVariantList& b) {
                         const int c = compareValues(a.at(f), b.at(f));
                         return order == Qt::AscendingOrder ? c < 0 : c > 0;
                     });
    Recordset r;
    r.m_data = std::move(data);
    r.moveFirst();
    return r;
}

// ---------------------------------------------------------------- Statement

Statement::~Statement() { sqlite3_finalize(m_stmt); }

bool Statement::bindAll(const QVariantList& params, QString* error)
{
    if (m_db->isReadOnly() && !sqlite3_stmt_readonly(m_stmt)) {
        *error = QStringLiteral("The database %1 is open read-only").arg(m_db->path());
        return false;
    }
    return bindParams(m_stmt, params, error);
}

ExecResult Statement::execute(const QVariantList& params)
{
    QString error;
    if (!bindAll(params, &error))
        return m_db->failResult(error);
    const int before = sqlite3_total_changes(m_db->m_db);
    int rc;
    while ((rc = step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString msg = m_db->sqliteError();
        sqlite3_reset(m_stmt);
        return m_db->failResult(msg);
    }
    sqlite3_reset(m_stmt);
    ExecResult r;
    r.ok = true;
    r.rowsChanged = sqlite3_total_changes(m_db->m_db) - before;
    r.lastInsertId = sqlite3_last_insert_rowid(m_db->m_db);
    m_db->m_rowsChanged = r.rowsChanged;
    return r;
}

Recordset Statement::query(const QVariantList& params)
{
    QString error;
    if (!bindAll(params, &error)) {
        m_db->fail(error);
        return Recordset::failed(error);
    }
    Recordset r = Database::readRows(m_stmt, &error);
    sqlite3_reset(m_stmt);
    if (!r.isValid())
        m_db->fail(error);
    return r;
}

// ---------------------------------------------------------------- Database

Database::Database(sqlite3* db, const QString& path, OpenMode mode, bool encrypted)
    : m_db(db), m_path(path), m_mode(mode), m_encrypted(encrypted), m_fileKey(fileKey(path))
{
    const std::lock_guard<std::mutex> guard(openFilesLock());
    ++openFiles()[m_fileKey];
}

Database::~Database()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    const std::lock_guard<std::mutex> guard(openFilesLock());
    auto it = openFiles().find(m_fileKey);
    if (it != openFiles().end() && --it.value() <= 0)
        openFiles().erase(it);
}

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode, const QString& password,
                                         QString* error)
{
    return openFile(path, mode, password, false, error);
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& password, QString* error)
{
    return openFile(path, OpenMode::ReadWrite, password, true, error);
}

std::unique_ptr<Database> Database::openFile(const QString& path, OpenMode mode, const QString& password,
                                             bool create, QString* error)
{
    auto refuse = [error](const QString& msg) -> std::unique_ptr<Database> {
        if (error)
            *error = msg;
        return nullptr;
    };
    const QFileInfo info(path);
    bool encrypted = !password.isEmpty();
    QByteArray head; // of an existing file: its salt when it is encrypted
    if (create) {
        if (info.exists())
            return refuse(QStringLiteral("The database file %1 already exists").arg(path));
    } else {
        if (!info.exists())
            return refuse(QStringLiteral("The database file %1 does not exist").arg(path));
        if (!info.isFile())
            return refuse(QStringLiteral("%1 is not a database file").arg(path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("The database file %1 cannot be read: %2").arg(path, f.errorString()));
        head = f.read(PlainHeader.size());
        if (head.isEmpty())
            return refuse(QStringLiteral("%1 is not a database (the file is empty)").arg(path));
        // An unprotected database opens whatever password is given.
        if (head == PlainHeader)
            encrypted = false;
    }

    int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path, mode, encrypted));
    if (rc != SQLITE_OK)
        return refuse(QStringLiteral("The database %1 cannot be opened: %2").arg(path, db->sqliteError()));
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    if (encrypted) {
        QByteArray key = password.toUtf8();
        // The key is worked out here as the library would work it out from the file's salt: most
        // of opening the database is that work, and here it goes faster.
        const int iterations = create ? 0 : ownKeyDerivationRounds(raw);
        if (iterations > 0) {
            QByteArray derived = derivedDatabaseKey(key, head, iterations);
            if (!derived.isEmpty())
                std::swap(key, derived);
            forgetKey(derived);
        }
        const int keyed = sqlite3_key(raw, key.constData(), int(key.size()));
        forgetKey(key);
        if (keyed != SQLITE_OK)
            return refuse(QStringLiteral("The database %1 cannot be opened: the key was refused").arg(path));
    }

    // Reading the schema is what proves the key (and the file format).
    clearVectorUpperState();
    const int check = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (check == SQLITE_NOTADB) {
        return refuse(encrypted
                          ? QStringLiteral("The database %1 cannot be opened: the password is not valid, or the file is not a database").arg(path)
                          : QStringLiteral("The database %1 cannot be opened: it is not a database, or it needs a password").arg(path));
    }
    if (check == SQLITE_BUSY || check == SQLITE_LOCKED)
        return refuse(QStringLiteral("The database %1 is in use by another program").arg(path));
    if (check != SQLITE_OK)
        return refuse(QStringLiteral("The database %1 cannot be opened: %2").arg(path, db->sqliteError()));

    if (mode == OpenMode::Exclusive) {
        // Keep the lock from the first write on, and take it now: a later opener fails.
        sqlite3_exec(raw, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return refuse(QStringLiteral("The database %1 is in use by another program and cannot be opened for exclusive use").arg(path));
        if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return refuse(QStringLiteral("The database %1 cannot be locked: %2").arg(path, db->sqliteError()));
    }

    if (create) {
        // Writing the first table creates the file; saved queries live in it.
        const QString sql = QStringLiteral("CREATE TABLE %1 (QUERY_NAME TEXT, QUERY_SQL TEXT)")
                                .arg(quoteIdentifier(QString::fromLatin1(QueryDefsTable)));
        if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString msg = db->sqliteError();
            db.reset();
            QFile::remove(path);
            return refuse(QStringLiteral("The database %1 cannot be created: %2").arg(path, msg));
        }
    }
    return db;
}

QString Database::sqliteError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

bool Database::fail(const QString& error, QString* out)
{
    m_lastError = error;
    if (out)
        *out = error;
    return false;
}

ExecResult Database::failResult(const QString& error)
{
    fail(error);
    ExecResult r;
    r.error = error;
    return r;
}

sqlite3_stmt* Database::prepareOne(const QString& sql, QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        fail(sqliteError(), error);
        return nullptr;
    }
    if (!stmt) {
        fail(QStringLiteral("The statement is empty"), error);
        return nullptr;
    }
    // Anything after the statement but blanks and comments would be a second statement.
    const char* end = utf8.constData() + utf8.size();
    while (tail && tail < end) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &extra, &next);
        const bool more = extra != nullptr;
        sqlite3_finalize(extra);
        if (rc != SQLITE_OK || more) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("Only one statement may be given"), error);
            return nullptr;
        }
        if (next == tail)
            break;
        tail = next;
    }
    if (isReadOnly() && !sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        fail(QStringLiteral("The database %1 is open read-only").arg(m_path), error);
        return nullptr;
    }
    return stmt;
}

Recordset Database::readRows(sqlite3_stmt* stmt, QString* error)
{
    auto data = std::make_shared<Recordset::Data>();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        data->names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    data->types = declaredTypes(stmt);
    int rc;
    while ((rc = step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(stmt, i, data->types.at(i));
        data->rows << row;
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        return Recordset::failed(*error);
    }
    // An expression column has no declared type: judge it by its first value.
    for (int i = 0; i < n; ++i) {
        if (data->types.at(i) != FieldType::Unknown)
            continue;
        for (const QVariantList& row : std::as_const(data->rows)) {
            if (row.at(i).isValid()) {
                data->types[i] = typeFromValue(row.at(i));
                break;
            }
        }
    }
    Recordset r;
    r.m_data = std::move(data);
    r.moveFirst();
    return r;
}

Recordset Database::query(const QString& sql, const QVariantList& params)
{
    QString error;
    sqlite3_stmt* raw = prepareOne(sql, &error);
    if (!raw)
        return Recordset::failed(error);
    Statement stmt(this, raw);
    return stmt.query(params);
}

int RowView::fieldCount() const
{
    return int(m_types.size());
}

QVariant RowView::value(int field) const
{
    if (field < 0 || field >= m_types.size())
        return QVariant();
    return columnValue(m_stmt, field, m_types.at(field));
}

bool Database::forEachRow(const QString& sql, const std::function<bool(const RowView&)>& each, QString* error)
{
    QString problem;
    sqlite3_stmt* raw = prepareOne(sql, &problem);
    if (!raw)
        return fail(problem, error);
    Statement stmt(this, raw);
    if (!stmt.bindAll({}, &problem))
        return fail(problem, error);
    const QVector<FieldType> types = declaredTypes(raw);
    const RowView row(raw, types);
    int rc;
    while ((rc = step(raw)) == SQLITE_ROW) {
        if (!each(row))
            return true;
    }
    if (rc != SQLITE_DONE)
        return fail(sqliteError(), error);
    return true;
}

Recordset Database::openTable(const QString& table)
{
    QString error;
    if (!checkTable(table, &error))
        return Recordset::failed(error);
    return query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
}

ExecResult Database::execute(const QString& sql, const QVariantList& params)
{
    QString error;
    sqlite3_stmt* raw = prepareOne(sql, &error);
    if (!raw)
        return failResult(error);
    Statement stmt(this, raw);
    return stmt.execute(params);
}

ExecResult Database::executeScript(const QString& sql)
{
    Transaction unit(*this);
    if (!unit.isActive())
        return failResult(m_lastError);
    const QByteArray utf8 = sql.toUtf8();
    const char* pos = utf8.constData();
    const char* end = pos + utf8.size();
    const int before = sqlite3_total_changes(m_db);
    while (pos < end) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(m_db, pos, int(end - pos), &raw, &next) != SQLITE_OK)
            return failResult(sqliteError());
        if (!raw) {
            if (next == pos)
                break;
            pos = next;
            continue;
        }
        Statement stmt(this, raw);
        const ExecResult r = stmt.execute();
        if (!r)
            return r;
        pos = next;
    }
    if (!unit.commit())
        return failResult(m_lastError);
    ExecResult r;
    r.ok = true;
    r.rowsChanged = sqlite3_total_changes(m_db) - before;
    r.lastInsertId = sqlite3_last_insert_rowid(m_db);
    m_rowsChanged = r.rowsChanged;
    return r;
}

std::unique_ptr<Statement> Database::prepare(const QString& sql, QString* error)
{
    sqlite3_stmt* raw = prepareOne(sql, error);
    if (!raw)
        return nullptr;
    return std::unique_ptr<Statement>(new Statement(this, raw));
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
qint64 Database::rowsChanged() const { return m_rowsChanged; }

ExecResult Database::insertRow(const QString& table, const QVariantList& values, const QStringList& columns)
{
    return insertRows(table, columns, {values});
}

ExecResult Database::insertRows(const QString& table, const QStringList& columns,
                                const QVector<QVariantList>& rows)
{
    QString error;
    if (!checkTable(table, &error))
        return failResult(error);
    QStringList quoted;
    for (const QString& c : columns) {
        if (!checkColumn(table, c, &error))
            return failResult(error);
        quoted << quoteIdentifier(c);
    }
    const int width = columns.isEmpty() ? int(this->columns(table).size()) : int(columns.size());
    QStringList marks;
    for (int i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("INSERT INTO %1 ").arg(quoteIdentifier(table));
    if (!columns.isEmpty())
        sql += QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QStringLiteral(") ");
    sql += QStringLiteral("VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');

    Transaction unit(*this);
    if (!unit.isActive())
        return failResult(m_lastError);
    auto stmt = prepare(sql, &error);
    if (!stmt)
        return failResult(error);
    ExecResult last;
    last.ok = true;
    for (int i = 0; i < rows.size(); ++i) {
        const ExecResult r = stmt->execute(rows.at(i));
        if (!r)
            return failResult(rows.size() > 1 ? QStringLiteral("Row %1: %2").arg(i + 1).arg(r.error) : r.error);
        last.lastInsertId = r.lastInsertId;
    }
    stmt.reset();
    if (!unit.commit())
        return failResult(m_lastError);
    last.rowsChanged = rows.size();
    m_rowsChanged = last.rowsChanged;
    return last;
}

QString Database::quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool Database::isSystemTable(const QString& name)
{
    return name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)
        || name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

bool Database::tableExists(const QString& name)
{
    const Recordset r = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                              {name});
    return r.recordCount() > 0;
}

QStringList Database::tables()
{
    const Recordset r = query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    for (int i = 0; i < r.recordCount(); ++i)
        names << r.valueAt(i, 0).toString();
    return names;
}

QList<ColumnInfo> Database::columns(const QString& table)
{
    QList<ColumnInfo> list;
    if (!tableExists(table))
        return list;
    const Recordset r = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    const int name = r.fieldIndex(QStringLiteral("name")), type = r.fieldIndex(QStringLiteral("type"));
    for (int i = 0; i < r.recordCount(); ++i) {
        ColumnInfo c;
        c.name = r.valueAt(i, name).toString();
        c.declaredType = r.valueAt(i, type).toString();
        c.type = typeFromDeclaration(c.declaredType);
        list << c;
    }
    return list;
}

bool Database::checkTable(const QString& name, QString* error)
{
    if (tableExists(name))
        return true;
    return fail(QStringLiteral("The table \"%1\" is not in the database %2").arg(name, m_path), error);
}

bool Database::checkColumn(const QString& table, const QString& column, QString* error)
{
    if (!checkTable(table, error))
        return false;
    const QList<ColumnInfo> cols = columns(table);
    if (std::any_of(cols.begin(), cols.end(), [&](const ColumnInfo& c) { return c.name == column; }))
        return true;
    return fail(QStringLiteral("The table \"%1\" has no column \"%2\"").arg(table, column), error);
}

ExecResult Database::createTable(const QString& name, const QList<ColumnDef>& columns)
{
    if (name.trimmed().isEmpty())
        return failResult(QStringLiteral("A table needs a name"));
    if (columns.isEmpty())
        return failResult(QStringLiteral("The table \"%1\" needs at least one column").arg(name));
    QStringList defs;
    for (const ColumnDef& c : columns) {
        if (c.name.trimmed().isEmpty())
            return failResult(QStringLiteral("A column of the table \"%1\" has no name").arg(name));
        defs << quoteIdentifier(c.name) + QLatin1Char(' ') + declarationOf(c.type);
    }
    return execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), defs.join(QStringLiteral(", "))));
}

ExecResult Database::dropTable(const QString& name)
{
    QString error;
    if (!checkTable(name, &error))
        return failResult(error);
    if (isSystemTable(name))
        return failResult(QStringLiteral("The table \"%1\" belongs to the database and is kept").arg(name));
    return execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
}

bool Database::begin()
{
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqliteError());
    return true;
}

bool Database::commit()
{
    clearVectorUpperState(); // the pages are written, encrypted, now
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqliteError());
    return true;
}

bool Database::rollback()
{
    if (sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqliteError());
    return true;
}

bool Database::inTransaction() const { return !sqlite3_get_autocommit(m_db); }

bool Database::hasSavedQuery(const QString& name)
{
    if (!tableExists(QString::fromLatin1(QueryDefsTable)))
        return false;
    return query(QStringLiteral("SELECT 1 FROM %1 WHERE QUERY_NAME = ?")
                     .arg(quoteIdentifier(QString::fromLatin1(QueryDefsTable))),
                 {name})
               .recordCount()
        > 0;
}

QString Database::savedQuery(const QString& name)
{
    if (!tableExists(QString::fromLatin1(QueryDefsTable)))
        return QString();
    const Recordset r = query(QStringLiteral("SELECT QUERY_SQL FROM %1 WHERE QUERY_NAME = ? ORDER BY rowid LIMIT 1")
                                  .arg(quoteIdentifier(QString::fromLatin1(QueryDefsTable))),
                              {name});
    return r.value(0).toString();
}

ExecResult Database::runSavedQuery(const QString& name)
{
    if (!hasSavedQuery(name))
        return failResult(QStringLiteral("The saved query \"%1\" is not in the database %2").arg(name, m_path));
    ExecResult r = executeScript(savedQuery(name));
    if (!r)
        return failResult(QStringLiteral("The saved query \"%1\" failed: %2").arg(name, r.error));
    return r;
}

ExecResult Database::saveQuery(const QString& name, const QString& sql)
{
    const QString table = quoteIdentifier(QString::fromLatin1(QueryDefsTable));
    Transaction unit(*this);
    if (!unit.isActive())
        return failResult(m_lastError);
    ExecResult r = execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (QUERY_NAME TEXT, QUERY_SQL TEXT)").arg(table));
    if (r)
        r = execute(QStringLiteral("DELETE FROM %1 WHERE QUERY_NAME = ?").arg(table), {name});
    if (r)
        r = execute(QStringLiteral("INSERT INTO %1 (QUERY_NAME, QUERY_SQL) VALUES (?, ?)").arg(table), {name, sql});
    if (!r)
        return r;
    if (!unit.commit())
        return failResult(m_lastError);
    return r;
}

QString Database::compactWorkPath(const QString& dbPath)
{
    if (dbPath.size() <= 3)
        return QString();
    return dbPath.chopped(3) + QStringLiteral("new");
}

bool Database::syncToDisk(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void Database::removeWorkFiles(const QString& work)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(suffix));
}

bool Database::isAccessFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(19);
    return head.startsWith(QByteArray("\x00\x01\x00\x00", 4))
           && (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

bool Database::compact(const QString& dbPath, const QString& password, QString* error)
{
    auto refuse = [error](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    const QString work = compactWorkPath(dbPath);
    const QFileInfo workInfo(work);
    if (work.isEmpty() || QFileInfo(dbPath).fileName().size() <= 3)
        return refuse(QStringLiteral("The database file name %1 is too short to compact").arg(dbPath));
    if (QFileInfo(work).absoluteFilePath() == QFileInfo(dbPath).absoluteFilePath())
        return refuse(QStringLiteral("The database %1 cannot be compacted onto itself").arg(dbPath));
    // A work file left by an interrupted compaction is ours to replace.
    if (workInfo.exists() || workInfo.isSymLink()) {
        if (!workInfo.isFile() || workInfo.isSymLink())
            return refuse(QStringLiteral("Cannot compact %1: %2 is in the way").arg(dbPath, work));
        if (!QFile::remove(work))
            return refuse(QStringLiteral("Cannot compact %1: %2 cannot be removed").arg(dbPath, work));
    }
    if (isOpenHere(dbPath))
        return refuse(QStringLiteral("The database %1 is still open and cannot be compacted").arg(dbPath));
    QFile::remove(work + QStringLiteral("-journal"));

    auto failWith = [&](const QString& msg) {
        removeWorkFiles(work);
        return refuse(QStringLiteral("Cannot compact the database %1: %2").arg(dbPath, msg));
    };
    {
        QString openError;
        // Exclusive: compaction needs the database closed everywhere else.
        auto db = openFile(dbPath, OpenMode::Exclusive, password, false, &openError);
        if (!db)
            return refuse(openError);
        const QString key = db->isEncrypted() ? password : QString();
        // The connection may not create files: give it an empty one to fill.
        QFile empty(work);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failWith(empty.errorString());
        empty.close();
        ExecResult r = db->execute(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(QLatin1String(CompactAlias)),
                                   {work, key});
        if (!r)
            return failWith(r.error);
        const Recordset version = db->query(QStringLiteral("PRAGMA user_version"));
        const Recordset exported = db->query(QStringLiteral("SELECT sqlcipher_export('%1')").arg(QLatin1String(CompactAlias)));
        if (!exported.isValid())
            return failWith(exported.error());
        r = db->execute(QStringLiteral("PRAGMA %1.user_version = %2")
                            .arg(QLatin1String(CompactAlias))
                            .arg(version.value(0).toLongLong()));
        if (!r)
            return failWith(r.error);
        if (!compactStepAllowed(CompactStep::CopyWritten))
            return failWith(QStringLiteral("the copy could not be completed"));
        r = db->execute(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(CompactAlias)));
        if (!r)
            return failWith(r.error);
    }

    // The copy must open with the same password before it replaces the original.
    {
        QString checkError;
        auto copy = openFile(work, OpenMode::ReadOnly, password, false, &checkError);
        if (!copy)
            return failWith(checkError);
        const Recordset integrity = copy->query(QStringLiteral("PRAGMA quick_check"));
        if (integrity.value(0).toString() != QStringLiteral("ok"))
            return failWith(QStringLiteral("the compacted copy is damaged"));
    }
    QFile::setPermissions(work, QFile::permissions(dbPath));
    if (!syncToDisk(work, false))
        return failWith(QStringLiteral("the compacted copy cannot be written to disk"));
    if (!compactStepAllowed(CompactStep::BeforeRename))
        return failWith(QStringLiteral("the compacted copy could not take the database's name"));
    // rename() replaces the target in one step: there is always a complete database file.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(dbPath).constData()) != 0)
        return failWith(QString::fromLocal8Bit(strerror(errno)));
    syncToDisk(QFileInfo(dbPath).absolutePath(), true);
    return true;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : m_db(db)
{
    m_name = QStringLiteral("vantor_unit_%1").arg(m_db.m_savepointDepth + 1);
    const QByteArray sql = QStringLiteral("SAVEPOINT %1").arg(m_name).toUtf8();
    if (sqlite3_exec(m_db.m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_active = true;
        ++m_db.m_savepointDepth;
    } else {
        m_db.fail(m_db.sqliteError());
    }
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit()
{
    if (!m_active)
        return false;
    const QByteArray sql = QStringLiteral("RELEASE %1").arg(m_name).toUtf8();
    if (sqlite3_exec(m_db.m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_db.fail(m_db.sqliteError());
        rollback();
        return false;
    }
    m_active = false;
    --m_db.m_savepointDepth;
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // The savepoint may already be gone when the engine rolled back on its own.
    const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_name).toUtf8();
    sqlite3_exec(m_db.m_db, sql.constData(), nullptr, nullptr, nullptr);
    m_active = false;
    --m_db.m_savepointDepth;
}

}  // namespace platform
