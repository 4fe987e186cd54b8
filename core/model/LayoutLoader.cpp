#include "core/model/LayoutLoader.h"

#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "core/model/StartupError.h"
#include "core/model/Text.h"

#include <QVariant>

#include <limits>
#include <optional>

namespace core {

namespace {

using platform::Recordset;

constexpr qint32 PaletteDarkBlue = 0x00800000; // colour 1 of the sixteen-colour palette
constexpr qint32 PaletteDarkMagenta = 0x00800080; // colour 5
constexpr qint32 PaletteWhite = 0x00FFFFFF; // colour 15

[[noreturn]] void refuse(const QString& what)
{
    throw StartupError{QStringLiteral("The layout database %1 cannot be used:\n%2").arg(settings().DbPath, what),
                       MessageStyle::Critical, QString()};
}

// Reads the fields of one row of a layout table and refuses the database, naming the table and
// the row, when a field the program needs is missing, Null or out of range.
class RowReader {
public:
    RowReader(const Recordset& rows, const QString& table) : m_rows(rows), m_table(table) {}

    void check(const QStringList& columns) const
    {
        for (const QString& column : columns) {
            if (!m_rows.hasField(column))
                refuse(QStringLiteral("Table %1 has no column %2.").arg(m_table, column));
        }
    }

    bool isNull(const QString& column) const { return m_rows.isNull(column); }

    [[noreturn]] void fail(const QString& problem) const
    {
        QString row = QStringLiteral("row %1").arg(m_rows.value(QStringLiteral("VANTOR_ROWID")).toLongLong());
        if (!m_key.isEmpty())
            row += QStringLiteral(" (%1)").arg(m_key);
        refuse(QStringLiteral("Table %1, %2: %3").arg(m_table, row, problem));
    }

    // Names the row in later messages by its key columns.
    void setKey(const QStringList& columns)
    {
        QStringList parts;
        for (const QString& column : columns) {
            const QVariant value = m_rows.value(column);
            parts << QStringLiteral("%1 %2").arg(column, value.isValid() ? value.toString() : QStringLiteral("Null"));
        }
        m_key = parts.join(QStringLiteral(", "));
    }

    QString text(const QString& column) const
    {
        const QVariant value = m_rows.value(column);
        if (!value.isValid())
            fail(QStringLiteral("%1 is Null.").arg(column));
        return value.toString();
    }

    double number(const QString& column) const
    {
        const QVariant value = m_rows.value(column);
        if (!value.isValid())
            fail(QStringLiteral("%1 is Null.").arg(column));
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 is not a number: \"%2\".").arg(column, value.toString()));
        return n;
    }

    qint16 int16(const QString& column) const
    {
        const qint64 n = RoundHalfEven(number(column));
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            fail(QStringLiteral("%1 is out of range: %2.").arg(column).arg(n));
        return qint16(n);
    }

    // A colour or other 32-bit value; stored colours with the high bit set keep their bits.
    qint32 int32(const QString& column) const
    {
        const qint64 n = RoundHalfEven(number(column));
        if (n < std::numeric_limits<qint32>::min() || n > qint64(std::numeric_limits<quint32>::max()))
            fail(QStringLiteral("%1 is out of range: %2.").arg(column).arg(n));
        return qint32(quint32(n));
    }

private:
    const Recordset& m_rows;
    QString m_table;
    QString m_key;
};

Recordset openLayoutTable(const QString& table, const QString& order)
{
    if (!model().LayoutDb->tableExists(table))
        refuse(QStringLiteral("The table %1 is missing.").arg(table));
    const QString sql = QStringLiteral("SELECT *, rowid AS VANTOR_ROWID FROM %1 ORDER BY %2")
                            .arg(platform::Database::quoteIdentifier(table), order);
    Recordset rows = model().LayoutDb->query(sql);
    if (!rows.isValid())
        refuse(QStringLiteral("The table %1 cannot be read: %2").arg(table, rows.error()));
    return rows;
}

void loadWindowRow(const RowReader& row, ModelWindow& window)
{
    window.Name = CleanWindowName(row.text(QStringLiteral("WINDOW_NAME")));
    window.ControlCount = row.int16(QStringLiteral("WINDOW_CONTROLS"));
    if (window.ControlCount < 0)
        row.fail(QStringLiteral("WINDOW_CONTROLS is negative."));
    window.PicturePath = row.text(QStringLiteral("WINDOW_PICTUREPATH"));
    window.ConflictPicturePath = row.text(QStringLiteral("WINDOW_PICTURECONFLICTPATH"));
    if (!row.isNull(QStringLiteral("WINDOW_PARENT")))
        window.ParentIx = row.int16(QStringLiteral("WINDOW_PARENT"));
    window.HasConflict = false;
    window.Controls.assign(size_t(window.ControlCount) + 1, WindowControl());
    window.Messages.assign(1, WindowMessage());
}

