#include "bridge/EngineCache.h"

#include "bridge/TesselMCtrl.h"

#include <algorithm>

namespace {

const char* const OverflowReply = "DDE/OLE buffer overflow";

void walk(CReplyLines& lines, const auto& visit)
{
    for (bool more = lines.MoveFirst(); more; more = lines.MoveNext())
        visit();
}

}  // namespace

std::int16_t Count16(std::size_t n)
{
    return n > std::size_t(INT16_MAX) ? INT16_MAX : std::int16_t(n);
}

// --- items ---

CEngineItem::CEngineItem(const std::string& controlName, std::int32_t position, const std::string& itemName,
                         CTesselMCtrl* control)
    : m_operation(controlName.c_str(), "Item operation", control)
    , m_control(control)
    , m_index(position + 1)
    , m_name(itemName)
    , m_controlName(controlName)
{
    m_properties["Control"] = controlName;
    m_properties["Index"] = std::to_string(m_index);
    m_properties["Name"] = itemName;
    m_properties["sName"] = itemName;
}

std::string CEngineItem::GetProperty(const char* name)
{
    if (!name)
        return {};
    const auto found = m_properties.find(name);
    if (found != m_properties.end())
        return found->second;
    CReplyLines lines(m_control->SendEngineCommand("BEinsValueGet", m_controlName + " " + m_name + " " + name));
    m_operation.HandleReplyLines(lines);
    if (lines.GetDataLineCount() < 1 || !lines.MoveFirst())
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

CEngineWindow::CEngineWindow(const char* name, const char* caption, CTesselMCtrl* control)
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
    m_propertiesNotBuilt = false;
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
    // Marked loaded first, and filled in locals: a container that calls back from an
    // event during the load sees no controls rather than half of them.
    m_controlsNotLoaded = false;
    CReplyLines lines(m_control->SendEngineCommand("BEviewSummaryGet", m_name));
    m_operation.HandleReplyLines(lines);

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
        CReplyLines geometry(m_control->SendEngineCommand("BEwinPropertiesByTypeGet", m_name + " ctrl" + std::to_string(d)));
        m_operation.HandleReplyLines(geometry);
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
}

CEngineControl* CEngineWindow::GetControl(std::int16_t index)
{
    if (m_controlsNotLoaded)
        LoadControls();
    if (index < 0 || index >= m_controlCount)
        return nullptr;
    CEngineControl* c = m_controls[std::size_t(index)].get();
    if (m_refreshFlags[std::size_t(index)]) {
        c->MarkChanged();
        m_refreshFlags[std::size_t(index)] = false;
    }
    c->LoadViewProperties();
    return c;
}

void CEngineWindow::FlagControlsForRefresh()
{
    std::fill(m_refreshFlags.begin(), m_refreshFlags.end(), true);
}

void CEngineWindow::QueryControlProperty(const std::string& propertyName)
{
    const std::string args = m_name + " APartOf 1 " + std::to_string(m_controlCount)
                             + " win-select-default sName " + propertyName;
    CReplyLines lines(m_control->SendEngineCommand("BEqueryPropertiesByRelation", args));
    m_operation.HandleReplyLines(lines);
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
                               CTesselMCtrl* control)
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
        LoadItems();
    return m_itemCount;
}

CEngineItem* CEngineControl::GetItem(std::int16_t index)
{
    if (m_itemsNotLoaded)
        LoadItems();
    if (index < 0 || index >= m_itemCount)
        return nullptr;
    m_changed = false;
    return m_items[std::size_t(index)].get();
}

void CEngineControl::LoadViewProperties()
{
    if (!m_viewPropertiesNotLoaded)
        return;
    m_viewPropertiesNotLoaded = false;  // set first: loading items reads the names
    CReplyLines lines(m_control->SendEngineCommand("BEclsViewPropertyGet", m_name));
    m_operation.HandleReplyLines(lines);
    m_viewPropertyNames.clear();
    walk(lines, [&] { m_viewPropertyNames.push_back(lines.GetField(0)); });
    if (m_itemsNotLoaded)
        LoadItems();
}

