#include "platform/com/Variant.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace com {

namespace {

// The object's default value (dispatch id 0), as a late-bound caller reads it.
HRESULT defaultValueOf(IDispatch* d, Variant* out)
{
    if (!d)
        return DISP_E_TYPEMISMATCH;
    const HRESULT hr = d->Invoke(DISPID_VALUE, PropertyGet, {}, out);
    return failed(hr) ? DISP_E_TYPEMISMATCH : hr;
}

} // namespace

HRESULT Variant::numberOf(const Variant& v, double* d)
{
    switch (v.m_type) {
    case VarType::Empty:
        *d = 0;
        return S_OK;
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool:
        *d = v.m_int;
        return S_OK;
    case VarType::R8:
        *d = v.m_double;
        return S_OK;
    case VarType::Text: {
        const QString t = v.m_text.trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t.compare(u"False", Qt::CaseInsensitive) == 0) {
            *d = t.size() == 4 ? -1 : 0;
            return S_OK;
        }
        bool ok = false;
        *d = t.toDouble(&ok);
        return ok && std::isfinite(*d) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    case VarType::Dispatch:
    case VarType::Unknown: {
        Variant inner;
        const HRESULT hr = defaultValueOf(v.toDispatch().get(), &inner);
        return failed(hr) ? hr : numberOf(inner.value(), d);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

namespace {

template <class Int>
HRESULT wholeNumber(double d, Int* out)
{
    // Half to the even neighbour, as every rounding of the program does.
    const double r = std::nearbyint(d);
    if (!(r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max()))
        return DISP_E_OVERFLOW;
    *out = static_cast<Int>(r);
    return S_OK;
}

QString textOfNumber(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

} // namespace

Variant::Variant(IDispatch* v) : m_type(VarType::Dispatch), m_dispatch(v) {}

Variant::Variant(IUnknown* v) : m_type(VarType::Unknown), m_unknown(v) {}

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::byRef(Variant* target)
{
    Variant v;
    v.m_type = VarType::ByRef;
    v.m_ref = target;
    return v;
}

const Variant& Variant::value() const
{
    const Variant* v = this;
    while (v->m_type == VarType::ByRef && v->m_ref)
        v = v->m_ref;
    return *v;
}

HRESULT Variant::convert(VarType to, Variant* out) const
{
    const Variant& v = value();
    if (v.m_type == VarType::ByRef) // a reference to nothing
        return DISP_E_TYPEMISMATCH;
    if (v.m_type == to) {
        *out = v;
        return S_OK;
    }
    double d = 0;
    HRESULT hr = S_OK;
    switch (to) {
    case VarType::Empty:
        *out = Variant();
        return S_OK;
    case VarType::Null:
    case VarType::ByRef:
        return DISP_E_TYPEMISMATCH;
    case VarType::I2: {
        std::int16_t n = 0;
        if (succeeded(hr = numberOf(v, &d)) && succeeded(hr = wholeNumber(d, &n)))
            *out = Variant(n);
        return hr;
    }
    case VarType::I4: {
        std::int32_t n = 0;
        if (succeeded(hr = numberOf(v, &d)) && succeeded(hr = wholeNumber(d, &n)))
            *out = Variant(n);
        return hr;
    }
    case VarType::R8:
        if (succeeded(hr = numberOf(v, &d)))
            *out = Variant(d);
        return hr;
    case VarType::Bool:
        if (succeeded(hr = numberOf(v, &d)))
            *out = Variant(d != 0);
        return hr;
    case VarType::Text:
        switch (v.m_type) {
        case VarType::Empty:
            *out = Variant(QString());
            return S_OK;
        case VarType::I2:
        case VarType::I4:
            *out = Variant(QString::number(v.m_int));
            return S_OK;
        case VarType::R8:
            *out = Variant(textOfNumber(v.m_double));
            return S_OK;
        case VarType::Bool:
            *out = Variant(QString::fromLatin1(v.m_int ? "True" : "False"));
            return S_OK;
        case VarType::Dispatch:
        case VarType::Unknown: {
            Variant inner;
            if (failed(hr = defaultValueOf(v.toDispatch().get(), &inner)))
                return hr;
            return inner.convert(VarType::Text, out);
        }
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VarType::Dispatch:
        if (v.m_type == VarType::Unknown) {
            Ptr<IDispatch> p;
            if (!v.m_unknown || failed(query(v.m_unknown.get(), &p)))
                return DISP_E_TYPEMISMATCH;
            *out = Variant(p);
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VarType::Unknown:
        if (v.m_type == VarType::Dispatch) {
            Ptr<IUnknown> p;
            if (v.m_dispatch)
                query(v.m_dispatch.get(), &p);
            *out = Variant(p);
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    return DISP_E_TYPEMISMATCH;
}

template <class R, class F>
R Variant::convertedTo(VarType t, bool* ok, F pick) const
{
    Variant v;
    const bool good = succeeded(convert(t, &v));
    if (ok)
        *ok = good;
    return good ? pick(v) : R();
}

std::int16_t Variant::toInt16(bool* ok) const
{
    return convertedTo<std::int16_t>(VarType::I2, ok, [](const Variant& v) { return static_cast<std::int16_t>(v.m_int); });
}

std::int32_t Variant::toInt32(bool* ok) const
{
    return convertedTo<std::int32_t>(VarType::I4, ok, [](const Variant& v) { return v.m_int; });
}

double Variant::toDouble(bool* ok) const
{
    return convertedTo<double>(VarType::R8, ok, [](const Variant& v) { return v.m_double; });
}

bool Variant::toBool(bool* ok) const
{
    return convertedTo<bool>(VarType::Bool, ok, [](const Variant& v) { return v.m_int != 0; });
}

QString Variant::toString(bool* ok) const
{
    return convertedTo<QString>(VarType::Text, ok, [](const Variant& v) { return v.m_text; });
}

Ptr<IDispatch> Variant::toDispatch(bool* ok) const
{
    return convertedTo<Ptr<IDispatch>>(VarType::Dispatch, ok, [](const Variant& v) { return v.m_dispatch; });
}

Ptr<IUnknown> Variant::toUnknown(bool* ok) const
{
    return convertedTo<Ptr<IUnknown>>(VarType::Unknown, ok, [](const Variant& v) { return v.m_unknown; });
}

HRESULT Variant::assign(const Variant& v)
{
    if (m_type != VarType::ByRef) {
        *this = v.value();
        return S_OK;
    }
    Variant* target = m_ref;
    while (target && target->m_type == VarType::ByRef)
        target = target->m_ref;
    if (!target)
        return E_POINTER;
    if (target->m_type == VarType::Empty) {
        *target = v.value();
        return S_OK;
    }
    Variant converted;
    const HRESULT hr = v.convert(target->m_type, &converted);
    if (succeeded(hr))
        *target = converted;
    return hr;
}

QString Variant::describe() const
{
    const QString name = QString::fromLatin1(varTypeName(m_type));
    switch (m_type) {
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool:
        return name + u' ' + QString::number(m_int);
    case VarType::R8:
        return name + u' ' + textOfNumber(m_double);
    case VarType::Text:
        return name + QStringLiteral(" \"") + m_text + u'"';
    case VarType::ByRef:
        return m_ref ? name + QStringLiteral(" to ") + m_ref->describe() : name + QStringLiteral(" to nothing");
    default:
        return name;
    }
}

const char* varTypeName(VarType t)
{
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::I2: return "I2";
    case VarType::I4: return "I4";
    case VarType::R8: return "R8";
    case VarType::Bool: return "Bool";
    case VarType::Text: return "Text";
    case VarType::Dispatch: return "Dispatch";
    case VarType::Unknown: return "Unknown";
    case VarType::ByRef: return "ByRef";
    }
    return "?";
}

} // namespace com