void applyColourRule(const RowReader& row, WindowControl& control)
{
    if (!row.isNull(QStringLiteral("CONTROL_COLOR"))) {
        control.BackColor = row.int32(QStringLiteral("CONTROL_COLOR"));
        control.ForeColor = PaletteWhite;
    } else if (control.SelectionType == QLatin1String("  ")) {
        control.BackColor = PaletteDarkMagenta;
        control.ForeColor = PaletteWhite;
    } else if (control.SelectionType == QLatin1String("SS") || control.SelectionType == QLatin1String("MO")
               || control.SelectionType == QLatin1String("MA")) {
        control.BackColor = PaletteDarkBlue;
        control.ForeColor = PaletteWhite;
    } else {
        control.BackColor = 0;
        control.ForeColor = 0;
    }
}

// The model control of a control row: found by name, or appended at the first row of its name.
qint16 modelControlOf(const RowReader& row, const WindowControl& control, qint16 items)
{
    const qint16 ix = FindModelControl(control.Name);
    if (ix >= 0)
        return ix;
    ModelControl added;
    added.Caption = control.Caption;
    added.Name = control.Name;
    added.SelectionType = control.SelectionType;
    added.ItemTotal = items;
    added.PickCount = 0;
    added.Picks.assign(1, Pick());
    added.CurrentItemIx = -1;
    added.ListItems.assign(1, ListItem());
    if (!AppendElement(model().ModelControls, model().ModelControlCount, std::move(added)))
        row.fail(QStringLiteral("too many controls."));
    return qint16(model().ModelControlCount - 1);
}

void loadControlRow(const RowReader& row, WindowControl& control, std::vector<bool>& listLoaded)
{
    control.Caption = row.text(QStringLiteral("CONTROL_CAPTION"));
    control.Name = row.text(QStringLiteral("CONTROL_NAME"));
    control.SelectionType = row.text(QStringLiteral("CONTROL_SELECTIONTYPE")).leftJustified(2, u' ', true);
    const QString storedType = row.text(QStringLiteral("CONTROL_TYPE"));
    control.ControlType = storedType;
    control.Top = row.int16(QStringLiteral("CONTROL_TOP"));
    control.Left = row.int16(QStringLiteral("CONTROL_LEFT"));
    control.Width = row.int16(QStringLiteral("CONTROL_WIDTH"));
    control.Height = row.int16(QStringLiteral("CONTROL_HEIGHT"));
    control.MultiSelect = control.SelectionType != QLatin1String("SS") && control.SelectionType != QLatin1String("  ");
    const qint16 items = row.int16(QStringLiteral("CONTROL_ITEMS"));
    if (items < 0)
        row.fail(QStringLiteral("CONTROL_ITEMS is negative."));
    applyColourRule(row, control);
    control.GridColumns.assign(1, GridColumn());
    control.GridColumnCount = 0;

    control.ModelControlIx = modelControlOf(row, control, items);
    listLoaded.resize(size_t(model().ModelControlCount), false);
    // Every option array and grid shows the list: load it at the first row that needs it, even
    // when an earlier row of the same name was a pop-up box.
    const bool isList = storedType == QLatin1String("ctrl7") || storedType == QLatin1String("ctrl8");
    if (isList && !listLoaded[size_t(control.ModelControlIx)]) {
        LoadControlList(control.ModelControlIx);
        listLoaded[size_t(control.ModelControlIx)] = true;
    }

    // An option array too low for the items of its control is drawn as a grid.
    if (control.ControlType == QLatin1String("ctrl7")) {
        const qint64 rows = RoundHalfEven((control.Height - 150) / 290.0);
        if (rows < model().ModelControls[size_t(control.ModelControlIx)].ItemTotal)
            control.ControlType = QStringLiteral("ctrl8");
    }
}

