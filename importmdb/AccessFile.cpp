#include "importmdb/AccessFile.h"
#include "importmdb/QueryText.h"

#include <mdbtools.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstring>

namespace importmdb {

namespace {

// The header every Jet and ACE file starts with, and where it keeps its format version.
constexpr int VersionOffset = 0x14;
// The page of the catalogue table's definition, in every Jet and ACE file.
constexpr int CatalogueDefinitionPage = 2;

QString fromMdb(const char* text)
{
    return QString::fromUtf8(text);
}

QString accessTypeName(int type)
{
    switch (type) {
    case MDB_BOOL: return QStringLiteral("Yes/No");
    case MDB_BYTE: return QStringLiteral("Byte");
    case MDB_INT: return QStringLiteral("Integer");
    case MDB_LONGINT: return QStringLiteral("Long Integer");
    case MDB_MONEY: return QStringLiteral("Currency");
    case MDB_FLOAT: return QStringLiteral("Single");
    case MDB_DOUBLE: return QStringLiteral("Double");
    case MDB_DATETIME: return QStringLiteral("Date/Time");
    case MDB_BINARY: return QStringLiteral("Binary");
    case MDB_TEXT: return QStringLiteral("Text");
    case MDB_OLE: return QStringLiteral("OLE Object");
    case MDB_MEMO: return QStringLiteral("Memo");
    case MDB_REPID: return QStringLiteral("Replication ID");
    case MDB_NUMERIC: return QStringLiteral("Decimal");
    case MDB_COMPLEX: return QStringLiteral("Attachment or multi-valued field");
    default: return QStringLiteral("type %1").arg(type);
    }
}

// The column type in our database; Unknown for what is not carried over.
platform::FieldType fieldTypeOf(int type)
{
    using platform::FieldType;
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return FieldType::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return FieldType::Double;
    case MDB_DATETIME:
        return FieldType::DateTime;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        return FieldType::Text;
    case MDB_BINARY:
    case MDB_OLE:
        return FieldType::Blob;
    default:  // an attachment or multi-valued field only points into a hidden table
        return FieldType::Unknown;
    }
}

// The bytes a value of a fixed-width type takes in a row; 0 for the others.
int fixedWidth(int type)
{
    switch (type) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

// Days since 1899-12-30, the fraction the time of day; before that day the whole part counts
// back and the fraction still counts forward. Written as ISO text, as our database stores dates.
QVariant jetDate(double value)
{
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return QVariant();
    double day = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - day) * 86400.0);
    if (seconds >= 86400) {
        seconds = 0;
        day += value < 0 ? -1 : 1;
    }
    const QDateTime at(QDate(1899, 12, 30).addDays(qint64(day)), QTime(0, 0).addSecs(int(seconds)));
    return at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

// A Single as the short decimal Access shows (0.1, not 0.100000001490116).
double singleValue(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, int(end - text)).toDouble();
}

qint64 littleEndian64(const unsigned char* bytes)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return qint64(v);
}

// One row of another page, as a memo or OLE value points to it: the page number in the upper
// three bytes, the row in the lowest. False, with why, for a row the page does not hold.
bool findLongValueRow(MdbHandle* mdb, quint32 pageRow, const unsigned char** bytes, size_t* size, QString* why)
{
    const quint32 page = pageRow >> 8;
    const int row = int(pageRow & 0xff);
    void* buffer = nullptr;
    int start = 0;
    size_t length = 0;
    if (page == 0 || mdb_find_pg_row(mdb, int(pageRow), &buffer, &start, &length) != 0) {
        *why = QStringLiteral("points to page %1, which cannot be read").arg(page);
        return false;
    }
    const auto* pageBytes = static_cast<const unsigned char*>(buffer);
    const auto pageSize = size_t(mdb->fmt->pg_size);
    const int rows = mdb_get_int16(buffer, mdb->fmt->row_count_offset);
    if (pageBytes[0] != MDB_PAGE_DATA || row >= rows) {
        *why = QStringLiteral("points to row %1 of page %2, which that page does not hold").arg(row).arg(page);
        return false;
    }
    if (start < 0 || size_t(start) > pageSize || length > pageSize - size_t(start)) {
        *why = QStringLiteral("points to row %1 of page %2, which runs past the page").arg(row).arg(page);
        return false;
    }
    *bytes = pageBytes + start;
    *size = length;
    return true;
}

