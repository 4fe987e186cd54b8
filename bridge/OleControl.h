// What the control takes from its class framework: the stock properties, the
// persistent state with its modified flag, the event connection point, and the
// persistence and property-page interfaces a container uses.
#pragma once

#include "platform/com/ConnectionPoint.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

namespace com {

// Persistent properties as named values.
class IPropertyBag : public IUnknown {
public:
    static constexpr Guid iid{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    // E_INVALIDARG when the bag has no such value.
    virtual HRESULT Read(const QString& name, Variant* value) = 0;
    virtual HRESULT Write(const QString& name, const Variant& value) = 0;
};

class IPersistPropertyBag : public IUnknown {
public:
    static constexpr Guid iid{0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag) = 0;
    virtual HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) = 0;
    // S_OK when modified since the last save, S_FALSE otherwise.
    virtual HRESULT IsDirty() = 0;
};

class ISpecifyPropertyPages : public IUnknown {
public:
    static constexpr Guid iid{0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetPages(std::vector<Guid>* pages) = 0;
};

// A bag in memory, for containers that keep a control's properties.
class PropertyBagObject final : public Object<IPropertyBag> {
public:
    HRESULT Read(const QString& name, Variant* value) override;
    HRESULT Write(const QString& name, const Variant& value) override;
    const QMap<QString, Variant>& values() const { return m_values; }

private:
    QMap<QString, Variant> m_values;
};

}  // namespace com

// Loading or saving persistent properties, one named value at a time.
class CPropExchange {
public:
    CPropExchange(com::IPropertyBag* bag, bool loading) : m_bag(bag), m_loading(loading) {}
    bool IsLoading() const { return m_loading; }
    // The version the properties were saved under (major << 16 | minor); saving writes
    // the current one. Older versions are converted: what they hold is read as it is.
    bool ExchangeVersion(std::uint32_t& loadedVersion, std::uint32_t currentVersion);
    bool ExchangeString(const char* name, QString& value, const QString& defaultValue);
    bool ExchangeBool(const char* name, bool& value, bool defaultValue);

private:
    com::IPropertyBag* m_bag;
    bool m_loading;
};

class COleControl {
public:
    virtual ~COleControl() = default;

    // stock properties
    std::int32_t GetHwnd() const { return m_hWnd; }
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    // The framework's parts of persistence: the stock properties.
    virtual void DoPropExchange(CPropExchange& px);
    // Back to the default values of the persistent properties.
    virtual void OnResetState();
    virtual void OnDraw(QPainter& painter, const QRect& bounds, const QRect& invalid);

protected:
    COleControl() = default;
    // Declares the event interface; events fire synchronously to every sink.
    void InitEvents(const com::Guid& eventIid);
    void FireEvent(com::DISPID id, const std::vector<com::Variant>& args);
    com::ConnectionPoints& ConnectionPoints() { return m_points; }

    com::HRESULT PersistInitNew();
    com::HRESULT PersistLoad(com::IPropertyBag* bag);
    com::HRESULT PersistSave(com::IPropertyBag* bag, bool clearDirty);

private:
    com::Guid m_eventIid;
    com::ConnectionPoints m_points;
    std::int32_t m_hWnd = 0;  // invisible at run time: the control has no window of its own
    bool m_enabled = true;
    bool m_modified = false;
};
