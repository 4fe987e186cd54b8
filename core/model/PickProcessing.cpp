#include "core/model/PickProcessing.h"

#include "core/model/EngineCommands.h"
#include "core/model/EngineReplies.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ModelEvents.h"
#include "core/model/ModelHost.h"
#include "core/model/ProgramState.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "platform/profile/AtomicFile.h"
#include "platform/profile/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cmath>

namespace core {

namespace {

bool pickRunning = false;

qint16 toInt16(double value)
{
    return RoundToInt16(value);
}

// The number after "win" of a summary line's first field, less 1; -1 when there is none.
int summaryWindowIx(const QString& field)
{
    const QString digits = field.mid(3);
    qsizetype n = 0;
    while (n < digits.size() && digits.at(n).isDigit())
        ++n;
    if (n == 0)
        return -1;
    bool ok = false;
    const int number = digits.left(n).toInt(&ok);
    return ok ? number - 1 : -1;
}

} // namespace

bool PickOrBuildRunning()
{
    return pickRunning || session().BuildingWindow;
}

PickSession::PickSession()
{
    if (PickOrBuildRunning())
        return;
    pickRunning = true;
    m_started = true;
    ShowBusy(true);
    SetStatusText(QStringLiteral("Please wait, processing your selection"));
}

PickSession::~PickSession()
{
    if (!m_started)
        return;
    pickRunning = false;
    ShowBusy(false);
}

QString PickText(const QString& controlName, qint16 item)
{
    return controlName + u' ' + NumText(qint64(item));
}

bool MakePick(qint16 w, qint16 c, qint16 item, const QString& text, const QString& pickText,
              const std::function<void()>& whileHeld)
{
    const PickSession picking;
    if (!picking.started())
        return false;
    if (pickText.isEmpty()) {
        const bool known = w >= 0 && w < model().ModelWindowCount && c >= 0
                           && c < model().ModelWindows[size_t(w)].ControlCount;
        InsertPick(PickText(known ? model().ModelWindows[size_t(w)].Controls[size_t(c)].Name : QString(), item));
    } else {
        InsertPick(pickText);
    }
    PickItem(w, c, item, text);
    if (whileHeld)
        whileHeld();
    return true;
}

void InsertPick(const QString& pickText)
{
    const QString reply = CallEngine(QStringLiteral("BEinsPickByIndex ") + pickText + QStringLiteral(" 1"));
    if (!reply.startsWith(QLatin1String("CMD:")))
        return;
    for (const QString& line : ReplyLines(reply)) {
        if (line.startsWith(QLatin1String("CMD: Launch"))) {
            QDir::setCurrent(settings().StartDir);
            // The launcher is modeless: the cascade goes on while it is open.
            emit modelEvents().memoryUpgradeRequested();
        } else if (settings().ShowConfigurationMessages) {
            // "CMD: MsgBox" is 11 characters; a line with nothing after them has nothing to say.
            const QString text = line.mid(11);
            if (!text.isEmpty())
                Tell(Message{text, MessageStyle::OkOnly, QString()});
        }
    }
}

void PickItem(qint16 w, qint16 c, qint16 item, const QString& text)
{
    ShowBusy(true);
    session().ConfigurationSaved = false;
    const bool known = w >= 0 && w < model().ModelWindowCount && c >= 0 && c < model().ModelWindows[size_t(w)].ControlCount;
    const qint16 m = known ? model().ModelWindows[size_t(w)].Controls[size_t(c)].ModelControlIx : qint16(-1);
    if (m < 0 || m >= model().ModelControlCount) {
        SetStatusText(QString());
        ShowBusy(false);
        return;
    }
    ModelControl& mc = model().ModelControls[size_t(m)];
    qint16 found = -1;
    for (qint16 p = 0; p < mc.PickCount; ++p) {
        if (mc.Picks[size_t(p)].ItemIx == item) {
            found = p;
            break;
        }
    }
    mc.CurrentItemIx = -1;
    if (found < 0) {
        Pick pick;
        pick.ItemIx = item;
        pick.Text = text;
        pick.Quantity = 1;
        pick.Wanted = true;
        pick.Selected = false;
        pick.State = 0;
        if (AppendElement(mc.Picks, mc.PickCount, pick))
            mc.CurrentItemIx = item;
    } else {
        // A second pick of the same item withdraws the user's wish.
        Pick& pick = mc.Picks[size_t(found)];
        pick.Wanted = !pick.Wanted;
    }
    const bool priced = mc.SelectionType == QLatin1String("  ");

    ReadPickCascade(w, priced);
    // Then the views follow, from the model alone, in the cascade's order (the forms run it).
    ConfigurationChange change;
    change.what = ConfigurationChange::Pick;
    change.window = w;
    change.repick = priced;
    emit modelEvents().configurationChanged(change);

    SetStatusText(QString());
    ShowBusy(false);
}

void ReadPickCascade(qint16 w, bool repick)
{
    RefreshWindowConflicts(w);
    if (repick)
        RepickWantedItems();
    RefreshItemStates();
    // What the option buttons, the item counts and the open item grids show.
    ReadOptionButtonStates();
    ReadItemCounts();
    ReadItemOffers();
    FloatAvailableItems();
    ReadProductCounters();
}

void ReadBuiltWindow(qint16 w)
{
    RefreshItemStates();
    RefreshWindowConflicts(w);
    ReadItemCounts();
    RefreshProductCounters();
}

void RefreshWindowConflicts(qint16 w)
{
    for (qint16 i = 0; i < model().ModelWindowCount; ++i)
        model().ModelWindows[size_t(i)].HasConflict = false;
    const QString own = QStringLiteral("win") + QString::number(w + 1);
    const QString reply = CallEngine(QStringLiteral("BEviewSummaryGet ") + own);
    for (const QString& line : ReplyLines(reply)) {
        const QString first = TabField(1, line);
        const bool contradiction = TabField(5, line) == QLatin1String("contradiction");
        if (first == own) {
            const qint16 m = FindModelControl(TabField(6, line));
            if (m < 0)
                continue;
            model().ModelControls[size_t(m)].HasConflict = contradiction;
            if (contradiction && w >= 0 && w < model().ModelWindowCount)
                model().ModelWindows[size_t(w)].HasConflict = true;
        } else if (first.startsWith(QLatin1String("win"))) {
            const int other = summaryWindowIx(first);
            if (contradiction && other >= 0 && other < model().ModelWindowCount)
                model().ModelWindows[size_t(other)].HasConflict = true;
        }
    }
}

void RepickWantedItems()
{
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        const ModelControl& mc = model().ModelControls[size_t(m)];
        if (mc.SelectionType != QLatin1String("MA") && mc.SelectionType != QLatin1String("MO"))
            continue;
        // The picks are read by index: a re-pick may show a message box, but the list stays.
        for (qint16 p = 0; p < model().ModelControls[size_t(m)].PickCount; ++p) {
            const Pick pick = model().ModelControls[size_t(m)].Picks[size_t(p)];
            if (!pick.Wanted)
                continue;
            const QString name = model().ModelControls[size_t(m)].Name;
            qint16 state = 0;
            // A reply that is not an item line is no reason to pick again.
            if (!ReadItemState(CallEngine(ItemStateCommand(name, pick.ItemIx)), &state))
                continue;
            if (state == 0)
                InsertPick(name + u' ' + NumText(qint64(pick.ItemIx)));
        }
    }
}

