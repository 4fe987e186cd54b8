#include "bridge/EngineCache.h"

#include "bridge/EngineCommandPort.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace {

const char* const OverflowReply = "DDE/OLE buffer overflow";

void walk(CReplyLines& lines, const auto& visit)
{
    for (bool more = lines.MoveFirst(); more; more = lines.MoveNext())
        visit();
}

// The item number an item line begins with; 0 when it begins with none.
std::int32_t itemNumberOf(const std::string& field)
{
    if (field.empty() || field.size() > 9 || !std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::int32_t(std::stol(field));
}

// Clears a flag when the scope ends, however it ends.
class Loading {
public:
    explicit Loading(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Loading() { m_flag = false; }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

private:
    bool& m_flag;
};

}  // namespace

std::int16_t Count16(std::size_t n)
{
    return n > std::size_t(INT16_MAX) ? INT16_MAX : std::int16_t(n);
}

// --- items ---

CEngineItem::CEngineItem(const std::string& controlName, std::int32_t position, std::int32_t number,
                         const std::string& itemName, IEngineCommandPort* control)
    : m_operation(controlName.c_str(), "Item operation", control)
    , m_control(control)
    , m_index(position + 1)
    , m_number(number)
    , m_name(itemName)
    , m_controlName(controlName)
{
    SetBaseProperties();
}

void CEngineItem::SetBaseProperties()
{
    m_properties["Control"] = m_controlName;
    m_properties["Index"] = std::to_string(m_index);
    m_properties["Name"] = m_name;
    m_properties["sName"] = m_name;
}

void CEngineItem::SetPosition(std::int32_t position)
{
    m_index = position + 1;
    m_properties["Index"] = std::to_string(m_index);
}

void CEngineItem::Renew(const std::string& itemName)
{
    m_name = itemName;
    m_properties.clear();
    SetBaseProperties();
}

std::string CEngineItem::GetProperty(const char* name)
{
    if (!name)
        return {};
    const auto found = m_properties.find(name);
    if (found != m_properties.end())
        return found->second;
    bool whole = false;
    CReplyLines lines(m_control->SendEngineCommand("BEinsValueGet", m_controlName + " " + m_name + " " + name, &whole));
    m_operation.HandleReplyLines(lines);
    if (!whole || lines.GetDataLineCount() < 1 || !lines.MoveFirst())
        return {};  // nothing stored: the next read asks again
    const std::string value = lines.GetField(0);
    m_properties[name] = value;
    return value;
}

void CEngineItem::SetViewValues(const std::vector<std::string>& viewPropertyNames, CReplyLines& itemLines)
{
    m_properties["tm_i_state"] = itemLines.GetField(1);
    m_properties["tm_i_quantity"] = itemLines.GetField(2);
    const std::size_t views = viewPropertyNames.size();
    for (std::size_t i = 0; i < views && i + 3 <= std::size_t(INT16_MAX); ++i)
        m_properties[viewPropertyNames[i]] = itemLines.GetField(std::int16_t(i + 3));
    const std::vector<std::string>& relevant = m_control->RelevantItemProperties();
    const std::int32_t columns = itemLines.GetColumnCount();
    for (std::int32_t c = std::int32_t(views) + 3; c < columns && c <= INT16_MAX; ++c) {
        const std::size_t r = std::size_t(c) - 3 - views;
        if (r >= relevant.size())
            break;
        std::string value = itemLines.GetField(std::int16_t(c));
        if (value == "-*****")
            value.clear();
        m_properties[relevant[r]] = value;
    }
}

// --- windows ---

CEngineWindow::CEngineWindow(const char* name, const char* caption, IEngineCommandPort* control)
    : m_operation(name, "Window operation", control)
    , m_control(control)
    , m_name(name ? name : "")
    , m_caption(caption ? caption : "")
{
}

CEngineWindow::~CEngineWindow() = default;

void CEngineWindow::BuildProperties()
{
    m_properties["Name"] = m_name;
    m_properties["sName"] = m_name;
    m_properties["Caption"] = m_caption;
    if (m_controlsNotLoaded)
        LoadControls();
    m_properties["Controls"] = std::to_string(m_controlCount);
    m_propertiesNotBuilt = m_controlsNotLoaded;  // built again once the controls have come
}

std::string CEngineWindow::GetProperty(const char* name)
{
    if (m_propertiesNotBuilt)
        BuildProperties();
    if (!name)
        return {};
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? std::string() : found->second;
}

std::int16_t CEngineWindow::GetControlCount()
{
    if (m_controlsNotLoaded)
        LoadControls();
    return m_controlCount;
}

void CEngineWindow::LoadControls()
{
    // Filled in locals: a container that calls back from an event during the load sees no
    // controls rather than half of them. They count as loaded only when every reply came
    // whole; otherwise the next question asks again.
    if (m_loadingControls)
        return;
    Loading loading(m_loadingControls);
    bool whole = false;
    CReplyLines lines(m_control->SendEngineCommand("BEviewSummaryGet", m_name, &whole));
    m_operation.HandleReplyLines(lines);
    if (!whole)
        return;

    std::vector<std::unique_ptr<CEngineControl>> controls;
    bool kinds[8] = {};
    walk(lines, [&] {
        // The whole field names the window: "win1" must not take the lines of "win10".
        if (lines.GetField(0) != m_name || lines.GetField(1).find("ctrl") == std::string::npos)
            return;
        if (controls.size() >= std::size_t(INT16_MAX))
            return;
        const std::string type = lines.GetField(1);
        controls.push_back(std::make_unique<CEngineControl>(this, lines.GetField(5), type, m_control));
        // Only the kind digits 0 to 7 have a geometry request.
        if (type.size() > 4 && type[4] >= '0' && type[4] <= '7')
            kinds[type[4] - '0'] = true;
    });

    for (int d = 0; d < 8; ++d) {
        if (!kinds[d])
            continue;
        CReplyLines geometry(m_control->SendEngineCommand("BEwinPropertiesByTypeGet", m_name + " ctrl" + std::to_string(d), &whole));
        m_operation.HandleReplyLines(geometry);
        if (!whole)
            return;
        walk(geometry, [&] {
            CEngineControl* c = FindControl(controls, geometry.GetField(1));
            if (!c)
                return;
            c->SetProperty("Xpos", geometry.GetField(2).c_str());
            c->SetProperty("Ypos", geometry.GetField(3).c_str());
            c->SetProperty("Height", geometry.GetField(5).c_str());
            c->SetProperty("Width", geometry.GetField(4).c_str());
            c->SetProperty("Caption", geometry.GetField(6).c_str());
        });
    }
    m_controls = std::move(controls);
    m_controlCount = Count16(m_controls.size());
    m_refreshFlags.assign(m_controls.size(), true);
    m_controlsNotLoaded = false;
}

CEngineControl* CEngineWindow::GetControl(std::int16_t index)
{
    if (m_controlsNotLoaded)
        LoadControls();
    if (index < 0 || index >= m_controlCount)
        return nullptr;
    CEngineControl* c = m_controls[std::size_t(index)].get();
    if (m_refreshFlags[std::size_t(index)]) {
        // Cleared first: a pick from an event's handler meanwhile asks for the refresh again.
        m_refreshFlags[std::size_t(index)] = false;
        if (!c->MarkChanged())
            m_refreshFlags[std::size_t(index)] = true;
    }
    c->LoadViewProperties();
    return c;
}

std::int16_t CEngineWindow::FindControlIndex(const std::string& name)
{
    if (m_controlsNotLoaded)
        LoadControls();
    for (std::size_t i = m_controls.size(); i-- > 0;)
        if (m_controls[i]->GetName() == name)
            return std::int16_t(i);
    return -1;
}

void CEngineWindow::FlagControlsForRefresh()
{
    std::fill(m_refreshFlags.begin(), m_refreshFlags.end(), true);
}

void CEngineWindow::QueryControlProperty(const std::string& propertyName)
{
    const std::string args = m_name + " APartOf 1 " + std::to_string(m_controlCount)
                             + " win-select-default sName " + propertyName;
    bool whole = false;
    CReplyLines lines(m_control->SendEngineCommand("BEqueryPropertiesByRelation", args, &whole));
    m_operation.HandleReplyLines(lines);
    if (!whole)
        return;  // nothing stored: the next read asks again
    walk(lines, [&] {
        if (CEngineControl* c = FindControl(m_controls, lines.GetField(0)))
            c->SetProperty(propertyName.c_str(), lines.GetField(1).c_str());
    });
}

CEngineControl* FindControl(const std::vector<std::unique_ptr<CEngineControl>>& controls, const std::string& name)
{
    CEngineControl* found = nullptr;
    for (const auto& c : controls)
        if (c && c->GetName() == name)
            found = c.get();
    return found;
}

// --- controls ---

CEngineControl::CEngineControl(CEngineWindow* window, const std::string& name, const std::string& type,
                               IEngineCommandPort* control)
    : m_operation(name.c_str(), "Control operation", control)
    , m_control(control)
    , m_name(name)
    , m_type(type)
    , m_window(window)
{
    m_properties["Name"] = name;
    m_properties["sName"] = name;
    m_properties["Type"] = type;
}

CEngineControl::~CEngineControl() = default;

std::string CEngineControl::GetProperty(const char* name)
{
    if (!name)
        return {};
    LoadViewProperties();
    auto found = m_properties.find(name);
    if (found == m_properties.end() && m_window) {
        m_window->QueryControlProperty(name);
        found = m_properties.find(name);
    }
    return found == m_properties.end() ? std::string() : found->second;
}

void CEngineControl::SetProperty(const char* name, const char* value)
{
    if (!name || !*name || !value)
        return;
    m_properties[name] = value;
}

std::int16_t CEngineControl::GetViewPropCount() const
{
    return Count16(m_viewPropertyNames.size());
}

std::string CEngineControl::GetViewPropName(std::int16_t index) const
{
    if (index < 0 || index >= GetViewPropCount())
        return {};
    return m_viewPropertyNames[std::size_t(index)];
}

std::int16_t CEngineControl::GetItemCount()
{
    if (m_itemsNotLoaded)
        LoadViewProperties();
    return m_itemCount;
}

std::int16_t CEngineControl::FindItemIndex(std::int32_t number) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->GetNumber() == number)
            return std::int16_t(i);
    return -1;
}