// A memo or OLE value as the file stores it. The row holds 12 bytes: the length with flags in
// the top byte, where the rest lives, and four unused; then the bytes follow inline, or fill one
// row of another page, or a chain of rows each starting with a pointer to the next. Every length
// is checked against the one stored, and a chain that comes back to a row already read is
// refused rather than followed.
bool readLongValue(MdbHandle* mdb, const unsigned char* field, int fieldSize, QByteArray* out, QString* why)
{
    out->clear();
    if (fieldSize == 0)  // an empty value, not Null, may be stored with no header at all
        return true;
    if (fieldSize < MDB_MEMO_OVERHEAD) {
        *why = QStringLiteral("its long value is cut short in the row");
        return false;
    }
    unsigned char head[MDB_MEMO_OVERHEAD];
    std::memcpy(head, field, sizeof head);
    const quint32 word = quint32(mdb_get_int32(head, 0));
    const quint32 stored = word & 0x00ffffffu;
    const quint32 kind = word >> 24;
    quint32 pageRow = quint32(mdb_get_int32(head, 4));
    auto cut = [why, stored](qsizetype found) {
        *why = QStringLiteral("its long value is damaged: %1 bytes stored, %2 found").arg(stored).arg(found);
        return false;
    };
    if (kind == 0x80) {  // inline
        const qsizetype found = fieldSize - MDB_MEMO_OVERHEAD;
        if (quint32(found) != stored)
            return cut(found);
        *out = QByteArray(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD, found);
        return true;
    }
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    QString where;
    if (kind == 0x40) {  // one row of another page
        if (!findLongValueRow(mdb, pageRow, &bytes, &size, &where)) {
            *why = QStringLiteral("its long value %1").arg(where);
            return false;
        }
        if (size != stored)
            return cut(qsizetype(size));
        *out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        return true;
    }
    if (kind != 0) {
        *why = QStringLiteral("its long value has flags of no known kind (0x%1)").arg(kind, 2, 16, QLatin1Char('0'));
        return false;
    }
    QSet<quint32> visited;
    while (pageRow != 0) {
        if (visited.contains(pageRow)) {
            *why = QStringLiteral("its long value runs in a circle: it comes back to row %1 of page %2")
                       .arg(pageRow & 0xff).arg(pageRow >> 8);
            return false;
        }
        visited.insert(pageRow);
        if (!findLongValueRow(mdb, pageRow, &bytes, &size, &where)) {
            *why = QStringLiteral("its long value %1").arg(where);
            return false;
        }
        if (size < 4 || quint64(out->size()) + (size - 4) > stored)
            return cut(out->size() + qsizetype(size < 4 ? 0 : size - 4));
        pageRow = quint32(mdb_get_int32(const_cast<unsigned char*>(bytes), 0));
        out->append(reinterpret_cast<const char*>(bytes) + 4, qsizetype(size - 4));
    }
    if (quint32(out->size()) != stored)
        return cut(out->size());
    return true;
}

// The catalogue entry of the table of that name: forms, reports and queries may share a
// table's name, and come first.
MdbCatalogEntry* catalogueTable(MdbHandle* mdb, const QString& name)
{
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && fromMdb(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

// Reads one catalogue entry's rows through libmdb; frees what it allocated on every path.
class TableReader {
public:
    explicit TableReader(MdbCatalogEntry* entry) : m_table(mdb_read_table(entry)) {}
    ~TableReader()
    {
        if (m_table)
            mdb_free_tabledef(m_table);
    }
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    bool read(AccessTable* out, QString* error)
    {
        if (!m_table || !mdb_read_columns(m_table)) {
            *error = QStringLiteral("its definition cannot be read");
            return false;
        }
        MdbHandle* mdb = m_table->entry->mdb;
        const unsigned columnCount = m_table->num_cols;
        out->columns.clear();
        out->rows.clear();
        QVector<int> carried;
        for (unsigned i = 0; i < columnCount; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            AccessColumn column{fromMdb(col->name), col->col_type, accessTypeName(col->col_type),
                                fieldTypeOf(col->col_type)};
            if (column.type != platform::FieldType::Unknown)
                carried << int(i);
            out->columns << column;
        }
        std::vector<MdbField> fields(columnCount ? columnCount : 1);
        std::vector<MdbField*> byColumn(columnCount ? columnCount : 1);
        mdb_rewind_table(m_table);
        while (mdb_fetch_row(m_table)) {
            // The row just fetched is in the page buffer: split it again to tell Null from an
            // empty text, which the bound values do not.
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(mdb, int(m_table->cur_row) - 1, &start, &size) != 0
                || mdb_crack_row(m_table, start & 0x1fff, size, fields.data()) < 0) {
                *error = QStringLiteral("row %1 cannot be read").arg(out->rows.size() + 1);
                return false;
            }
            for (unsigned i = 0; i < columnCount; ++i) {
                if (fields[i].colnum >= 0 && unsigned(fields[i].colnum) < columnCount)
                    byColumn[size_t(fields[i].colnum)] = &fields[i];
            }
            const RowSpan span{start & 0x1fff, int(size)};
            QVariantList row;
            row.reserve(carried.size());
            for (int c : carried) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, c));
                QVariant v;
                QString why;
                if (!value(mdb, col, *byColumn[size_t(c)], span, &v, &why)) {
                    *error = QStringLiteral("row %1, column %2: %3").arg(out->rows.size() + 1).arg(fromMdb(col->name), why);
                    return false;
                }
                row << v;
            }
            out->rows << row;
        }
        // libmdb ends a table at a page it cannot read as if the rows ended there.
        if (qsizetype(m_table->num_rows) != out->rows.size()) {
            *error = QStringLiteral("it holds %1 rows, of which only %2 can be read").arg(m_table->num_rows).arg(out->rows.size());
            return false;
        }
        return true;
    }