void RefreshItemStates()
{
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        for (qint16 p = 0; p < model().ModelControls[size_t(m)].PickCount; ++p) {
            ModelControl& mc = model().ModelControls[size_t(m)];
            qint16 state = 0;
            // A reply that is not an item line leaves the pick as it was.
            if (!ReadItemState(CallEngine(ItemStateCommand(mc.Name, mc.Picks[size_t(p)].ItemIx)), &state))
                continue;
            Pick& pick = model().ModelControls[size_t(m)].Picks[size_t(p)];
            if (IsSelectedState(state)) {
                pick.Selected = true;
                if (model().ModelControls[size_t(m)].Name == QLatin1String("Systems"))
                    WriteSystemFile(pick);
                if (model().ModelControls[size_t(m)].CurrentItemIx == -1)
                    model().ModelControls[size_t(m)].CurrentItemIx = pick.ItemIx;
            } else {
                pick.Selected = false;
            }
            pick.State = state;
        }
    }
}

void WriteSystemFile(const Pick& pick)
{
    if (session().LastSystemIx == pick.ItemIx)
        return;
    const auto failed = [] {
        Tell(Message{QStringLiteral("Error writing systems file"), MessageStyle::OkOnly | MessageStyle::Critical, QString()});
    };
    if (!model().LayoutDb) {
        failed();
        return;
    }
    const platform::Recordset rows =
        model().LayoutDb->query(QStringLiteral("SELECT sName FROM Systems WHERE ITEM_INDEX = ?"), {int(pick.ItemIx)});
    if (!rows.isValid()) {
        failed();
        return;
    }
    // In this user's own temporary folder: no other user's or instance's file stands in the way.
    const QString path = platform::tempFolder() + QStringLiteral("SYSTEM.TXT");
    QFile::remove(path);
    // A system without a part number leaves no file; it is the one written last, so the next
    // system picked (also the one before it) writes its file again.
    if (rows.recordCount() == 0) {
        session().LastSystemIx = pick.ItemIx;
        return;
    }
    // The part number as a whole number without separators; a part number that is not a
    // number is written as it stands.
    const QVariant value = rows.valueAt(0, 0);
    bool numeric = false;
    const double number = value.toString().trimmed().toDouble(&numeric);
    const QString partNo = numeric && std::isfinite(number) ? QString::number(RoundHalfEven(number))
                                                            : value.toString();
    // Written whole or not at all: the memory programs never read half a file.
    if (!platform::writeFileAtomically(path, (partNo + QStringLiteral("\r\n")).toLocal8Bit())) {
        failed();
        return;
    }
    session().LastSystemIx = pick.ItemIx;
}

