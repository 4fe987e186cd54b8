// The control's property page "General". It shows no editable property.
#pragma once

#include "platform/com/Unknown.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QString>

#include <vector>

namespace com {

class IPropertyPage : public IUnknown {
public:
    static constexpr Guid iid{0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetPageInfo(QString* title, QSize* size) = 0;
    virtual HRESULT SetObjects(const std::vector<Ptr<IUnknown>>& objects) = 0;
    // Creates the page's window inside parent.
    virtual HRESULT Activate(QWidget* parent, QWidget** page) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT IsPageDirty() = 0;
};

}  // namespace com

class CTesselMPropPage final : public com::Object<com::IPropertyPage> {
public:
    CTesselMPropPage();
    ~CTesselMPropPage() override;

    com::HRESULT GetPageInfo(QString* title, QSize* size) override;
    com::HRESULT SetObjects(const std::vector<com::Ptr<com::IUnknown>>& objects) override;
    com::HRESULT Activate(QWidget* parent, QWidget** page) override;
    com::HRESULT Deactivate() override;
    com::HRESULT Apply() override { return com::S_OK; }
    com::HRESULT IsPageDirty() override { return com::S_FALSE; }

    // Dialog 100, in dialog units.
    static constexpr int WidthDlu = 250;
    static constexpr int HeightDlu = 62;

private:
    std::vector<com::Ptr<com::IUnknown>> m_objects;
    QPointer<QWidget> m_page;  // its parent may delete it first
};