private:
    // Where the row just fetched lies in the page buffer.
    struct RowSpan {
        int start;
        int size;
    };

    static bool value(MdbHandle* mdb, MdbColumn* col, const MdbField& field, RowSpan row, QVariant* v, QString* why)
    {
        // A yes/no value lives in the null mask itself: set means yes.
        if (col->col_type == MDB_BOOL) {
            *v = QVariant(qint64(field.is_null ? 0 : 1));
            return true;
        }
        if (field.is_null) {
            *v = QVariant();
            return true;
        }
        unsigned char* page = mdb->pg_buf;
        const int start = field.start;
        const int size = field.siz;
        // libmdb takes a value's place from the row's table of offsets as it finds it: offsets
        // that do not increase give a negative size, others a place beyond the row.
        const int rowEnd = row.start + row.size;
        if (size < 0 || start < row.start || start > rowEnd || size > rowEnd - start) {
            *why = QStringLiteral("its value is damaged: %1 bytes at offset %2 of a row of %3 bytes")
                       .arg(size)
                       .arg(qint64(start) - row.start)
                       .arg(row.size);
            return false;
        }
        if (const int width = fixedWidth(col->col_type); size < width) {
            *why = QStringLiteral("its value is damaged: %1 bytes, where a %2 value takes %3")
                       .arg(size)
                       .arg(accessTypeName(col->col_type))
                       .arg(width);
            return false;
        }
        switch (col->col_type) {
        case MDB_BYTE: *v = QVariant(qint64(mdb_get_byte(page, start))); break;
        case MDB_INT: *v = QVariant(qint64(qint16(mdb_get_int16(page, start)))); break;
        case MDB_LONGINT: *v = QVariant(qint64(qint32(mdb_get_int32(page, start)))); break;
        case MDB_FLOAT: *v = QVariant(singleValue(mdb_get_single(page, start))); break;
        case MDB_DOUBLE: *v = QVariant(mdb_get_double(page, start)); break;
        case MDB_MONEY: *v = QVariant(double(littleEndian64(page + start)) / 10000.0); break;  // fixed point, 4 places
        case MDB_DATETIME: *v = jetDate(mdb_get_double(page, start)); break;
        case MDB_NUMERIC: *v = owned(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec)).toDouble(); break;
        case MDB_REPID: *v = owned(mdb_uuid_to_string(page, start)); break;
        case MDB_BINARY: *v = QByteArray(reinterpret_cast<const char*>(page + start), size); break;
        case MDB_TEXT:
            *v = text(mdb, reinterpret_cast<const char*>(page + start), size);
            break;
        case MDB_MEMO:
        case MDB_OLE: {
            QByteArray bytes;
            if (!readLongValue(mdb, page + start, size, &bytes, why))
                return false;
            if (col->col_type == MDB_MEMO)
                *v = text(mdb, bytes.constData(), int(bytes.size()));
            else
                *v = bytes;
            break;
        }
        default:
            *v = QVariant();
            break;
        }
        return true;
    }

    // Stored as UCS-2, perhaps compressed, or in Jet 3 in the file's code page: at most three
    // bytes of UTF-8 per stored byte.
    static QString text(MdbHandle* mdb, const char* stored, int size)
    {
        QByteArray utf8(qsizetype(size) * 3 + 16, '\0');
        mdb_unicode2ascii(mdb, stored, size_t(size), utf8.data(), size_t(utf8.size()));
        return QString::fromUtf8(utf8.constData());
    }

    static QString owned(char* text)
    {
        const QString s = fromMdb(text ? text : "");
        g_free(text);
        return s;
    }

    MdbTableDef* m_table;
};