std::string CEngineControl::CutAtEndMarker(const std::string& reply)
{
    for (const char* marker : {"\nTRUEDone\n", "\nFALSEDone\n", "\nDone\n"}) {
        const std::size_t at = reply.find(marker);
        if (at != std::string::npos)
            return reply.substr(0, at + 1);
    }
    return reply;
}

void CEngineControl::LoadItems()
{
    m_itemsNotLoaded = false;
    const auto sName = std::find(m_viewPropertyNames.begin(), m_viewPropertyNames.end(), "sName");
    const std::int32_t k = sName == m_viewPropertyNames.end() ? -1 : std::int32_t(sName - m_viewPropertyNames.begin());

    CReplyLines itemLines(FetchItemLines(FirstChunk));
    m_operation.HandleReplyLines(itemLines);

    CReplyLines names;
    if (k >= 0) {
        std::string nameText;
        walk(itemLines, [&] {
            const std::string n = itemLines.GetField(std::int16_t(k + 3));
            if (!n.empty())
                nameText += n + "\n";
        });
        names.SetText(nameText);
    } else {
        names.SetText(m_control->SendEngineCommand("BEinsGet", m_name));
        m_operation.HandleReplyLines(names);
    }

    const std::int32_t listed = names.GetDataLineCount();
    names.MoveFirst();
    for (std::int32_t i = 0; i < listed; ++i) {
        const bool more = names.GetCurrentLine() == "none" ? names.RemoveCurrent() : names.MoveNext();
        if (!more)
            break;
    }
    m_itemCount = Count16(std::size_t(names.GetDataLineCount()));
    m_properties["Items"] = std::to_string(m_itemCount);

    m_items.clear();
    names.MoveFirst();
    itemLines.MoveFirst();
    for (std::int16_t j = 0; j < m_itemCount; ++j) {
        auto item = std::make_unique<CEngineItem>(m_name, j, names.GetField(0), m_control);
        item->SetViewValues(m_viewPropertyNames, itemLines);
        m_items.push_back(std::move(item));
        names.MoveNext();
        itemLines.MoveNext();  // stays on the last line when the lines run out
    }
}

std::string CEngineControl::FetchItemLines(std::int32_t last)
{
    // As few requests as the engine allows: it answers an overflow when asked for too many.
    std::int32_t chunk = last;
    std::string reply;
    for (;;) {
        reply = m_control->SendEngineCommand("BEviewItemsGet", m_name + " 1 " + std::to_string(chunk));
        if (reply.find(OverflowReply) == std::string::npos)
            break;
        chunk /= 4;
        if (chunk == 0) {
            reply.clear();  // even two items overflow: the overflow text is no item list
            break;
        }
    }
    std::string text = CutAtEndMarker(reply);
    CReplyLines itemLines(text);
    // A full chunk means there may be more; items are counted in 16 bits, so stop there.
    std::int32_t asked = chunk;
    while (chunk > 0 && itemLines.GetDataLineCount() == asked && asked < last && asked < INT16_MAX) {
        const std::string more = m_control->SendEngineCommand(
            "BEviewItemsGet", m_name + " " + std::to_string(asked + 1) + " " + std::to_string(asked + chunk));
        text += CutAtEndMarker(more);
        itemLines.SetText(text);
        asked += chunk;
    }
    return text;
}

void CEngineControl::MarkChanged()
{
    if (m_itemCount > 0) {
        // Every item's line, asked in pieces the engine can answer as when they were first loaded.
        CReplyLines lines(FetchItemLines(m_itemCount));
        m_operation.HandleReplyLines(lines);
        lines.MoveFirst();
        for (auto& item : m_items) {
            item->SetViewValues(m_viewPropertyNames, lines);
            lines.MoveNext();
        }
    }
    m_changed = true;
}
