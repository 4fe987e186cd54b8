// The container's walk of the cached model: the current window, control and item and
// their properties, and the twips conversions.
#include "bridge/TesselMCtrl.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

bool sameWordNoCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::int16_t CTesselMCtrl::GetControls()
{
    return m_CurrentWindow ? m_CurrentWindow->GetControlCount() : 0;
}

std::int16_t CTesselMCtrl::GetItems()
{
    return m_CurrentControl ? m_CurrentControl->GetItemCount() : 0;
}

std::int16_t CTesselMCtrl::GetControlViewPropCount()
{
    std::lock_guard lock(EngineLock);
    return m_CurrentControl ? m_CurrentControl->GetViewPropCount() : 0;
}

com::Ptr<com::IUnknown> CTesselMCtrl::GetIUnknown()
{
    return com::Ptr<com::IUnknown>(static_cast<com::IDispatch*>(this));
}

com::Ptr<com::IDispatch> CTesselMCtrl::GetIDispatch()
{
    return com::Ptr<com::IDispatch>(this);
}

bool CTesselMCtrl::LoadWindow(std::int16_t windowIndex)
{
    m_CurrentWindowIndex = -1;
    if (!m_ModelIsLoaded || windowIndex < 0 || windowIndex >= GetWindows())
        return false;
    m_CurrentWindowIndex = windowIndex;
    m_CurrentWindow = m_WindowList[std::size_t(windowIndex)].get();
    return true;
}

bool CTesselMCtrl::LoadControl(std::int16_t controlIndex)
{
    m_CurrentControlIndex = -1;
    if (!m_CurrentWindow)
        return false;
    const std::uint32_t generation = m_ModelGeneration;
    CEngineControl* c = m_CurrentWindow->GetControl(controlIndex);
    if (generation != m_ModelGeneration)
        return false;  // an event's handler took the model away while the control loaded
    m_CurrentControl = c;
    if (!c)
        return false;
    m_CurrentControlIndex = controlIndex;
    m_ControlNameIndex[c->GetName()] = {m_CurrentWindowIndex, controlIndex};
    return true;
}

bool CTesselMCtrl::LoadItem(std::int16_t itemIndex)
{
    std::lock_guard lock(EngineLock);
    m_CurrentItemIndex = -1;
    if (!m_CurrentControl)
        return false;
    const std::uint32_t generation = m_ModelGeneration;
    CEngineItem* item = m_CurrentControl->GetItem(itemIndex);
    if (generation != m_ModelGeneration)
        return false;
    m_CurrentItem = item;
    if (!item)
        return false;
    m_CurrentItemIndex = itemIndex;
    return true;
}

QString CTesselMCtrl::GetModelProperty(const QString& propName)
{
    if (sameWordNoCase(propName, "Windows"))
        return QString::number(GetWindows());
    if (sameWordNoCase(propName, "WindowLoaded"))
        return QString::number(m_CurrentWindowIndex);
    return {};
}

QString CTesselMCtrl::GetWindowProperty(const QString& propName)
{
    return m_CurrentWindow ? Wide(m_CurrentWindow->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetControlProperty(const QString& propName)
{
    return m_CurrentControl ? Wide(m_CurrentControl->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetItemProperty(const QString& propName)
{
    std::lock_guard lock(EngineLock);
    return m_CurrentItem ? Wide(m_CurrentItem->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetControlViewPropName(std::int16_t propIndex)
{
    std::lock_guard lock(EngineLock);
    return m_CurrentControl ? Wide(m_CurrentControl->GetViewPropName(propIndex)) : QString();
}

bool CTesselMCtrl::GetWindowControlIndex(const QString& controlID, std::int16_t* windowIndex, std::int16_t* controlIndex)
{
    if (!windowIndex || !controlIndex)
        return false;
    const auto found = m_ControlNameIndex.find(Ansi(controlID));
    if (found == m_ControlNameIndex.end()) {
        *windowIndex = -1;
        *controlIndex = -1;
        return false;
    }
    *windowIndex = found->second.first;
    *controlIndex = found->second.second;
    return true;
}

std::int16_t CTesselMCtrl::TwipsToPixels(std::int16_t twips, bool horizontal) const
{
    std::int32_t perInch = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            perInch = std::int32_t(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
    }
    return std::int16_t(std::int32_t(twips) * perInch / 1440);
}

std::int16_t CTesselMCtrl::XTwipsToPixels(std::int16_t xTwips)
{
    return TwipsToPixels(xTwips, true);
}

std::int16_t CTesselMCtrl::YTwipsToPixels(std::int16_t yTwips)
{
    return TwipsToPixels(yTwips, false);
}

std::int16_t CTesselMCtrl::FindWindowIndex(const std::string& name)
{
    for (std::size_t i = 0; i < m_WindowList.size(); ++i)
        if (m_WindowList[i]->GetProperty("Name") == name)
            return std::int16_t(i);
    return -1;
}
