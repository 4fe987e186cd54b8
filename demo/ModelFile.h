#pragma once

// The engine model file (.xmb) of the demo catalogue.

#include <QString>

namespace demo {

struct Catalogue;

QString modelText(const Catalogue& cat);
bool writeModelFile(const Catalogue& cat, const QString& path, QString* error);

}  // namespace demo
