#pragma once

#include "platform/com/Variant.h"

#include <QHash>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace com {

namespace detail {

HRESULT fromVariant(const Variant& v, std::int16_t* out);
HRESULT fromVariant(const Variant& v, std::int32_t* out);
HRESULT fromVariant(const Variant& v, double* out);
HRESULT fromVariant(const Variant& v, bool* out);
HRESULT fromVariant(const Variant& v, QString* out);
HRESULT fromVariant(const Variant& v, Variant* out);
HRESULT fromVariant(const Variant& v, Ptr<IDispatch>* out);
HRESULT fromVariant(const Variant& v, Ptr<IUnknown>* out);

inline Variant toVariant(const Variant& v) { return v; }
template <class V>
Variant toVariant(const V& v) { return Variant(v); }
template <class X>
Variant toVariant(const Ptr<X>& p)
{
    if constexpr (std::is_convertible_v<X*, IDispatch*>)
        return Variant(static_cast<IDispatch*>(p.get()));
    else
        return Variant(static_cast<IUnknown*>(p.get()));
}

// One parameter of a member function: converted from its argument before the call; a
// pointer parameter is by reference and is written back to its argument after the call.
template <class P>
struct Param {
    static constexpr bool byRef = std::is_pointer_v<P>;
    using Value = std::remove_cvref_t<std::remove_pointer_t<P>>;
    Value value{};

    HRESULT load(const Variant& a) { return fromVariant(byRef ? a.value() : a, &value); }
    P get()
    {
        if constexpr (byRef)
            return &value;
        else
            return static_cast<P>(value);
    }
    void store(const Variant& a)
    {
        if constexpr (byRef)
            if (Variant* t = a.refTarget())
                t->assign(toVariant(value));
    }
};

template <class R, class... P, class F, std::size_t... I>
HRESULT callWith(F&& f, const std::vector<Variant>& args, Variant* result, std::index_sequence<I...>)
{
    if (args.size() != sizeof...(P))
        return DISP_E_BADPARAMCOUNT;
    std::tuple<Param<P>...> params;
    HRESULT hr = S_OK;
    ((succeeded(hr) ? void(hr = std::get<I>(params).load(args[I])) : void()), ...);
    if (failed(hr))
        return hr;
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(params).get()...);
        if (result)
            *result = Variant();
    } else {
        auto r = f(std::get<I>(params).get()...);
        if (result)
            *result = toVariant(r);
    }
    (std::get<I>(params).store(args[I]), ...);
    return S_OK;
}

} // namespace detail

// The members of a dispatch interface: names (matched without regard to case) to dispatch
// ids to bodies. A body is a member function of the class, whose parameters and result are
// converted from and to Variants (a pointer parameter is passed by reference), or an
// Invoker for anything else. Build it once, e.g. in a function-local static:
//
//   static const com::DispatchTable<Thing> table = com::DispatchTable<Thing>()
//       .method(14, "BrantCall", &Thing::BrantCall)
//       .property(3, "ModelPath", &Thing::modelPath)                      // read-only
//       .property(2, "BrantResult", &Thing::brantResult, &Thing::setBrantResult);
template <class T>
class DispatchTable {
public:
    using Invoker = std::function<HRESULT(T& self, const std::vector<Variant>& args, Variant* result)>;

    struct Member {
        DISPID id = DISPID_UNKNOWN;
        QString name;
        Invoker method; // set for a method
        Invoker get;    // set for a readable property
        Invoker put;    // set for a writable property
    };

    template <class Fn>
    DispatchTable& method(DISPID id, const QString& name, Fn fn)
    {
        return add(Member{id, name, invoker(std::move(fn)), {}, {}});
    }
    // A read-only property: a put is refused with CTL_E_SETNOTSUPPORTED.
    template <class Get>
    DispatchTable& property(DISPID id, const QString& name, Get get)
    {
        return add(Member{id, name, {}, invoker(std::move(get)), {}});
    }
    // The setter takes the new value as its (last) parameter.
    template <class Get, class Put>
    DispatchTable& property(DISPID id, const QString& name, Get get, Put put)
    {
        return add(Member{id, name, {}, invoker(std::move(get)), invoker(std::move(put))});
    }

    HRESULT idOfName(const QString& name, DISPID* id) const
    {
        if (!id)
            return E_POINTER;
        const Member* m = member(name);
        if (!m) {
            *id = DISPID_UNKNOWN;
            return fail(DISP_E_UNKNOWNNAME, QStringLiteral("The object has no member \"%1\"").arg(name));
        }
        *id = m->id;
        return S_OK;
    }

