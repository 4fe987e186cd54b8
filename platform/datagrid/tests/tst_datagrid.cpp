#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/ScrollBarStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using platform::DataGrid;
using platform::DataGridColumn;
using platform::RowBuffer;

namespace {

// An unbound grid over a list of items, answering reads as a caller does: from the start bookmark
// (Null: the first or, backwards, the last row) as far as the items go.
struct UnboundFixture {
    struct Read {
        QVariant start;
        bool backwards;
        int requested;
        int readType;
        QList<int> bookmarks;
    };

    DataGrid grid{DataGrid::Unbound};
    QStringList items;
    QList<Read> reads;
    int knownRows = -1; // rows the supplier knows (-1: all items)

    explicit UnboundFixture(int count)
    {
        for (int i = 0; i < count; ++i)
            items << QStringLiteral("Item %1").arg(i);
        grid.resize(300, 150);
        grid.setRowHeight(300); // 20 pixels
        for (int c = 0; c < 3; ++c)
            grid.addColumn(c);
        grid.column(0)->setWidth(300);
        grid.column(1)->setVisible(false);
        grid.column(2)->setWidth(3000);
        grid.setRows(int(items.size()));
        QObject::connect(&grid, &DataGrid::unboundRead, &grid, [this](RowBuffer* buffer, const QVariant& start, bool backwards) {
            const int total = knownRows < 0 ? int(items.size()) : knownRows;
            const int step = backwards ? -1 : 1;
            int position = start.isNull() ? (backwards ? total - 1 : 0) : start.toInt() + step;
            Read read{start, backwards, buffer->rowCount(), buffer->readType(), {}};
            int filled = 0;
            for (int i = 0; i < buffer->rowCount() && position >= 0 && position < total; ++i) {
                buffer->setValue(i, 1, position);
                buffer->setValue(i, 2, items[position]);
                buffer->setBookmark(i, position);
                read.bookmarks << position;
                ++filled;
                position += step;
            }
            buffer->setReturnedRowCount(filled);
            reads << read;
        });
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

QTableView* viewOf(DataGrid& grid) { return grid.findChild<QTableView*>(); }

QPixmap swatch(const QColor& colour)
{
    QPixmap picture(17, 17);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 12, 12);
    painter.setPen(QPen(colour, 2));
    painter.drawLine(4, 8, 7, 12);
    painter.drawLine(7, 12, 12, 4);
    return picture;
}

// The option-grid looks: a silver normal row, a grey italic eliminated row, pictures per state.
void addStateStyles(DataGrid& grid)
{
    for (const char* name : {"Check0", "Check1", "CheckElim", "Conflict"}) {
        auto& set = grid.addStyleSet(QString::fromLatin1(name));
        set.backColor = 0x00C0C0C0;
    }
    grid.styleSet(QStringLiteral("Check0"))->picture = swatch(Qt::white);
    grid.styleSet(QStringLiteral("Check1"))->picture = swatch(Qt::black);
    grid.styleSet(QStringLiteral("CheckElim"))->picture = swatch(Qt::gray);
    grid.styleSet(QStringLiteral("Conflict"))->picture = swatch(Qt::red);
    grid.addStyleSet(QStringLiteral("NormalRow")).backColor = 0x00C0C0C0;
    auto& eliminated = grid.addStyleSet(QStringLiteral("EliminatedRow"));
    eliminated.backColor = 0x00C0C0C0;
    eliminated.foreColor = 0x00808080;
    QFont italic(QStringLiteral("MS Sans Serif"));
    italic.setPointSizeF(8.25);
    italic.setItalic(true);
    eliminated.font = italic;
}

QPoint cellCentre(DataGrid& grid, int row, int column)
{
    QTableView* view = viewOf(grid);
    return view->visualRect(view->model()->index(row, column)).center();
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void unboundReads_data();
    void unboundReads();
    void unboundShortReadIsNotRepeated();
    void cellValueReadsOnDemand();
    void addItemFields_data();
    void addItemFields();
    void addItemRowsRemovedByIndex();
    void styleSetsPerRow_data();
    void styleSetsPerRow();
    void cellStyleOutsideRowLoaded();
    void hitTestAreas_data();
    void hitTestAreas();
    void mouseDownReportsTwips();
    void headingClickChoosesColumn();
    void buttonColumnClick();
    void clickBelowRowsLeavesNoRow();
    void doubleClickIsOneClick();
    void bookmarksAndMoves();
    void rebindForgetsUnboundRows();
    void columnWidthsInTwips_data();
    void columnWidthsInTwips();
    void userResizeReportsWidth();
    void enterCommitsTypedValue();
    void lockedColumnTakesNoTyping();
    void redrawSwitchHoldsRowLoading();
    void numberFormats_data();
    void numberFormats();
    void looksLikeAGrid();
    void scrollBarThumbStandsOut_data();
    void scrollBarThumbStandsOut();
};

void TestDataGrid::unboundReads_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("firstBookmark");
    QTest::addColumn<int>("checkRow");
    QTest::addColumn<QString>("checkText");