QString objectKind(int type)
{
    switch (type) {
    case MDB_FORM: return QStringLiteral("an Access form");
    case MDB_REPORT: return QStringLiteral("an Access report");
    case MDB_MACRO: return QStringLiteral("an Access macro");
    case MDB_MODULE: return QStringLiteral("an Access code module");
    case MDB_RELATIONSHIP: return QStringLiteral("a relationship between tables");
    default: return QString();
    }
}

}  // namespace

QList<AccessColumn> AccessTable::carriedColumns() const
{
    QList<AccessColumn> carried;
    for (const AccessColumn& column : columns) {
        if (column.type != platform::FieldType::Unknown)
            carried << column;
    }
    return carried;
}

struct AccessFile::Handle {
    explicit Handle(MdbHandle* h) : mdb(h) {}
    ~Handle() { mdb_close(mdb); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    MdbHandle* mdb;
};

AccessFile::AccessFile(std::unique_ptr<Handle> handle, const QString& path)
    : m_handle(std::move(handle)), m_path(path)
{
}

AccessFile::~AccessFile() = default;

std::unique_ptr<AccessFile> AccessFile::open(const QString& path, QString* error)
{
    auto refuse = [error, &path](const QString& why) -> std::unique_ptr<AccessFile> {
        *error = QStringLiteral("%1 %2").arg(path, why);
        return nullptr;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("does not exist."));
    if (!info.isFile())
        return refuse(QStringLiteral("is not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read: %1.").arg(file.errorString()));
    const QByteArray head = file.read(VersionOffset + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("cannot be read: %1.").arg(file.errorString()));
    file.close();
    if (!platform::Database::isAccessFile(path) || head.size() <= VersionOffset)
        return refuse(QStringLiteral("is not an Access database (its header is not that of a Jet or ACE file)."));
    const int version = quint8(head.at(VersionOffset));
    if (version > MDB_VER_ACCDB_2019)
        return refuse(QStringLiteral("is an Access file of a format version this import cannot read (version code 0x%1).")
                          .arg(version, 2, 16, QLatin1Char('0')));

    // Names and texts come out as UTF-8 whatever the caller's environment says.
    qputenv("MDBICONV", "UTF-8");
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return refuse(QStringLiteral("cannot be opened as an Access database."));
    std::unique_ptr<AccessFile> access(new AccessFile(std::make_unique<Handle>(mdb), path));
    mdb_set_boolean_fmt_numbers(mdb);
    QString why;
    if (!access->readCatalogue(&why))
        return refuse(why);
    return access;
}

QString AccessFile::formatName() const
{
    switch (m_handle->mdb->f->jet_version) {
    case MDB_VER_JET3: return QStringLiteral("Jet 3 (Access 97)");
    case MDB_VER_JET4: return QStringLiteral("Jet 4 (Access 2000-2003)");
    case MDB_VER_ACCDB_2007: return QStringLiteral("ACE 12 (Access 2007)");
    case MDB_VER_ACCDB_2010: return QStringLiteral("ACE 14 (Access 2010)");
    case MDB_VER_ACCDB_2013: return QStringLiteral("ACE 15 (Access 2013)");
    case MDB_VER_ACCDB_2016: return QStringLiteral("ACE 16 (Access 2016)");
    case MDB_VER_ACCDB_2019: return QStringLiteral("ACE 17 (Access 2019)");
    default: return QStringLiteral("version %1").arg(m_handle->mdb->f->jet_version);
    }
}

bool AccessFile::readCatalogue(QString* error)
{
    MdbHandle* mdb = m_handle->mdb;
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        *error = QStringLiteral("is damaged: its catalogue of tables cannot be read.");
        return false;
    }
    // libmdb ends its catalogue at a page it cannot read as if the objects ended there: read the
    // catalogue's own table, every row and value, to know that it is whole.
    MdbCatalogEntry objects;
    std::memset(&objects, 0, sizeof objects);
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = CatalogueDefinitionPage;
    std::strcpy(objects.object_name, "MSysObjects");
    AccessTable catalogue;
    QString why;
    if (!TableReader(&objects).read(&catalogue, &why)) {
        *error = QStringLiteral("is damaged: its catalogue of tables cannot be read whole (%1).").arg(why);
        return false;
    }
    if (catalogue.rows.size() != qsizetype(mdb->num_catalog)) {
        *error = QStringLiteral("is damaged: its catalogue holds %1 objects, of which libmdb read %2.")
                     .arg(catalogue.rows.size())
                     .arg(mdb->num_catalog);
        return false;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        const QString name = fromMdb(entry->object_name);
        switch (entry->object_type) {
        case MDB_TABLE:
            if (mdb_is_system_table(entry) || platform::Database::isSystemTable(name))
                m_skipped << SkippedObject{name, QStringLiteral("a system table of Access")};
            else
                m_userTables << name;
            break;
        case MDB_SYSTEM_TABLE:  // the catalogue's own folders ("Tables", "Forms", ...): no content
            break;
        case MDB_LINKED_TABLE:
            m_skipped << SkippedObject{name, QStringLiteral("a linked table: its rows are in another file")};
            break;
        case MDB_QUERY:
            m_queryNames << name;
            break;
        default:
            // The database's own property object shares its kind code with macros.
            if (name.startsWith(QLatin1String("MSys")))
                break;
            if (const QString kind = objectKind(entry->object_type); !kind.isEmpty())
                m_skipped << SkippedObject{name, kind};
            break;
        }
    }
    return true;
}

