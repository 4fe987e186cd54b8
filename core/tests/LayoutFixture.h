#pragma once

#include "platform/database/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// A small layout database written row by row, with the seven layout tables of the program.
class LayoutFixture {
public:
    // Creates `path` (encrypted with `password` unless it is empty).
    LayoutFixture(const QString& path, const QString& password);
    ~LayoutFixture();

    bool ok() const { return m_db != nullptr && m_error.isEmpty(); }
    QString error() const { return m_error; }
    platform::Database& db() { return *m_db; }
    void close() { m_db.reset(); }

    void window(const QString& name, int ix, int controls, const QVariant& parent = -1,
                const QString& picture = QStringLiteral(" "), const QString& conflictPicture = QStringLiteral(" "));
    void control(int window, int ix, const QString& name, const QString& caption, const QString& type,
                 const QString& selectionType, int items, int height = 1200, const QVariant& color = QVariant(),
                 int top = 100, int left = 100, int width = 3000);
    void column(int window, int control, int ix, const QString& name, const QString& caption, int width);
    void message(int window, const QVariant& text, int top, int left, int width, int height, int back = 0,
                 int fore = 0, double fontSize = 8.25);
    void tool(const QString& name, int ix, const QString& picture);
    // A product table with Item_index, sName and description; rows 1 .. rows.
    void productTable(const QString& name, int rows, const QStringList& columns = {QStringLiteral("Item_index"),
                                                                                   QStringLiteral("sName"),
                                                                                   QStringLiteral("description")});
    void exec(const QString& sql, const QVariantList& params = {});

private:
    std::unique_ptr<platform::Database> m_db;
    QString m_error;
};
