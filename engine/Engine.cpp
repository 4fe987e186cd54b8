#include "engine/Engine.h"

#include "engine/Configuration.h"
#include "engine/Model.h"
#include "engine/LocalPaths.h"
#include "platform/profile/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>
#include <mutex>

namespace brant {

namespace {

const QString Done = QStringLiteral("Done\n");
const QString ResetName = QStringLiteral("reset.sel");
// The first line of every saved configuration.
const QByteArray ConfigurationHeader = "# configuration: the user's picks in order (control item quantity)";

QString errorReply(const QString& message)
{
    // The message may quote what the caller sent: a TAB or line break kept in it would make an
    // empty field or a line of its own (even a "Done" that ends the reply early).
    QString line = message;
    for (QChar& ch : line)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return QStringLiteral("Error: ") + line + QLatin1Char('\n') + Done;
}

// A command's words, and where each begins, so that a path can run to the end of the line.
struct Command {
    QString text;
    QStringList words;
    QList<int> starts;

    explicit Command(const QString& raw)
    {
        text = raw;
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        int i = 0;
        const int n = int(text.size());
        while (i < n) {
            while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
                ++i;
            if (i >= n)
                break;
            const int start = i;
            while (i < n && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\t'))
                ++i;
            words.append(text.mid(start, i - start));
            starts.append(start);
        }
    }
    QString word() const { return words.value(0); }
    int argCount() const { return int(words.size()) - 1; }
    QString arg(int i) const { return words.value(i + 1); }
    // The text from argument i to the end of the line, blanks kept.
    QString restFrom(int i) const { return i + 1 < words.size() ? text.mid(starts[i + 1]) : QString(); }
};

// A control name as callers send it: a stray double quote behind it is ignored.
QString controlArg(QString name)
{
    while (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    while (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    return name;
}

// A path argument: `"C:\\dir\\file"` (backslashes doubled inside quotes) or plain text.
QString pathArg(const QString& rest)
{
    const QString t = rest.trimmed();
    if (!t.startsWith(QLatin1Char('"')))
        return rest;
    QString out;
    for (int i = 1; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == QLatin1Char('"'))
            return out;
        if (ch == QLatin1Char('\\') && i + 1 < t.size() && t[i + 1] == QLatin1Char('\\'))
            ++i;
        out += ch;
    }
    return QString();  // no closing quote
}

// The file a path argument names; a path is taken to the end of the line, blanks kept,
// and only when that names nothing without its trailing blanks.
QString existingFile(const QString& rest, const QString& base)
{
    const QString path = pathArg(rest);
    const QString found = findExisting(path, base);
    return found.isEmpty() ? findExisting(path.trimmed(), base) : found;
}

// Item lines are the bulk of most replies: numbers are appended without temporaries.
// Writes the number's digits (and its sign) at `at`, returning the place after them.
QChar* writeNumber(QChar* at, int value)
{
    char digits[12];
    int n = 0;
    unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *at++ = QLatin1Char('-');
    while (n)
        *at++ = QLatin1Char(digits[--n]);
    return at;
}

bool parseNumber(const QString& text, int* out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}

} // namespace

class EngineState {
public:
    std::mutex lock;
    int level = 2;
    int itemLimit = 1000;
    std::unique_ptr<Model> model;
    std::unique_ptr<Configuration> config;
    QString dataDir;

    QString run(const QString& raw);
    bool complete(const QString& raw);

private:
    // The item lines of one control as the item commands answer them, NUMBER TAB STATE TAB
    // QUANTITY TAB VALUES and a line feed, one after the other and kept from one command to the
    // next: a change of the configuration rewrites the state and quantity characters of the items
    // it moved, in place, so a page of lines is one copy. A control's lines are written when an
    // item command first asks for them, so a model loads without writing them all.
    struct ItemLines {
        bool ready = false;
        QString text;
        std::vector<int> start;   // one per item and one past the end
        std::vector<char> built;  // 1: a quantity of more digits than the line holds; built when asked
    };
    std::vector<ItemLines> itemLines;
    std::vector<ItemRef> linesTouched;  // the touched items when the lines were last brought up to date
    unsigned linesChanges = 0;
    void buildItemLines();
    void updateItemLines();
    // The control's lines, up to date with the configuration.
    const ItemLines& linesOf(int c);
    void appendLines(QString& out, int c, int first, int last) const;

