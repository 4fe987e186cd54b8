#pragma once

// The customer price file Products.dbf (dBASE) read whole, as a table to copy into the layout
// database: one column per field of the file, deleted records left out.

#include "platform/database/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tools {

struct PriceTable {
    QList<platform::ColumnDef> columns; // the file's fields in their order
    QVector<QVariantList> rows; // empty fields are Null
    QStringList columnNames() const;
};

// False, with a reason that names the file, when it is not a dBASE table that can be read.
bool readPriceFile(const QString& path, PriceTable* table, QString* error);

} // namespace tools
