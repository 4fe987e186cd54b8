#pragma once

#include "tools/priceupdate/PriceFile.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Database;
}

namespace tools {

// Stages of the copy of a price file into the layout database, reported as each begins (and
// after each product table).
enum class PriceStep { Link, CreateTemp, CreateIndex, Tables, TableDone, Finish };
using PriceProgress = std::function<void(PriceStep)>;

// Copies the price file into the priced product tables `tables` of the open, writable layout
// database, as one unit: the file becomes the table PRODUCTS, the saved queries "CreateTempProd"
// and "CreateIndex" make and index PRODUCT2 from it, every row of a product table whose sName is
// a PART_NO of PRODUCT2 takes its COST, QTY and STATUS as Your_Cost, Availability and Statu, and
// both work tables are dropped again. Work tables left by an earlier run are dropped first. On
// any failure nothing of it stays in the database and `error` says why.
bool ApplyPriceFile(platform::Database& db, const PriceTable& prices, const QStringList& tables,
                    const PriceProgress& progress, QString* error);

// The statement that copies the prices into one product table (its name quoted; the table and
// its columns must have been checked against the schema).
QString PriceUpdateSql(const QString& table);

} // namespace tools