    using Handler = QString (EngineState::*)(const Command&);
    struct CommandRule {
        const char* word;
        const char* args;    // one letter per argument, see check()
        int required;
        int whole;           // arguments callers send: with fewer, a TCP command may go on
        bool needsModel;
        Handler handler;
    };
    static const CommandRule* findRule(const QString& word);
    QString check(const CommandRule& rule, const Command& cmd) const;

    QString baseDir() const;

    QString cmdDone(const Command&) { return Done; }
    QString cmdClear(const Command&);
    QString cmdLoad(const Command&);
    QString cmdRuntimeInit(const Command&);
    QString cmdOptimize(const Command&);
    QString cmdQfgOut(const Command&);
    QString cmdQfgIn(const Command&);
    QString cmdReset(const Command&);
    QString cmdWinGet(const Command&);
    QString cmdSummary(const Command&);
    QString cmdPropertiesByType(const Command&);
    QString cmdQueryProperties(const Command&);
    QString cmdViewProperties(const Command&);
    QString cmdViewItems(const Command&);
    QString cmdInsGet(const Command&);
    QString cmdInsValue(const Command&);
    QString cmdPick(const Command&);
    QString cmdItemByIndex(const Command&);
    QString cmdItemCount(const Command&);
    QString cmdFilename(const Command&);
    QString cmdShowEliminated(const Command&);

