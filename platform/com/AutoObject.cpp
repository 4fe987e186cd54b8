#include "platform/com/AutoObject.h"

#include "platform/com/Registry.h"

namespace com {

AutoObject::AutoObject(Ptr<IDispatch> dispatch) : m_dispatch(std::move(dispatch)) {}

HRESULT AutoObject::create(const QString& progId)
{
    reset();
    m_progId = progId;
    Ptr<IDispatch> d;
    const HRESULT hr = createInstance(progId, &d);
    if (failed(hr))
        return failWith(hr, lastErrorText());
    m_dispatch = std::move(d);
    return hr;
}

void AutoObject::reset()
{
    m_dispatch.reset();
    m_ids.clear();
    m_error.clear();
}

HRESULT AutoObject::failWith(HRESULT hr, const QString& text)
{
    m_error = text.isEmpty() ? hresultText(hr) : text;
    return fail(hr, m_error);
}

HRESULT AutoObject::idOf(const QString& name, DISPID* id)
{
    const QString key = name.toCaseFolded();
    if (const auto it = m_ids.constFind(key); it != m_ids.cend()) {
        *id = *it;
        return S_OK;
    }
    const HRESULT hr = m_dispatch->GetIDsOfNames(name, id);
    if (succeeded(hr))
        m_ids.insert(key, *id);
    return hr;
}

HRESULT AutoObject::invoke(const QString& name, int kind, const std::vector<Variant>& args, Variant* result)
{
    if (result)
        *result = Variant();
    const QString who = m_progId.isEmpty() ? QStringLiteral("The object") : m_progId;
    if (!m_dispatch)
        return failWith(E_POINTER, QStringLiteral("%1 was not created; \"%2\" cannot be called").arg(who, name));
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = idOf(name, &id);
    if (failed(hr))
        return failWith(hr, QStringLiteral("%1 has no member \"%2\" (%3)").arg(who, name, hresultText(hr)));
    setLastErrorText(QString());
    hr = m_dispatch->Invoke(id, kind, args, result);
    if (failed(hr)) {
        // The object's own reason, when it gave one in this library, else the code.
        const QString reason = lastErrorText();
        return failWith(hr, QStringLiteral("%1.%2 failed: %3").arg(who, name, reason.isEmpty() ? hresultText(hr) : reason));
    }
    return hr;
}

Variant AutoObject::call(const QString& name, const std::vector<Variant>& args, HRESULT* hr)
{
    Variant result;
    const HRESULT r = invoke(name, Method | PropertyGet, args, &result);
    if (hr)
        *hr = r;
    return result;
}

Variant AutoObject::get(const QString& name, HRESULT* hr)
{
    Variant result;
    const HRESULT r = invoke(name, PropertyGet, {}, &result);
    if (hr)
        *hr = r;
    return result;
}

HRESULT AutoObject::put(const QString& name, const Variant& value)
{
    return invoke(name, PropertyPut, {value}, nullptr);
}

} // namespace com
