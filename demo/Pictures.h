#pragma once

// Pictures of the demo installation, drawn here: window and conflict pictures, tool buttons,
// memory programs. All are 20 x 20 BMP files on the image lists' light grey mask colour.

#include <QString>
#include <QStringList>

namespace demo {

QString picturePath(const QString& dir, const QString& base);          // DIR/pictures/BASE.bmp
QString conflictPicturePath(const QString& dir, const QString& base);  // DIR/pictures/BASE_conflict.bmp
QStringList pictureBases();  // every picture written, by base name
bool writePictures(const QString& dir, QString* error);

}  // namespace demo