    int control(const Command& cmd, int i) const { return model->findControl(controlArg(cmd.arg(i))); }
    void appendItemLine(QString& out, int c, int item) const;
    QString displayText(int c) const;
    bool shownInView(int c, int item) const
    {
        return model->controls[c].showEliminated || config->state({c, item}) != Eliminated;
    }
    QString writeConfiguration(const QString& path) const;
    QString readConfiguration(const QString& path, std::vector<UserPickEntry>* picks) const;
};

// Argument letters: C control, W window, K display kind ctrlD, I item number of the control
// in argument 0, S item name of that control, N whole number, Q quantity (1 or more),
// P existing file (to the end of the line), O file to write (to the end of the line),
// * any word.
const EngineState::CommandRule* EngineState::findRule(const QString& word)
{
    static const CommandRule rules[] = {
        {"unwatch", "*", 0, 1, false, &EngineState::cmdDone},
        {"clear", "", 0, 0, false, &EngineState::cmdClear},
        {"oload", "P", 1, 1, false, &EngineState::cmdLoad},
        {"bload", "P", 1, 1, false, &EngineState::cmdLoad},
        {"load", "P", 1, 1, false, &EngineState::cmdLoad},
        {"setCurrentModel", "*", 0, 1, false, &EngineState::cmdDone},
        {"BEruntimeInit", "*", 1, 2, false, &EngineState::cmdRuntimeInit},
        {"optimizeGet", "*", 0, 1, false, &EngineState::cmdOptimize},
        {"BEQFGOut", "O", 1, 1, true, &EngineState::cmdQfgOut},
        {"BEQFGIn", "P", 1, 1, true, &EngineState::cmdQfgIn},
        {"BEreset", "*", 0, 1, true, &EngineState::cmdReset},
        {"BEwinGet", "", 0, 0, true, &EngineState::cmdWinGet},
        {"BEviewSummaryGet", "W", 1, 1, true, &EngineState::cmdSummary},
        {"BEwinPropertiesByTypeGet", "WK", 2, 2, true, &EngineState::cmdPropertiesByType},
        {"BEqueryPropertiesByRelation", "W*", 2, 7, true, &EngineState::cmdQueryProperties},
        {"BEclsViewPropertyGet", "C", 1, 1, true, &EngineState::cmdViewProperties},
        {"BEviewItemsGet", "CNN", 3, 3, true, &EngineState::cmdViewItems},
        {"BEinsGet", "C", 1, 1, true, &EngineState::cmdInsGet},
        {"BEinsValueGet", "CS*", 3, 3, true, &EngineState::cmdInsValue},
        {"BEinsPickByIndex", "CIQ", 2, 3, true, &EngineState::cmdPick},
        {"BEviewItemsByIndexGet", "CI", 2, 2, true, &EngineState::cmdItemByIndex},
        {"BEviewItemCountGet", "C", 1, 1, true, &EngineState::cmdItemCount},
        {"BEfilenameGet", "C*", 1, 2, true, &EngineState::cmdFilename},
        {"BEviewIsShowEliminated", "C", 1, 1, true, &EngineState::cmdShowEliminated},
    };
    for (const CommandRule& s : rules)
        if (word.compare(QLatin1String(s.word), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString EngineState::baseDir() const
{
    if (!dataDir.isEmpty())
        return dataDir;
    if (model)
        return QFileInfo(model->path).absolutePath();
    return QString();
}

// Empty when the command can run, else the error message.
QString EngineState::check(const CommandRule& rule, const Command& cmd) const
{
    const QString word = QLatin1String(rule.word);
    if (rule.needsModel && !model)
        return QStringLiteral("no model loaded");
    if (cmd.argCount() < rule.required)
        return QStringLiteral("%1 needs %2 argument(s)").arg(word).arg(rule.required);
    const QByteArray letters(rule.args);
    for (int i = 0; i < letters.size() && i < cmd.argCount(); ++i) {
        const QString a = cmd.arg(i);
        int n = 0;
        switch (letters[i]) {
        case 'C':
            if (control(cmd, i) < 0)
                return QStringLiteral("unknown control %1").arg(controlArg(a));
            break;
        case 'W':
            if (model->findWindow(a) < 0)
                return QStringLiteral("unknown window %1").arg(a);
            break;
        case 'K':
            if (!(a.size() == 5 && a.startsWith(QLatin1String("ctrl")) && a[4].isDigit()))
                return QStringLiteral("display kind %1 is not ctrl0..ctrl9").arg(a);
            break;
        case 'I': {
            const int c = control(cmd, 0);
            if (!parseNumber(a, &n) || n < 1 || n > int(model->controls[c].items.size()))
                return QStringLiteral("item number %1 out of range for control %2 (1..%3)")
                    .arg(a, model->controls[c].name).arg(model->controls[c].items.size());
            break;
        }
        case 'S': {
            const int c = control(cmd, 0);
            if (model->controls[c].findItem(a) < 0)
                return QStringLiteral("control %1 has no item %2").arg(model->controls[c].name, a);
            break;
        }
        case 'N':
            if (!parseNumber(a, &n) || n < 0)
                return QStringLiteral("%1 is not a whole number").arg(a);
            break;
        case 'Q':
            if (!parseNumber(a, &n) || n < 1)
                return QStringLiteral("quantity %1 is not a whole number of 1 or more").arg(a);
            break;
        case 'P': {
            const QString path = pathArg(cmd.restFrom(i));
            if (path.isEmpty())
                return QStringLiteral("no file named");
            const QString found = existingFile(cmd.restFrom(i), baseDir());
            if (found.isEmpty() || !QFileInfo(found).isFile())
                return QStringLiteral("file not found: %1").arg(path);
            return QString();
        }
        case 'O': {
            const QString path = pathArg(cmd.restFrom(i));
            if (path.trimmed().isEmpty())
                return QStringLiteral("no file named");
            if (findWritable(path, baseDir()).isEmpty())
                return QStringLiteral("folder not found for %1").arg(path);
            return QString();
        }
        default:
            break;
        }
    }
    return QString();
}

QString EngineState::run(const QString& raw)
{
    const Command cmd(raw);
    if (cmd.words.isEmpty())
        return errorReply(QStringLiteral("empty command"));
    const CommandRule* rule = findRule(cmd.word());
    if (!rule)
        return errorReply(QStringLiteral("unknown command %1").arg(cmd.word()));
    const QString problem = check(*rule, cmd);
    if (!problem.isEmpty())
        return errorReply(problem);
    return (this->*rule->handler)(cmd);
}

bool EngineState::complete(const QString& raw)
{
    const Command cmd(raw);
    const CommandRule* rule = cmd.words.isEmpty() ? nullptr : findRule(cmd.word());
    if (!rule || !check(*rule, cmd).isEmpty())
        return false;
    // A path runs to the end of the line: what has come may be only the start of it.
    if (std::strpbrk(rule->args, "PO") || rule->handler == &EngineState::cmdRuntimeInit)
        return false;
    // A quoted path is complete only with its closing quote.
    if (cmd.text.count(QLatin1Char('"')) % 2 && !cmd.words.last().endsWith(QLatin1Char('"')))
        return false;
    // A control name closed by a quote ends the command ("BEfilenameGet Systems\"").
    return cmd.argCount() >= rule->whole || cmd.words.last().endsWith(QLatin1Char('"'));
}

QString EngineState::cmdClear(const Command&)
{
    itemLines.clear();
    config.reset();
    model.reset();
    dataDir.clear();
    return Done;
}

QString EngineState::cmdLoad(const Command& cmd)
{
    const QString path = existingFile(cmd.restFrom(0), baseDir());
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xmb") && suffix != QLatin1String("xma") && suffix != QLatin1String("xmn")) {
        // Engine scripts need no work from this engine; their presence is enough.
        return Done;
    }
    QString error;
    auto parsed = parseModelFile(path, &error);
    if (!parsed)
        return errorReply(error);
    config.reset();
    model = std::make_unique<Model>(std::move(*parsed));
    config = std::make_unique<Configuration>(*model);
    buildItemLines();
    dataDir.clear();
    const QString data = findExisting(QStringLiteral("Data"), QFileInfo(path).absolutePath());
    if (!data.isEmpty() && QFileInfo(data).isDir())
        dataDir = data;
    return Done;
}

QString EngineState::cmdRuntimeInit(const Command& cmd)
{
    const int from = cmd.arg(0).compare(QLatin1String("streamout"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    const QString found = existingFile(cmd.restFrom(from), model ? QFileInfo(model->path).absolutePath() : QString());
    if (found.isEmpty() || !QFileInfo(found).isDir())
        return errorReply(QStringLiteral("data folder not found: %1").arg(pathArg(cmd.restFrom(from))));
    dataDir = found;
    return Done;
}

QString EngineState::cmdOptimize(const Command&)
{
    return QStringLiteral("%1\toptimized\n").arg(level) + Done;
}

QString EngineState::writeConfiguration(const QString& path) const
{
    QByteArray text = ConfigurationHeader + '\n';
    for (const UserPickEntry& p : config->picks()) {
        const ModelControl& c = model->controls[p.ref.control];
        text += QStringLiteral("pick %1 %2 %3\n").arg(c.name, quoteWord(c.items[p.ref.item].name)).arg(p.quantity).toUtf8();
    }
    // Whole or not at all: a full disk leaves the earlier file, never an empty one.
    QString error;
    if (!platform::writeFileAtomically(path, text, &error))
        return error;
    return QString();
}

QString EngineState::readConfiguration(const QString& path, std::vector<UserPickEntry>* picks) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Only what BEQFGOut writes is a configuration: an empty or cut file is not.
    if (lines.first().trimmed().toUtf8() != ConfigurationHeader)
        return QStringLiteral("%1 is not a configuration file: its first line is not \"%2\"")
            .arg(path, QString::fromUtf8(ConfigurationHeader));
    for (int n = 1; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words;
        int qty = 1;
        if (!splitWords(line, &words) || words.size() < 3 || words.size() > 4 || words[0] != QLatin1String("pick")
            || (words.size() == 4 && (!parseNumber(words[3], &qty) || qty < 1)))
            return QStringLiteral("%1:%2: expected \"pick CONTROL ITEM [QUANTITY]\"").arg(path).arg(n + 1);
        const int c = model->findControl(words[1]);
        if (c < 0)
            return QStringLiteral("%1:%2: unknown control %3").arg(path).arg(n + 1).arg(words[1]);
        const int item = model->controls[c].findItem(words[2]);
        if (item < 0)
            return QStringLiteral("%1:%2: control %3 has no item %4").arg(path).arg(n + 1).arg(words[1], words[2]);
        picks->push_back({{c, item}, qty});
    }
    return QString();
}

QString EngineState::cmdQfgOut(const Command& cmd)
{
    const QString path = findWritable(pathArg(cmd.restFrom(0)), baseDir());
    const QString error = writeConfiguration(path);
    return error.isEmpty() ? Done : errorReply(error);
}

QString EngineState::cmdQfgIn(const Command& cmd)
{
    const QString found = existingFile(cmd.restFrom(0), baseDir());
    std::vector<UserPickEntry> picks;
    const QString error = readConfiguration(found, &picks);
    if (!error.isEmpty())
        return errorReply(error);
    config->setPicks(picks);
    return Done;
}

QString EngineState::cmdReset(const Command& cmd)
{
    // Back to the configuration saved under that name at start-up; with no such file,
    // the empty configuration.
    const QString name = cmd.argCount() ? pathArg(cmd.restFrom(0)) : ResetName;
    const QString found = findExisting(name, baseDir());
    std::vector<UserPickEntry> picks;
    if (!found.isEmpty() && QFileInfo(found).isFile()) {
        const QString error = readConfiguration(found, &picks);
        if (!error.isEmpty())
            return errorReply(error);
    } else if (name.trimmed().compare(ResetName, Qt::CaseInsensitive) != 0) {
        return errorReply(QStringLiteral("file not found: %1").arg(name));
    }
    config->setPicks(picks);
    return Done;
}

QString EngineState::cmdWinGet(const Command&)
{
    QString out;
    for (size_t w = 0; w < model->windows.size(); ++w)
        out += QStringLiteral("win%1\ty\t%2\n").arg(w + 1).arg(model->windows[w].caption);
    return out + Done;
}

QString EngineState::displayText(int c) const
{
    const ModelControl& control = model->controls[c];
    QString text;
    for (int item : config->selectedItems(c)) {
        const ModelItem& it = control.items[item];
        const QString second = control.value(item, 1);
        const QString shown = !second.isEmpty() ? second : it.name;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        if (text.size() + shown.size() > 200) {
            text += QStringLiteral("...");
            break;
        }
        text += shown;
    }
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QString EngineState::cmdSummary(const Command& cmd)
{
    const int w = model->findWindow(cmd.arg(0));
    QString out;
    for (const Placement& p : model->windows[w].places) {
        out += QStringLiteral("win%1\tctrl%2\t-\t-\t%3\t%4\t%5\n")
                   .arg(w + 1)
                   .arg(p.kind)
                   .arg(config->inContradiction(p.control) ? QStringLiteral("contradiction") : QStringLiteral("ok"),
                        model->controls[p.control].name, displayText(p.control));
    }
    for (int m = 0; m < int(model->windows.size()); ++m) {
        if (m == w)
            continue;
        for (const Placement& p : model->windows[m].places)
            if (config->inContradiction(p.control))
                out += QStringLiteral("win%1\t-\t-\t-\tcontradiction\t%2\t%3\n")
                           .arg(m + 1)
                           .arg(model->controls[p.control].name, displayText(p.control));
    }
    return out + Done;
}

QString EngineState::cmdPropertiesByType(const Command& cmd)
{
    const int w = model->findWindow(cmd.arg(0));
    const int kind = cmd.arg(1).mid(4).toInt();
    QString out;
    for (const Placement& p : model->windows[w].places) {
        if (p.kind != kind)
            continue;
        const ModelControl& c = model->controls[p.control];
        out += QStringLiteral("-\t%1\t%2\t%3\t%4\t%5\t%6\n")
                   .arg(c.name)
                   .arg(p.x)
                   .arg(p.y)
                   .arg(p.w)
                   .arg(p.h)
                   .arg(p.caption.isEmpty() ? c.caption : p.caption);
    }
    return out + Done;
}

QString EngineState::cmdQueryProperties(const Command& cmd)
{
    const int w = model->findWindow(cmd.arg(0));
    const QString prop = cmd.words.last();
    auto is = [&](const char* name) { return prop.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    QString out;
    for (const Placement& p : model->windows[w].places) {
        const ModelControl& c = model->controls[p.control];
        QString value;
        if (is("Multiselect"))
            value = c.multiselect ? QStringLiteral("yes") : QStringLiteral("no");
        else if (is("ShowEliminated"))
            value = c.showEliminated ? QStringLiteral("yes") : QStringLiteral("no");
        else if (is("Caption"))
            value = p.caption.isEmpty() ? c.caption : p.caption;
        else if (is("Xpos"))
            value = QString::number(p.x);
        else if (is("Ypos"))
            value = QString::number(p.y);
        else if (is("Width"))
            value = QString::number(p.w);
        else if (is("Height"))
            value = QString::number(p.h);
        else if (is("Type"))
            value = QStringLiteral("ctrl%1").arg(p.kind);
        else if (is("Name") || is("sName"))
            value = c.name;
        else if (is("Filename"))
            value = c.file;
        else
            return errorReply(QStringLiteral("controls have no property %1").arg(prop));
        out += c.name + QLatin1Char('\t') + value + QLatin1Char('\n');
    }
    return out + Done;
}

QString EngineState::cmdViewProperties(const Command& cmd)
{
    QString out;
    for (const ViewProperty& v : model->controls[control(cmd, 0)].view)
        out += v.name + QLatin1Char('\n');
    return out + Done;
}

void EngineState::appendItemLine(QString& out, int c, int item) const
{
    const ItemRef ref{c, item};
    // Number, state and quantity, each with its TAB, in one piece.
    QChar prefix[3 * 12];
    QChar* at = writeNumber(prefix, item + 1);
    *at++ = QLatin1Char('\t');
    at = writeNumber(at, config->state(ref));
    *at++ = QLatin1Char('\t');
    at = writeNumber(at, config->quantity(ref));
    *at++ = QLatin1Char('\t');
    out.append(prefix, at - prefix);
    out += model->controls[c].line(item);
    out += QLatin1Char('\n');
}

void EngineState::buildItemLines()
{
    itemLines.assign(model->controls.size(), ItemLines());
    linesTouched.clear();
    linesChanges = config->changes();
}

const EngineState::ItemLines& EngineState::linesOf(int c)
{
    updateItemLines();
    ItemLines& lines = itemLines[size_t(c)];
    if (lines.ready)
        return lines;
    const ModelControl& control = model->controls[size_t(c)];
    const int items = int(control.items.size());
    lines.text.reserve(control.lines.size() + qsizetype(items) * 12);
    lines.start.reserve(size_t(items) + 1);
    for (int item = 0; item < items; ++item) {
        lines.start.push_back(int(lines.text.size()));
        appendItemLine(lines.text, c, item);
    }
    lines.start.push_back(int(lines.text.size()));
    lines.built.assign(size_t(items), 0);
    lines.ready = true;
    return lines;
}

void EngineState::updateItemLines()
{
    if (config->changes() == linesChanges)
        return;
    const auto write = [this](const ItemRef& ref) {
        ItemLines& lines = itemLines[size_t(ref.control)];
        if (!lines.ready)
            return; // written from the configuration when first asked for
        int digits = 1;
        for (int n = ref.item + 1; n >= 10; n /= 10)
            ++digits;
        QChar* at = lines.text.data() + lines.start[size_t(ref.item)] + digits + 1;
        at[0] = QLatin1Char(char('0' + config->state(ref)));
        const int quantity = config->quantity(ref);
        const bool fits = quantity >= 0 && quantity <= 9;
        if (fits)
            at[2] = QLatin1Char(char('0' + quantity));
        lines.built[size_t(ref.item)] = fits ? 0 : 1;
    };
    for (const ItemRef& ref : linesTouched)
        write(ref);
    for (const ItemRef& ref : config->touched())
        write(ref);
    linesTouched = config->touched();
    linesChanges = config->changes();
}

// The lines of items first to last (0-based) that the view shows, copied in runs.
void EngineState::appendLines(QString& out, int c, int first, int last) const
{
    const ItemLines& lines = itemLines[size_t(c)];
    const QStringView text(lines.text);
    int run = -1;
    for (int item = first; item <= last; ++item) {
        const bool shown = shownInView(c, item);
        if (shown && !lines.built[size_t(item)]) {
            if (run < 0)
                run = lines.start[size_t(item)];
            continue;
        }
        if (run >= 0)
            out += text.sliced(run, lines.start[size_t(item)] - run);
        run = -1;
        if (shown)
            appendItemLine(out, c, item);
    }
    if (run >= 0)
        out += text.sliced(run, lines.start[size_t(last) + 1] - run);
}

QString EngineState::cmdViewItems(const Command& cmd)
{
    const int c = control(cmd, 0);
    const int total = int(model->controls[c].items.size());
    const int first = std::max(1, cmd.arg(1).toInt());
    const int last = std::min(total, cmd.arg(2).toInt());
    int count = 0;
    for (int n = first; n <= last; ++n)
        count += shownInView(c, n - 1) ? 1 : 0;
    if (count > itemLimit)
        return errorReply(QStringLiteral("DDE/OLE buffer overflow"));
    QString out;
    if (count > 0) {
        const std::vector<int>& start = linesOf(c).start;
        out.reserve(start[size_t(last)] - start[size_t(first) - 1] + Done.size());
        appendLines(out, c, first - 1, last - 1);
    }
    out += Done;
    return out;
}

QString EngineState::cmdInsGet(const Command& cmd)
{
    QString out;
    for (const ModelItem& item : model->controls[control(cmd, 0)].items)
        out += item.name + QLatin1Char('\n');
    return out + Done;
}

QString EngineState::cmdInsValue(const Command& cmd)
{
    const ModelControl& c = model->controls[control(cmd, 0)];
    const int index = c.findItem(cmd.arg(1));
    const ModelItem& item = c.items[size_t(index)];
    const QString prop = cmd.arg(2);
    auto reply = [](const QString& value) { return (value.isEmpty() ? EmptyValue : value) + QLatin1Char('\n') + Done; };
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (size_t i = 0; i < c.view.size(); ++i)
            if (c.view[i].name.compare(prop, cs) == 0)
                return reply(c.value(index, int(i)));
        for (const auto& [name, value] : item.props)
            if (name.compare(prop, cs) == 0)
                return reply(value);
    }
    if (prop.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return reply(item.name);
    return errorReply(QStringLiteral("item %1 of %2 has no property %3").arg(item.name, c.name, prop));
}

QString EngineState::cmdPick(const Command& cmd)
{
    const int c = control(cmd, 0);
    const int item = cmd.arg(1).toInt() - 1;
    const int qty = cmd.argCount() >= 3 ? cmd.arg(2).toInt() : 1;
    QString out;
    if (config->pick({c, item}, qty)) {
        for (const ItemCommand& command : model->controls[c].items[item].commands) {
            if (command.kind == ItemCommand::Launch)
                out += QStringLiteral("CMD: Launch ") + command.text + QLatin1Char('\n');
            else
                out += QStringLiteral("CMD: MsgBox ") + command.text + QLatin1Char('\n');
        }
    }
    return out + Done;
}

QString EngineState::cmdItemByIndex(const Command& cmd)
{
    const int item = cmd.arg(1).toInt() - 1;
    QString out;
    const int c = control(cmd, 0);
    const ItemLines& lines = linesOf(c);
    if (lines.built[size_t(item)]) {
        appendItemLine(out, c, item);
    } else {
        const std::vector<int>& start = lines.start;
        out.reserve(start[size_t(item) + 1] - start[size_t(item)] + Done.size());
        out += QStringView(lines.text).sliced(start[size_t(item)], start[size_t(item) + 1] - start[size_t(item)]);
    }
    return out + Done;
}

QString EngineState::cmdItemCount(const Command& cmd)
{
    const int c = control(cmd, 0);
    int count = int(model->controls[c].items.size());
    if (!model->controls[c].showEliminated)
        count -= config->eliminatedCount(c);
    return QString::number(count) + QLatin1Char('\n') + Done;
}

QString EngineState::cmdFilename(const Command& cmd)
{
    return model->controls[control(cmd, 0)].file + QLatin1Char('\n') + Done;
}

QString EngineState::cmdShowEliminated(const Command& cmd)
{
    return (model->controls[control(cmd, 0)].showEliminated ? QStringLiteral("yes\n") : QStringLiteral("no\n")) + Done;
}

Engine::Engine() : d(std::make_unique<EngineState>()) {}
Engine::~Engine() = default;

QString Engine::call(const QString& command)
{
    // One command is one line: a line feed inside would put reply lines into the arguments.
    const qsizetype lf = command.indexOf(QLatin1Char('\n'));
    if (lf >= 0 && lf + 1 < command.size())
        return errorReply(QStringLiteral("a command is one line; this one holds a line feed"));
    std::lock_guard guard(d->lock);
    return d->run(command);
}

bool Engine::isCompleteCommand(const QString& command)
{
    std::lock_guard guard(d->lock);
    return d->complete(command);
}

void Engine::setLevel(int level)
{
    std::lock_guard guard(d->lock);
    d->level = level;
}

int Engine::level() const
{
    std::lock_guard guard(d->lock);
    return d->level;
}

void Engine::setItemLimit(int limit)
{
    std::lock_guard guard(d->lock);
    d->itemLimit = limit;
}

int Engine::itemLimit() const
{
    std::lock_guard guard(d->lock);
    return d->itemLimit;
}

QString Engine::loadModel(const QString& path)
{
    const QString reply = call(QStringLiteral("oload ") + path);
    return reply.startsWith(QLatin1String("Error")) ? reply.section(QLatin1Char('\n'), 0, 0) : QString();
}

Engine& processEngine()
{
    static Engine engine;
    return engine;
}

} // namespace brant