    QTest::newRow("forwards from Null when shown") << "show" << QVariant() << false << 0 << 3 << "Item 3";
    QTest::newRow("backwards from Null at the last row") << "show rebind last" << QVariant() << true << 29 << 29 << "Item 29";
    QTest::newRow("forwards from a row number") << "show first20" << QVariant(19) << false << 20 << 21 << "Item 21";
    QTest::newRow("backwards before a row already read")
        << "show first20 first14" << QVariant(20) << true << 19 << 15 << "Item 15";
}

void TestDataGrid::unboundReads()
{
    QFETCH(QString, steps);
    QFETCH(QVariant, start);
    QFETCH(bool, backwards);
    QFETCH(int, firstBookmark);
    QFETCH(int, checkRow);
    QFETCH(QString, checkText);

    UnboundFixture fixture(30);
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("show"))
            fixture.grid.show();
        else if (step == QLatin1String("rebind"))
            fixture.grid.rebind();
        else if (step == QLatin1String("last"))
            fixture.grid.moveLast();
        else if (step.startsWith(QLatin1String("first")))
            fixture.grid.setFirstRow(step.mid(5).toInt());
        fixture.settle();
    }
    QVERIFY(!fixture.reads.isEmpty());
    const UnboundFixture::Read& read = fixture.reads.last();
    QCOMPARE(read.start.isNull(), start.isNull());
    if (!start.isNull())
        QCOMPARE(read.start.toInt(), start.toInt());
    QCOMPARE(read.backwards, backwards);
    QCOMPARE(read.readType, int(RowBuffer::ReadForDisplay));
    QVERIFY(!read.bookmarks.isEmpty());
    QCOMPARE(read.bookmarks.first(), firstBookmark);
    QCOMPARE(read.requested, read.bookmarks.size());
    QCOMPARE(fixture.grid.column(2)->cellValue(checkRow).toString(), checkText);
    QCOMPARE(fixture.grid.rowBookmark(checkRow).toInt(), checkRow);
}

void TestDataGrid::unboundShortReadIsNotRepeated()
{
    UnboundFixture fixture(30);
    fixture.knownRows = 2; // the supplier runs dry after two rows
    fixture.grid.show();
    fixture.settle();
    QCOMPARE(fixture.reads.size(), 1);
    QCOMPARE(fixture.reads.first().bookmarks, (QList<int>{0, 1}));
    viewOf(fixture.grid)->viewport()->repaint(); // painting again asks nothing more
    fixture.settle();
    QCOMPARE(fixture.reads.size(), 1);
    QVERIFY(!fixture.grid.rowBookmark(2).isValid());

    fixture.knownRows = -1;
    fixture.grid.rebind();
    fixture.settle();
    QCOMPARE(fixture.reads.size(), 2);
    QCOMPARE(fixture.grid.column(2)->cellValue(4).toString(), QStringLiteral("Item 4"));
}

void TestDataGrid::cellValueReadsOnDemand()
{
    // A hidden grid reads nothing for display, but a cell asked for by bookmark is read at once.
    UnboundFixture fixture(30);
    QCOMPARE(fixture.grid.column(1)->cellValue(5).toInt(), 5);
    QCOMPARE(fixture.reads.size(), 1);
    QCOMPARE(fixture.reads[0].start.toInt(), 4);
    QVERIFY(!fixture.reads[0].backwards);
    QCOMPARE(fixture.reads[0].readType, int(RowBuffer::ReadForValue));
    // A page that reaches the last row is read backwards from the end.
    QCOMPARE(fixture.grid.column(2)->cellValue(27).toString(), QStringLiteral("Item 27"));
    QCOMPARE(fixture.reads.size(), 2);
    QVERIFY(fixture.reads[1].start.isNull());
    QVERIFY(fixture.reads[1].backwards);
    QCOMPARE(fixture.reads[1].bookmarks, (QList<int>{29, 28, 27}));
    QCOMPARE(fixture.grid.column(1)->cellValue(0).toInt(), 0);
    QVERIFY(fixture.reads[2].start.isNull());
    QVERIFY(!fixture.reads[2].backwards);
    QCOMPARE(fixture.reads.size(), 3);
    QVERIFY(!fixture.grid.column(1)->cellValue(30).isValid());
    QVERIFY(!fixture.grid.column(1)->cellValue(QVariant()).isValid());
    QCOMPARE(fixture.reads.size(), 3);
}

