#pragma once

#include "platform/com/Variant.h"

#include <QList>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace com {

// The connection point of one event interface: sinks connect with Advise and get every
// event by Invoke(dispid, Method, args).
class ConnectionPoint final : public Object<IConnectionPoint> {
public:
    explicit ConnectionPoint(const Guid& eventIid) : m_eventIid(eventIid) {}

    HRESULT GetConnectionInterface(Guid* iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    // Fires to every sink connected at this moment, in the order they connected,
    // synchronously on this thread: each sink's Invoke has returned before the next one
    // is called. A sink that connects or disconnects meanwhile does not change this
    // round. A failing sink does not stop the others. Returns the number of sinks called.
    int fire(DISPID id, const std::vector<Variant>& args);
    int sinkCount() const;

private:
    const Guid m_eventIid;
    mutable std::mutex m_mutex;
    std::uint32_t m_nextCookie = 1;
    std::vector<std::pair<std::uint32_t, Ptr<IDispatch>>> m_sinks;
};

// The connection points of an event source, for its FindConnectionPoint:
//   HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) override
//   { return m_points.find(iid, out); }
class ConnectionPoints {
public:
    ConnectionPoint* add(const Guid& eventIid);
    ConnectionPoint* point(const Guid& eventIid) const;
    HRESULT find(const Guid& eventIid, IConnectionPoint** out) const;
    // Fires on the point of that interface; 0 when there is none.
    int fire(const Guid& eventIid, DISPID id, const std::vector<Variant>& args) const;

private:
    std::vector<std::pair<Guid, Ptr<ConnectionPoint>>> m_points;
};

// A sink for a client: an object that answers the event interface (and IDispatch) and
// hands every event to the handler. By-reference arguments can be written through.
using EventHandler = std::function<HRESULT(DISPID id, const std::vector<Variant>& args)>;
Ptr<IDispatch> makeEventSink(const Guid& eventIid, EventHandler handler);

// Connects sink to the source's point for eventIid (FindConnectionPoint + Advise).
HRESULT advise(IUnknown* source, const Guid& eventIid, IUnknown* sink, std::uint32_t* cookie);
HRESULT unadvise(IUnknown* source, const Guid& eventIid, std::uint32_t cookie);

} // namespace com
