#include "platform/com/ConnectionPoint.h"

#include <algorithm>

namespace com {

HRESULT ConnectionPoint::GetConnectionInterface(Guid* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_eventIid;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    Ptr<IDispatch> d;
    if (failed(sink->QueryInterface(m_eventIid, d.putVoid())) && failed(query(sink, &d)))
        return fail(CONNECT_E_CANNOTCONNECT,
                    QStringLiteral("The sink implements neither %1 nor IDispatch").arg(m_eventIid.toString()));
    std::lock_guard lock(m_mutex);
    *cookie = m_nextCookie++;
    m_sinks.emplace_back(*cookie, std::move(d));
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie)
{
    Ptr<IDispatch> gone; // released outside the lock: its destructor may call back
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const auto& s) { return s.first == cookie; });
        if (it == m_sinks.end())
            return fail(CONNECT_E_NOCONNECTION, QStringLiteral("No connection with cookie %1").arg(cookie));
        gone = std::move(it->second);
        m_sinks.erase(it);
    }
    return S_OK;
}

int ConnectionPoint::fire(DISPID id, const std::vector<Variant>& args)
{
    std::vector<Ptr<IDispatch>> sinks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& s : m_sinks)
            sinks.push_back(s.second);
    }
    for (const Ptr<IDispatch>& s : sinks)
        s->Invoke(id, Method, args, nullptr);
    return static_cast<int>(sinks.size());
}

int ConnectionPoint::sinkCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sinks.size());
}

ConnectionPoint* ConnectionPoints::add(const Guid& eventIid)
{
    if (ConnectionPoint* p = point(eventIid))
        return p;
    m_points.emplace_back(eventIid, make<ConnectionPoint>(eventIid));
    return m_points.back().second.get();
}

ConnectionPoint* ConnectionPoints::point(const Guid& eventIid) const
{
    for (const auto& p : m_points)
        if (p.first == eventIid)
            return p.second.get();
    return nullptr;
}

HRESULT ConnectionPoints::find(const Guid& eventIid, IConnectionPoint** out) const
{
    if (!out)
        return E_POINTER;
    *out = point(eventIid);
    if (!*out)
        return fail(CONNECT_E_NOCONNECTION, QStringLiteral("The object fires no events of %1").arg(eventIid.toString()));
    (*out)->AddRef();
    return S_OK;
}

int ConnectionPoints::fire(const Guid& eventIid, DISPID id, const std::vector<Variant>& args) const
{
    ConnectionPoint* p = point(eventIid);
    return p ? p->fire(id, args) : 0;
}

namespace {

class EventSink final : public Object<IDispatch> {
public:
    EventSink(const Guid& eventIid, EventHandler handler) : m_eventIid(eventIid), m_handler(std::move(handler)) {}

    HRESULT GetIDsOfNames(const QString&, DISPID* id) override
    {
        if (id)
            *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, int, const std::vector<Variant>& args, Variant* result) override
    {
        if (result)
            *result = Variant();
        return m_handler ? m_handler(id, args) : S_OK;
    }

protected:
    void* findInterface(const Guid& iid) override
    {
        if (iid == m_eventIid)
            return static_cast<IDispatch*>(this);
        return Object::findInterface(iid);
    }

private:
    const Guid m_eventIid;
    EventHandler m_handler;
};

HRESULT pointOf(IUnknown* source, const Guid& eventIid, Ptr<IConnectionPoint>* point)
{
    if (!source)
        return E_POINTER;
    Ptr<IConnectionPointContainer> container;
    if (failed(query(source, &container)))
        return fail(CONNECT_E_NOCONNECTION, QStringLiteral("The object fires no events"));
    return container->FindConnectionPoint(eventIid, point->put());
}

} // namespace

Ptr<IDispatch> makeEventSink(const Guid& eventIid, EventHandler handler)
{
    return Ptr<IDispatch>::adopt(new EventSink(eventIid, std::move(handler)));
}

HRESULT advise(IUnknown* source, const Guid& eventIid, IUnknown* sink, std::uint32_t* cookie)
{
    Ptr<IConnectionPoint> point;
    const HRESULT hr = pointOf(source, eventIid, &point);
    return failed(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT unadvise(IUnknown* source, const Guid& eventIid, std::uint32_t cookie)
{
    Ptr<IConnectionPoint> point;
    const HRESULT hr = pointOf(source, eventIid, &point);
    return failed(hr) ? hr : point->Unadvise(cookie);
}

} // namespace com
