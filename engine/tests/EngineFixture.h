#pragma once

// A small model in a temporary folder, shared by the engine and server tests.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace brant::test {

inline const char* SmallModel = R"(# two windows, a single-choice criteria control, a multi-choice one, a priced class
window System_Criteria caption="System criteria"
  place Platform    ctrl7 x=200 y=100 w=2600 h=1100
  place Memory_MA   ctrl8 x=200 y=1300 w=5400 h=1200 caption="Memory size"
window System_Solutions
  place Systems     ctrl3 x=200 y=300 w=4000 h=550

control Platform caption=Platform file=platform
  view sName | description
  item DESK  | Desktop
  item TOWER | Tower

control Memory_MA caption=Memory file=memory show-eliminated=yes multiselect=yes
  view sName | description
  item 16MB | 16 MB
  item 32MB | 32 MB
  item UPGR | Upgrade later
    launch "Memory configurator"

control Systems caption="System solution" file=systems clears=Memory_MA
  view sName:N | description | VENDOR_NAME | Manufacturer_Part_No | Your_Cost:f | Statu
  item 50010 | Office P166 | Acme | AC-166 | 999.00  | 2
  item 50030 | Slim P133   | Bolt | BT-133 | 899.00  | 2
    msgbox "Needs a 300 W power supply"
    prop Weight 12 kg
  item 50040 | "Tower | Pro" |   |        |         |

requires Systems:50010 Memory_MA:16MB
excludes Systems:50030 Platform:TOWER
excludes Memory_MA:16MB Platform:TOWER
)";

// Writes the model as DIR/Shop Models/shop.xmb with a data folder "Data" beside it.
inline QString writeModel(const QTemporaryDir& dir, const QString& text = QString::fromUtf8(SmallModel),
                          const QString& name = QStringLiteral("shop.xmb"))
{
    const QString folder = dir.filePath(QStringLiteral("Shop Models"));
    QDir().mkpath(folder + QStringLiteral("/Data"));
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(text.toUtf8());
    return path;
}

// A model with one priced class of n items, for overflow and volume cases.
inline QString bigModelText(int n)
{
    QString text = QStringLiteral("window Big\n  place Parts ctrl8 x=0 y=0 w=100 h=100\n"
                                  "control Parts caption=Parts file=parts\n"
                                  "  view sName:N | description | VENDOR_NAME | Your_Cost:f\n");
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("  item %1 | Part number %1 with a longer description | Vendor %2 | %3.50\n")
                    .arg(100000 + i)
                    .arg(i % 17)
                    .arg(i);
    return text;
}

// Lines of a reply, without the final "Done" (which the caller checks apart).
inline QStringList replyLines(const QString& reply)
{
    QStringList lines = reply.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.last() == QLatin1String("Done"))
        lines.removeLast();
    return lines;
}

} // namespace brant::test
