#pragma once

// Printed documents read back from PDF files with pdftotext (poppler-utils), for tests.

#include <QList>
#include <QString>
#include <QStringList>

namespace pdftext {

struct Word {
    QString text;
    double x = 0, y = 0, right = 0; // points from the page's top left
    int page = 0; // from 1
};

// Every word of a PDF with its box, in reading order.
QList<Word> words(const QString& pdf);
// The first word that reads `text`; an empty word when there is none.
Word find(const QList<Word>& words, const QString& text);
// The non-empty lines of a PDF as pdftotext lays them out (-layout).
QStringList lines(const QString& pdf);

} // namespace pdftext
