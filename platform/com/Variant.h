#pragma once

#include "platform/com/Interfaces.h"

#include <QString>

#include <cstdint>

namespace com {

enum class VarType { Empty, Null, I2, I4, R8, Bool, Text, Dispatch, Unknown, ByRef };

// The values that cross a dispatch interface: empty, Null, 16- and 32-bit integers, double,
// Boolean (held as -1 / 0), text, an object, or a reference to another Variant (for
// parameters the callee writes). Copies share objects (reference counted).
class Variant {
public:
    Variant() = default;
    Variant(std::int16_t v) : m_type(VarType::I2), m_int(v) {}
    Variant(std::int32_t v) : m_type(VarType::I4), m_int(v) {}
    Variant(double v) : m_type(VarType::R8), m_double(v) {}
    Variant(bool v) : m_type(VarType::Bool), m_int(v ? -1 : 0) {}
    Variant(const QString& v) : m_type(VarType::Text), m_text(v) {}
    Variant(const char* v) : m_type(VarType::Text), m_text(QString::fromUtf8(v)) {}
    explicit Variant(IDispatch* v);
    explicit Variant(const Ptr<IDispatch>& v) : Variant(v.get()) {}
    explicit Variant(IUnknown* v);
    explicit Variant(const Ptr<IUnknown>& v) : Variant(v.get()) {}

    static Variant null();
    // A reference to target (which must outlive the call it is passed to).
    static Variant byRef(Variant* target);

    VarType type() const { return m_type; }
    // The type of the value itself, looking through a reference.
    VarType valueType() const { return value().m_type; }
    bool isByRef() const { return m_type == VarType::ByRef; }
    bool isEmpty() const { return valueType() == VarType::Empty; }
    bool isNull() const { return valueType() == VarType::Null; }
    Variant* refTarget() const { return m_ref; }
    // The value looked through a reference (itself when it is none).
    const Variant& value() const;

    // Conversions as late-bound callers expect them: numbers from and to text, Booleans
    // as -1/0 ("True"/"False" as text), a fraction rounded half to even into an integer,
    // empty as 0 / "" / false, an object by its default value. DISP_E_TYPEMISMATCH when
    // the value has no such meaning (Null, a text that is no number), DISP_E_OVERFLOW
    // when it does not fit.
    HRESULT convert(VarType to, Variant* out) const;
    std::int16_t toInt16(bool* ok = nullptr) const;
    std::int32_t toInt32(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    bool toBool(bool* ok = nullptr) const;
    QString toString(bool* ok = nullptr) const;
    Ptr<IDispatch> toDispatch(bool* ok = nullptr) const;
    Ptr<IUnknown> toUnknown(bool* ok = nullptr) const;

    // The raw 16-bit Boolean (-1 or 0) of a Bool value.
    std::int16_t boolValue() const { return static_cast<std::int16_t>(value().m_int); }

    // Stores v here; through a reference, into the target, converted to the target's
    // type when it has one (an empty target takes v as it is).
    HRESULT assign(const Variant& v);

    // For messages: the type and value, e.g. "I2 5", "Text \"abc\"".
    QString describe() const;

private:
    template <class R, class F>
    R convertedTo(VarType t, bool* ok, F pick) const;
    static HRESULT numberOf(const Variant& v, double* d);

    VarType m_type = VarType::Empty;
    std::int32_t m_int = 0;
    double m_double = 0;
    QString m_text;
    Ptr<IDispatch> m_dispatch;
    Ptr<IUnknown> m_unknown;
    Variant* m_ref = nullptr;
};

const char* varTypeName(VarType t);

} // namespace com
