#pragma once

#include "importmdb/AccessFile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace importmdb {

struct ImportReport {
    struct TableLine {
        QString name;
        int columns = 0;
        qint64 rows = 0;
    };
    struct ReplacedQuery {
        QString name;
        QString accessSql;  // what the Access file held
    };
    QString sourceFormat;
    QList<TableLine> tables;
    QStringList queries;  // carried over as Access stored them
    QList<ReplacedQuery> replacedQueries;
    QList<SkippedObject> skipped;
    QStringList libmdbLines;  // what libmdb printed while reading, whether or not the import went through
};

// Every user table and saved query of the Access file `source` into a new layout database at
// `target`, encrypted with `password`. The Access file is read whole first, by libmdb in a child
// process within limits of time and memory. The database is then built as a temporary file beside
// target in one transaction, checked by reading it back, and only then takes target's name: target
// appears whole or not at all. An existing target is an error unless `replace`, and is then
// replaced only by the complete new file; a target that is the source itself is refused. On
// failure, or on SIGINT, SIGTERM or SIGHUP, no temporary file is left; error names the file.
bool importAccessFile(const QString& source, const QString& target, const QString& password, bool replace,
                      ImportReport* report, QString* error);

// The saved queries the program runs itself, by name, in the form our database runs them.
QString ownQuerySql(const QString& name);

}  // namespace importmdb