CEngineItem* CEngineControl::GetItem(std::int16_t index)
{
    if (m_itemsNotLoaded)
        LoadViewProperties();
    if (index < 0 || index >= m_itemCount)
        return nullptr;
    m_changed = false;
    return m_items[std::size_t(index)];
}

void CEngineControl::LoadViewProperties()
{
    if (m_loading || (!m_viewPropertiesNotLoaded && !m_itemsNotLoaded))
        return;
    Loading loading(m_loading);
    if (m_viewPropertiesNotLoaded) {
        bool whole = false;
        CReplyLines lines(m_control->SendEngineCommand("BEclsViewPropertyGet", m_name, &whole));
        m_operation.HandleReplyLines(lines);
        if (!whole)
            return;  // the items need the names: both are asked again next time
        m_viewPropertyNames.clear();
        walk(lines, [&] { m_viewPropertyNames.push_back(lines.GetField(0)); });
        m_viewPropertiesNotLoaded = false;
    }
    if (m_itemsNotLoaded)
        LoadItems();
}

std::string CEngineControl::CutAtEndMarker(const std::string& reply)
{
    // A reply of no item lines is the marker alone, with no line feed in front of it.
    const std::string framed = "\n" + reply;
    for (const char* marker : {"\nTRUEDone\n", "\nFALSEDone\n", "\nDone\n"}) {
        const std::size_t at = framed.find(marker);
        if (at != std::string::npos)
            return reply.substr(0, at);
    }
    return reply;
}

