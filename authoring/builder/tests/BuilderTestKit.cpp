#include "BuilderTestKit.h"

#include "platform/com/Registry.h"

#include <QCoreApplication>
#include <QSet>

namespace buildertest {

namespace {

QString text(const QVariant& value)
{
    return value.isValid() ? value.toString() : QStringLiteral("<null>");
}

} // namespace

QStringList dumpTable(platform::Database& db, const QString& table, const QString& orderBy, const QStringList& skip)
{
    QStringList rows;
    if (!db.checkTable(table))
        return {QStringLiteral("no table ") + table};
    const platform::Recordset r =
        db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(platform::Database::quoteIdentifier(table), orderBy));
    for (int i = 0; i < r.recordCount(); ++i) {
        QStringList values;
        for (int f = 0; f < r.fieldCount(); ++f) {
            if (!skip.contains(r.fieldName(f)))
                values << text(r.valueAt(i, f));
        }
        rows << values.join(u'|');
    }
    return rows;
}

QStringList dumpDatabase(platform::Database& db)
{
    QStringList out;
    for (const QString& table : db.tables()) {
        QStringList columns;
        for (const platform::ColumnInfo& c : db.columns(table))
            columns << c.name + u' ' + c.declaredType;
        out << QStringLiteral("table ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')';
        out += dumpTable(db, table, QStringLiteral("rowid"), {});
    }
    return out;
}

QStringList stamps(platform::Database& db, const QString& table)
{
    QSet<QString> seen;
    const platform::Recordset r =
        db.query(QStringLiteral("SELECT UPDATED FROM %1").arg(platform::Database::quoteIdentifier(table)));
    for (int i = 0; i < r.recordCount(); ++i)
        seen << text(r.valueAt(i, 0));
    QStringList list(seen.begin(), seen.end());
    list.sort();
    return list;
}

QStringList sortedNames(QStringList names)
{
    names.sort();
    return names;
}

bool registerServers(QString* error)
{
    QString bin = qEnvironmentVariable("VANTOR_BIN_DIR");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    for (const char* library : {"/libbrantauto.so", "/libtesselm.so"}) {
        if (com::failed(com::registerLibrary(bin + QString::fromLatin1(library)))) {
            *error = com::lastErrorText();
            return false;
        }
    }
    return true;
}

} // namespace buildertest