void TestDataGrid::addItemFields_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("plain") << "" << " 0! 1! 2!!Systems!Tower" << QStringList{" 0", " 1", " 2", "", "Systems", "Tower"};
    QTest::newRow("empty fields at both ends") << "" << "!!x!" << QStringList{"", "", "x", ""};
    QTest::newRow("one field") << "" << "Grand Total" << QStringList{"Grand Total"};
    QTest::newRow("delimited field holds the separator") << "|" << "|a!b|!c" << QStringList{"a!b", "c"};
    QTest::newRow("delimiter unused") << "|" << "a!b" << QStringList{"a", "b"};
    QTest::newRow("unclosed delimiter runs to the end") << "|" << "a!|b!c" << QStringList{"a", "b!c"};
}

void TestDataGrid::addItemFields()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, text);
    QFETCH(QStringList, fields);

    DataGrid grid(DataGrid::AddItem);
    grid.setFieldDelimiter(delimiter);
    for (int c = 0; c < 6; ++c)
        grid.addColumn();
    QCOMPARE(grid.splitItem(text), fields);
    grid.addItem(text);
    QCOMPARE(grid.rows(), 1);
    for (int c = 0; c < fields.size(); ++c)
        QCOMPARE(grid.column(c)->cellValue(0).toString(), fields[c]);
}

void TestDataGrid::addItemRowsRemovedByIndex()
{
    DataGrid grid(DataGrid::AddItem);
    grid.addColumn();
    grid.addColumn();
    grid.addItem(QStringLiteral("a!1"));
    grid.addItem(QStringLiteral("c!3"));
    grid.addItem(QStringLiteral("b!2"), 1);
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.column(0)->cellValue(1).toString(), QStringLiteral("b"));
    grid.setRows(10); // an add-item grid counts its own rows
    QCOMPARE(grid.rows(), 3);
    grid.removeItem(0);
    QCOMPARE(grid.column(1)->cellValue(0).toString(), QStringLiteral("2"));
    while (grid.rows() != 0)
        grid.removeItem(0);
    grid.removeItem(0); // nothing left: no effect
    QCOMPARE(grid.rows(), 0);
    grid.addItem(QStringLiteral("x!y"));
    grid.removeAllRows();
    QCOMPARE(grid.rows(), 0);
    QVERIFY(!grid.bookmark().isValid());
}

void TestDataGrid::styleSetsPerRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("fore");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("picture");

    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor grey(0x80, 0x80, 0x80);
    const QColor black(0, 0, 0);
    QTest::newRow("available: picture cell") << 0 << 0 << silver << black << false << true;
    QTest::newRow("available: text cell") << 0 << 2 << silver << black << false << false;
    QTest::newRow("eliminated: picture on the row's look") << 1 << 0 << silver << grey << true << true;
    QTest::newRow("eliminated: grey italic text") << 1 << 2 << silver << grey << true << false;
    QTest::newRow("conflict: picture cell") << 2 << 0 << silver << black << false << true;
    QTest::newRow("unstyled row keeps the grid's look") << 3 << 2 << QColor() << black << false << false;
}

void TestDataGrid::styleSetsPerRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QColor, back);
    QFETCH(QColor, fore);
    QFETCH(bool, italic);
    QFETCH(bool, picture);

    DataGrid grid(DataGrid::AddItem);
    grid.resize(400, 200);
    grid.setForeColor(0x00000000);
    addStateStyles(grid);
    for (int c = 0; c < 3; ++c)
        grid.addColumn();
    grid.column(1)->setVisible(false);
    for (const char* text : {"!0!Tower", "!3!Desktop", "!5!Rack", "!9!Other"})
        grid.addItem(QString::fromLatin1(text));
    QList<QVariant> loaded;
    connect(&grid, &DataGrid::rowLoaded, &grid, [&](const QVariant& bookmark) {
        loaded << bookmark;
        const int state = grid.column(1)->cellValue(bookmark).toInt();
        if (state == 0) {
            grid.column(0)->setCellStyleSet(QStringLiteral("Check0"));
            grid.setRowStyleSet(QStringLiteral("NormalRow"), 0);
        } else if (state == 3) {
            grid.setRowStyleSet(QStringLiteral("EliminatedRow"));
            grid.column(0)->setCellStyleSet(QStringLiteral("checkelim"), 0); // names ignore case
        } else if (state == 5) {
            grid.column(0)->setCellStyleSet(QStringLiteral("Conflict"));
            grid.column(2)->setCellStyleSet(QStringLiteral("NormalRow"));
        }
    });
    grid.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(loaded, (QList<QVariant>{0, 1, 2, 3}));

    const QModelIndex index = viewOf(grid)->model()->index(row, column);
    const QVariant background = index.data(Qt::BackgroundRole);
    QCOMPARE(background.isValid() ? background.value<QBrush>().color() : QColor(), back);
    QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), fore);
    QCOMPARE(index.data(Qt::FontRole).value<QFont>().italic(), italic);
    QCOMPARE(!index.data(Qt::UserRole + 3).value<QPixmap>().isNull(), picture);
}

