#include "tools/priceupdate/PriceUpdate.h"

#include "platform/database/Database.h"

namespace tools {

using platform::Database;

namespace {

const QString LinkTable = QStringLiteral("PRODUCTS");
const QString WorkTable = QStringLiteral("PRODUCT2");

// A table of that name in any letter case (the database compares names that way).
QString existingTable(Database& db, const QString& name)
{
    for (const QString& table : db.tables()) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return QString();
}

} // namespace

QString PriceUpdateSql(const QString& table)
{
    const QString t = Database::quoteIdentifier(table);
    const QString match = QStringLiteral("FROM PRODUCT2 WHERE PRODUCT2.PART_NO = %1.\"sName\"").arg(t);
    return QStringLiteral("UPDATE %1 SET \"Your_Cost\" = (SELECT PRODUCT2.COST %2), "
                          "\"Availability\" = (SELECT PRODUCT2.QTY %2), \"Statu\" = (SELECT PRODUCT2.STATUS %2) "
                          "WHERE EXISTS (SELECT 1 %2)")
        .arg(t, match);
}

bool ApplyPriceFile(Database& db, const PriceTable& prices, const QStringList& tables, const PriceProgress& progress,
                    QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const auto report = [&progress](PriceStep step) {
        if (progress)
            progress(step);
    };
    platform::Transaction unit(db);
    if (!unit.isActive())
        return fail(db.lastError());

    report(PriceStep::Link);
    for (const QString& work : {LinkTable, WorkTable}) {
        const QString left = existingTable(db, work);
        if (!left.isEmpty()) {
            if (const platform::ExecResult dropped = db.dropTable(left); !dropped)
                return fail(dropped.error);
        }
    }
    if (const platform::ExecResult created = db.createTable(LinkTable, prices.columns); !created)
        return fail(QStringLiteral("The price file cannot be copied into the table PRODUCTS: ") + created.error);
    if (const platform::ExecResult filled = db.insertRows(LinkTable, prices.columnNames(), prices.rows); !filled)
        return fail(QStringLiteral("The price file cannot be copied into the table PRODUCTS: ") + filled.error);

    report(PriceStep::CreateTemp);
    if (const platform::ExecResult made = db.runSavedQuery(QStringLiteral("CreateTempProd")); !made)
        return fail(made.error);
    report(PriceStep::CreateIndex);
    if (const platform::ExecResult indexed = db.runSavedQuery(QStringLiteral("CreateIndex")); !indexed)
        return fail(indexed.error);

    report(PriceStep::Tables);
    QString why;
    for (const char* column : {"PART_NO", "COST", "QTY", "STATUS"}) {
        if (!db.checkColumn(WorkTable, QString::fromLatin1(column), &why))
            return fail(why);
    }
    for (const QString& table : tables) {
        if (!db.checkTable(table, &why))
            return fail(why);
        for (const char* column : {"sName", "Your_Cost", "Availability", "Statu"}) {
            if (!db.checkColumn(table, QString::fromLatin1(column), &why))
                return fail(why);
        }
        if (const platform::ExecResult updated = db.execute(PriceUpdateSql(table)); !updated)
            return fail(updated.error);
        report(PriceStep::TableDone);
    }

    report(PriceStep::Finish);
    for (const QString& work : {LinkTable, WorkTable}) {
        if (const platform::ExecResult dropped = db.dropTable(work); !dropped)
            return fail(dropped.error);
    }
    if (!unit.commit())
        return fail(db.lastError());
    return true;
}

} // namespace tools