bool AccessFile::readTable(const QString& name, AccessTable* table, QString* error)
{
    MdbCatalogEntry* entry = catalogueTable(m_handle->mdb, name);
    if (!entry) {
        *error = QStringLiteral("The table %1 of %2 is not in its catalogue.").arg(name, m_path);
        return false;
    }
    table->name = name;
    TableReader reader(entry);
    QString why;
    if (!reader.read(table, &why)) {
        *error = QStringLiteral("The table %1 of %2 cannot be read: %3.").arg(name, m_path, why);
        return false;
    }
    return true;
}

bool AccessFile::readQueries(QList<AccessQuery>* queries, QList<SkippedObject>* skipped, QString* error)
{
    queries->clear();
    if (m_queryNames.isEmpty())
        return true;
    AccessTable definitions;
    if (!readTable(QStringLiteral("MSysQueries"), &definitions, error))
        return false;
    const QList<AccessColumn> columns = definitions.carriedColumns();
    auto columnIndex = [&columns](const char* name) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name == QLatin1String(name))
                return i;
        }
        return -1;
    };
    const int objectId = columnIndex("ObjectId"), attribute = columnIndex("Attribute"), flag = columnIndex("Flag"),
              name1 = columnIndex("Name1"), name2 = columnIndex("Name2"), expression = columnIndex("Expression");
    if (objectId < 0 || attribute < 0 || flag < 0 || name1 < 0 || name2 < 0 || expression < 0) {
        *error = QStringLiteral("The saved queries of %1 cannot be read: MSysQueries lacks a column.").arg(m_path);
        return false;
    }
    // The catalogue keeps the low 24 bits of an object's id.
    QHash<qint64, QVector<QueryDefRow>> byObject;
    for (const QVariantList& row : definitions.rows) {
        QueryDefRow def;
        def.attribute = int(row.at(attribute).toLongLong());
        def.flag = int(row.at(flag).toLongLong());
        def.name1 = row.at(name1).toString();
        def.name2 = row.at(name2).toString();
        def.expression = row.at(expression).toString();
        byObject[row.at(objectId).toLongLong() & 0x00ffffff] << def;
    }
    for (unsigned i = 0; i < m_handle->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_handle->mdb->catalog, i));
        if (entry->object_type != MDB_QUERY)
            continue;
        const QString name = fromMdb(entry->object_name);
        if (name.startsWith(u'~')) {
            *skipped << SkippedObject{name, QStringLiteral("a hidden query that belongs to a form, report or control")};
            continue;
        }
        const QString sql = accessQuerySql(byObject.value(qint64(entry->table_pg) & 0x00ffffff));
        if (sql.isEmpty()) {
            *skipped << SkippedObject{name, QStringLiteral("a saved query whose definition is missing")};
            continue;
        }
        *queries << AccessQuery{name, sql};
    }
    return true;
}

bool readAccessContent(const QString& path, AccessContent* content, QString* error)
{
    *content = AccessContent();
    std::unique_ptr<AccessFile> access = AccessFile::open(path, error);
    if (!access)
        return false;
    content->formatName = access->formatName();
    content->skipped = access->skippedObjects();
    for (const QString& name : access->userTables()) {
        AccessTable table;
        if (!access->readTable(name, &table, error))
            return false;
        content->tables << table;
    }
    return access->readQueries(&content->queries, &content->skippedQueries, error);
}

}  // namespace importmdb