void TestDataGrid::cellStyleOutsideRowLoaded()
{
    // Outside the row-loaded event a row argument counts from the first displayed row, and no
    // row argument means the current row.
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 120);
    grid.setRowHeight(300);
    grid.addStyleSet(QStringLiteral("SearchFound")).foreColor = 0x000000FF;
    grid.addColumn();
    for (int i = 0; i < 20; ++i)
        grid.addItem(QString::number(i));
    grid.show();
    QCoreApplication::processEvents();
    grid.setFirstRow(5);
    QCoreApplication::processEvents();
    QCOMPARE(grid.firstRow().toInt(), 5);
    grid.column(0)->setCellStyleSet(QStringLiteral("SearchFound"), 2);
    grid.setRow(9);
    grid.column(0)->setCellStyleSet(QStringLiteral("SearchFound"));
    QAbstractItemModel* model = viewOf(grid)->model();
    for (int r : {6, 7, 8, 9}) {
        const bool marked = r == 7 || r == 9;
        QCOMPARE(model->index(r, 0).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red), marked);
    }
}

void TestDataGrid::hitTestAreas_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("caption") << "caption" << int(DataGrid::HitCaption) << -1 << 2;
    QTest::newRow("column headings") << "heading" << int(DataGrid::HitHeading) << -1 << 1;
    QTest::newRow("data cell") << "cell" << int(DataGrid::HitCell) << 1 << 1;
    QTest::newRow("data row right of the columns") << "beyond" << int(DataGrid::HitRowBeyondColumns) << 1 << -1;
    QTest::newRow("below the last row") << "below" << int(DataGrid::HitNone) << -1 << 0;
}

void TestDataGrid::hitTestAreas()
{
    QFETCH(QString, where);
    QFETCH(int, area);
    QFETCH(int, row);
    QFETCH(int, column);

    DataGrid grid(DataGrid::AddItem);
    grid.resize(500, 220);
    grid.setCaption(QStringLiteral("Memory"));
    for (int c = 0; c < 3; ++c)
        grid.addColumn()->setWidth(1500);
    for (int i = 0; i < 3; ++i)
        grid.addItem(QStringLiteral("a!b!c"));
    grid.show();
    QCoreApplication::processEvents();

    QTableView* view = viewOf(grid);
    QPoint point;
    if (where == QLatin1String("caption"))
        point = QPoint(250, 5);
    else if (where == QLatin1String("heading"))
        point = view->horizontalHeader()->mapTo(&grid, QPoint(150, 5));
    else if (where == QLatin1String("cell"))
        point = view->viewport()->mapTo(&grid, cellCentre(grid, 1, 1));
    else if (where == QLatin1String("beyond"))
        point = view->viewport()->mapTo(&grid, QPoint(view->viewport()->width() - 5, cellCentre(grid, 1, 0).y()));
    else
        point = view->viewport()->mapTo(&grid, QPoint(cellCentre(grid, 0, 0).x(), view->viewport()->height() - 5));

    const int x = point.x() * 1440 / grid.logicalDpiX();
    const int y = point.y() * 1440 / grid.logicalDpiY();
    QCOMPARE(int(grid.hitTest(x, y)), area);
    QCOMPARE(grid.hitTestRow(y), row);
    QCOMPARE(grid.hitTestColumn(x), column);
}

