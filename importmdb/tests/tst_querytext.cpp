// The Access SQL written back from a saved query's MSysQueries rows, for the kinds of query that
// none of the real test files holds. The rows are given as libmdb reads them: attribute, flag,
// Name1, Name2 and Expression, in stored order.

#include "importmdb/QueryText.h"

#include <QTest>

using importmdb::QueryDefRow;

Q_DECLARE_METATYPE(QVector<QueryDefRow>)

namespace {

// Attributes of MSysQueries rows.
constexpr int Type = 1, Flags = 3, Table = 5, Column = 6, Join = 7, Where = 8, GroupBy = 9, OrderBy = 11;
constexpr int UnionKind = 9, CrosstabKind = 6;

QueryDefRow row(int attribute, int flag, const QString& name1, const QString& name2, const QString& expression)
{
    return QueryDefRow{attribute, flag, name1, name2, expression};
}

// The two halves of a union, as Access keeps them: table rows holding SELECT text.
QVector<QueryDefRow> unionRows(int flags)
{
    return {row(0, 0, {}, {}, {}),
            row(Type, UnionKind, {}, {}, {}),
            row(Flags, flags, {}, {}, {}),
            row(Table, 0, {}, QStringLiteral("X7YZ_____1"), QStringLiteral("SELECT City FROM Customers")),
            row(Table, 0, {}, QStringLiteral("X7YZ_____2"), QStringLiteral("SELECT City FROM Suppliers")),
            row(255, 0, {}, {}, {})};
}

}  // namespace

class QueryTextTest : public QObject {
    Q_OBJECT
private slots:
    void rebuilt_data();
    void rebuilt();
};

void QueryTextTest::rebuilt_data()
{
    QTest::addColumn<QVector<QueryDefRow>>("rows");
    QTest::addColumn<QString>("sql");

    // Bit 0x2 of the union's flags row set: duplicates removed, a plain UNION.
    QTest::newRow("union") << unionRows(3)
                           << "SELECT City FROM Customers UNION SELECT City FROM Suppliers";
    QTest::newRow("union all") << unionRows(1)
                               << "SELECT City FROM Customers UNION ALL SELECT City FROM Suppliers";
    QTest::newRow("union, halves stored in the other order")
        << [] {
               QVector<QueryDefRow> rows = unionRows(3);
               rows.swapItemsAt(3, 4);
               return rows;
           }()
        << "SELECT City FROM Customers UNION SELECT City FROM Suppliers";
    QTest::newRow("union with its order")
        << [] {
               QVector<QueryDefRow> rows = unionRows(3);
               rows.insert(5, row(OrderBy, 0, QStringLiteral("D"), {}, QStringLiteral("City")));
               return rows;
           }()
        << "SELECT City FROM Customers UNION SELECT City FROM Suppliers ORDER BY City DESC";

    // A crosstab: the value column (neither flag), the pivot (flag 1) and the row headings
    // (flag 2), the pivot's grouping left out of GROUP BY.
    const QVector<QueryDefRow> crosstab{
        row(0, 0, {}, {}, {}),
        row(Type, CrosstabKind, {}, {}, {}),
        row(Flags, 0, {}, {}, {}),
        row(Table, 0, QStringLiteral("Orders"), {}, {}),
        row(Table, 0, QStringLiteral("Order Details"), {}, {}),
        row(Column, 2, {}, {}, QStringLiteral("Orders.CustomerID")),
        row(Column, 0, QStringLiteral("Amount"), {}, QStringLiteral("Sum([Order Details].Quantity)")),
        row(Column, 1, {}, {}, QStringLiteral("\"Qtr \" & DatePart(\"q\",[OrderDate]) In (\"Qtr 1\",\"Qtr 2\")")),
        row(Join, 1, QStringLiteral("Orders"), QStringLiteral("Order Details"),
            QStringLiteral("Orders.OrderID = [Order Details].OrderID")),
        row(Where, 0, {}, {}, QStringLiteral("Orders.ShipCountry=\"France\"")),
        row(GroupBy, 2, {}, {}, QStringLiteral("Orders.CustomerID")),
        row(GroupBy, 1, {}, {}, QStringLiteral("\"Qtr \" & DatePart(\"q\",[OrderDate])")),
        row(OrderBy, 0, {}, {}, QStringLiteral("Orders.CustomerID")),
        row(255, 0, {}, {}, {})};
    QTest::newRow("crosstab")
        << crosstab
        << "TRANSFORM Sum([Order Details].Quantity) AS Amount "
           "SELECT Orders.CustomerID FROM Orders INNER JOIN [Order Details] ON Orders.OrderID = [Order Details].OrderID "
           "WHERE Orders.ShipCountry=\"France\" GROUP BY Orders.CustomerID ORDER BY Orders.CustomerID "
           "PIVOT \"Qtr \" & DatePart(\"q\",[OrderDate]) In (\"Qtr 1\",\"Qtr 2\")";
    QTest::newRow("crosstab, value without a name")
        << QVector<QueryDefRow>{row(Type, CrosstabKind, {}, {}, {}),
                                row(Table, 0, QStringLiteral("Sales"), {}, {}),
                                row(Column, 2, QStringLiteral("Region"), {}, QStringLiteral("Sales.Area")),
                                row(Column, 0, {}, {}, QStringLiteral("Count(*)")),
                                row(Column, 1, {}, {}, QStringLiteral("Sales.Year")),
                                row(GroupBy, 2, {}, {}, QStringLiteral("Sales.Area")),
                                row(GroupBy, 1, {}, {}, QStringLiteral("Sales.Year"))}
        << "TRANSFORM Count(*) SELECT Sales.Area AS Region FROM Sales GROUP BY Sales.Area PIVOT Sales.Year";

    // The plain kinds keep what they wrote before.
    QTest::newRow("select")
        << QVector<QueryDefRow>{row(Type, 1, {}, {}, {}),
                                row(Flags, 2, {}, {}, {}),
                                row(Table, 0, QStringLiteral("Fruit"), {}, {}),
                                row(Column, 0, {}, {}, QStringLiteral("Fruit.Fruit")),
                                row(OrderBy, 0, {}, {}, QStringLiteral("Fruit.Fruit"))}
        << "SELECT DISTINCT Fruit.Fruit FROM Fruit ORDER BY Fruit.Fruit";
}

void QueryTextTest::rebuilt()
{
    QFETCH(QVector<QueryDefRow>, rows);
    QFETCH(QString, sql);
    QCOMPARE(importmdb::accessQuerySql(rows), sql);
}

QTEST_GUILESS_MAIN(QueryTextTest)
#include "tst_querytext.moc"
