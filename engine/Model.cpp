#include "engine/Model.h"

#include <QFile>
#include <QRegularExpression>

#include <future>
#include <system_error>

namespace brant {

int ModelControl::findItem(const QString& itemName) const
{
    return itemByName.value(ItemName{itemName}, -1);
}

QStringView ModelControl::line(int item) const
{
    const int begin = lineStart[size_t(item)];
    return QStringView(lines).sliced(begin, lineStart[size_t(item) + 1] - begin - 1);
}

QString ModelControl::value(int item, int i) const
{
    if (i < 0 || i >= int(view.size()) || (i < 64 && (items[size_t(item)].emptyValues >> i & 1)))
        return QString();
    QStringView rest = line(item);
    for (int field = 0; field < i; ++field)
        rest = rest.sliced(rest.indexOf(u'\t') + 1);
    const qsizetype tab = rest.indexOf(u'\t');
    const QStringView field = tab < 0 ? rest : rest.first(tab);
    // Beyond the values the mask covers, the placeholder stands for an empty value.
    return i >= 64 && field == EmptyValue ? QString() : field.toString();
}

int Model::findControl(const QString& name) const
{
    const auto it = controlByName.constFind(name);
    if (it != controlByName.constEnd())
        return *it;
    for (int i = 0; i < int(controls.size()); ++i)
        if (controls[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Model::findWindow(const QString& name) const
{
    if (name.startsWith(QLatin1String("win"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int k = name.mid(3).toInt(&ok);
        if (ok && k >= 1 && k <= int(windows.size()) && name.mid(3).at(0).isDigit())
            return k - 1;
    }
    for (int i = 0; i < int(windows.size()); ++i)
        if (windows[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<ItemRef> Model::findRef(const QString& text) const
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const int c = findControl(text.left(colon));
    if (c < 0)
        return std::nullopt;
    const int i = controls[c].findItem(text.mid(colon + 1));
    if (i < 0)
        return std::nullopt;
    return ItemRef{c, i};
}

bool splitWords(const QString& text, QStringList* words)
{
    words->clear();
    QString word;
    bool inWord = false, quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('\\') && i + 1 < text.size()
                && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\'))) {
                word += text.at(++i);
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += ch;
            }
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord)
        words->append(word);
    return !quoted;
}

QString quoteWord(const QString& word)
{
    static const QRegularExpression special(QStringLiteral("[\\s\"\\\\|]"));
    if (!word.isEmpty() && !word.contains(special))
        return word;
    QString out = QStringLiteral("\"");
    for (const QChar ch : word) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out + QLatin1Char('"');
}

namespace {

// Splits "a | b | "c | d"" at bars outside quotes; each part trimmed, a quoted part unquoted.
bool splitBars(const QString& text, QStringList* parts)
{
    parts->clear();
    QString part;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted && ch == QLatin1Char('\\') && i + 1 < text.size()) {
            part += ch;
            part += text.at(++i);
            continue;
        }
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (ch == QLatin1Char('|') && !quoted) {
            parts->append(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (quoted)
        return false;
    parts->append(part);
    for (QString& p : *parts) {
        p = p.trimmed();
        if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"'))) {
            QStringList w;
            splitWords(p, &w);
            p = w.value(0);
        }
    }
    return true;
}

// Reply fields may hold no TAB or line break.
QString cleanValue(QString value)
{
    value.replace(QLatin1Char('\t'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// trimmed() without the call: a model holds a line per item and several values on each.
inline QStringView trimView(QStringView text)
{
    const QChar* begin = text.begin();
    const QChar* end = text.end();
    while (begin < end && QChar::isSpace(begin->unicode()))
        ++begin;
    while (end > begin && QChar::isSpace((end - 1)->unicode()))
        --end;
    return QStringView(begin, end);
}

bool parseYesNo(const QString& value, bool* out)
{
    if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    return false;
}

// The item lines of one control and the lines that describe its items, read apart from the rest
// of the file: they touch nothing but their control, so the large controls of a model are read
// side by side. A failure is kept with its line; the earliest line of the file that fails is the
// one reported, as if the file had been read in one pass.
class ControlReader {
public:
    struct Line {
        int number;
        QStringView keyword; // empty for an item line
        QStringView rest;
    };
    std::vector<Line> lines;
    int failedAt = 0; // 0: none
    QString failure;

    void read(const QString& fileName, ModelControl& c);

private:
    bool fail(int line, const QString& message)
    {
        failedAt = line;
        failure = QStringLiteral("%1:%2: %3").arg(fileName_).arg(line).arg(message);
        return false;
    }
    bool item(ModelControl& c, int line, QStringView rest);
    bool detail(ModelControl& c, int line, const QString& keyword, const QString& rest);

    QString fileName_;
    std::vector<QStringView> values_; // of the item line being read, kept for the next one
};

class Parser {
public:
    Parser(const QString& fileName) : fileName_(fileName) {}

    std::optional<Model> parse(const QString& text, QString* error);

private:
    bool fail(int line, const QString& message)
    {
        error_ = QStringLiteral("%1:%2: %3").arg(fileName_).arg(line).arg(message);
        errorLine_ = line;
        return false;
    }
    bool statement(int line, const QString& keyword, const QString& rest, const QStringList& words);
    bool windowStatement(int line, const QStringList& words);
    bool placeStatement(int line, const QStringList& words);
    bool controlStatement(int line, const QStringList& words);
    bool viewStatement(int line, const QString& rest);
    bool itemLine(int line, QStringView keyword, QStringView rest);
    void readControls();
    bool resolve();

    struct PendingPlace { int window; int line; QString control; Placement place; };
    struct PendingRule { int line; bool requires_; QStringList refs; };
    struct PendingClears { int control; int line; QStringList names; };

    QString fileName_;
    QString error_;
    Model model_;
    int window_ = -1;        // the window that "place" lines belong to
    int control_ = -1;       // the control that "view" and "item" lines belong to
    bool itemOpen_ = false;  // "prop", "launch" and "msgbox" lines belong to the last item
    int errorLine_ = 0;
    std::vector<PendingPlace> places_;
    std::vector<PendingRule> rules_;
    std::vector<PendingClears> clears_;
    std::vector<ControlReader> readers_; // one per control
};

std::optional<Model> Parser::parse(const QString& text, QString* error)
{
    model_.path = fileName_;
    // Lines are read in place: a model has a line per item, and copying each one would cost more
    // than reading it.
    const QStringView all(text);
    for (qsizetype at = 0, n = 0; at <= all.size(); ++n) {
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        QStringView line = all.sliced(at, end - at);
        at = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = trimView(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        qsizetype ws = 0;
        while (ws < trimmed.size() && trimmed[ws] != QLatin1Char(' ') && trimmed[ws] != QLatin1Char('\t'))
            ++ws;
        const QStringView keyword = trimmed.first(ws);
        const QStringView rest = trimView(trimmed.sliced(ws));
        if (keyword == QLatin1String("item") || keyword == QLatin1String("prop") || keyword == QLatin1String("launch")
            || keyword == QLatin1String("msgbox")) {
            if (keyword != QLatin1String("item")) {
                QStringList words;
                if (!splitWords(trimmed.toString(), &words)) {
                    fail(int(n + 1), QStringLiteral("unclosed quote"));
                    break;
                }
            }
            if (!itemLine(int(n + 1), keyword, rest))
                break;
            continue;
        }
        // View lines are split at bars, everything else into words.
        QStringList words;
        if (keyword != QLatin1String("view") && !splitWords(trimmed.toString(), &words)) {
            fail(int(n + 1), QStringLiteral("unclosed quote"));
            break;
        }
        if (!statement(int(n + 1), keyword.toString(), rest.toString(), words))
            break;
    }
    readControls();
    if (error_.isEmpty())
        resolve();
    if (!error_.isEmpty()) {
        if (error)
            *error = error_;
        return std::nullopt;
    }
    return std::move(model_);
}

bool Parser::statement(int line, const QString& keyword, const QString& rest, const QStringList& words)
{
    if (keyword == QLatin1String("window"))
        return windowStatement(line, words);
    if (keyword == QLatin1String("place"))
        return placeStatement(line, words);
    if (keyword == QLatin1String("control"))
        return controlStatement(line, words);
    if (keyword == QLatin1String("view"))
        return viewStatement(line, rest);
    if (keyword == QLatin1String("requires") || keyword == QLatin1String("excludes")) {
        if (words.size() < 3)
            return fail(line, QStringLiteral("%1 needs at least two items (CONTROL:ITEM)").arg(keyword));
        rules_.push_back({line, keyword == QLatin1String("requires"), words.mid(1)});
        itemOpen_ = false;
        return true;
    }
    return fail(line, QStringLiteral("unknown statement \"%1\"").arg(keyword));
}

bool Parser::windowStatement(int line, const QStringList& words)
{
    if (words.size() < 2)
        return fail(line, QStringLiteral("window needs a name"));
    ModelWindow w;
    w.name = cleanValue(words[1]);
    // Replies name windows in their first field, which may not be empty.
    if (w.name.trimmed().isEmpty())
        return fail(line, QStringLiteral("window needs a name"));
    for (const ModelWindow& other : model_.windows)
        if (other.name.compare(w.name, Qt::CaseInsensitive) == 0)
            return fail(line, QStringLiteral("window %1 defined twice").arg(w.name));
    for (int i = 2; i < words.size(); ++i) {
        const QString key = words[i].section(QLatin1Char('='), 0, 0);
        const QString value = words[i].section(QLatin1Char('='), 1);
        if (key == QLatin1String("caption") && words[i].contains(QLatin1Char('=')))
            w.caption = cleanValue(value);
        else
            return fail(line, QStringLiteral("unknown window setting \"%1\"").arg(words[i]));
    }
    if (w.caption.isEmpty())
        w.caption = w.name;
    model_.windows.push_back(w);
    window_ = int(model_.windows.size()) - 1;
    control_ = -1;
    itemOpen_ = false;
    return true;
}

bool Parser::placeStatement(int line, const QStringList& words)
{
    if (window_ < 0)
        return fail(line, QStringLiteral("place outside a window"));
    if (words.size() < 3)
        return fail(line, QStringLiteral("place needs a control and a display kind (ctrl0..ctrl9)"));
    static const QRegularExpression kindRe(QStringLiteral("^ctrl([0-9])$"));
    const auto m = kindRe.match(words[2]);
    if (!m.hasMatch())
        return fail(line, QStringLiteral("display kind \"%1\" is not ctrl0..ctrl9").arg(words[2]));
    PendingPlace p{window_, line, words[1], {}};
    p.place.kind = m.captured(1).toInt();
    bool seen[4] = {false, false, false, false};
    for (int i = 3; i < words.size(); ++i) {
        const QString key = words[i].section(QLatin1Char('='), 0, 0);
        const QString value = words[i].section(QLatin1Char('='), 1);
        if (!words[i].contains(QLatin1Char('=')))
            return fail(line, QStringLiteral("expected key=value, found \"%1\"").arg(words[i]));
        if (key == QLatin1String("caption")) {
            p.place.caption = cleanValue(value);
            continue;
        }
        static const QStringList geometry = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};
        const int g = geometry.indexOf(key);
        if (g < 0)
            return fail(line, QStringLiteral("unknown place setting \"%1\"").arg(key));
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok)
            return fail(line, QStringLiteral("%1 must be a whole number, found \"%2\"").arg(key, value));
        int* targets[4] = {&p.place.x, &p.place.y, &p.place.w, &p.place.h};
        *targets[g] = v;
        seen[g] = true;
    }
    for (int g = 0; g < 4; ++g)
        if (!seen[g])
            return fail(line, QStringLiteral("place needs x=, y=, w= and h="));
    places_.push_back(p);
    return true;
}

bool Parser::controlStatement(int line, const QStringList& words)
{
    if (words.size() < 2)
        return fail(line, QStringLiteral("control needs a name"));
    ModelControl c;
    c.name = words[1];
    c.sourceLine = line;
    static const QRegularExpression nameRe(QStringLiteral("^[^\\s:\"|]+$"));
    if (!nameRe.match(c.name).hasMatch())
        return fail(line, QStringLiteral("control name \"%1\" may not hold blanks, quotes, ':' or '|'").arg(c.name));
    if (model_.controlByName.contains(c.name))
        return fail(line, QStringLiteral("control %1 defined twice").arg(c.name));
    for (int i = 2; i < words.size(); ++i) {
        if (!words[i].contains(QLatin1Char('=')))
            return fail(line, QStringLiteral("expected key=value, found \"%1\"").arg(words[i]));
        const QString key = words[i].section(QLatin1Char('='), 0, 0);
        const QString value = words[i].section(QLatin1Char('='), 1);
        if (key == QLatin1String("caption")) {
            c.caption = cleanValue(value);
        } else if (key == QLatin1String("file")) {
            c.file = cleanValue(value);
        } else if (key == QLatin1String("show-eliminated")) {
            if (!parseYesNo(value, &c.showEliminated))
                return fail(line, QStringLiteral("show-eliminated must be yes or no"));
        } else if (key == QLatin1String("multiselect")) {
            if (!parseYesNo(value, &c.multiselect))
                return fail(line, QStringLiteral("multiselect must be yes or no"));
        } else if (key == QLatin1String("clears")) {
            clears_.push_back({int(model_.controls.size()), line, value.split(QLatin1Char(','), Qt::SkipEmptyParts)});
        } else {
            return fail(line, QStringLiteral("unknown control setting \"%1\"").arg(key));
        }
    }
    if (c.caption.isEmpty())
        c.caption = c.name;
    if (c.file.isEmpty())
        c.file = c.name;
    model_.controlByName.insert(c.name, int(model_.controls.size()));
    model_.controls.push_back(std::move(c));
    readers_.emplace_back();
    control_ = int(model_.controls.size()) - 1;
    window_ = -1;
    itemOpen_ = false;
    return true;
}

bool Parser::viewStatement(int line, const QString& rest)
{
    if (control_ < 0)
        return fail(line, QStringLiteral("view outside a control"));
    ModelControl& c = model_.controls[control_];
    if (!c.view.empty())
        return fail(line, QStringLiteral("control %1 has a second view").arg(c.name));
    const QStringList parts = rest.split(QLatin1Char('|'));
    static const QRegularExpression propRe(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?::([Nf]))?$"));
    for (const QString& raw : parts) {
        const auto m = propRe.match(raw.trimmed());
        if (!m.hasMatch())
            return fail(line, QStringLiteral("view property \"%1\" is not NAME or NAME:N or NAME:f").arg(raw.trimmed()));
        for (const ViewProperty& v : c.view)
            if (v.name == m.captured(1))
                return fail(line, QStringLiteral("view property %1 named twice").arg(v.name));
        c.view.push_back({m.captured(1), m.captured(2).isEmpty() ? QChar() : m.captured(2).at(0)});
    }
    if (c.view.front().name != QLatin1String("sName"))
        return fail(line, QStringLiteral("the first view property must be sName"));
    return true;
}

bool Parser::itemLine(int line, QStringView keyword, QStringView rest)
{
    const bool isItem = keyword == QLatin1String("item");
    if (isItem && control_ < 0)
        return fail(line, QStringLiteral("item outside a control"));
    if (!isItem && (control_ < 0 || !itemOpen_))
        return fail(line, QStringLiteral("%1 outside an item").arg(keyword));
    if (isItem && model_.controls[control_].view.empty())
        return fail(line, QStringLiteral("item before the view of control %1").arg(model_.controls[control_].name));
    readers_[size_t(control_)].lines.push_back({line, isItem ? QStringView() : keyword, rest});
    itemOpen_ = true;
    return true;
}

// Each control's lines, the large ones on threads of their own; then the earliest failure, of
// these or of the rest of the file, is the one kept.
void Parser::readControls()
{
    constexpr size_t OwnThreadLines = 2000;
    std::vector<std::future<void>> running;
    for (size_t c = 0; c < readers_.size(); ++c) {
        ControlReader& reader = readers_[c];
        ModelControl& control = model_.controls[c];
        if (reader.lines.size() >= OwnThreadLines) {
            try {
                running.push_back(std::async(std::launch::async,
                                             [this, r = &reader, ctl = &control] { r->read(fileName_, *ctl); }));
                continue;
            } catch (const std::system_error&) {
            }
        }
        reader.read(fileName_, control);
    }
    for (std::future<void>& r : running)
        r.get();
    for (const ControlReader& reader : readers_) {
        if (reader.failedAt > 0 && (errorLine_ == 0 || reader.failedAt < errorLine_)) {
            error_ = reader.failure;
            errorLine_ = reader.failedAt;
        }
    }
}

void ControlReader::read(const QString& fileName, ModelControl& c)
{
    fileName_ = fileName;
    for (const Line& l : lines) {
        if (!(l.keyword.isEmpty() ? item(c, l.number, l.rest) : detail(c, l.number, l.keyword.toString(), l.rest.toString())))
            break;
    }
    lines.clear();
    lines.shrink_to_fit();
}

bool ControlReader::item(ModelControl& c, int line, QStringView rest)
{
    // The values are read in place where they can be: a model holds a line per item.
    QStringList quoted;
    std::vector<QStringView>& values = values_;
    values.clear();
    bool unclean = false;
    qsizetype from = 0;
    const char16_t* chars = rest.utf16();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char16_t ch = chars[i];
        if (ch > u'"' && ch != u'|')
            continue; // most characters: nothing to do
        if (ch == u'"') {
            values.clear();
            if (!splitBars(rest.toString(), &quoted))
                return fail(line, QStringLiteral("unclosed quote"));
            values.assign(quoted.cbegin(), quoted.cend());
            unclean = true;
            break;
        }
        if (ch == u'|') {
            // Without quotes a bar always separates.
            values.push_back(trimView(rest.sliced(from, i - from)));
            from = i + 1;
        } else if (ch == u'\t' || ch == u'\r') {
            unclean = true;
        }
    }
    if (quoted.isEmpty())
        values.push_back(trimView(rest.sliced(from)));
    if (values.size() > c.view.size())
        return fail(line, QStringLiteral("item has %1 values, the view of %2 has %3")
                              .arg(values.size()).arg(c.name).arg(c.view.size()));
    std::vector<QString> cleaned;
    if (unclean) {
        cleaned.reserve(values.size());
        for (QStringView& v : values) {
            if (v.contains(u'\t') || v.contains(u'\r') || v.contains(u'\n')) {
                cleaned.push_back(cleanValue(v.toString()));
                v = cleaned.back();
            }
        }
    }
    ModelItem item;
    item.name = values.front().toString();
    if (item.name.isEmpty())
        return fail(line, QStringLiteral("item without sName"));
    if (item.name.contains(QLatin1Char(' ')))
        return fail(line, QStringLiteral("item sName \"%1\" may not hold blanks").arg(item.name));
    const qsizetype known = c.itemByName.size();
    int& index = c.itemByName[ItemName{item.name}];
    if (c.itemByName.size() == known)
        return fail(line, QStringLiteral("item %1 defined twice in control %2").arg(item.name, c.name));
    index = int(c.items.size());
    if (c.lineStart.empty())
        c.lineStart.push_back(0);
    // The line is written in one piece: values the item leaves out are empty.
    qsizetype length = qsizetype(c.view.size()); // the TABs between the values and the line feed
    for (size_t i = 0; i < c.view.size(); ++i)
        length += i >= values.size() || values[i].isEmpty() ? EmptyValue.size() : values[i].size();
    qsizetype at = c.lines.size();
    c.lines.resize(at + length);
    QChar* out = c.lines.data();
    const auto put = [&](QStringView text) {
        std::copy(text.begin(), text.end(), out + at);
        at += text.size();
    };
    for (size_t i = 0; i < c.view.size(); ++i) {
        if (i)
            out[at++] = QLatin1Char('\t');
        if (i >= values.size() || values[i].isEmpty()) {
            put(EmptyValue);
            if (i < 64)
                item.emptyValues |= quint64(1) << i;
        } else {
            put(values[i]);
        }
    }
    out[at++] = QLatin1Char('\n');
    c.lineStart.push_back(int(c.lines.size()));
    c.items.push_back(std::move(item));
    return true;
}

bool ControlReader::detail(ModelControl& c, int line, const QString& keyword, const QString& rest)
{
    ModelItem& item = c.items.back();
    QStringList words;
    splitWords(rest, &words);
    if (keyword == QLatin1String("prop")) {
        if (words.size() < 2)
            return fail(line, QStringLiteral("prop needs a name and a value"));
        const QString name = words[0];
        // The value is the rest of the line; one quoted word is unquoted.
        QString value = rest.mid(rest.indexOf(name) + name.size()).trimmed();
        if (words.size() == 2 && value.startsWith(QLatin1Char('"')))
            value = words[1];
        item.props.emplace_back(name, cleanValue(value));
        return true;
    }
    QString text = rest;
    if (text.startsWith(QLatin1Char('"')) && words.size() == 1)
        text = words[0];
    if (text.isEmpty() && keyword == QLatin1String("msgbox"))
        return fail(line, QStringLiteral("msgbox needs a text"));
    item.commands.push_back({keyword == QLatin1String("launch") ? ItemCommand::Launch : ItemCommand::MsgBox, cleanValue(text)});
    return true;
}

bool Parser::resolve()
{
    for (const PendingPlace& p : places_) {
        Placement place = p.place;
        place.control = model_.findControl(p.control);
        if (place.control < 0)
            return fail(p.line, QStringLiteral("unknown control %1").arg(p.control));
        model_.windows[p.window].places.push_back(place);
    }
    for (const PendingClears& pc : clears_) {
        for (const QString& name : pc.names) {
            const int c = model_.findControl(name.trimmed());
            if (c < 0)
                return fail(pc.line, QStringLiteral("clears names unknown control %1").arg(name));
            model_.controls[pc.control].clears.push_back(c);
        }
    }
    for (const PendingRule& r : rules_) {
        std::vector<ItemRef> refs;
        for (const QString& text : r.refs) {
            const auto ref = model_.findRef(text);
            if (!ref)
                return fail(r.line, QStringLiteral("unknown item \"%1\" (expected CONTROL:ITEM)").arg(text));
            refs.push_back(*ref);
        }
        ModelItem& first = model_.controls[refs[0].control].items[refs[0].item];
        for (size_t i = 1; i < refs.size(); ++i) {
            if (refs[i] == refs[0])
                continue;
            if (r.requires_) {
                first.requires_.push_back(refs[i]);
            } else {
                first.excludes.push_back(refs[i]);
                model_.controls[refs[i].control].items[refs[i].item].excludes.push_back(refs[0]);
            }
        }
    }
    return true;
}

} // namespace

std::optional<Model> parseModelText(const QString& text, const QString& fileName, QString* error)
{
    Parser parser(fileName);
    return parser.parse(text, error);
}

std::optional<Model> parseModelFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot read the model file (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    return parseModelText(QString::fromUtf8(file.readAll()), path, error);
}

} // namespace brant
