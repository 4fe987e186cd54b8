#include "demo/ModelFile.h"

#include "demo/Catalogue.h"
#include "platform/profile/AtomicFile.h"

#include <QDir>

namespace demo {

namespace {

// A value in double quotes, with the quote and the backslash escaped.
QString quoted(const QString& s)
{
    QString q = s;
    q.replace(u'\\', QLatin1String("\\\\"));
    q.replace(u'"', QLatin1String("\\\""));
    return u'"' + q + u'"';
}

QString viewLine(const Control& c)
{
    QStringList props;
    for (const ViewProp& v : c.view)
        props << (v.type == u'S' ? v.name : v.name + u':' + v.type);
    return props.join(QLatin1String(" | "));
}

}  // namespace

QString modelText(const Catalogue& cat)
{
    QString out;
    out.reserve(256 * 1024);
    out += QStringLiteral("# Vantor demo catalogue: PC systems, motherboards, cases and memory.\n"
                          "# Windows in order are win1, win2, ...; geometry in layout units.\n\n");
    for (const Window& w : cat.windows) {
        out += QStringLiteral("window %1\n").arg(w.caption);
        for (const Placement& p : w.places)
            out += QStringLiteral("  place %1 %2 x=%3 y=%4 w=%5 h=%6 caption=%7\n")
                       .arg(p.control, p.kind)
                       .arg(p.x).arg(p.y).arg(p.w).arg(p.h)
                       .arg(quoted(p.caption));
        out += u'\n';
    }
    for (const Control& c : cat.controls) {
        out += QStringLiteral("control %1 caption=%2 file=%3").arg(c.name, quoted(c.caption), c.file);
        if (c.showEliminated)
            out += QStringLiteral(" show-eliminated=yes");
        if (c.multiSelect)
            out += QStringLiteral(" multiselect=yes");
        if (!c.clears.isEmpty())
            out += QStringLiteral(" clears=") + c.clears.join(u',');
        out += QStringLiteral("\n  view ") + viewLine(c) + u'\n';
        for (const Item& it : c.items) {
            out += QStringLiteral("  item ") + it.values.join(QLatin1String(" | ")) + u'\n';
            if (!it.launch.isEmpty())
                out += QStringLiteral("    launch ") + quoted(it.launch) + u'\n';
            if (!it.msgbox.isEmpty())
                out += QStringLiteral("    msgbox ") + quoted(it.msgbox) + u'\n';
        }
        out += u'\n';
    }
    for (const Rule& r : cat.rules)
        out += QStringLiteral("%1 %2:%3 %4:%5\n")
                   .arg(r.kind == Rule::Requires ? "requires" : "excludes",
                        r.fromControl, r.fromItem, r.toControl, r.toItem);
    return out;
}

bool writeModelFile(const Catalogue& cat, const QString& path, QString* error)
{
    if (platform::writeFileAtomically(path, modelText(cat).toUtf8()))
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path));
    return false;
}

}  // namespace demo
