#pragma once

// The layout database of the demo installation: the seven layout tables, one product table
// per control (built from the written .jns files the way the layout builder builds them), and
// the two saved queries of the price update.

#include <QString>

namespace demo {

struct Catalogue;

struct LayoutPaths {
    QString dir;        // the installation folder
    QString dbPath;     // DIR/UI.MDB
    QString jnsDir;     // folder of the .jns files
    QString binDir;     // folder of the built programs (the memory configurator)
    QString password;   // the layout database password setting
};

bool writeLayoutDb(const Catalogue& cat, const LayoutPaths& paths, QString* error);

// The caption the layout builder gives a new grid column.
QString defaultColumnCaption(const QString& column);

// The saved queries of the price update, as stored.
QString createTempProdSql();
QString createIndexSql();

}  // namespace demo