void CEngineControl::LoadItems()
{
    ReadItems();
}

bool CEngineControl::ReadItems()
{
    const std::uint32_t reads = m_itemReads;
    const auto sName = std::find(m_viewPropertyNames.begin(), m_viewPropertyNames.end(), "sName");
    const std::int32_t k = sName == m_viewPropertyNames.end() ? -1 : std::int32_t(sName - m_viewPropertyNames.begin());

    bool whole = false;
    CReplyLines itemLines(FetchItemLines(&whole));
    m_operation.HandleReplyLines(itemLines);
    if (!whole)
        return false;

    // Every line is an item the engine shows: its number is the line's first field (its place
    // in the list when that holds none), its name the sName column or, without one, the
    // engine's full name list at that number.
    struct Entry {
        std::int32_t number;
        std::int32_t line;
        std::string name;
    };
    std::vector<Entry> entries;
    std::set<std::int32_t> numbers;
    std::int32_t line = 0;
    walk(itemLines, [&] {
        const std::int32_t at = line++;
        const std::int32_t listed = itemNumberOf(itemLines.GetField(0));
        const std::int32_t number = listed > 0 ? listed : at + 1;
        if (numbers.count(number) > 0)
            return;  // a number listed twice is one item
        const std::string name = k >= 0 ? itemLines.GetField(std::int16_t(k + 3)) : std::string();
        if (k >= 0 && (name.empty() || name == "none"))
            return;
        numbers.insert(number);
        entries.push_back({number, at, name});
    });
    if (k < 0) {
        // The names of items read before are known; the list is asked for only for new ones.
        std::vector<std::string> names;
        bool asked = false;
        for (Entry& e : entries) {
            const auto known = m_itemsByNumber.find(e.number);
            if (known != m_itemsByNumber.end()) {
                e.name = known->second->GetName();
                continue;
            }
            if (!asked) {
                asked = true;
                CReplyLines list(m_control->SendEngineCommand("BEinsGet", m_name, &whole));
                m_operation.HandleReplyLines(list);
                if (!whole)
                    return false;
                walk(list, [&] { names.push_back(list.GetCurrentLine() == "none" ? std::string() : list.GetField(0)); });
            }
            if (e.number <= std::int32_t(names.size()))
                e.name = names[std::size_t(e.number) - 1];
        }
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.name.empty(); }),
                      entries.end());
    }
    if (reads != m_itemReads)
        return true;  // an event's handler read the list meanwhile: its items are the newer ones
    if (entries.size() > std::size_t(INT16_MAX))
        entries.resize(std::size_t(INT16_MAX));

    // From here on nothing is sent and no event is fired.
    const std::set<const CEngineItem*> shownBefore(m_items.begin(), m_items.end());
    std::vector<CEngineItem*> items;
    for (const Entry& e : entries) {
        std::unique_ptr<CEngineItem>& record = m_itemsByNumber[e.number];
        const std::int32_t position = std::int32_t(items.size());
        if (!record)
            record = std::make_unique<CEngineItem>(m_name, position, e.number, e.name, m_control);
        else if (shownBefore.count(record.get()) == 0 || record->GetName() != e.name)
            record->Renew(e.name);
        record->SetPosition(position);
        items.push_back(record.get());
    }
    std::size_t next = 0;
    line = 0;
    walk(itemLines, [&] {
        if (next < entries.size() && entries[next].line == line)
            items[next++]->SetViewValues(m_viewPropertyNames, itemLines);
        ++line;
    });
    m_items = std::move(items);
    m_itemCount = Count16(m_items.size());
    m_properties["Items"] = std::to_string(m_itemCount);
    m_itemsNotLoaded = false;
    ++m_itemReads;
    return true;
}

