#pragma once

#include "platform/com/Interfaces.h"

#include <functional>

namespace com {

// The class factory of T (default-constructible, an Object<...>): creates one T per
// CreateInstance and hands out the interface asked for.
template <class T>
class ClassFactory final : public Object<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* object = new T();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override
    {
        lockModule(lock);
        return S_OK;
    }
};

// A server's DllGetClassObject for one class:
//   if (*clsid == MyClsid) return com::classObject<ClassFactory<My>>(iid, out);
template <class Factory>
HRESULT classObject(const Guid* iid, void** out)
{
    if (!iid || !out)
        return E_POINTER;
    *out = nullptr;
    Factory* f = new Factory();
    const HRESULT hr = f->QueryInterface(*iid, out);
    f->Release();
    return hr;
}

} // namespace com