void TestDataGrid::mouseDownReportsTwips()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(400, 200);
    grid.addColumn()->setWidth(3000);
    grid.addItem(QStringLiteral("a"));
    grid.show();
    QCoreApplication::processEvents();
    QSignalSpy downs(&grid, &DataGrid::mouseDown);
    QSignalSpy clicks(&grid, &DataGrid::clicked);
    QTableView* view = viewOf(grid);
    const QPoint inside = cellCentre(grid, 0, 0);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ControlModifier, inside);
    QCOMPARE(downs.size(), 1);
    const QPoint onGrid = view->viewport()->mapTo(&grid, inside);
    QCOMPARE(downs[0][0].toInt(), 2);
    QCOMPARE(downs[0][1].toInt(), 2);
    QCOMPARE(downs[0][2].toInt(), qRound(onGrid.x() * 1440.0 / grid.logicalDpiX()));
    QCOMPARE(downs[0][3].toInt(), qRound(onGrid.y() * 1440.0 / grid.logicalDpiY()));
    QCOMPARE(int(grid.hitTest(downs[0][2].toInt(), downs[0][3].toInt())), int(DataGrid::HitCell));
    QCOMPARE(clicks.size(), 0); // a right click is no click

    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    QCOMPARE(downs.size(), 2);
    QCOMPARE(downs[1][0].toInt(), 1);
    QCOMPARE(downs[1][1].toInt(), 1);
    QCOMPARE(int(grid.hitTest(downs[1][2].toInt(), downs[1][3].toInt())), int(DataGrid::HitHeading));
}

void TestDataGrid::headingClickChoosesColumn()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(500, 200);
    for (int c = 0; c < 3; ++c)
        grid.addColumn()->setWidth(1500);
    grid.addItem(QStringLiteral("a!b!c"));
    grid.addItem(QStringLiteral("d!e!f"));
    grid.show();
    QCoreApplication::processEvents();
    grid.setRow(1);
    QSignalSpy headings(&grid, &DataGrid::headingClicked);
    QSignalSpy clicks(&grid, &DataGrid::clicked);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 10, 5));
    QCOMPARE(headings.size(), 1);
    QCOMPARE(headings[0][0].toInt(), 2);
    QCOMPARE(clicks.size(), 1);
    QVERIFY(grid.column(2)->isSelected());
    QVERIFY(!grid.column(1)->isSelected());
    QCOMPARE(grid.row(), 1); // the current row stays

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(header->sectionViewportPosition(1) + 10, 5));
    QVERIFY(grid.column(1)->isSelected());
    QVERIFY(grid.column(2)->isSelected());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
    QVERIFY(grid.column(0)->isSelected());
    QVERIFY(!grid.column(1)->isSelected());
    QVERIFY(!grid.column(2)->isSelected());
}

void TestDataGrid::buttonColumnClick()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(400, 200);
    DataGridColumn* state = grid.addColumn();
    state->setWidth(360);
    state->setStyle(DataGridColumn::StyleButton);
    state->setButtonsAlways(true);
    grid.addColumn()->setWidth(2000);
    for (int i = 0; i < 4; ++i)
        grid.addItem(QStringLiteral("!Row %1").arg(i));
    grid.show();
    QCoreApplication::processEvents();

    QList<QString> order;
    connect(&grid, &DataGrid::clicked, &grid, [&] { order << QStringLiteral("click"); });
    connect(&grid, &DataGrid::buttonClicked, &grid, [&](int col) {
        order << QStringLiteral("button %1 row %2 bookmark %3").arg(col).arg(grid.row()).arg(grid.bookmark().toInt());
    });
    QTableView* view = viewOf(grid);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 0));
    QCOMPARE(order, (QList<QString>{"click", "button 0 row 2 bookmark 2"}));
    QCOMPARE(grid.col(), 0);

    order.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 1));
    QCOMPARE(order, (QList<QString>{"click"}));
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.col(), 1);
}

void TestDataGrid::clickBelowRowsLeavesNoRow()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 200);
    grid.addColumn()->setWidth(3000);
    grid.addItem(QStringLiteral("only"));
    grid.show();
    QCoreApplication::processEvents();
    QTableView* view = viewOf(grid);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    QCOMPARE(grid.row(), 0);
    int rowAtClick = 99;
    connect(&grid, &DataGrid::clicked, &grid, [&] { rowAtClick = grid.row(); });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, view->viewport()->height() - 5));
    QCOMPARE(rowAtClick, -1);
    QVERIFY(grid.bookmark().isNull());
}

void TestDataGrid::doubleClickIsOneClick()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 150);
    grid.addColumn()->setWidth(3000);
    grid.addItem(QStringLiteral("a"));
    grid.show();
    QCoreApplication::processEvents();
    QSignalSpy clicks(&grid, &DataGrid::clicked);
    QSignalSpy doubles(&grid, &DataGrid::doubleClicked);
    // A double click arrives as press, release, double click, release.
    QWidget* viewport = viewOf(grid)->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCentre(grid, 0, 0));
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(clicks.size(), 1);
}