std::int32_t CEngineControl::ViewItemCount()
{
    bool whole = false;
    CReplyLines lines(m_control->SendEngineCommand("BEviewItemCountGet", m_name, &whole));
    m_operation.HandleReplyLines(lines);
    if (!whole)
        return -1;
    const std::string first = lines.GetLine(0);
    return std::int32_t(std::clamp(std::strtol(first.c_str(), nullptr, 10), 0L, long(INT32_MAX)));
}

namespace {

// The next smaller number of items to ask for after an overflow; false when one already was.
bool smallerChunk(std::int32_t* chunk)
{
    if (*chunk <= 1)
        return false;
    *chunk = std::max<std::int32_t>(1, *chunk / 4);
    return true;
}

}  // namespace

std::string CEngineControl::FetchItemLines(bool* whole)
{
    // As few requests as the engine allows: it answers an overflow when asked for too many.
    std::int32_t chunk = FirstChunk;
    std::string reply;
    for (;;) {
        reply = m_control->SendEngineCommand("BEviewItemsGet", m_name + " 1 " + std::to_string(chunk), whole);
        if (!*whole || reply.find(OverflowReply) == std::string::npos)
            break;
        if (!smallerChunk(&chunk)) {
            *whole = false;  // not even one item fits: the overflow is the engine's answer
            break;
        }
    }
    std::string text = CutAtEndMarker(reply);
    if (!*whole || chunk == FirstChunk)
        return text;  // one reply holds every item, or nothing more can be asked
    // The rest chunk by chunk. A full chunk means there may be more; a short one may only
    // mean that the view leaves items of its range out, so then the number of items in view
    // tells whether more follow. Items are counted in 16 bits, so stop there.
    CReplyLines itemLines(text);
    std::int32_t asked = chunk;
    std::int32_t inView = -1;
    while (asked < INT16_MAX) {
        if (itemLines.GetDataLineCount() != asked) {
            if (inView < 0 && (inView = ViewItemCount()) < 0) {
                *whole = false;
                break;
            }
            std::int32_t listed = 0;
            walk(itemLines, [&] { listed += itemNumberOf(itemLines.GetField(0)) > 0 ? 1 : 0; });
            if (listed >= inView)
                break;
        }
        const std::string more = m_control->SendEngineCommand(
            "BEviewItemsGet", m_name + " " + std::to_string(asked + 1) + " " + std::to_string(asked + chunk), whole);
        if (!*whole)
            break;
        if (more.find(OverflowReply) != std::string::npos) {
            // A later range may show more items than the first one did: the same range again,
            // in smaller pieces.
            if (smallerChunk(&chunk))
                continue;
            *whole = false;
            text += CutAtEndMarker(more);
            break;
        }
        text += CutAtEndMarker(more);
        itemLines.SetText(text);
        asked += chunk;
    }
    return text;
}

bool CEngineControl::MarkChanged()
{
    // A load further up the stack, called back from an event's handler: that load may have
    // read its item lines before the handler's pick, so the refresh stays owed and the next
    // look at the control reads them again.
    if (m_loading) {
        m_changed = true;
        return false;
    }
    // Not loaded yet, the first load reads them.
    const bool whole = m_itemsNotLoaded || ReadItems();
    m_changed = true;
    return whole;
}
