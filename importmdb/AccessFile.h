#pragma once

// An Access (Jet 3, Jet 4 or ACE) database file read through mdbtools' libmdb.
//
// libmdb keeps state per handle but is not thread-safe, and it reads its character-set settings
// from the environment when a file is opened: one AccessFile at a time, on one thread.

#include "platform/database/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace importmdb {

struct AccessColumn {
    QString name;
    int accessType = 0;             // libmdb's column type code
    QString accessTypeName;         // "Text", "Long Integer", ...
    platform::FieldType type = platform::FieldType::Unknown;  // Unknown: not carried over
};

struct AccessTable {
    QString name;
    QList<AccessColumn> columns;       // every column, carried or not
    QVector<QVariantList> rows;        // values of the carried columns only, in stored order
    QList<AccessColumn> carriedColumns() const;
};

struct AccessQuery {
    QString name;
    QString sql;  // as the file stores its definition, written out as Access SQL
};

// What the catalogue holds besides the user tables, with the reason each is not carried over.
struct SkippedObject {
    QString name;
    QString why;
};

// Everything the import takes from one Access file.
struct AccessContent {
    QString formatName;                   // "Jet 4 (Access 2000-2003)"
    QList<AccessTable> tables;            // every user table, in catalogue order
    QList<AccessQuery> queries;           // the saved queries carried over
    QList<SkippedObject> skipped;         // what the catalogue holds besides
    QList<SkippedObject> skippedQueries;  // saved queries not carried over
};

class AccessFile {
public:
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    // Opens the file for reading. A file that cannot be read, that is not an Access database,
    // whose format libmdb cannot read or whose catalogue cannot be read whole gives nullptr and
    // an error naming the file.
    static std::unique_ptr<AccessFile> open(const QString& path, QString* error);

    QString path() const { return m_path; }
    QString formatName() const;  // "Jet 4 (Access 2000-2003)"

    QStringList userTables() const { return m_userTables; }
    QList<SkippedObject> skippedObjects() const { return m_skipped; }

    // Every column and row of one user table. A row that cannot be read, or a memo or OLE value
    // whose length does not match the length its row stores, refuses the table.
    bool readTable(const QString& name, AccessTable* table, QString* error);
    // The saved queries, in catalogue order; queries that belong to forms and reports are
    // added to skipped.
    bool readQueries(QList<AccessQuery>* queries, QList<SkippedObject>* skipped, QString* error);

private:
    struct Handle;  // libmdb's handle, closed with the file
    AccessFile(std::unique_ptr<Handle> handle, const QString& path);
    bool readCatalogue(QString* error);

    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QStringList m_userTables;
    QStringList m_queryNames;
    QList<SkippedObject> m_skipped;
};

// Opens the file and reads all of it in this process. libmdb may not end on a damaged file:
// the import reads through readAccessFileGuarded instead.
bool readAccessContent(const QString& path, AccessContent* content, QString* error);

}  // namespace importmdb
