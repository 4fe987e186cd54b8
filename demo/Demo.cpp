#include "demo/Demo.h"

#include "demo/Catalogue.h"
#include "demo/LayoutDb.h"
#include "demo/ModelFile.h"
#include "demo/Pictures.h"
#include "demo/DemoPriceFile.h"
#include "demo/ProductData.h"
#include "demo/DemoRegistry.h"
#include "demo/EnvOverride.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace demo {

namespace {

QString withSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// A path as one argument of a command line.
QString commandPath(const QString& path)
{
    return path.contains(u' ') ? u'"' + path + u'"' : path;
}

bool writeText(const QString& path, const QString& text, QString* error)
{
    if (platform::writeFileAtomically(path, text.toUtf8()))
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path));
    return false;
}

// INI files keep the CR LF line ends of the platform they come from.
QString iniText(const QList<QPair<QString, QList<QPair<QString, QString>>>>& sections)
{
    QString out;
    for (const auto& [section, keys] : sections) {
        out += u'[' + section + QStringLiteral("]\r\n");
        for (const auto& [key, value] : keys)
            out += key + u'=' + value + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

const char* const HelpPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Vantor help</title>
<style>
body { font-family: sans-serif; max-width: 46em; margin: 2em auto; line-height: 1.45; }
h1 { color: #000080; } h2 { color: #800080; border-bottom: 1px solid #c0c0c0; }
code { background: #f0f0f0; padding: 0 0.2em; }
</style>
</head>
<body>
<h1>Vantor</h1>
<p>Vantor puts together a PC system from the distributor's catalogue and prepares a quote.
While you pick, the configuration engine checks every choice against the rules of the
catalogue: items that no longer fit are <em>eliminated</em> (shown in grey), items that your
picks bring with them are selected for you, and picks that contradict each other are marked
with a red warning picture.</p>

<h2>Building a configuration</h2>
<ol>
<li>Press a window button on the second tool bar (or choose it from the <b>Configuration</b>
menu). The window is added to the tree on the left and shown.</li>
<li>Pick criteria with the option buttons and grids: platform, processor, what the system
is for, options.</li>
<li>Under <b>Solutions</b>, press the drop button of a class to open its item grid. The grid
lists the items with part number, description, manufacturer and price; click the button in
the first column to pick an item, click a row for the product's status and what it
includes.</li>
<li>Pick the same item again to withdraw it.</li>
</ol>
<p>The status bar counts the motherboards, system solutions and cases that are still
available.</p>

<h2>Tools</h2>
<ul>
<li><b>Pre-quote</b>: the products you picked (systems, motherboards, cases, memory), each with
its manufacturer, part numbers, description, quantity, unit price and line total, and the grand
total beneath. Type a quantity in the <b>Qty</b> column and press Enter; the button at the
start of a row withdraws that product. <b>Print</b> prints the list, <b>Export</b> writes it as
a comma-separated text file.</li>
<li><b>Find Part Number</b>: searches every product class by part number, manufacturer part
number or any part of the description, and lists the products found with their state; each
search adds to the list until <b>Reset</b>. The button at the start of a row picks that
product.</li>
<li><b>Selection Summary</b>: the criteria you picked on the windows (platform, processor,
what the system is used for, options), one row per pick with its attribute, the value and the
window; the products you picked are in the pre-quote. The button at the start of a row
withdraws that pick; <b>Print</b> prints the list.</li>
<li><b>Upgrade Memory</b>: the memory configurators offered for the selected system; a click
starts one, and it reads the system's part number.</li>
<li><b>Update Availability and Price</b>: finds your customer price file
<code>Products.dbf</code> (or searches a folder you choose for it) and copies each product's
cost, availability and status into the catalogue.</li>
<li><b>Options</b>: whether product messages and included-options pop-ups are shown, whether
available items float on top of the lists, and which product classes the three counters of
the status bar count. A change applies at once.</li>
</ul>
<p>Without a printer, a print is saved as a PDF file (<code>PreQuote.pdf</code>,
<code>Selection summary.pdf</code>, <code>Product Specifications.pdf</code>) in the folder of
the saved configuration, else in your Documents folder; an earlier print is never replaced
(the next one is <code>PreQuote 2.pdf</code>), and a message names the file.</p>

<h2>Files</h2>
<p>Configurations are saved as <code>.qfg</code> files with a companion <code>.hbs</code>
file. <b>New/Reset</b> starts an empty configuration.</p>
</body>
</html>
)";

}  // namespace

DemoLayout::DemoLayout(const QString& d)
    : dir(QDir(d).absolutePath())
{
    const QDir root(dir);
    iniFile = root.filePath("vantor.INI");
    helpIniFile = root.filePath("vantor.Ini");
    dbPath = root.filePath("UI.MDB");
    modelDir = root.filePath("model");
    modelPath = root.filePath("model/demo.xmb");
    dataDir = withSlash(root.filePath("model/Data"));
    windowsDir = root.filePath("windows");
    catalogDir = withSlash(root.filePath("catalog"));
    priceFile = root.filePath("catalog/Products.dbf");
    helpFile = root.filePath("help/vantor.html");
    registryFile = root.filePath("registry.ini");
}

QString demoDbPassword(const QString& dir)
{
    const EnvOverride ini("VANTOR_INI", QFile::encodeName(DemoLayout(dir).iniFile));
    return platform::layoutDbPassword();
}

bool writeDemo(const QString& dir, int scale, const QString& binDir, QString* error,
               DemoResult* result)
{
    if (scale < 0 || scale > MaxScale) {
        if (error)
            *error = QStringLiteral("The scale must be between 1 and %1 items.").arg(MaxScale);
        return false;
    }
    return writeDemo(dir, buildCatalogue(scale), binDir, error, result);
}

bool writeDemo(const QString& dir, const Catalogue& cat, const QString& binDir, QString* error,
               DemoResult* result)
{
    const DemoLayout lay(dir);
    const QString bin = QDir(binDir).absolutePath();
    for (const QString& sub : {lay.dir, lay.modelDir, lay.dataDir, lay.windowsDir, lay.catalogDir,
                               QFileInfo(lay.helpFile).path()}) {
        if (!QDir().mkpath(sub)) {
            if (error)
                *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(sub));
            return false;
        }
    }

    const QString ini = iniText({
        {"paths",
         {{"modelpath", lay.modelPath},
          {"progress icon", commandPath(QDir(bin).filePath("waitpane"))},
          {"DBPath", lay.dbPath},
          {"JNSPath", lay.dataDir}}},
        {"options",
         {{"DesignMode", "N"},
          {"ProductMessages", "Y"},
          {"ConfigurationMessages", "Y"},
          {"OptionInclMessages", "Y"},
          {"AvailableItemsOnTop", "Y"},
          {"ProductCounterName1", "Motherboards_Only"},
          {"ProductCounterName2", "Systems"},
          {"ProductCounterName3", "Cases"}}},
    });
    if (!writeText(lay.iniFile, ini, error) ||
        !writeText(lay.helpIniFile, iniText({{"Paths", {{"HelpPath", lay.helpFile}}}}), error) ||
        !writeText(QDir(lay.windowsDir).filePath("HBCD.INI"),
                   iniText({{"Settings", {{"Catalogdatapath", lay.catalogDir}}}}), error) ||
        !writeText(lay.helpFile, QString::fromUtf8(HelpPage), error))
        return false;

    if (!writeModelFile(cat, lay.modelPath, error))
        return false;
    for (const Control& c : cat.controls)
        if (!writeJnsFile(c, QDir(lay.dataDir).filePath(c.file + ".jns"), error))
            return false;
    if (!writePictures(lay.dir, error))
        return false;

    LayoutPaths paths{lay.dir, lay.dbPath, lay.dataDir, bin, demoDbPassword(lay.dir)};
    if (!writeLayoutDb(cat, paths, error))
        return false;
    if (!writePriceFile(priceEntries(cat), lay.priceFile, error))
        return false;

    QStringList warnings;
    // Built, the libraries stand beside the programs; installed, in the library folder.
    QString libraries = bin;
    const QString installed = QDir(bin).absoluteFilePath(QStringLiteral("../lib/vantor"));
    if (!QFileInfo::exists(QDir(bin).filePath(QStringLiteral("libbrantauto.so")))
        && QFileInfo::exists(QDir(installed).filePath(QStringLiteral("libbrantauto.so"))))
        libraries = QDir::cleanPath(installed);
    if (!writeRegistry(lay.registryFile, libraries, &warnings, error))
        return false;
    if (result)
        result->warnings = warnings;
    return true;
}

bool writeDemo(const QString& dir, int scale, QString* error)
{
    return writeDemo(dir, scale, QCoreApplication::applicationDirPath(), error);
}

}  // namespace demo
