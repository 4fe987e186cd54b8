#include "importmdb/QueryText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace importmdb {

namespace {

// Attributes of MSysQueries rows.
enum Attribute {
    QueryType = 1,
    Parameter = 2,
    Flags = 3,
    Table = 5,
    Column = 6,
    Join = 7,
    Where = 8,
    GroupBy = 9,
    Having = 10,
    OrderBy = 11,
};

// Query kinds (the Flag of the type row).
enum Kind {
    Select = 1,
    MakeTable = 2,
    Append = 3,
    Update = 4,
    Delete = 5,
    Crosstab = 6,
    DataDefinition = 7,
    PassThrough = 8,
    Union = 9,
};

// Flags of a crosstab's column and grouping rows.
enum CrosstabRole {
    CrosstabPivot = 0x1,
    CrosstabHeading = 0x2,
};

QString parameterType(int flag)
{
    switch (flag) {
    case 1: return QStringLiteral("Bit");
    case 2: return QStringLiteral("Byte");
    case 3: return QStringLiteral("Short");
    case 4: return QStringLiteral("Long");
    case 5: return QStringLiteral("Currency");
    case 6: return QStringLiteral("IEEESingle");
    case 7: return QStringLiteral("IEEEDouble");
    case 8: return QStringLiteral("DateTime");
    case 9: return QStringLiteral("Binary");
    case 11: return QStringLiteral("LongBinary");
    case 12: return QStringLiteral("Memo");
    case 15: return QStringLiteral("Guid");
    default: return QStringLiteral("Text");
    }
}

QString tableRef(const QueryDefRow& row)
{
    QString ref = row.expression.isEmpty() ? accessName(row.name1) : QStringLiteral("(%1)").arg(row.expression);
    if (!row.name2.isEmpty())
        ref += QStringLiteral(" AS ") + accessName(row.name2);
    return ref;
}

// FROM clause: each join merges the groups holding its two tables; what is left is a list.
QString fromClause(const QVector<QueryDefRow>& tables, const QVector<QueryDefRow>& joins)
{
    struct Group {
        QStringList names;  // aliases or table names in it
        QString text;
        bool joined = false;
    };
    QList<Group> groups;
    for (const QueryDefRow& t : tables)
        groups << Group{{t.name2.isEmpty() ? t.name1 : t.name2}, tableRef(t)};
    auto find = [&groups](const QString& name) {
        for (int i = 0; i < groups.size(); ++i) {
            if (groups.at(i).names.contains(name, Qt::CaseInsensitive))
                return i;
        }
        return -1;
    };
    for (const QueryDefRow& j : joins) {
        const int left = find(j.name1);
        const int right = find(j.name2);
        if (left < 0 || right < 0)
            continue;
        if (left == right) {  // a further condition between tables already joined
            groups[left].text += QStringLiteral(" AND ") + j.expression;
            continue;
        }
        const QString kind = j.flag == 2 ? QStringLiteral("LEFT") : j.flag == 3 ? QStringLiteral("RIGHT") : QStringLiteral("INNER");
        const Group& l = groups.at(left);
        const Group& r = groups.at(right);
        Group merged;
        merged.names = l.names + r.names;
        merged.text = QStringLiteral("%1 %2 JOIN %3 ON %4")
                          .arg(l.joined ? QStringLiteral("(%1)").arg(l.text) : l.text, kind,
                               r.joined ? QStringLiteral("(%1)").arg(r.text) : r.text, j.expression);
        merged.joined = true;
        groups[left] = merged;
        groups.removeAt(right);
    }
    QStringList parts;
    for (const Group& g : groups)
        parts << g.text;
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString accessName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch() ? name : QStringLiteral("[%1]").arg(name);
}

QString accessQuerySql(const QVector<QueryDefRow>& rows)
{
    int kind = Select;
    int flags = 0;
    QString target, statement, top;
    QVector<QueryDefRow> tables, columns, joins, groupBy, orderBy;
    QStringList parameters;
    QString where, having;
    for (const QueryDefRow& row : rows) {
        switch (row.attribute) {
        case QueryType:
            kind = row.flag;
            target = row.name1;
            statement = row.expression;
            break;
        case Parameter:
            parameters << QStringLiteral("[%1] %2").arg(row.name1, parameterType(row.flag));
            break;
        case Flags:
            flags = row.flag;
            top = row.name1;
            break;
        case Table: tables << row; break;
        case Column: columns << row; break;
        case Join: joins << row; break;
        case Where: where = row.expression; break;
        case GroupBy: groupBy << row; break;
        case Having: having = row.expression; break;
        case OrderBy: orderBy << row; break;
        default: break;
        }
    }

    // Statements Access keeps as text.
    if (kind == DataDefinition || kind == PassThrough)
        return statement;
    QStringList ordered;
    for (const QueryDefRow& o : orderBy)
        ordered << o.expression + (o.name1 == QLatin1String("D") ? QStringLiteral(" DESC") : QString());
    const QString orderClause = ordered.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + ordered.join(QStringLiteral(", "));
    if (kind == Union) {
        // The two halves are table rows holding their SELECT text, named in the order they
        // are joined; the second may itself hold further unions.
        QVector<QueryDefRow> halves;
        for (const QueryDefRow& t : tables) {
            if (!t.expression.isEmpty())
                halves << t;
        }
        std::stable_sort(halves.begin(), halves.end(),
                         [](const QueryDefRow& a, const QueryDefRow& b) { return a.name2 < b.name2; });
        QStringList parts;
        for (const QueryDefRow& h : halves)
            parts << h.expression.trimmed();
        // Bit 0x2 set: duplicates removed, a plain UNION.
        return parts.join(flags & 0x2 ? QStringLiteral(" UNION ") : QStringLiteral(" UNION ALL ")) + orderClause;
    }
    if (tables.isEmpty() && columns.isEmpty())
        return QString();

    // A crosstab's column rows are its value (neither flag), its pivot (flag 1) and its row
    // headings (flag 2); only the row headings are selected and grouped by.
    QString transform, pivot;
    if (kind == Crosstab) {
        QVector<QueryDefRow> headings;
        for (const QueryDefRow& c : columns) {
            if (c.flag & CrosstabPivot)
                pivot = c.expression;
            else if (c.flag & CrosstabHeading)
                headings << c;
            else
                transform = c.name1.isEmpty() ? c.expression : QStringLiteral("%1 AS %2").arg(c.expression, accessName(c.name1));
        }
        columns = headings;
        QVector<QueryDefRow> headingGroups;
        for (const QueryDefRow& g : groupBy) {
            if (g.flag & CrosstabHeading)
                headingGroups << g;
        }
        groupBy = headingGroups;
    }

    QStringList output;
    for (const QueryDefRow& c : columns) {
        if (kind == Update)
            output << QStringLiteral("%1 = %2").arg(c.name1, c.expression);
        else if (!c.name1.isEmpty() && kind != Append)
            output << QStringLiteral("%1 AS %2").arg(c.expression, accessName(c.name1));
        else
            output << c.expression;
    }
    if (flags & 0x1)  // every field of the tables as well
        output.prepend(QStringLiteral("*"));
    QString modifier;
    if (flags & 0x8)
        modifier = QStringLiteral("DISTINCTROW ");
    else if (flags & 0x2)
        modifier = QStringLiteral("DISTINCT ");
    if (flags & 0x10)
        modifier += QStringLiteral("TOP %1%2 ").arg(top, flags & 0x20 ? QStringLiteral(" PERCENT") : QString());

    const QString from = fromClause(tables, joins);
    QString sql;
    if (!parameters.isEmpty())
        sql = QStringLiteral("PARAMETERS %1; ").arg(parameters.join(QStringLiteral(", ")));
    if (kind == Crosstab && !transform.isEmpty())
        sql += QStringLiteral("TRANSFORM %1 ").arg(transform);
    switch (kind) {
    case Update:
        sql += QStringLiteral("UPDATE %1 SET %2").arg(from, output.join(QStringLiteral(", ")));
        break;
    case Delete:
        sql += QStringLiteral("DELETE %1 FROM %2").arg(output.join(QStringLiteral(", ")), from);
        break;
    case Append: {
        QStringList targets;
        for (const QueryDefRow& c : columns)
            targets << (c.name1.isEmpty() ? c.expression : accessName(c.name1));
        sql += QStringLiteral("INSERT INTO %1 (%2) SELECT %3%4 FROM %5")
                   .arg(accessName(target), targets.join(QStringLiteral(", ")), modifier,
                        output.join(QStringLiteral(", ")), from);
        break;
    }
    case MakeTable:
        sql += QStringLiteral("SELECT %1%2 INTO %3 FROM %4")
                   .arg(modifier, output.join(QStringLiteral(", ")), accessName(target), from);
        break;
    default:
        sql += QStringLiteral("SELECT %1%2 FROM %3").arg(modifier, output.join(QStringLiteral(", ")), from);
        break;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QStringList grouped;
    for (const QueryDefRow& g : groupBy)
        grouped << g.expression;
    if (!grouped.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + grouped.join(QStringLiteral(", "));
    if (!having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having;
    sql += orderClause;
    if (kind == Crosstab)
        sql += QStringLiteral(" PIVOT ") + pivot;
    return sql;
}

}  // namespace importmdb