void loadMessageRow(const RowReader& row, ModelWindow& window)
{
    WindowMessage message;
    if (!row.isNull(QStringLiteral("MESSAGE_TEXT")))
        message.Text = row.text(QStringLiteral("MESSAGE_TEXT"));
    message.Top = row.int16(QStringLiteral("MESSAGE_TOP"));
    message.Left = row.int16(QStringLiteral("MESSAGE_LEFT"));
    message.Height = row.int16(QStringLiteral("MESSAGE_HEIGHT"));
    message.Width = row.int16(QStringLiteral("MESSAGE_WIDTH"));
    message.BackColor = row.int32(QStringLiteral("MESSAGE_BACKCOLOR"));
    message.ForeColor = row.int32(QStringLiteral("MESSAGE_FORECOLOR"));
    message.FontSize = row.number(QStringLiteral("MESSAGE_FONTSIZE"));
    if (!AppendElement(window.Messages, window.MessageCount, message))
        row.fail(QStringLiteral("too many messages on the window."));
}

// The window a row names, refused when there is none.
ModelWindow& windowOf(const RowReader& row, qint16 windowIx)
{
    if (windowIx < 0 || windowIx >= model().ModelWindowCount)
        row.fail(QStringLiteral("WINDOW_IX %1 names no window.").arg(windowIx));
    return model().ModelWindows[size_t(windowIx)];
}

void loadWindows()
{
    Recordset windows = openLayoutTable(QStringLiteral("WINDOW"), QStringLiteral("WINDOW_IX, rowid"));
    RowReader windowRow(windows, QStringLiteral("WINDOW"));
    windowRow.check({QStringLiteral("WINDOW_NAME"), QStringLiteral("WINDOW_IX"), QStringLiteral("WINDOW_CONTROLS"),
                     QStringLiteral("WINDOW_PICTUREPATH"), QStringLiteral("WINDOW_PICTURECONFLICTPATH"),
                     QStringLiteral("WINDOW_PARENT")});
    if (windows.recordCount() == 0)
        refuse(QStringLiteral("Table WINDOW is empty: the model has no windows."));
    if (windows.recordCount() > std::numeric_limits<qint16>::max())
        refuse(QStringLiteral("Table WINDOW has too many rows."));

    Recordset controls = openLayoutTable(QStringLiteral("CONTROL"), QStringLiteral("WINDOW_IX, CONTROL_IX, rowid"));
    RowReader controlRow(controls, QStringLiteral("CONTROL"));
    controlRow.check({QStringLiteral("CONTROL_CAPTION"), QStringLiteral("CONTROL_NAME"), QStringLiteral("WINDOW_IX"),
                      QStringLiteral("CONTROL_IX"), QStringLiteral("CONTROL_TYPE"), QStringLiteral("CONTROL_TOP"),
                      QStringLiteral("CONTROL_LEFT"), QStringLiteral("CONTROL_WIDTH"), QStringLiteral("CONTROL_HEIGHT"),
                      QStringLiteral("CONTROL_ITEMS"), QStringLiteral("CONTROL_SELECTIONTYPE"),
                      QStringLiteral("CONTROL_COLOR")});

    Recordset messages = openLayoutTable(QStringLiteral("WINDOW_MESSAGE"), QStringLiteral("WINDOW_IX, rowid"));
    RowReader messageRow(messages, QStringLiteral("WINDOW_MESSAGE"));
    messageRow.check({QStringLiteral("WINDOW_IX"), QStringLiteral("MESSAGE_TEXT"), QStringLiteral("MESSAGE_TOP"),
                      QStringLiteral("MESSAGE_LEFT"), QStringLiteral("MESSAGE_WIDTH"), QStringLiteral("MESSAGE_HEIGHT"),
                      QStringLiteral("MESSAGE_BACKCOLOR"), QStringLiteral("MESSAGE_FORECOLOR"),
                      QStringLiteral("MESSAGE_FONTSIZE")});

    model().ModelWindowCount = qint16(windows.recordCount());
    model().ModelWindows.assign(size_t(model().ModelWindowCount) + 1, ModelWindow());

    // Window indexes must run 0 .. count - 1 in the table's stored order: the Configuration menu
    // lists the table as stored and the components tool bar by index, and the two must agree.
    qint64 previousRowId = -1;
    for (qint16 w = 0; w < model().ModelWindowCount; ++w, windows.moveNext()) {
        windowRow.setKey({QStringLiteral("WINDOW_IX")});
        const qint16 ix = windowRow.int16(QStringLiteral("WINDOW_IX"));
        if (ix != w)
            windowRow.fail(ix < w ? QStringLiteral("WINDOW_IX %1 is used twice.").arg(ix)
                                  : QStringLiteral("WINDOW_IX %1 is missing: window indexes must run from 0 without a gap.").arg(w));
        const qint64 rowId = windows.value(QStringLiteral("VANTOR_ROWID")).toLongLong();
        if (rowId < previousRowId)
            windowRow.fail(QStringLiteral("the rows are not stored in ascending WINDOW_IX."));
        previousRowId = rowId;
        loadWindowRow(windowRow, model().ModelWindows[size_t(w)]);
    }

    // Every control row must name an existing window and a free place on it.
    std::vector<bool> listLoaded;
    std::vector<std::vector<bool>> placed(static_cast<size_t>(model().ModelWindowCount));
    for (qint16 w = 0; w < model().ModelWindowCount; ++w)
        placed[size_t(w)].assign(size_t(model().ModelWindows[size_t(w)].ControlCount), false);
    for (; !controls.eof(); controls.moveNext()) {
        controlRow.setKey({QStringLiteral("WINDOW_IX"), QStringLiteral("CONTROL_IX"), QStringLiteral("CONTROL_NAME")});
        const qint16 w = controlRow.int16(QStringLiteral("WINDOW_IX"));
        ModelWindow& window = windowOf(controlRow, w);
        const qint16 c = controlRow.int16(QStringLiteral("CONTROL_IX"));
        if (c < 0 || c >= window.ControlCount)
            controlRow.fail(QStringLiteral("CONTROL_IX %1 is outside the %2 controls (WINDOW_CONTROLS) of its window.")
                                .arg(c)
                                .arg(window.ControlCount));
        if (placed[size_t(w)][size_t(c)])
            controlRow.fail(QStringLiteral("a second control at the same place."));
        placed[size_t(w)][size_t(c)] = true;
        loadControlRow(controlRow, window.Controls[size_t(c)], listLoaded);
    }

    for (; !messages.eof(); messages.moveNext()) {
        messageRow.setKey({QStringLiteral("WINDOW_IX")});
        loadMessageRow(messageRow, windowOf(messageRow, messageRow.int16(QStringLiteral("WINDOW_IX"))));
    }
}

