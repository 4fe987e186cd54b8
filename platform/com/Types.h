#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace com {

// Result codes: negative means failure. The values are the customary ones, so that
// a code reported in a message can be looked up by anyone who knows them.
using HRESULT = std::int32_t;
using DISPID = std::int32_t;

constexpr HRESULT hresult(std::uint32_t code) { return static_cast<HRESULT>(code); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
inline constexpr HRESULT E_POINTER = hresult(0x80004003);
inline constexpr HRESULT E_FAIL = hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
inline constexpr HRESULT REGDB_E_WRITEREGDB = hresult(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = hresult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = hresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = hresult(0x800401F9);
inline constexpr HRESULT SELFREG_E_TYPELIB = hresult(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = hresult(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = hresult(0x80040202);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006);
inline constexpr HRESULT DISP_E_BADVARTYPE = hresult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
inline constexpr HRESULT CTL_E_SETNOTSUPPORTED = hresult(0x800A017F); // read-only property
inline constexpr HRESULT CTL_E_GETNOTSUPPORTED = hresult(0x800A018A); // write-only property

constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }

// "REGDB_E_CLASSNOTREG (0x80040154)"; unknown codes as hex only.
QString hresultText(HRESULT hr);

// The text of the last failure this thread saw in this library (creation, registration,
// late-bound calls). Set together with the failing result code, so that callers can
// show why something failed; cleared by nothing but the next failure.
QString lastErrorText();
void setLastErrorText(const QString& text);
// Sets the text and returns hr, for "return fail(E_X, "...")".
HRESULT fail(HRESULT hr, const QString& text);

// A 128-bit class or interface identifier, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    constexpr bool isNull() const
    {
        return data1 == 0 && data2 == 0 && data3 == 0 && data4 == std::array<std::uint8_t, 8>{};
    }
    friend constexpr bool operator==(const Guid&, const Guid&) = default;

    // Accepts the text with or without braces, in any letter case. Returns false
    // (and leaves *out alone) for anything else.
    static bool parse(QStringView text, Guid* out);
    // The null Guid when the text is not a Guid.
    static Guid fromString(QStringView text);
    // Upper case, with braces.
    QString toString() const;
};

inline size_t qHash(const Guid& g, size_t seed = 0)
{
    return qHashMulti(seed, g.data1, g.data2, g.data3,
                      QByteArrayView(reinterpret_cast<const char*>(g.data4.data()), 8));
}

} // namespace com