void TestDataGrid::bookmarksAndMoves()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 120);
    grid.setRowHeight(300);
    grid.addColumn();
    for (int i = 0; i < 10; ++i)
        grid.addItem(QString::number(i));
    grid.show();
    QCoreApplication::processEvents();

    QCOMPARE(grid.row(), -1);
    QVERIFY(grid.bookmark().isNull());
    QSignalSpy changes(&grid, &DataGrid::rowColChanged);
    grid.moveNext();
    QCOMPARE(grid.row(), 0);
    grid.moveNext();
    grid.moveNext();
    QCOMPARE(grid.bookmark().toInt(), 2);
    QCOMPARE(changes.last()[0].toInt(), 1);
    grid.moveLast();
    QCOMPARE(grid.row(), 9);
    grid.moveNext(); // stays on the last row
    QCOMPARE(grid.row(), 9);
    grid.moveRows(-3);
    QCOMPARE(grid.row(), 6);
    grid.movePrevious();
    QCOMPARE(grid.column(0)->value().toString(), QStringLiteral("5"));
    grid.moveFirst();
    QCOMPARE(grid.row(), 0);
    grid.setBookmark(7);
    QCOMPARE(grid.row(), 7);
    grid.setFirstRow(4);
    QCOMPARE(grid.firstRow().toInt(), 4);
    QCOMPARE(grid.rowOfBookmark(QVariant()), -1);
    grid.setRow(-1);
    QVERIFY(grid.bookmark().isNull());
    grid.selectRow(3);
    QCOMPARE(grid.selectedRows(), (QList<int>{3}));
    grid.clearSelection();
    QVERIFY(grid.selectedRows().isEmpty());
}

void TestDataGrid::rebindForgetsUnboundRows()
{
    UnboundFixture fixture(30);
    fixture.grid.show();
    fixture.settle();
    fixture.grid.setRow(2);
    QCOMPARE(fixture.grid.bookmark().toInt(), 2);
    fixture.items[2] = QStringLiteral("Renamed");
    fixture.grid.setRedraw(false);
    fixture.grid.rebind();
    QCOMPARE(fixture.grid.row(), -1);
    QCOMPARE(fixture.grid.column(2)->cellValue(2).toString(), QStringLiteral("Renamed"));
    fixture.grid.setFirstRow(17);
    fixture.grid.setRedraw(true);
    fixture.settle();
    QCOMPARE(fixture.grid.firstRow().toInt(), 17);
}

void TestDataGrid::columnWidthsInTwips_data()
{
    QTest::addColumn<int>("twips");
    QTest::newRow("1500 twips") << 1500;
    QTest::newRow("1000 twips") << 1000;
    QTest::newRow("state column 360") << 360;
    QTest::newRow("one pixel") << 15;
}

void TestDataGrid::columnWidthsInTwips()
{
    QFETCH(int, twips);
    DataGrid grid(DataGrid::AddItem);
    DataGridColumn* column = grid.addColumn();
    QCOMPARE(column->width(), 1000);
    column->setWidth(twips);
    QCOMPARE(column->width(), twips); // read back as set, not through pixels
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    QCOMPARE(header->sectionSize(0), qRound(twips * grid.logicalDpiX() / 1440.0));
    column->setVisible(false);
    column->setWidth(twips * 2);
    column->setVisible(true);
    QCOMPARE(header->sectionSize(0), qRound(twips * 2 * grid.logicalDpiX() / 1440.0));
}

void TestDataGrid::userResizeReportsWidth()
{
    DataGrid grid(DataGrid::AddItem);
    grid.addColumn();
    grid.addColumn();
    QSignalSpy widths(&grid, &DataGrid::columnWidthChanged);
    QSignalSpy moves(&grid, &DataGrid::columnsMoved);
    grid.column(1)->setWidth(2000); // set by the program: no event
    QCOMPARE(widths.size(), 0);
    QHeaderView* header = viewOf(grid)->horizontalHeader();
    header->resizeSection(1, 80); // as a drag on the heading does
    QCOMPARE(widths.size(), 1);
    QCOMPARE(widths[0][0].toInt(), 1);
    QCOMPARE(grid.column(1)->width(), qRound(80 * 1440.0 / grid.logicalDpiX()));
    header->moveSection(1, 0);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(grid.column(1)->position(), 0);
    QCOMPARE(grid.column(0)->position(), 1);
    grid.column(1)->setPosition(1);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(grid.column(0)->position(), 0);
}

