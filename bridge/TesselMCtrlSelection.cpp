// Picks, the conflicts they leave, and the direct view queries.
#include "bridge/TesselMCtrl.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::int16_t clamp16(long v)
{
    return std::int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

bool CTesselMCtrl::MakeCurrent(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex)
{
    return LoadWindow(windowIndex) && LoadControl(controlIndex) && LoadItem(itemIndex);
}

std::int32_t CTesselMCtrl::SelectItem(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex)
{
    return SelectItemWithQty(windowIndex, controlIndex, itemIndex, 1);
}

std::int32_t CTesselMCtrl::SelectItemWithQty(std::int16_t windowIndex, std::int16_t controlIndex,
                                             std::int16_t itemIndex, std::int16_t qty)
{
    CEngineOperation op("SelectItemWithQty", "Selecting item", this);
    if (!MakeCurrent(windowIndex, controlIndex, itemIndex))
        return -1;
    // From here on a handler of the events below may unload or reload the model: the pick
    // then ends with -1, and nothing of the old model is touched again.
    const std::uint32_t generation = m_ModelGeneration;
    auto modelGone = [&] { return generation != m_ModelGeneration; };
    // The engine's own number of the item: it differs from the position when the engine
    // left items out of the list it gave.
    const std::int32_t picked = m_CurrentItem->GetNumber();
    CReplyLines pick(SendEngineCommand("BEinsPickByIndex", m_CurrentControl->GetName() + " " + std::to_string(picked)
                                                               + " " + std::to_string(qty)));
    op.HandleReplyLines(pick);
    if (modelGone())
        return -1;

    const std::string window = m_CurrentWindow ? m_CurrentWindow->GetProperty("Name") : std::string();
    CReplyLines summary(SendEngineCommand("BEviewSummaryGet", window));
    op.HandleReplyLines(summary);
    ClearConflicts();
    for (bool more = summary.MoveFirst(); more && !modelGone(); more = summary.MoveNext()) {
        const std::string name = summary.GetField(0);
        if (name.find("Done") != std::string::npos)
            break;
        if (summary.GetField(4) != "contradiction")
            continue;
        const std::int16_t w = FindWindowIndex(name);
        if (w < 0 || modelGone())
            continue;
        // The control as it stands on the window the line names: one control may sit on several.
        const std::int16_t ci = m_WindowList[std::size_t(w)]->FindControlIndex(summary.GetField(5));
        m_Conflicts.push_back(CConflict{ci, w});
    }
    if (modelGone()) {
        ClearConflicts();
        return -1;
    }
    for (auto& w : m_WindowList)
        w->FlagControlsForRefresh();
    const std::int32_t result = ConflictCount();
    LoadControl(controlIndex);
    // The refresh shows the items the engine shows now: the picked one may stand elsewhere,
    // or, no longer shown, nowhere.
    LoadItem(m_CurrentControl ? m_CurrentControl->FindItemIndex(picked) : itemIndex);
    if (modelGone())
        return -1;
    if (m_CurrentControl)
        FireItemSelected(m_CurrentControl->GetName(), itemIndex);
    return result;
}

bool CTesselMCtrl::DoesWindowHaveConflict(std::int16_t windowIndex)
{
    return std::any_of(m_Conflicts.begin(), m_Conflicts.end(),
                       [&](const CConflict& c) { return c.windowIndex == windowIndex; });
}

bool CTesselMCtrl::DoesControlHaveConflict(std::int16_t windowIndex, std::int16_t controlIndex)
{
    return std::any_of(m_Conflicts.begin(), m_Conflicts.end(), [&](const CConflict& c) {
        return c.windowIndex == windowIndex && c.controlIndex == controlIndex;
    });
}

bool CTesselMCtrl::GetControlWithConflict(std::int32_t conflictIndex)
{
    if (conflictIndex < 0 || conflictIndex >= ConflictCount())
        return false;
    const CConflict c = m_Conflicts[std::size_t(conflictIndex)];
    LoadWindow(c.windowIndex);
    LoadControl(c.controlIndex);
    return true;
}

bool CTesselMCtrl::GetControlHasChanged(std::int16_t windowIndex, std::int16_t controlIndex)
{
    if (windowIndex < 0 || windowIndex >= GetWindows())
        return false;
    CEngineWindow* w = m_WindowList[std::size_t(windowIndex)].get();
    const std::uint32_t generation = m_ModelGeneration;
    if (controlIndex < 0 || controlIndex >= w->GetControlCount() || generation != m_ModelGeneration)
        return false;
    CEngineControl* c = w->GetControl(controlIndex);
    const bool changed = c && c->HasChanged() && generation == m_ModelGeneration;
    if (changed) {
        LoadWindow(windowIndex);
        LoadControl(controlIndex);
    }
    return changed;
}

QString CTesselMCtrl::GetControlDisplayText()
{
    CEngineOperation op("GetDisplayItem", "Getting display item", this);
    if (!m_CurrentWindow)
        return {};
    CReplyLines lines(SendEngineCommand("BEviewSummaryGet", m_CurrentWindow->GetProperty("Name")));
    op.HandleReplyLines(lines);
    for (bool more = lines.MoveFirst(); more; more = lines.MoveNext()) {
        std::int16_t wi = -1, ci = -1;
        GetWindowControlIndex(Wide(lines.GetField(5)), &wi, &ci);
        // The place on its window: a control on several windows has an index on each, and
        // another control may stand at the current one's index elsewhere.
        if (ci == m_CurrentControlIndex && wi == m_CurrentWindowIndex) {
            const std::string text = lines.GetField(6);
            return text == "none" ? QString() : Wide(text);
        }
    }
    return {};
}

bool CTesselMCtrl::SetRelevantItemProperties(const QString& propNames)
{
    m_RelevantItemProperties.clear();
    std::string rest = Ansi(propNames);
    while (!rest.empty()) {
        const std::size_t sep = rest.find_first_of(" ,");
        if (sep == std::string::npos) {
            m_RelevantItemProperties.push_back(rest);
            break;
        }
        m_RelevantItemProperties.push_back(rest.substr(0, sep));
        rest = rest.substr(sep + 1);
    }
    return true;
}

QString CTesselMCtrl::GetViewItemsByIndex(const QString& controlName, std::int16_t itemIndex)
{
    CEngineOperation op("GetViewItemsByIndex", "Getting item view properties", this);
    // The engine's own numbering, whatever the cache holds: the query needs no loaded model.
    CReplyLines lines(SendEngineCommand("BEviewItemsByIndexGet",
                                        Ansi(controlName) + " " + std::to_string(std::int32_t(itemIndex) + 1)));
    op.HandleReplyLines(lines);
    return Wide(lines.GetLine(0));
}

std::int16_t CTesselMCtrl::GetViewItemCount(const QString& controlName)
{
    CEngineOperation op("GetViewItemCount", "Getting number of selectable items", this);
    CReplyLines lines(SendEngineCommand("BEviewItemCountGet", Ansi(controlName)));
    op.HandleReplyLines(lines);
    const std::string first = lines.GetLine(0);
    return clamp16(std::strtol(first.c_str(), nullptr, 10));
}

QString CTesselMCtrl::GetFilename(const QString& className, const QString& extension)
{
    CEngineOperation op("GetFilename", "Getting name of external table", this);
    CReplyLines lines(SendEngineCommand("BEfilenameGet", Ansi(className) + " " + Ansi(extension)));
    op.HandleReplyLines(lines);
    return Wide(lines.GetLine(0));
}
