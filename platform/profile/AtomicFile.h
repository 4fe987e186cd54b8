#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes bytes to a temporary file beside path and renames it over path. Any failure
// (including a short write, e.g. a full disk) leaves the old file as it was and no
// temporary file behind; error gets the reason naming the file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace platform
