#include "tools/common/ToolSupport.h"

#include "core/forms/Forms.h"
#include "core/model/ConfigurationFiles.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/datagrid/DataGridModel.h"
#include "platform/desktop/FormCaption.h"
#include "platform/desktop/FormMetrics.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// The window frame and title bar around a tool window's client area, in twips.
constexpr int FrameWidthTwips = 100;
constexpr int FrameHeightTwips = 400;

// The decimal digits of |value| rounded to `decimals` places, a half away from zero, reckoned
// on the value as written with 15 significant digits (so 2.345 rounds to 2.35).
QString roundedDigits(double value, int decimals)
{
    const QString exact = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±x
    const qsizetype e = exact.indexOf(u'e');
    QString mantissa = exact.left(e);
    mantissa.remove(u'.');
    int exponent = exact.mid(e + 1).toInt();
    // Digits before the point: exponent + 1; keep that many plus the decimals.
    const int keep = exponent + 1 + decimals;
    if (keep < 0)
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    QString digits = mantissa.leftJustified(std::max<int>(keep, int(mantissa.size())), u'0');
    const bool up = keep < digits.size() && digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++exponent;
        }
    }
    int whole = int(digits.size()) - decimals;
    if (whole <= 0) {
        digits.prepend(QString(1 - whole, u'0'));
        whole = 1;
    }
    QString text = digits.left(whole);
    while (text.size() > 1 && text.startsWith(u'0'))
        text.remove(0, 1);
    if (decimals > 0)
        text += u'.' + digits.mid(whole);
    return text;
}

// The size of a tool window in twips with its frame and title bar, which Qt leaves out.
QSize outerTwips(const QWidget* form)
{
    return QSize(platform::pixelsToTwips(form->width(), form) + FrameWidthTwips,
                 platform::pixelsToTwips(form->height(), form) + FrameHeightTwips);
}

bool hasNonZeroDigit(const QString& text)
{
    for (QChar c : text) {
        if (c >= u'1' && c <= u'9')
            return true;
    }
    return false;
}

} // namespace

bool IsNumericText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        // Digits, one sign, a point and an exponent: toDouble alone would also take "inf".
        if (!c.isDigit() && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return false;
    }
    bool ok = false;
    const double number = t.toDouble(&ok);
    return ok && std::isfinite(number);
}

bool IsNumericValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return IsNumericText(value.toString());
    }
}

double NumberOf(const QVariant& value)
{
    if (!IsNumericValue(value))
        return 0.0;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return value.toDouble();
}

QString FieldText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString NumFieldText(const QVariant& value)
{
    if (!IsNumericValue(value))
        return FieldText(value);
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return core::NumText(value.toLongLong());
    return core::NumText(NumberOf(value));
}

QString FormatDecimals(const QVariant& value, int decimals)
{
    if (!IsNumericValue(value))
        return FieldText(value);
    const double number = NumberOf(value);
    const QString text = roundedDigits(number, decimals);
    return number < 0 && hasNonZeroDigit(text) ? u'-' + text : text;
}

QString FormatDigits(const QVariant& value, int digits)
{
    if (!IsNumericValue(value))
        return FieldText(value);
    const double number = NumberOf(value);
    const QString text = roundedDigits(number, 0).rightJustified(digits, u'0');
    return number < 0 && hasNonZeroDigit(text) ? u'-' + text : text;
}

qint16 KeyOf(const QVariant& cell)
{
    return core::RoundToInt16(core::TextNum(cell.toString()));
}

QString JoinRow(const platform::DataGrid& grid, const QStringList& fields)
{
    const QString separator = grid.fieldSeparator();
    const QString delimiter = grid.fieldDelimiter();
    QStringList parts;
    parts.reserve(fields.size());
    for (const QString& field : fields) {
        const bool wrap = !delimiter.isEmpty() && (field.contains(separator) || field.startsWith(delimiter));
        parts << (wrap ? delimiter + field + delimiter : field);
    }
    return parts.join(separator);
}

