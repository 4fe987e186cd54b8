#pragma once

// Reading a layout database back for comparison, and the pieces every builder test sets up.

#include "platform/database/Database.h"

#include <QString>
#include <QStringList>

namespace buildertest {

// The rows of a table, one text a row ("a|b|<null>"), in the given order and without the named
// columns.
QStringList dumpTable(platform::Database& db, const QString& table, const QString& orderBy = QStringLiteral("rowid"),
                      const QStringList& skip = {QStringLiteral("UPDATED")});
// Every table with its declared columns and every row: equal dumps are equal databases.
QStringList dumpDatabase(platform::Database& db);
// The different UPDATED values of a table, as texts.
QStringList stamps(platform::Database& db, const QString& table);

// Table names in order, whatever order the database keeps them in.
QStringList sortedNames(QStringList names);

// Registers the engine's automation server and the bridge control in the test's registry.
bool registerServers(QString* error);

} // namespace buildertest
