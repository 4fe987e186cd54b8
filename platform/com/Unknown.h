#pragma once

#include "platform/com/Types.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace com {

// Every interface derives from IUnknown and names its identifier as `iid`. An interface
// that extends another one (besides IUnknown) names it as `BaseInterface`, so that a
// query for the base identifier finds it too.
class IUnknown {
public:
    static constexpr Guid iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Owning pointer to an interface: holds one reference, releases it when it goes.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes a reference of its own (AddRef).
    Ptr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    Ptr(const Ptr& o) : Ptr(o.m_p) {}
    Ptr(Ptr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    ~Ptr() { reset(); }

    Ptr& operator=(const Ptr& o) { Ptr(o).swap(*this); return *this; }
    Ptr& operator=(Ptr&& o) noexcept { Ptr(std::move(o)).swap(*this); return *this; }
    Ptr& operator=(std::nullptr_t) { reset(); return *this; }

    // Takes over a reference the caller already owns (no AddRef), e.g. from `new`
    // of a reference-counted object that starts at one.
    static Ptr adopt(T* p) { Ptr r; r.m_p = p; return r; }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    void reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    // Gives up the reference to the caller.
    T* detach() { return std::exchange(m_p, nullptr); }
    void swap(Ptr& o) noexcept { std::swap(m_p, o.m_p); }

    // For out parameters (`T**` and `void**`): drops the current reference first.
    T** put() { reset(); return &m_p; }
    void** putVoid() { reset(); return reinterpret_cast<void**>(&m_p); }

    // QueryInterface for U; null when the object does not have it.
    template <class U>
    Ptr<U> query() const
    {
        Ptr<U> r;
        if (m_p)
            m_p->QueryInterface(U::iid, r.putVoid());
        return r;
    }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const Ptr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// Live objects of Object<> and server locks in this library, for DllCanUnloadNow.
long liveObjectCount();
void lockModule(bool lock);
// S_OK when no object is alive and no lock held, else S_FALSE.
HRESULT canUnloadNow();

namespace detail {
void countObject(int delta);

template <class I>
bool interfaceMatches(const Guid& iid)
{
    if (iid == I::iid)
        return true;
    if constexpr (requires { typename I::BaseInterface; })
        return interfaceMatches<typename I::BaseInterface>(iid);
    else
        return false;
}
} // namespace detail

// Reference counting and QueryInterface for a class that implements the listed interfaces:
//   class Thing : public com::Object<IDispatch, IConnectionPointContainer> { ... };
// Objects start with a count of one: hold them with Ptr<...>::adopt(new Thing) or
// com::make<Thing>(...). A class can answer further identifiers by overriding
// findInterface and calling the base for the rest.
template <class First, class... Rest>
class Object : public First, public Rest... {
public:
    Object() { detail::countObject(1); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = findInterface(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    std::uint32_t refCount() const { return m_refs; }
    // The IUnknown of this object (the one QueryInterface(IUnknown) gives), for passing
    // an object that implements several interfaces where an IUnknown* is wanted.
    IUnknown* unknown() { return static_cast<First*>(this); }

protected:
    ~Object() override { detail::countObject(-1); }

    // The pointer for iid without a reference added, or null.
    virtual void* findInterface(const Guid& iid)
    {
        if (iid == IUnknown::iid)
            return static_cast<IUnknown*>(static_cast<First*>(this));
        void* found = matchOne<First>(iid);
        ((found = found ? found : matchOne<Rest>(iid)), ...);
        return found;
    }

private:
    template <class I>
    void* matchOne(const Guid& iid)
    {
        return detail::interfaceMatches<I>(iid) ? static_cast<I*>(this) : nullptr;
    }

    std::atomic<std::uint32_t> m_refs{1};
};

// Creates a reference-counted object and holds it.
template <class T, class... Args>
Ptr<T> make(Args&&... args)
{
    return Ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

// QueryInterface into a Ptr of another interface; E_POINTER for a null source.
template <class U, class T>
HRESULT query(T* from, Ptr<U>* out)
{
    if (!from || !out)
        return E_POINTER;
    return from->QueryInterface(U::iid, out->putVoid());
}

} // namespace com