void TestDataGrid::enterCommitsTypedValue()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(400, 150);
    grid.addColumn()->setWidth(1500);
    DataGridColumn* quantity = grid.addColumn();
    quantity->setWidth(1500);
    quantity->setLocked(false);
    quantity->setAlignment(DataGridColumn::AlignRight);
    grid.addItem(QStringLiteral("Board! 1"));
    grid.show();
    QCoreApplication::processEvents();
    grid.setRow(0);
    grid.setCol(1);
    QVariant typedAtEnter;
    QList<int> keys;
    connect(&grid, &DataGrid::keyPressed, &grid, [&](int key) {
        keys << key;
        if (key == 13) {
            typedAtEnter = grid.activeCellValue();
            grid.column(1)->setValue(QStringLiteral(" ") + typedAtEnter.toString());
        }
    });
    QTableView* view = viewOf(grid);
    view->setFocus();
    QTest::keyClick(view, '2'); // the first key opens the cell for typing
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClicks(editor, QStringLiteral(".5"));
    QCOMPARE(grid.activeCellValue().toString(), QStringLiteral("2.5")); // being typed
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(keys, (QList<int>{'2', '.', '5', 13}));
    QCOMPARE(typedAtEnter.toString(), QStringLiteral("2.5"));
    QCoreApplication::processEvents();
    QCOMPARE(grid.column(1)->value().toString(), QStringLiteral(" 2.5"));
}

void TestDataGrid::lockedColumnTakesNoTyping()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 150);
    grid.addColumn();
    grid.addItem(QStringLiteral("fixed"));
    grid.show();
    QCoreApplication::processEvents();
    grid.setRow(0);
    QSignalSpy keys(&grid, &DataGrid::keyPressed);
    QTableView* view = viewOf(grid);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("x"));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[1][0].toInt(), 13);
    QCOMPARE(grid.column(0)->value().toString(), QStringLiteral("fixed"));
    QCOMPARE(grid.activeCellValue().toString(), QStringLiteral("fixed"));
}

void TestDataGrid::redrawSwitchHoldsRowLoading()
{
    DataGrid grid(DataGrid::AddItem);
    grid.resize(300, 150);
    grid.addColumn();
    grid.show();
    QSignalSpy loaded(&grid, &DataGrid::rowLoaded);
    grid.setRedraw(false);
    QVERIFY(!grid.updatesEnabled());
    grid.addItem(QStringLiteral("one"));
    grid.addItem(QStringLiteral("two"));
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 0);
    grid.setRedraw(true);
    QVERIFY(grid.redraw());
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 2);
    grid.refresh(); // a repaint loads the shown rows again
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 4);
}

void TestDataGrid::numberFormats_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    QTest::newRow("thousands") << "1234.5" << "##,##0.00" << "1,234.50";
    QTest::newRow("below one") << "0.5" << "##,##0.00" << "0.50";
    QTest::newRow("negative") << "-1234" << "##,##0.00" << "-1,234.00";
    QTest::newRow("two decimals") << " 10.5" << "0.00" << "10.50";
    QTest::newRow("whole number") << " 7" << "0" << "7";
    QTest::newRow("not a number") << "n/a" << "0.00" << "n/a";
    QTest::newRow("no format") << " 5" << "" << " 5";
    QTest::newRow("leading zeros") << "1234" << "000000" << "001234";
}