ToolWindowParts MakeToolWindow(QWidget* form, const QString& name, const QString& title, QWidget* gridParent,
                               const QRect& gridTwips)
{
    form->setObjectName(name);
    form->setWindowTitle(title);
    form->setFont(FormFont());
    core::Forms::add(form);
    ToolWindowParts parts;
    parts.caption = new platform::FormCaption(form);
    parts.caption->setObjectName(QStringLiteral("SSFormFX1"));
    parts.caption->setCaption(title);
    parts.grid = new platform::DataGrid(platform::DataGrid::AddItem, gridParent);
    parts.grid->setObjectName(QStringLiteral("SSDBGrid1"));
    parts.grid->setFieldSeparator(QStringLiteral("!"));
    parts.grid->setFieldDelimiter(QStringLiteral("|"));
    parts.grid->setGeometry(platform::twipsRect(gridTwips.x(), gridTwips.y(), gridTwips.width(), gridTwips.height(),
                                                gridParent));
    return parts;
}

void GrowToGrid(QWidget* form, platform::DataGrid* grid, int rows)
{
    if (!form || !grid)
        return;
    const QSize needed = grid->contentSize(std::clamp(grid->rows(), 1, std::max(rows, 1)));
    const QSize grow(std::max(0, needed.width() - grid->width()), std::max(0, needed.height() - grid->height()));
    if (grow.isNull())
        return;
    QSize size = form->size() + grow;
    if (const QScreen* screen = form->screen()) {
        // The frame and title bar around the window stay on the screen too.
        const QSize frame = form->frameGeometry().size() - form->size();
        size = size.boundedTo(screen->availableGeometry().size() - frame);
        // A window grown to the right edge moves left rather than run off the screen.
        const QRect available = screen->availableGeometry();
        QPoint at = form->pos();
        at.setX(std::max(available.left(), std::min(at.x(), available.right() - size.width() - frame.width())));
        at.setY(std::max(available.top(), std::min(at.y(), available.bottom() - size.height() - frame.height())));
        form->move(at);
    }
    form->resize(size);
}

void WidenColumnsToContent(platform::DataGrid* grid)
{
    if (!grid)
        return;
    // The fonts a cell may be drawn in: the grid's and its style sets'.
    QList<QFont> drawn{grid->font()};
    for (const QString& name : grid->styleSetNames()) {
        const platform::StyleSet* set = grid->styleSet(name);
        if (set && set->font && !drawn.contains(*set->font))
            drawn << *set->font;
    }
    QList<QFontMetricsF> fonts;
    for (const QFont& font : drawn)
        fonts << QFontMetricsF(font, grid);
    // A cell draws its text 2 pixels in from each side, left of a one-pixel grid line.
    constexpr int CellMargins = 6;
    for (int c = 0; c < grid->columnCount(); ++c) {
        platform::DataGridColumn* column = grid->column(c);
        if (!column->isVisible() || column->style() == platform::DataGridColumn::StyleButton)
            continue;
        double widest = 0;
        for (int r = 0; r < grid->rows(); ++r) {
            const QString text = platform::DataGridModel::formatValue(column->cellValue(r), column->numberFormat());
            for (const QFontMetricsF& metrics : fonts)
                widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        const int pixels = int(std::ceil(widest)) + CellMargins;
        int twips = platform::pixelsToTwips(pixels, grid);
        while (platform::twipsToPixels(twips, grid) < pixels)
            ++twips;
        twips = std::max(twips, grid->headingWidth(c));
        if (twips > column->width())
            column->setWidth(twips);
    }
}

QString ConfigurationFolder()
{
    if (core::session().CompanionPath.isEmpty() || core::ConfigurationFileName().isEmpty())
        return QString();
    return QFileInfo(QDir(core::settings().StartDir).absoluteFilePath(core::ConfigurationFileName())).absolutePath();
}

QFont FormFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

void FitGrid(const QWidget* form, QWidget* grid, int heightAllowance)
{
    if (!grid)
        return;
    const QSize outer = outerTwips(form);
    const int height = outer.height() > heightAllowance
        ? platform::twipsToPixels(outer.height() - heightAllowance, form)
        : grid->height();
    grid->resize(platform::twipsToPixels(std::max(outer.width() - 100, 15), form), height);
}

} // namespace tools
