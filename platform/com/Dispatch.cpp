#include "platform/com/Dispatch.h"

namespace com::detail {

namespace {
template <class V>
HRESULT convertTo(const Variant& v, VarType t, V (Variant::*get)(bool*) const, V* out)
{
    Variant c;
    const HRESULT hr = v.convert(t, &c);
    if (succeeded(hr))
        *out = (c.*get)(nullptr);
    return hr;
}
} // namespace

HRESULT fromVariant(const Variant& v, std::int16_t* out) { return convertTo(v, VarType::I2, &Variant::toInt16, out); }
HRESULT fromVariant(const Variant& v, std::int32_t* out) { return convertTo(v, VarType::I4, &Variant::toInt32, out); }
HRESULT fromVariant(const Variant& v, double* out) { return convertTo(v, VarType::R8, &Variant::toDouble, out); }
HRESULT fromVariant(const Variant& v, bool* out) { return convertTo(v, VarType::Bool, &Variant::toBool, out); }
HRESULT fromVariant(const Variant& v, QString* out) { return convertTo(v, VarType::Text, &Variant::toString, out); }
HRESULT fromVariant(const Variant& v, Ptr<IDispatch>* out) { return convertTo(v, VarType::Dispatch, &Variant::toDispatch, out); }
HRESULT fromVariant(const Variant& v, Ptr<IUnknown>* out) { return convertTo(v, VarType::Unknown, &Variant::toUnknown, out); }

HRESULT fromVariant(const Variant& v, Variant* out)
{
    *out = v;
    return S_OK;
}

} // namespace com::detail
