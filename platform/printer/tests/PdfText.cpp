#include "platform/printer/tests/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace pdftext {

namespace {

QString pdftotext(const QStringList& arguments)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), arguments);
    if (!run.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

QString unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QList<Word> words(const QString& pdf)
{
    const QString html = pdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<Word> found;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        found.append({unescaped(m.captured(4)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), page});
    }
    return found;
}

Word find(const QList<Word>& words, const QString& text)
{
    for (const Word& w : words) {
        if (w.text == text)
            return w;
    }
    return {};
}

QStringList lines(const QString& pdf)
{
    QStringList found;
    for (QString line : pdftotext({QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\n')) {
        line.remove(u'\f');
        if (!line.trimmed().isEmpty())
            found << line;
    }
    return found;
}

} // namespace pdftext