void TestDataGrid::numberFormats()
{
    QFETCH(QString, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    DataGrid grid(DataGrid::AddItem);
    grid.addColumn()->setNumberFormat(format);
    grid.addItem(value);
    QCOMPARE(viewOf(grid)->model()->index(0, 0).data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(grid.column(0)->cellValue(0).toString(), value); // the value itself is kept
}

void TestDataGrid::looksLikeAGrid()
{
    DataGrid grid(DataGrid::Unbound);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    grid.setFont(font);
    grid.resize(420, 190);
    grid.setCaption(QStringLiteral("Systems"));
    grid.setBevelColorFace(0x00C0C0C0);
    grid.setForeColor(0x00800000);
    grid.setTagVariant(3);
    addStateStyles(grid);
    DataGridColumn* state = grid.addColumn();
    state->setWidth(360);
    state->setStyle(DataGridColumn::StyleButton);
    state->setButtonsAlways(true);
    grid.addColumn()->setVisible(false);
    DataGridColumn* description = grid.addColumn();
    description->setCaption(QStringLiteral("Description"));
    description->setWidth(3600);
    DataGridColumn* price = grid.addColumn();
    price->setCaption(QStringLiteral("Price"));
    price->setWidth(1500);
    price->setAlignment(DataGridColumn::AlignRight);
    price->setNumberFormat(QStringLiteral("##,##0.00"));

    const QStringList names{"Tower 400", "Desktop 200", "Rack 1U", "Mini 100", "Tower 600", "Rack 2U", "Server 900"};
    const QList<int> states{0, 1, 3, 5, 0, 3, 0};
    grid.setRows(int(names.size()));
    connect(&grid, &DataGrid::unboundRead, &grid, [&](RowBuffer* buffer, const QVariant& start, bool backwards) {
        const int step = backwards ? -1 : 1;
        int p = start.isNull() ? (backwards ? int(names.size()) - 1 : 0) : start.toInt() + step;
        int n = 0;
        for (; n < buffer->rowCount() && p >= 0 && p < names.size(); ++n, p += step) {
            buffer->setValue(n, 1, p);
            buffer->setValue(n, 2, names[p]);
            buffer->setValue(n, 3, 1234.5 * (p + 1));
            buffer->setBookmark(n, p);
        }
        buffer->setReturnedRowCount(n);
    });
    connect(&grid, &DataGrid::rowLoaded, &grid, [&](const QVariant& bookmark) {
        const int s = states[grid.column(1)->cellValue(bookmark).toInt()];
        const char* picture = s == 0 ? "Check0" : s == 3 ? "CheckElim" : s == 5 ? "Conflict" : "Check1";
        grid.column(0)->setCellStyleSet(QString::fromLatin1(picture), 0);
        grid.setRowStyleSet(s == 3 ? QStringLiteral("EliminatedRow") : QStringLiteral("NormalRow"), 0);
    });
    grid.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    grid.setRow(1);
    QCoreApplication::processEvents();

    const QImage image = grid.grab().toImage();
    QVERIFY(!image.isNull());
    if (qEnvironmentVariableIsSet("VANTOR_DATAGRID_PNG"))
        image.save(qEnvironmentVariable("VANTOR_DATAGRID_PNG"));

    QTableView* view = viewOf(grid);
    // A text cell of a normal row is silver; the caption bar takes the bevel colour.
    const QRect textCell = view->visualRect(view->model()->index(0, 2));
    const QPoint silverAt = view->viewport()->mapTo(&grid, QPoint(textCell.right() - 3, textCell.top() + 3));
    QCOMPARE(image.pixelColor(silverAt), QColor(0xC0, 0xC0, 0xC0));
    // The button cell has a raised bevel: lighter top-left than bottom-right.
    const QRect buttonCell = view->visualRect(view->model()->index(4, 0));
    const QPoint topLeft = view->viewport()->mapTo(&grid, buttonCell.topLeft() + QPoint(1, 1));
    const QPoint bottomRight = view->viewport()->mapTo(&grid, buttonCell.bottomRight() - QPoint(1, 1));
    QVERIFY(image.pixelColor(topLeft).lightness() > image.pixelColor(bottomRight).lightness());
    QCOMPARE(grid.tagVariant().toInt(), 3);
}

void TestDataGrid::scrollBarThumbStandsOut_data()
{
    QTest::addColumn<QColor>("button");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("application") << QColor() << QColor();
    QTest::newRow("silver") << QColor(0xC0, 0xC0, 0xC0) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("pale, pale shadow") << QColor(0xF0, 0xF0, 0xF0) << QColor(0xE0, 0xE0, 0xE0);
    QTest::newRow("dark") << QColor(0x30, 0x30, 0x30) << QColor(0x20, 0x20, 0x20);
}

// The thumb of a grid's scroll bar on screen against its track: at least 3 to 1 in any palette.
void TestDataGrid::scrollBarThumbStandsOut()
{
    QFETCH(QColor, button);
    QFETCH(QColor, dark);
    QCOMPARE(platform::contrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(platform::contrastRatio(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)), 1.0);

    UnboundFixture f(40);
    if (button.isValid()) {
        QPalette palette = f.grid.palette();
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::Dark, dark);
        f.grid.setPalette(palette);
    }
    f.grid.show();
    f.settle();
    QScrollBar* bar = viewOf(f.grid)->verticalScrollBar();
    QVERIFY(bar->isVisible());
    bar->setValue(5);
    using platform::ScrollBarStyle;
    const QRect thumb = ScrollBarStyle::partRect(bar, QStyle::SC_ScrollBarSlider);
    const QRect below = ScrollBarStyle::partRect(bar, QStyle::SC_ScrollBarAddPage);
    const QRect above = ScrollBarStyle::partRect(bar, QStyle::SC_ScrollBarSubPage);
    QVERIFY(thumb.height() > 4);
    QVERIFY(below.height() > 2 && above.height() > 2);
    const QImage image = bar->grab().toImage();
    const QColor face = image.pixelColor(thumb.center());
    for (const QRect& track : {below, above}) {
        const QColor ground = image.pixelColor(track.center());
        const double ratio = platform::contrastRatio(face, ground);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("thumb %1 on %2: %3").arg(face.name(), ground.name()).arg(ratio)));
    }
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
