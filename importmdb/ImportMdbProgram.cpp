// vantor-import-mdb: brings an existing Access layout database over into the program's own format.

#include "importmdb/LayoutCheck.h"
#include "importmdb/MdbImport.h"
#include "platform/profile/Settings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Exit statuses.
constexpr int Failed = 1;
constexpr int Usage = 2;
constexpr int CheckRefused = 3;

const char UsageText[] =
    "usage: vantor-import-mdb [--replace] [--check] SOURCE.MDB TARGET\n"
    "       vantor-import-mdb --check TARGET\n"
    "Writes every table and saved query of the Access database SOURCE.MDB into a new layout\n"
    "database TARGET, encrypted with the layout database password setting.\n"
    "  --replace  replace an existing TARGET (only once the new file is complete)\n"
    "  --check    then run the program's layout checks on TARGET and print what they refuse\n"
    "Exit status: 0 done, 1 failed (nothing written), 2 usage, 3 imported but the check refuses it.\n";

QString quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

void printReport(QTextStream& out, const QString& source, const QString& target, const importmdb::ImportReport& report)
{
    out << "Imported " << source << " (" << report.sourceFormat << ") into " << target << ".\n";
    qint64 rows = 0;
    out << "Tables:\n";
    for (const auto& table : report.tables) {
        out << "  " << quoted(table.name) << ": " << table.columns << (table.columns == 1 ? " column, " : " columns, ")
            << table.rows << (table.rows == 1 ? " row\n" : " rows\n");
        rows += table.rows;
    }
    if (report.tables.isEmpty())
        out << "  none\n";
    out << "Saved queries:\n";
    for (const QString& name : report.queries)
        out << "  " << quoted(name) << ": carried over as Access stored it\n";
    for (const auto& query : report.replacedQueries)
        out << "  " << quoted(query.name) << ": replaced by the program's own form of this query (Access had: "
            << query.accessSql << ")\n";
    if (report.queries.isEmpty() && report.replacedQueries.isEmpty())
        out << "  none\n";
    if (!report.skipped.isEmpty()) {
        out << "Not carried over:\n";
        for (const auto& skipped : report.skipped)
            out << "  " << quoted(skipped.name) << ": " << skipped.why << "\n";
    }
    out << "Total: " << report.tables.size() << " tables, " << rows << " rows, "
        << report.queries.size() + report.replacedQueries.size() << " saved queries.\n";
}

int check(QTextStream& out, const QString& target)
{
    const QString refusal = importmdb::layoutRefusal(target);
    if (refusal.isEmpty()) {
        out << "Layout check of " << target << ": the program loads it.\n";
        return 0;
    }
    out << "Layout check of " << target << ": the program would refuse it:\n" << refusal << "\n";
    return CheckRefused;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool replace = false;
    bool checkAfter = false;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("--replace"))
            replace = true;
        else if (arg == QLatin1String("--check"))
            checkAfter = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            out << UsageText;
            return 0;
        } else if (arg.startsWith(QLatin1String("--"))) {
            err << "vantor-import-mdb: unknown option " << arg << "\n" << UsageText;
            return Usage;
        } else
            files << arg;
    }
    if (files.size() == 1 && checkAfter && !replace) {
        out.flush();
        return check(out, files.first());
    }
    if (files.size() != 2) {
        err << UsageText;
        return Usage;
    }

    importmdb::ImportReport report;
    QString error;
    const bool imported =
        importmdb::importAccessFile(files.at(0), files.at(1), platform::layoutDbPassword(), replace, &report, &error);
    // libmdb's own lines, marked as such, before anything the program says.
    for (const QString& line : report.libmdbLines)
        err << "libmdb: " << line << "\n";
    err.flush();
    if (!imported) {
        err << "vantor-import-mdb: " << error << "\n";
        return Failed;
    }
    printReport(out, files.at(0), files.at(1), report);
    return checkAfter ? check(out, files.at(1)) : 0;
}
