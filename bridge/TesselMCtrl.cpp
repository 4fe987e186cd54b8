// The control object: its shared link, construction and destruction, its interfaces (the
// dispatch table, the custom interface, connection points, property pages) and its
// persistence. The members live by section in the TesselMCtrl*.cpp files beside it.
#include "bridge/TesselMCtrl.h"

#include <type_traits>

using namespace tesselm;

CEngineLink* EngineLink = nullptr;
std::recursive_mutex EngineLock;

namespace {

int liveControls = 0;

}  // namespace

// The custom interface: the same members, called directly; a failure gives a zero result.
class CTesselMCtrl::XEngineBridge final : public IEngineBridge {
public:
    explicit XEngineBridge(CTesselMCtrl* ctrl) : m_ctrl(ctrl) {}

    com::HRESULT QueryInterface(const com::Guid& iid, void** out) override { return m_ctrl->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return m_ctrl->AddRef(); }
    std::uint32_t Release() override { return m_ctrl->Release(); }

    std::int32_t ModelIsLoaded() override { return guard([&] { return m_ctrl->GetModelIsLoaded(); }); }
    std::int16_t Controls() override { return guard([&] { return m_ctrl->GetControls(); }); }
    std::int16_t Items() override { return guard([&] { return m_ctrl->GetItems(); }); }
    std::int16_t Windows() override { return guard([&] { return m_ctrl->GetWindows(); }); }
    std::int16_t CurrentWindowIndex() override { return guard([&] { return m_ctrl->GetCurrentWindowIndex(); }); }
    std::int16_t CurrentControlIndex() override { return guard([&] { return m_ctrl->GetCurrentControlIndex(); }); }
    std::int16_t CurrentItemIndex() override { return guard([&] { return m_ctrl->GetCurrentItemIndex(); }); }
    std::int16_t ControlViewPropCount() override { return guard([&] { return m_ctrl->GetControlViewPropCount(); }); }
    std::int32_t LoadModel(const char* path, std::int16_t modelType, std::int16_t* status) override
    {
        return guard([&] { return m_ctrl->LoadModel(path ? com::Variant(Wide(path)) : com::Variant(), modelType, status); });
    }
    std::int32_t LoadControl(std::int16_t i) override { return guard([&] { return m_ctrl->LoadControl(i); }); }
    std::int32_t LoadWindow(std::int16_t i) override { return guard([&] { return m_ctrl->LoadWindow(i); }); }
    std::int32_t SetItemValue(std::int16_t i, const char* v) override
    {
        return guard([&] { return m_ctrl->SetItemValue(i, Wide(v ? v : "")); });
    }
    BridgeString GetControlProperty(const char* name) override
    {
        if (!m_ctrl->CurrentControl())
            return nullptr;
        return text([&] { return m_ctrl->GetControlProperty(Wide(name ? name : "")); });
    }
    BridgeString GetItemProperty(const char* name) override
    {
        if (!m_ctrl->CurrentItem())
            return nullptr;
        return text([&] { return m_ctrl->GetItemProperty(Wide(name ? name : "")); });
    }
    std::int32_t LoadItem(std::int16_t i) override { return guard([&] { return m_ctrl->LoadItem(i); }); }
    std::int32_t SelectItem(std::int16_t w, std::int16_t c, std::int16_t i) override
    {
        return guard([&] { return m_ctrl->SelectItemWithQty(w, c, i, 1); });
    }
    std::int32_t DoesControlHaveConflict(std::int16_t w, std::int16_t c) override
    {
        return guard([&] { return m_ctrl->DoesControlHaveConflict(w, c); });
    }
    std::int32_t DoesWindowHaveConflict(std::int16_t w) override
    {
        return guard([&] { return m_ctrl->DoesWindowHaveConflict(w); });
    }
    std::int32_t GetControlHasChanged(std::int16_t w, std::int16_t c) override
    {
        return guard([&] { return m_ctrl->GetControlHasChanged(w, c); });
    }
    std::int16_t XTwipsToPixels(std::int16_t t) override { return guard([&] { return m_ctrl->XTwipsToPixels(t); }); }
    std::int16_t YTwipsToPixels(std::int16_t t) override { return guard([&] { return m_ctrl->YTwipsToPixels(t); }); }
    BridgeString GetControlViewPropName(std::int16_t i) override
    {
        if (!m_ctrl->CurrentControl())
            return nullptr;
        return text([&] { return m_ctrl->GetControlViewPropName(i); });
    }
    std::int32_t GetWindowControlIndex(const char* id, std::int16_t* w, std::int16_t* c) override
    {
        if (!id)
            return 0;
        return guard([&] { return m_ctrl->GetWindowControlIndex(Wide(id), w, c); });
    }
    BridgeString GetWindowProperty(const char* name) override
    {
        if (!m_ctrl->CurrentWindow())
            return nullptr;
        return text([&] { return m_ctrl->GetWindowProperty(Wide(name ? name : "")); });
    }
    std::int32_t SelectItemWithQty(std::int16_t w, std::int16_t c, std::int16_t i, std::int16_t q) override
    {
        return guard([&] { return m_ctrl->SelectItemWithQty(w, c, i, q); });
    }
    BridgeString GetControlDisplayText() override
    {
        if (!m_ctrl->CurrentControl())
            return nullptr;
        return text([&] { return m_ctrl->GetControlDisplayText(); });
    }

private:
    template <class F>
    static auto guard(F f) -> std::conditional_t<std::is_same_v<decltype(f()), bool>, std::int32_t, decltype(f())>
    {
        try {
            if constexpr (std::is_same_v<decltype(f()), bool>)
                return f() ? 1 : 0;
            else
                return f();
        } catch (const std::exception&) {
            return 0;
        }
    }
    template <class F>
    static BridgeString text(F f)
    {
        try {
            return BridgeAllocString(Ansi(f()).c_str());
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    CTesselMCtrl* m_ctrl;
};

CTesselMCtrl::CTesselMCtrl()
{
    InitEvents(DIID__DTesselMEvents);
    if (!EngineLink)
        EngineLink = new CEngineLink;
    ++liveControls;
    m_WinsockLoaded = false;
    m_SocketMode = false;
    m_Connected = false;
    ClearModel();
    m_xEngineBridge = std::make_unique<XEngineBridge>(this);
}

CTesselMCtrl::~CTesselMCtrl()
{
    if (m_Connected)
        BrantDisconnect();
    // Nothing is left to report while the control goes.
    m_LastReply.clear();
    m_CurrentWindow = nullptr;
    m_CurrentControl = nullptr;
    m_CurrentItem = nullptr;
    m_WindowList.clear();
    m_RetiredWindows.clear();
    m_Conflicts.clear();
    // The shared link lives while any control does; its deletion disconnects the engine.
    if (--liveControls == 0) {
        delete EngineLink;
        EngineLink = nullptr;
    }
}

const com::DispatchTable<CTesselMCtrl>& CTesselMCtrl::dispatchTable()
{
    using C = CTesselMCtrl;
    static const com::DispatchTable<C> table =
        com::DispatchTable<C>()
            .property(DISPID_HWND, "hWnd", &C::GetHwnd)
            .property(DISPID_ENABLED, "Enabled", &C::GetEnabled, &C::SetEnabled)
            .property(dispid_ModelName, "_ModelName", &C::GetModelName)
            .property(dispidModelIsLoaded, "ModelIsLoaded", &C::GetModelIsLoaded)
            .property(dispidBrantResult, "BrantResult", &C::GetBrantResult, &C::SetBrantResult)
            .property(dispidModelPath, "ModelPath", &C::GetModelPath)
            .property(dispidModelName, "ModelName", &C::GetModelName)
            .property(dispidControls, "Controls", &C::GetControls)
            .property(dispidItems, "Items", &C::GetItems)
            .property(dispidWindows, "Windows", &C::GetWindows)
            .property(dispidCurrentWindowIndex, "CurrentWindowIndex", &C::GetCurrentWindowIndex)
            .property(dispidCurrentControlIndex, "CurrentControlIndex", &C::GetCurrentControlIndex)
            .property(dispidCurrentItemIndex, "CurrentItemIndex", &C::GetCurrentItemIndex)
            .property(dispidControlViewPropCount, "ControlViewPropCount", &C::GetControlViewPropCount)
            .property(dispidIUnknown, "IUnknown", &C::GetIUnknown)
            .property(dispidIDispatch, "IDispatch", &C::GetIDispatch)
            .method(DISPID_REFRESH, "Refresh", &C::Refresh)
            .method(dispidBrantCall, "BrantCall", &C::BrantCall)
            .method(dispidBrantConnect, "BrantConnect", &C::BrantConnect)
            .method(dispidBrantDisconnect, "BrantDisconnect", &C::BrantDisconnect)
            .method(dispidLoadModel, "LoadModel", &C::LoadModel)
            .method(dispidLoadControl, "LoadControl", &C::LoadControl)
            .method(dispidLoadWindow, "LoadWindow", &C::LoadWindow)
            .method(dispidSetItemValue, "SetItemValue", &C::SetItemValue)
            .method(dispidUnloadModel, "UnloadModel", &C::UnloadModel)
            .method(dispidGetModelProperty, "GetModelProperty", &C::GetModelProperty)
            .method(dispidGetWindowProperty, "GetWindowProperty", &C::GetWindowProperty)
            .method(dispidGetControlProperty, "GetControlProperty", &C::GetControlProperty)
            .method(dispidGetItemProperty, "GetItemProperty", &C::GetItemProperty)
            .method(dispidLoadItem, "LoadItem", &C::LoadItem)
            .method(dispidSelectItem, "SelectItem", &C::SelectItem)
            .method(dispidDoesControlHaveConflict, "DoesControlHaveConflict", &C::DoesControlHaveConflict)
            .method(dispidGetControlWithConflict, "GetControlWithConflict", &C::GetControlWithConflict)
            .method(dispidDoesWindowHaveConflict, "DoesWindowHaveConflict", &C::DoesWindowHaveConflict)
            .method(dispidGetControlHasChanged, "GetControlHasChanged", &C::GetControlHasChanged)
            .method(dispidXTwipsToPixels, "XTwipsToPixels", &C::XTwipsToPixels)
            .method(dispidYTwipsToPixels, "YTwipsToPixels", &C::YTwipsToPixels)
            .method(dispidGetControlViewPropName, "GetControlViewPropName", &C::GetControlViewPropName)
            .method(dispidResetModel, "ResetModel", &C::ResetModel)
            .method(dispidGetWindowControlIndex, "GetWindowControlIndex", &C::GetWindowControlIndex)
            .method(dispidSelectItemWithQty, "SelectItemWithQty", &C::SelectItemWithQty)
            .method(dispidSetInetServer, "SetInetServer", &C::SetInetServer)
            .method(dispidGetControlDisplayText, "GetControlDisplayText", &C::GetControlDisplayText)
            .method(dispidSetRelevantItemProperties, "SetRelevantItemProperties", &C::SetRelevantItemProperties)
            .method(dispidGetViewItemsByIndex, "GetViewItemsByIndex", &C::GetViewItemsByIndex)
            .method(dispidGetViewItemCount, "GetViewItemCount", &C::GetViewItemCount)
            .method(dispidGetFilename, "GetFilename", &C::GetFilename)
            .method(DISPID_ABOUTBOX, "AboutBox", &C::AboutBox);
    return table;
}

void* CTesselMCtrl::findInterface(const com::Guid& iid)
{
    if (iid == DIID__DTesselM)
        return static_cast<com::IDispatch*>(this);
    if (iid == IID_IEngineBridge)
        return static_cast<IEngineBridge*>(m_xEngineBridge.get());
    return DispatchObject::findInterface(iid);
}

com::HRESULT CTesselMCtrl::FindConnectionPoint(const com::Guid& eventIid, com::IConnectionPoint** out)
{
    return ConnectionPoints().find(eventIid, out);
}

com::HRESULT CTesselMCtrl::GetPages(std::vector<com::Guid>* pages)
{
    if (!pages)
        return com::E_POINTER;
    *pages = {CLSID_TesselMPropPage};
    return com::S_OK;
}

// --- persistence ---

void CTesselMCtrl::DoPropExchange(CPropExchange& px)
{
    std::uint32_t version = PersistVersion;
    px.ExchangeVersion(version, PersistVersion);
    COleControl::DoPropExchange(px);
    QString name = Wide(m_ModelName);
    px.ExchangeString("ModelName", name, QString());
    if (px.IsLoading())
        m_ModelName = Ansi(name);
}

void CTesselMCtrl::OnResetState()
{
    COleControl::OnResetState();
    m_ModelName.clear();
    UnloadModel();
}
