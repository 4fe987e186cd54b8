#include "platform/com/Types.h"

#include <QUuid>

namespace com {

namespace {
thread_local QString t_lastError;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
} // namespace

QString hresultText(HRESULT hr)
{
    static const struct {
        HRESULT code;
        const char* name;
    } names[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_POINTER, "E_POINTER"},
        {E_FAIL, "E_FAIL"},
        {E_UNEXPECTED, "E_UNEXPECTED"},
        {E_ACCESSDENIED, "E_ACCESSDENIED"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
        {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
        {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB"},
        {SELFREG_E_CLASS, "SELFREG_E_CLASS"},
        {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
        {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
        {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
        {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
        {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
        {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
        {CTL_E_SETNOTSUPPORTED, "CTL_E_SETNOTSUPPORTED"},
        {CTL_E_GETNOTSUPPORTED, "CTL_E_GETNOTSUPPORTED"},
    };
    const QString hex =
        QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(hr), 16).rightJustified(8, u'0').toUpper();
    for (const auto& n : names)
        if (n.code == hr) // SELFREG_E_TYPELIB and CONNECT_E_NOCONNECTION share a value: the first wins
            return QStringLiteral("%1 (%2)").arg(QLatin1String(n.name), hex);
    return hex;
}

QString lastErrorText() { return t_lastError; }

void setLastErrorText(const QString& text) { t_lastError = text; }

HRESULT fail(HRESULT hr, const QString& text)
{
    t_lastError = text;
    return hr;
}

bool Guid::parse(QStringView text, Guid* out)
{
    QStringView t = text.trimmed();
    if (t.startsWith(u'{') != t.endsWith(u'}'))
        return false;
    if (t.startsWith(u'{'))
        t = t.mid(1, t.size() - 2);
    // Exactly 8-4-4-4-12 hex digits.
    static constexpr int groups[] = {8, 4, 4, 4, 12};
    if (t.size() != 36)
        return false;
    qsizetype pos = 0;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < groups[g]; ++i, ++pos)
            if (!isHexDigit(t[pos]))
                return false;
        if (g < 4 && t[pos++] != u'-')
            return false;
    }
    const QUuid u(u'{' + t.toString() + u'}');
    Guid g;
    g.data1 = u.data1;
    g.data2 = u.data2;
    g.data3 = u.data3;
    for (int i = 0; i < 8; ++i)
        g.data4[i] = u.data4[i];
    *out = g;
    return true;
}

Guid Guid::fromString(QStringView text)
{
    Guid g;
    parse(text, &g);
    return g;
}

QString Guid::toString() const
{
    QString s = QStringLiteral("{%1-%2-%3-").arg(data1, 8, 16, QLatin1Char('0')).arg(data2, 4, 16, QLatin1Char('0')).arg(data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += u'-';
        s += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
    }
    s += u'}';
    return s.toUpper();
}

} // namespace com