    // The object's Invoke: picks the body by kind (Method | PropertyGet calls a method or
    // reads a property; PropertyPut writes one) and catches exceptions as DISP_E_EXCEPTION.
    HRESULT invoke(T& self, DISPID id, int kind, const std::vector<Variant>& args, Variant* result) const
    {
        const Member* m = member(id);
        if (!m)
            return fail(DISP_E_MEMBERNOTFOUND, QStringLiteral("The object has no member with dispatch id %1").arg(id));
        const Invoker* body = nullptr;
        if (kind & PropertyPut) {
            if (!m->put)
                return m->get ? fail(CTL_E_SETNOTSUPPORTED, QStringLiteral("Property \"%1\" is read-only").arg(m->name))
                              : fail(DISP_E_MEMBERNOTFOUND, QStringLiteral("\"%1\" is not a property").arg(m->name));
            body = &m->put;
        } else if ((kind & Method) && m->method) {
            body = &m->method;
        } else if ((kind & PropertyGet) && m->get) {
            body = &m->get;
        } else if ((kind & PropertyGet) && m->method) {
            body = &m->method;
        } else {
            return fail(m->get ? DISP_E_MEMBERNOTFOUND : CTL_E_GETNOTSUPPORTED,
                        QStringLiteral("\"%1\" cannot be called this way").arg(m->name));
        }
        try {
            const HRESULT hr = (*body)(self, args, result);
            if (hr == DISP_E_BADPARAMCOUNT)
                return fail(hr, QStringLiteral("\"%1\" does not take %2 argument(s)").arg(m->name).arg(args.size()));
            if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW)
                return fail(hr, QStringLiteral("An argument of \"%1\" has the wrong type or does not fit").arg(m->name));
            return hr;
        } catch (const std::exception& e) {
            return fail(DISP_E_EXCEPTION, QStringLiteral("\"%1\" failed: %2").arg(m->name, QString::fromLocal8Bit(e.what())));
        }
    }

    const Member* member(DISPID id) const
    {
        const auto it = m_byId.constFind(id);
        return it == m_byId.cend() ? nullptr : &m_members[*it];
    }
    const Member* member(const QString& name) const
    {
        const auto it = m_byName.constFind(name.toCaseFolded());
        return it == m_byName.cend() ? nullptr : &m_members[*it];
    }
    const std::vector<Member>& members() const { return m_members; }

private:
    DispatchTable& add(Member m)
    {
        m_byId.insert(m.id, m_members.size());
        m_byName.insert(m.name.toCaseFolded(), m_members.size());
        m_members.push_back(std::move(m));
        return *this;
    }

    template <class Fn>
    static Invoker invoker(Fn fn)
    {
        if constexpr (std::is_member_function_pointer_v<Fn>)
            return adapt(fn);
        else
            return Invoker(std::move(fn));
    }

    template <class R, class C, class... P>
    static Invoker adapt(R (C::*fn)(P...))
    {
        return [fn](T& self, const std::vector<Variant>& args, Variant* result) {
            return detail::callWith<R, P...>([&](auto&&... a) { return (self.*fn)(std::forward<decltype(a)>(a)...); },
                                             args, result, std::index_sequence_for<P...>{});
        };
    }
    template <class R, class C, class... P>
    static Invoker adapt(R (C::*fn)(P...) const)
    {
        return [fn](T& self, const std::vector<Variant>& args, Variant* result) {
            return detail::callWith<R, P...>([&](auto&&... a) { return (self.*fn)(std::forward<decltype(a)>(a)...); },
                                             args, result, std::index_sequence_for<P...>{});
        };
    }

    std::vector<Member> m_members;
    QHash<DISPID, std::size_t> m_byId;
    QHash<QString, std::size_t> m_byName;
};

// IDispatch (or an interface derived from it, given as Primary) answered from the class's
// table, which Derived provides as `static const com::DispatchTable<Derived>& dispatchTable();`.
// Extra lists further interfaces the object implements itself.
template <class Derived, class Primary = IDispatch, class... Extra>
class DispatchObject : public Object<Primary, Extra...> {
    static_assert(std::is_base_of_v<IDispatch, Primary>);

public:
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override
    {
        return Derived::dispatchTable().idOfName(name, id);
    }
    HRESULT Invoke(DISPID id, int kind, const std::vector<Variant>& args, Variant* result) override
    {
        return Derived::dispatchTable().invoke(static_cast<Derived&>(*this), id, kind, args, result);
    }
};

} // namespace com
