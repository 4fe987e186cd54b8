#include "demo/ProductData.h"

#include "demo/Catalogue.h"
#include "platform/profile/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace demo {

namespace {

QString trimBlanks(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

bool isHeaderLine(const QString& firstField)
{
    static const QStringList marks = {"N", "e", "n", "p", "0", "S", "none", "!"};
    return firstField.startsWith(QLatin1String("Enumeration")) || marks.contains(firstField);
}

QVariant typedValue(const QString& raw, QChar type)
{
    const QString v = stripQuotes(raw);
    if (type == u'N' || type == u'f') {
        if (v == QLatin1String("N/A"))
            return type == u'N' ? QVariant(qlonglong(0)) : QVariant(0.0);
        bool ok = false;
        if (type == u'N') {
            const qlonglong n = v.toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    return v;
}

}  // namespace

QStringList splitJnsLine(const QString& line)
{
    QStringList fields;
    const QString s = trimBlanks(line);
    if (s.isEmpty())
        return fields;
    int i = 0;
    if (s[0] == u'\t')
        fields << QString();
    while (i < s.size()) {
        while (i < s.size() && s[i] == u'\t')
            ++i;
        if (i >= s.size())
            break;
        const int start = i;
        while (i < s.size() && s[i] != u'\t')
            ++i;
        fields << s.mid(start, i - start);
    }
    return fields;
}

QString stripQuotes(const QString& value)
{
    QString v = value;
    v.replace(u'"', u' ');
    const int lf = v.indexOf(u'\n');
    if (lf >= 0)
        v.truncate(lf);
    return trimBlanks(v);
}

bool writeJnsFile(const Control& control, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    QStringList names, types;
    for (const ViewProp& v : control.view) {
        names << v.name;
        types << QString(v.type);
    }
    for (const QString& extra : control.jnsExtraFields) {
        names << extra;
        types << QStringLiteral("S");
    }
    QByteArray out;
    out.reserve(control.items.size() * 200 + 256);
    out += names.join(u'\t').toUtf8() + "\r\n";
    out += types.join(u'\t').toUtf8() + "\r\n";
    for (const Item& item : control.items) {
        const QStringList values = item.values + item.jnsExtra;
        if (values.size() != names.size())
            return fail(QStringLiteral("item %1 has %2 values for %3 fields")
                            .arg(item.name()).arg(values.size()).arg(names.size()));
        for (const QString& v : values)
            if (trimBlanks(v).isEmpty() || v.contains(u'\t') || v.contains(u'\n') ||
                v.contains(u'\r'))
                return fail(QStringLiteral("item %1 has a value the data file cannot carry")
                                .arg(item.name()));
        out += values.join(u'\t').toUtf8() + "\r\n";
    }
    if (!platform::writeFileAtomically(path, out))
        return fail(QStringLiteral("cannot be written"));
    return true;
}

bool readJnsFile(const QString& path, JnsFile* file, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QList<QByteArray> raw = f.readAll().split('\n');
    QStringList lines;
    lines.reserve(raw.size());
    for (QByteArray l : raw) {
        if (l.endsWith('\r'))
            l.chop(1);
        lines << QString::fromUtf8(l);
    }
    // A final line feed ends the last line; it starts no empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    file->fields.clear();
    file->dataLines.clear();
    const QStringList names = lines.isEmpty() ? QStringList() : splitJnsLine(lines[0]);
    const QStringList types = lines.size() < 2 ? QStringList() : splitJnsLine(lines[1]);
    for (int i = 0; i < names.size() && !names[i].isEmpty(); ++i) {
        const QString t = types.value(i);
        file->fields << JnsColumn{names[i], t.isEmpty() ? QChar(u' ') : t[0], i + 1};
    }
    int n = 2;
    while (n < lines.size() && isHeaderLine(splitJnsLine(lines[n]).value(0)))
        ++n;
    for (; n < lines.size(); ++n) {
        if (lines[n].isEmpty())
            break;
        file->dataLines << splitJnsLine(lines[n]);
    }
    return true;
}

QVector<JnsColumn> itemColumns(const JnsFile& file, const QStringList& viewProps)
{
    auto find = [&](const QString& name) -> const JnsColumn* {
        for (const JnsColumn& c : file.fields)
            if (c.name == name)
                return &c;
        return nullptr;
    };
    QVector<JnsColumn> cols;
    cols << JnsColumn{QStringLiteral("sName"), u' ', 0};
    for (const QString& prop : viewProps) {
        const JnsColumn* c = find(prop);
        if (!c)
            continue;
        if (prop == QLatin1String("sName"))
            cols[0] = *c;
        else
            cols << *c;
    }
    return cols;
}

QVector<QVariantList> productRows(const JnsFile& file, const QVector<JnsColumn>& columns,
                                  const QStringList& engineParts)
{
    QVector<QVariantList> rows;
    rows.reserve(file.dataLines.size());
    for (int j = 0; j < file.dataLines.size(); ++j) {
        const QStringList& line = file.dataLines[j];
        QVariantList row;
        row.reserve(columns.size() + 1);
        row << qlonglong(j + 1);
        for (const JnsColumn& c : columns)
            row << typedValue(line.value(std::max(c.fieldNo, 1) - 1), c.type);
        rows << row;
    }
    // Rows by part number, compared as numbers when the part number column is numeric.
    const bool numeric = columns[0].type == u'N' || columns[0].type == u'f';
    auto key = [&](const QVariant& v) {
        return numeric ? QString::number(v.toDouble(), 'g', 17) : v.toString();
    };
    QHash<QString, QVector<int>> byPart;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r][1].isValid())
            byPart[key(rows[r][1])] << r;
    for (int k = 0; k < engineParts.size(); ++k) {
        const QVariant part = typedValue(engineParts[k], numeric ? columns[0].type : u'S');
        if (!part.isValid())
            continue;
        for (int r : byPart.value(key(part)))
            rows[r][0] = qlonglong(k + 1);
    }
    return rows;
}

}  // namespace demo