void loadGridColumns()
{
    Recordset columns =
        openLayoutTable(QStringLiteral("CONTROLCOLUMN"), QStringLiteral("WINDOW_IX, CONTROL_IX, COLUMN_IX, rowid"));
    RowReader row(columns, QStringLiteral("CONTROLCOLUMN"));
    row.check({QStringLiteral("WINDOW_IX"), QStringLiteral("CONTROL_IX"), QStringLiteral("COLUMN_IX"),
               QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_CAPTION"), QStringLiteral("COLUMN_WIDTH")});
    for (; !columns.eof(); columns.moveNext()) {
        row.setKey({QStringLiteral("WINDOW_IX"), QStringLiteral("CONTROL_IX"), QStringLiteral("COLUMN_IX")});
        ModelWindow& window = windowOf(row, row.int16(QStringLiteral("WINDOW_IX")));
        const qint16 c = row.int16(QStringLiteral("CONTROL_IX"));
        if (c < 0 || c >= window.ControlCount)
            row.fail(QStringLiteral("CONTROL_IX %1 names no control of its window.").arg(c));
        WindowControl& control = window.Controls[size_t(c)];
        GridColumn column;
        column.FieldName = row.text(QStringLiteral("COLUMN_NAME"));
        column.Caption = row.text(QStringLiteral("COLUMN_CAPTION"));
        column.Width = row.int16(QStringLiteral("COLUMN_WIDTH"));
        column.Position = row.int16(QStringLiteral("COLUMN_IX"));
        if (!AppendElement(control.GridColumns, control.GridColumnCount, column))
            row.fail(QStringLiteral("too many columns."));
    }
}

} // namespace

void LoadModelLayout()
{
    session().InDesignMode = IniSwitchOn(QStringLiteral("DesignMode"), QStringLiteral("N"));
    LoadModelLayout(LayoutDbPasswordSetting(), session().InDesignMode);
}

void LoadModelLayout(const QString& password, bool designMode)
{
    QString error;
    const auto mode = designMode ? platform::OpenMode::ReadWrite : platform::OpenMode::ReadOnly;
    if (settings().DbPath.isEmpty())
        throw StartupError{QStringLiteral("The layout database cannot be opened:\nNo layout database is named: %1.")
                               .arg(PathSettingSource(QStringLiteral("DBPath"))),
                           MessageStyle::Critical, QString()};
    model().LayoutDb = platform::Database::open(settings().DbPath, mode, password, &error);
    // An Access file fails like any file that is not ours; say what it is and how to bring it over.
    if (!model().LayoutDb && platform::Database::isAccessFile(settings().DbPath))
        throw StartupError{QStringLiteral("The layout database %1 is an Access database file. Vantor reads its own "
                                          "database format: bring the file over with\nvantor-import-mdb %1 NEW_FILE\n"
                                          "and set DBPath to the new file.")
                               .arg(settings().DbPath),
                           MessageStyle::Critical, QString()};
    if (!model().LayoutDb)
        throw StartupError{QStringLiteral("The layout database cannot be opened:\n%1\n(The database is named by %2.)")
                               .arg(error, PathSettingSource(QStringLiteral("DBPath"))),
                           MessageStyle::Critical, QString()};

    model().ModelWindows.assign(1, ModelWindow());
    model().ModelWindowCount = 0;
    model().ModelControls.assign(1, ModelControl());
    model().ModelControlCount = 0;
    try {
        loadWindows();
        loadGridColumns();
    } catch (...) {
        // Nothing half-loaded stays behind.
        model().ModelWindows.assign(1, ModelWindow());
        model().ModelWindowCount = 0;
        model().ModelControls.assign(1, ModelControl());
        model().ModelControlCount = 0;
        model().LayoutDb.reset();
        throw;
    }
}

void LoadControlList(qint16 ix)
{
    if (ix < 0 || ix >= model().ModelControlCount || !model().LayoutDb)
        return;
    ModelControl& control = model().ModelControls[size_t(ix)];
    const StartupError countMismatch{
        QStringLiteral("Model Record count does not match %1 record count").arg(control.Name), MessageStyle::OkOnly,
        QString()};

    if (!model().LayoutDb->tableExists(control.Name))
        refuse(QStringLiteral("The product table %1 is missing.").arg(control.Name));
    QStringList fields;
    for (const platform::ColumnInfo& column : model().LayoutDb->columns(control.Name))
        fields << column.name;
    if (fields.isEmpty())
        refuse(QStringLiteral("The product table %1 cannot be read: %2").arg(control.Name, model().LayoutDb->lastError()));

    qsizetype description = fields.indexOf(QStringLiteral("description"));
    if (description < 0)
        description = fields.indexOf(QStringLiteral("sName"));
    if (description < 0)
        description = 2;
    if (description >= fields.size() && control.ItemTotal > 0)
        refuse(QStringLiteral("The product table %1 has no description column.").arg(control.Name));
    std::vector<ListItem> items(size_t(control.ItemTotal) + 1);
    if (control.ItemTotal == 0) {
        control.ListItems = std::move(items);
        return;
    }

    // Only the two columns the list needs, read straight into its items in stored order.
    using platform::Database;
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                            .arg(Database::quoteIdentifier(fields.at(0)), Database::quoteIdentifier(fields.at(description)),
                                 Database::quoteIdentifier(control.Name));
    int j = 0;
    bool valid = true;
    QString error;
    const bool read = model().LayoutDb->forEachRow(sql, [&](const platform::RowView& row) {
        const QVariant number = row.value(0);
        const QVariant text = row.value(1);
        bool ok = false;
        const double n = number.toDouble(&ok);
        if (!number.isValid() || !ok || !text.isValid() || n < 0 || n > std::numeric_limits<qint16>::max()) {
            valid = false;
            return false;
        }
        items[size_t(j)].ItemIx = qint16(RoundHalfEven(n));
        items[size_t(j)].Description = text.toString();
        return ++j < control.ItemTotal;
    }, &error);
    if (!read)
        refuse(QStringLiteral("The product table %1 cannot be read: %2").arg(control.Name, error));
    if (!valid || j < control.ItemTotal)
        throw countMismatch;
    control.ListItems = std::move(items);
}

qint16 FindModelControl(const QString& name)
{
    for (qint16 i = 0; i < model().ModelControlCount; ++i) {
        if (model().ModelControls[size_t(i)].Name == name)
            return i;
    }
    return -1;
}

bool FindWindowControl(const QString& name, qint16& windowIx, qint16& controlIx)
{
    for (qint16 w = 0; w < model().ModelWindowCount; ++w) {
        const ModelWindow& window = model().ModelWindows[size_t(w)];
        for (qint16 c = 0; c < window.ControlCount; ++c) {
            if (window.Controls[size_t(c)].Name == name) {
                windowIx = w;
                controlIx = c;
                return true;
            }
        }
    }
    windowIx = model().ModelWindowCount;
    return false;
}

QString CleanWindowName(const QString& name)
{
    QString clean = name;
    clean.replace(u'_', u' ');
    qsizetype begin = 0;
    qsizetype end = clean.size();
    while (begin < end && clean.at(begin) == u' ')
        ++begin;
    while (end > begin && clean.at(end - 1) == u' ')
        --end;
    return clean.mid(begin, end - begin);
}

} // namespace core
