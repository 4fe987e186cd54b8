#pragma once

#include "platform/com/Unknown.h"

#include <vector>

namespace com {

class Variant;

// How a dispatch member is reached; a late-bound call by name passes
// Method | PropertyGet, as the client cannot tell a method from a property.
enum InvokeKind : int {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
};

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;

// Late binding: members found by name (matched without regard to case) and called by
// dispatch id. Arguments are in their natural order (first parameter first); a property
// put passes the new value as the last argument. A by-reference parameter is a Variant
// made with Variant::byRef that the member writes through.
class IDispatch : public IUnknown {
public:
    static constexpr Guid iid{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // DISP_E_UNKNOWNNAME for a name the object does not have.
    virtual HRESULT GetIDsOfNames(const QString& name, DISPID* id) = 0;
    // result may be null when the caller wants none. Failures: DISP_E_MEMBERNOTFOUND
    // (no such id, or not callable this way), DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH,
    // CTL_E_SETNOTSUPPORTED (put of a read-only property), DISP_E_EXCEPTION.
    virtual HRESULT Invoke(DISPID id, int kind, const std::vector<Variant>& args, Variant* result) = 0;
};

class IConnectionPoint : public IUnknown {
public:
    static constexpr Guid iid{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // The event interface this point fires.
    virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
    // Connects a sink (it must answer the event interface or IDispatch):
    // CONNECT_E_CANNOTCONNECT otherwise. The cookie is never 0.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for an unknown cookie.
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr Guid iid{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // CONNECT_E_NOCONNECTION when the object fires no such events.
    virtual HRESULT FindConnectionPoint(const Guid& eventIid, IConnectionPoint** out) = 0;
};

class IClassFactory : public IUnknown {
public:
    static constexpr Guid iid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // outer must be null (CLASS_E_NOAGGREGATION otherwise).
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

} // namespace com
