#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace platform {

// The program's printer: a document printed line by line, the way the program's reports are
// laid out. A line is built from pieces of text placed at character columns; a column is the
// average character width of the font in use (its letters weighted by how often they occur),
// counted from 1 at the left of the printable area.
// The document starts with the first output and breaks pages by itself when a line would not fit.
//
// Printer fonts: "LinePrinter" is the printer's own compressed fixed-pitch font (drawn with a
// narrowed monospaced free font); other names are the screen fonts.
//
// A failing printer does not stop the caller: every later step does nothing, and failed() and
// errorText() say what went wrong. endDoc() reports whether the whole document was printed.
class Printer {
public:
    // Width of a print zone, in columns.
    static constexpr int ZoneColumns = 14;

    explicit Printer(QPrinter& device);
    ~Printer(); // a document that was not ended is ended here
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    QString fontName() const { return m_font.family(); }
    void setFontName(const QString& name);
    double fontSize() const { return m_font.pointSizeF(); }
    void setFontSize(double points);
    bool fontBold() const { return m_font.bold(); }
    void setFontBold(bool bold);
    bool fontUnderline() const { return m_font.underline(); }
    void setFontUnderline(bool underline);

    // Prints text at the print position, which moves to its end; the line stays open. With an end
    // column, text that would reach into that column is cut before it, so that the next piece of
    // the line can start there.
    void print(const QString& text, int endColumn = 0);
    // Moves to column n (from 1) of the line; a line already past it goes on at column n of the
    // next line.
    void tab(int column);
    // Moves to the start of the next print zone.
    void nextZone();
    // Ends the line.
    void newLine();
    // A whole line: the text, then the end of the line.
    void printLine(const QString& text);

    // One field of a row: `width` characters from column `start` (from 1), its text padded with
    // blanks to the width (on the left when right-aligned).
    struct Field {
        int start = 1;
        int width = 0;
        bool rightAligned = false;
        QString text;
    };
    // Prints a row of fields and ends it. A field ends at its width, or where the next field
    // starts when that is sooner; a text that does not fit goes on within its field on the lines
    // below (broken after a blank where it has one, and at its line breaks), so no character of
    // it is lost and every field keeps its columns. The row is as many lines as its longest field.
    void printRow(const QList<Field>& fields);
    // The lines of a field's text as printRow prints them in the current font, `room` device
    // units wide at most (no limit when 0).
    QStringList wrapField(const QString& text, int width, double room) const;
    void newPage();
    // Ends the document. False when the printer failed at any point.
    bool endDoc();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    int pageNumber() const { return m_page; }

    // Column n (from 1) of the current font, in device units from the left of the printable area.
    double columnX(int column) const;

    // A fixed-width field: the text cut to its first `width` characters, or padded with blanks to
    // that width (on the right, or on the left when right-aligned).
    static QString field(const QString& text, int width, bool rightAligned = false);

private:
    bool started();
    void fail(const QString& error);
    double lineHeight() const;
    double columnWidth() const;

    QPrinter& m_device;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    bool m_begun = false;
    bool m_ended = false;
    QString m_error;
    int m_page = 0;
    double m_x = 0; // print position in device units
    double m_y = 0;
    double m_lineTallest = 0; // tallest font printed on the open line
};

// While one lives, every piece of text a printer draws is recorded with the font it was drawn in
// (tests check the look of a printout, which its text alone does not show).
class PrintRecorder {
public:
    struct Piece {
        QString text;
        QFont font;
        int page = 0;
        double x = 0, y = 0; // its start on the page, in device units from the printable area's top left
    };
    PrintRecorder();
    ~PrintRecorder();
    PrintRecorder(const PrintRecorder&) = delete;
    PrintRecorder& operator=(const PrintRecorder&) = delete;

    const QList<Piece>& pieces() const { return m_pieces; }
    // The first piece that reads `text`; an empty piece when there is none.
    Piece find(const QString& text) const;

private:
    friend class Printer;
    QList<Piece> m_pieces;
};

} // namespace platform
