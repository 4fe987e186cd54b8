#include "platform/printer/Printer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace platform {

namespace {

const QString LinePrinter = QStringLiteral("LinePrinter");

// The monospaced font drawn for "LinePrinter" is this narrow, in percent.
constexpr int LinePrinterStretch = 90;

// Positions within this much of a column count as at the column.
constexpr double Slack = 0.01;

PrintRecorder*& recorder()
{
    static PrintRecorder* current = nullptr;
    return current;
}

void installPrinterFonts()
{
    static const bool installed = [] {
        QFont::insertSubstitutions(LinePrinter, {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

Printer::Printer(QPrinter& device) : m_device(device)
{
    installPrinterFonts();
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSizeF(10);
}

Printer::~Printer()
{
    if (m_begun && !m_ended)
        endDoc();
}

void Printer::setFontName(const QString& name)
{
    const double size = m_font.pointSizeF();
    const bool bold = m_font.bold();
    const bool underline = m_font.underline();
    m_font = QFont(name);
    if (name.compare(LinePrinter, Qt::CaseInsensitive) == 0) {
        m_font.setFamily(LinePrinter);
        m_font.setStyleHint(QFont::TypeWriter);
        m_font.setFixedPitch(true);
        // A line printer's compressed pitch: about 16.7 characters to the inch at 8 points.
        m_font.setStretch(LinePrinterStretch);
    }
    m_font.setPointSizeF(size);
    m_font.setBold(bold);
    m_font.setUnderline(underline);
}

void Printer::setFontSize(double points)
{
    if (points > 0)
        m_font.setPointSizeF(points);
}

void Printer::setFontBold(bool bold) { m_font.setBold(bold); }

void Printer::setFontUnderline(bool underline) { m_font.setUnderline(underline); }

bool Printer::started()
{
    if (failed() || m_ended)
        return false;
    if (m_begun)
        return true;
    m_begun = true;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_device)) {
        // Say why, as far as the device tells: a file that cannot be written, no printer at
        // all, or a printer that refused the document.
        if (m_device.outputFormat() == QPrinter::PdfFormat)
            fail(QStringLiteral("The file %1 could not be written.").arg(m_device.outputFileName()));
        else if (m_device.printerName().isEmpty())
            fail(QStringLiteral("No printer is installed; choose \"Print to File (PDF)\" in the print dialog."));
        else
            fail(QStringLiteral("The printer %1 could not start the document.").arg(m_device.printerName()));
        return false;
    }
    m_page = 1;
    return true;
}

void Printer::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
}

double Printer::columnWidth() const
{
    // The average width of a font's characters, weighted by how often each letter occurs in
    // text (the weighting printer fonts declare their average width with). A fixed-pitch font's
    // column is its one character width.
    static constexpr int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                        56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
    const QFontMetricsF metrics(m_font, &m_device);
    double sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += weights[i] * metrics.horizontalAdvance(QChar(char16_t(u'a' + i)));
    sum += weights[26] * metrics.horizontalAdvance(u' ');
    return sum / 1000.0;
}

double Printer::lineHeight() const
{
    return std::max(m_lineTallest, QFontMetricsF(m_font, &m_device).lineSpacing());
}

double Printer::columnX(int column) const { return std::max(column - 1, 0) * columnWidth(); }

void Printer::print(const QString& text, int endColumn)
{
    if (!started())
        return;
    const QFontMetricsF metrics(m_font, &m_device);
    if (m_y > 0 && m_y + metrics.height() > m_device.height())
        newPage();
    if (failed())
        return;
    QString shown = text;
    double width = metrics.horizontalAdvance(shown);
    if (endColumn > 0) {
        const double limit = columnX(endColumn);
        while (!shown.isEmpty() && m_x + width > limit + Slack) {
            shown.chop(1);
            width = metrics.horizontalAdvance(shown);
        }
    }
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
    if (!shown.isEmpty()) {
        m_painter->drawText(QPointF(m_x, m_y + metrics.ascent()), shown);
        if (PrintRecorder* record = recorder())
            record->m_pieces.append({shown, m_font, m_page, m_x, m_y});
    }
    m_x += width;
    m_lineTallest = std::max(m_lineTallest, metrics.lineSpacing());
}

void Printer::tab(int column)
{
    const double x = columnX(column);
    if (m_x > x + Slack)
        newLine();
    m_x = x;
}

void Printer::nextZone()
{
    const double zone = ZoneColumns * columnWidth();
    if (zone <= 0)
        return;
    m_x = (std::floor(m_x / zone + Slack) + 1) * zone;
}

void Printer::newLine()
{
    if (!started())
        return;
    m_y += lineHeight();
    m_x = 0;
    m_lineTallest = 0;
    if (m_y + QFontMetricsF(m_font, &m_device).height() > m_device.height())
        newPage();
}

void Printer::printLine(const QString& text)
{
    print(text);
    newLine();
}

QStringList Printer::wrapField(const QString& text, int width, double room) const
{
    QStringList lines;
    if (width <= 0)
        return lines;
    const QFontMetricsF metrics(m_font, &m_device);
    const auto fits = [&](const QString& piece) {
        return piece.size() <= width && (room <= 0 || metrics.horizontalAdvance(piece) <= room + Slack);
    };
    // Line breaks in the text are kept: each part is wrapped on its own.
    for (const QString& part : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
        QString rest = part;
        do {
            if (fits(rest)) {
                lines << rest;
                break;
            }
            // The longest beginning that fits, at least one character so the text moves on.
            int length = 1;
            while (length < rest.size() && fits(rest.left(length + 1)))
                ++length;
            // Broken after the last blank that fits, when the line has one before its end; the
            // blanks at the break go.
            const int blank = rest.left(length + 1).lastIndexOf(u' ');
            if (blank > 0)
                length = blank;
            QString line = rest.left(length);
            while (line.endsWith(u' ') && line.size() > 1)
                line.chop(1);
            lines << line;
            rest = rest.mid(length);
            while (rest.startsWith(u' '))
                rest.remove(0, 1);
        } while (!rest.isEmpty());
    }
    return lines;
}

void Printer::printRow(const QList<Field>& fields)
{
    // Each field's lines, cut to where the next field starts.
    QList<QStringList> lines;
    qsizetype tallest = 1;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const Field& field = fields[f];
        const double room = f + 1 < fields.size() ? columnX(fields[f + 1].start) - columnX(field.start) : 0;
        lines << wrapField(field.text, field.width, room);
        tallest = std::max(tallest, lines.back().size());
    }
    for (qsizetype l = 0; l < tallest; ++l) {
        for (qsizetype f = 0; f < fields.size(); ++f) {
            // The first line prints every field, padded; the lines below only the fields that go on.
            if (l > 0 && l >= lines[f].size())
                continue;
            const Field& field = fields[f];
            tab(field.start);
            print(Printer::field(lines[f].value(l), field.width, field.rightAligned),
                  f + 1 < fields.size() ? fields[f + 1].start : 0);
        }
        newLine();
    }
}

void Printer::newPage()
{
    if (!started())
        return;
    if (!m_device.newPage()) {
        fail(QStringLiteral("The printer could not start a new page."));
        return;
    }
    ++m_page;
    m_x = 0;
    m_y = 0;
    m_lineTallest = 0;
}

bool Printer::endDoc()
{
    if (m_ended)
        return !failed();
    m_ended = true;
    if (m_painter && m_painter->isActive() && !m_painter->end())
        fail(QStringLiteral("The printer could not finish the document."));
    if (m_begun && m_device.printerState() == QPrinter::Error)
        fail(QStringLiteral("The printer reported an error."));
    return !failed();
}

PrintRecorder::PrintRecorder() { recorder() = this; }

PrintRecorder::~PrintRecorder()
{
    if (recorder() == this)
        recorder() = nullptr;
}

PrintRecorder::Piece PrintRecorder::find(const QString& text) const
{
    for (const Piece& piece : m_pieces) {
        if (piece.text == text)
            return piece;
    }
    return {};
}

QString Printer::field(const QString& text, int width, bool rightAligned)
{
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return rightAligned ? text.rightJustified(width, u' ') : text.leftJustified(width, u' ');
}

} // namespace platform
