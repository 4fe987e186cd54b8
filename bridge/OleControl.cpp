#include "bridge/OleControl.h"

#include <QPainter>

namespace com {

HRESULT PropertyBagObject::Read(const QString& name, Variant* value)
{
    if (!value)
        return E_POINTER;
    const auto it = m_values.constFind(name);
    if (it == m_values.cend())
        return E_INVALIDARG;
    *value = *it;
    return S_OK;
}

HRESULT PropertyBagObject::Write(const QString& name, const Variant& value)
{
    m_values.insert(name, value.value());
    return S_OK;
}

}  // namespace com

bool CPropExchange::ExchangeVersion(std::uint32_t& loadedVersion, std::uint32_t currentVersion)
{
    if (!m_loading)
        return com::succeeded(m_bag->Write("_Version", com::Variant(std::int32_t(currentVersion))));
    com::Variant v;
    loadedVersion = com::succeeded(m_bag->Read("_Version", &v)) ? std::uint32_t(v.toInt32()) : currentVersion;
    return true;
}

bool CPropExchange::ExchangeString(const char* name, QString& value, const QString& defaultValue)
{
    if (!m_loading)
        return com::succeeded(m_bag->Write(name, com::Variant(value)));
    com::Variant v;
    bool ok = false;
    value = com::succeeded(m_bag->Read(name, &v)) ? v.toString(&ok) : defaultValue;
    if (!ok)
        value = defaultValue;
    return true;
}

bool CPropExchange::ExchangeBool(const char* name, bool& value, bool defaultValue)
{
    if (!m_loading)
        return com::succeeded(m_bag->Write(name, com::Variant(value)));
    com::Variant v;
    bool ok = false;
    value = com::succeeded(m_bag->Read(name, &v)) ? v.toBool(&ok) : defaultValue;
    if (!ok)
        value = defaultValue;
    return true;
}

void COleControl::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    SetModifiedFlag();
}

void COleControl::DoPropExchange(CPropExchange& px)
{
    px.ExchangeBool("Enabled", m_enabled, true);
}

void COleControl::OnResetState()
{
    m_enabled = true;
}

void COleControl::OnDraw(QPainter& painter, const QRect& bounds, const QRect&)
{
    painter.fillRect(bounds, Qt::white);
}

void COleControl::InitEvents(const com::Guid& eventIid)
{
    m_eventIid = eventIid;
    m_points.add(eventIid);
}

void COleControl::FireEvent(com::DISPID id, const std::vector<com::Variant>& args)
{
    m_points.fire(m_eventIid, id, args);
}

com::HRESULT COleControl::PersistInitNew()
{
    OnResetState();
    m_modified = false;
    return com::S_OK;
}

com::HRESULT COleControl::PersistLoad(com::IPropertyBag* bag)
{
    if (!bag)
        return com::E_POINTER;
    CPropExchange px(bag, true);
    DoPropExchange(px);
    m_modified = false;
    return com::S_OK;
}

com::HRESULT COleControl::PersistSave(com::IPropertyBag* bag, bool clearDirty)
{
    if (!bag)
        return com::E_POINTER;
    CPropExchange px(bag, false);
    DoPropExchange(px);
    if (clearDirty)
        m_modified = false;
    return com::S_OK;
}