void FloatAvailableItems()
{
    if (!settings().AvailableOnTop)
        return;
    // Reused from one grid to the next: the first list position of every item number, a flat
    // table over the numbers' range (they are 16-bit); the positions in their new order.
    std::vector<int> firstAt;
    std::vector<int> order;
    std::vector<char> taken;
    for (qint16 w = 0; w < model().ModelWindowCount; ++w) {
        for (qint16 c = 0; c < model().ModelWindows[size_t(w)].ControlCount; ++c) {
            const WindowControl& wc = model().ModelWindows[size_t(w)].Controls[size_t(c)];
            if (wc.ControlType != QLatin1String("ctrl8"))
                continue;
            const qint16 m = wc.ModelControlIx;
            if (m < 0 || m >= model().ModelControlCount)
                continue;
            const int n = model().ModelControls[size_t(m)].ItemTotal;
            const std::vector<ListItem>& items = model().ModelControls[size_t(m)].ListItems;
            const int listed = std::min<int>(n, int(items.size()));
            int lowest = 0;
            int highest = -1;
            for (int i = 0; i < listed; ++i) {
                lowest = std::min<int>(i ? lowest : items[size_t(i)].ItemIx, items[size_t(i)].ItemIx);
                highest = std::max<int>(i ? highest : items[size_t(i)].ItemIx, items[size_t(i)].ItemIx);
            }
            firstAt.assign(size_t(highest - lowest + 1), -1);
            for (int i = listed - 1; i >= 0; --i)
                firstAt[size_t(items[size_t(i)].ItemIx - lowest)] = i;
            taken.assign(size_t(listed), 0);
            order.clear();
            order.reserve(size_t(listed));
            for (int first = 0, last = ItemPage; first <= n; first = last + 1, last += ItemPage) {
                const QString reply = CallEngine(QStringLiteral("BEviewItemsGet ") + wc.Name + u' '
                                                 + NumText(qint64(first)) + u' ' + NumText(qint64(last)));
                forEachReplyLine(reply, [&](QStringView line) {
                    QStringView number;
                    QStringView state;
                    leadingFields(line, &number, &state);
                    if (RoundHalfEven(TextNum(state)) == 3)
                        return;
                    const int item = toInt16(TextNum(number));
                    if (item < lowest || item > highest)
                        return;
                    const int at = firstAt[size_t(item - lowest)];
                    if (at < 0 || taken[size_t(at)])
                        return;
                    taken[size_t(at)] = 1;
                    order.push_back(at);
                });
            }
            for (int i = 0; i < listed; ++i) {
                if (!taken[size_t(i)])
                    order.push_back(i);
            }
            // The engine calls are over: the items move into their new places.
            std::vector<ListItem>& list = model().ModelControls[size_t(m)].ListItems;
            std::vector<ListItem> ordered;
            ordered.reserve(order.size());
            for (const int at : order)
                ordered.push_back(std::move(list[size_t(at)]));
            std::move(ordered.begin(), ordered.end(), list.begin());
        }
    }
}

void ShowItemMessage(qint16 w, qint16 c, qint16 item)
{
    if (!settings().ShowProductMessages || !model().LayoutDb)
        return;
    const platform::Recordset rows = model().LayoutDb->query(
        QStringLiteral("SELECT MESSAGE FROM ITEM_MESSAGE WHERE WINDOW_IX = ? AND CONTROL_IX = ? AND ITEM_IX = ?"),
        {int(w), int(c), int(item)});
    if (rows.isValid() && rows.recordCount() > 0)
        Tell(Message{rows.valueAt(0, 0).toString(), MessageStyle::OkOnly, QStringLiteral("MESSAGE")});
}

} // namespace core
