#include "LayoutFixture.h"

LayoutFixture::LayoutFixture(const QString& path, const QString& password)
{
    m_db = platform::Database::create(path, password, &m_error);
    if (!m_db)
        return;
    exec(QStringLiteral("CREATE TABLE \"WINDOW\" (WINDOW_NAME TEXT, WINDOW_IX INTEGER, WINDOW_CONTROLS INTEGER, "
                        "WINDOW_PICTUREPATH TEXT, WINDOW_PICTURECONFLICTPATH TEXT, WINDOW_PARENT INTEGER, "
                        "UPDATED DATETIME)"));
    exec(QStringLiteral("CREATE TABLE CONTROL (CONTROL_CAPTION TEXT, CONTROL_NAME TEXT, CONTROL_HBNAME TEXT, "
                        "WINDOW_IX INTEGER, CONTROL_IX INTEGER, CONTROL_TYPE TEXT, CONTROL_MULTISELECT TEXT, "
                        "CONTROL_SHOW_ELIMINATED TEXT, CONTROL_TOP INTEGER, CONTROL_LEFT INTEGER, "
                        "CONTROL_WIDTH INTEGER, CONTROL_HEIGHT INTEGER, CONTROL_COLUMNS INTEGER, "
                        "CONTROL_ITEMS INTEGER, CONTROL_SELECTIONTYPE TEXT, CONTROL_COLOR INTEGER, UPDATED DATETIME)"));
    exec(QStringLiteral("CREATE TABLE CONTROLCOLUMN (WINDOW_IX INTEGER, CONTROL_IX INTEGER, COLUMN_IX INTEGER, "
                        "COLUMN_NAME TEXT, COLUMN_CAPTION TEXT, COLUMN_WIDTH INTEGER, UPDATED DATETIME)"));
    exec(QStringLiteral("CREATE TABLE WINDOW_MESSAGE (WINDOW_IX INTEGER, MESSAGE_TEXT TEXT, MESSAGE_TOP INTEGER, "
                        "MESSAGE_LEFT INTEGER, MESSAGE_WIDTH INTEGER, MESSAGE_HEIGHT INTEGER, "
                        "MESSAGE_BACKCOLOR INTEGER, MESSAGE_FORECOLOR INTEGER, MESSAGE_FONTSIZE DOUBLE)"));
    exec(QStringLiteral("CREATE TABLE ITEM_MESSAGE (WINDOW_IX INTEGER, CONTROL_IX INTEGER, ITEM_IX INTEGER, MESSAGE TEXT)"));
    exec(QStringLiteral("CREATE TABLE TOOLBAR (BUTTON_NAME TEXT, BUTTON_IX INTEGER, WINDOW_PICTUREPATH TEXT)"));
    exec(QStringLiteral("CREATE TABLE MEMCON (ApplicationName TEXT, ApplicationBitMap TEXT, "
                        "ApplicationDescription TEXT, ApplicationDir TEXT, Application TEXT)"));
}

LayoutFixture::~LayoutFixture() = default;

void LayoutFixture::exec(const QString& sql, const QVariantList& params)
{
    if (!m_db)
        return;
    const platform::ExecResult result = m_db->execute(sql, params);
    if (!result.ok && m_error.isEmpty())
        m_error = result.error + QStringLiteral(" in ") + sql;
}

void LayoutFixture::window(const QString& name, int ix, int controls, const QVariant& parent, const QString& picture,
                           const QString& conflictPicture)
{
    exec(QStringLiteral("INSERT INTO \"WINDOW\" VALUES (?, ?, ?, ?, ?, ?, NULL)"),
         {name, ix, controls, picture, conflictPicture, parent});
}

void LayoutFixture::control(int window, int ix, const QString& name, const QString& caption, const QString& type,
                            const QString& selectionType, int items, int height, const QVariant& color, int top,
                            int left, int width)
{
    exec(QStringLiteral("INSERT INTO CONTROL VALUES (?, ?, ?, ?, ?, ?, 'N', 'N', ?, ?, ?, ?, 3, ?, ?, ?, NULL)"),
         {caption, name, name.toLower(), window, ix, type, top, left, width, height, items, selectionType, color});
}

void LayoutFixture::column(int window, int control, int ix, const QString& name, const QString& caption, int width)
{
    exec(QStringLiteral("INSERT INTO CONTROLCOLUMN VALUES (?, ?, ?, ?, ?, ?, NULL)"),
         {window, control, ix, name, caption, width});
}

void LayoutFixture::message(int window, const QVariant& text, int top, int left, int width, int height, int back,
                            int fore, double fontSize)
{
    exec(QStringLiteral("INSERT INTO WINDOW_MESSAGE VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {window, text, top, left, width, height, back, fore, fontSize});
}

void LayoutFixture::tool(const QString& name, int ix, const QString& picture)
{
    exec(QStringLiteral("INSERT INTO TOOLBAR VALUES (?, ?, ?)"), {name, ix, picture});
}

void LayoutFixture::productTable(const QString& name, int rows, const QStringList& columns)
{
    QStringList defs;
    for (const QString& column : columns)
        defs << platform::Database::quoteIdentifier(column) + (column == QLatin1String("Item_index") ? QStringLiteral(" INTEGER")
                                                                                                     : QStringLiteral(" TEXT"));
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(platform::Database::quoteIdentifier(name), defs.join(u',')));
    for (int row = 1; row <= rows; ++row) {
        QVariantList values;
        for (const QString& column : columns) {
            if (column == QLatin1String("Item_index"))
                values << row;
            else
                values << QStringLiteral("%1 %2").arg(column).arg(row);
        }
        QStringList marks(columns.size(), QStringLiteral("?"));
        exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(platform::Database::quoteIdentifier(name), marks.join(u',')),
             values);
    }
}
