#include "bridge/TesselMCtrl.h"

#include "bridge/AboutDlg.h"
#include "bridge/WinsockLib.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cstdlib>

using namespace tesselm;

CEngineLink* EngineLink = nullptr;
std::recursive_mutex EngineLock;

namespace {

int liveControls = 0;

bool sameWordNoCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The engine level: the first decimal digit of the reply's first line, else 0.
int engineLevel(const std::string& reply)
{
    const std::string first = CReplyLines(reply).GetLine(0);
    const auto digit = std::find_if(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); });
    return digit == first.end() ? 0 : *digit - '0';
}

struct PathParts {
    std::string drive, dir, name, ext;
};

// Both separators count; a drive is a letter and a colon in front.
PathParts splitPath(const std::string& path)
{
    PathParts p;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        p.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const std::size_t sep = rest.find_last_of("\\/");
    if (sep != std::string::npos) {
        p.dir = rest.substr(0, sep + 1);
        rest = rest.substr(sep + 1);
    }
    const std::size_t dot = rest.rfind('.');
    p.name = dot == std::string::npos ? rest : rest.substr(0, dot);
    p.ext = dot == std::string::npos ? std::string() : rest.substr(dot);
    return p;
}

int kindOfExtension(const std::string& ext)
{
    const std::string e = lower(ext);
    return e == ".xma" ? 1 : e == ".xmn" ? 2 : e == ".xmb" ? 4 : 0;
}

std::string patternsOf(std::int16_t kinds)
{
    std::string list;
    for (const auto& [bit, pattern] : {std::pair{2, "*.xmn"}, std::pair{1, "*.xma"}, std::pair{4, "*.xmb"}}) {
        if (kinds & bit)
            list += (list.empty() ? "" : ";") + std::string(pattern);
    }
    return list;
}

std::int16_t clamp16(long v)
{
    return std::int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX));
}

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

// --- the engine route and the reply state ---

std::string CTesselMCtrl::SendEngineCommand(const std::string& command, const std::string& arguments)
{
    bool whole = false;
    return SendEngineCommand(command, arguments, &whole);
}

std::string CTesselMCtrl::SendEngineCommand(const std::string& command, const std::string& arguments, bool* whole)
{
    // The blank is always there: a command without arguments ends in one.
    std::string reply = EngineLink ? EngineLink->Call(command + " " + arguments) : std::string();
    // Taken before the failure is reported: the handler of that event may send again.
    *whole = EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected && EngineLink->LastFailure().empty();
    ReportLinkFailure();
    return reply;
}

void CTesselMCtrl::ReportLinkFailure()
{
    if (!EngineLink || EngineLink->LastFailure().empty())
        return;
    std::int16_t enableDefault = -1;
    FireDoError(EngineLink->LastFailure().substr(0, CEngineOperation::MessageLength), enableDefault);
}

void CTesselMCtrl::ClearReplyState()
{
    m_LastReply.clear();
    m_BrantResult.clear();
}

QString CTesselMCtrl::GetBrantResult() const
{
    return Wide(m_BrantResult);
}

void CTesselMCtrl::SetBrantResult(const QString& result)
{
    m_LastReply = Ansi(result);
    m_BrantResult = CEngineLink::ToCrLf(m_LastReply);
    SetModifiedFlag();
}

void CTesselMCtrl::SetResultText(const std::string& text)
{
    SetBrantResult(Wide(text + "\nDone"));
}

// --- connection ---

bool CTesselMCtrl::SetInetServer(const com::Variant& serverAddress, const com::Variant& serverPort)
{
    // A port above 32767 may come as a negative 16-bit number or as a wider one.
    m_ServerPort = std::uint16_t(serverPort.toInt32());
    m_ServerAddress = serverAddress.isNull() || serverAddress.isEmpty() ? std::string() : Ansi(serverAddress.toString());
    return true;
}

bool CTesselMCtrl::BrantConnect()
{
    m_SocketMode = false;
    if (m_Connected)
        BrantDisconnect();
    bool ok = true;
    if (!m_ServerAddress.empty()) {
        if (!m_WinsockLoaded) {
            ok = LoadWinsock() == 0;
            m_WinsockLoaded = ok;
        }
        m_SocketMode = true;
    }
    if (ok)
        ok = EngineLink->Connect(m_ServerAddress, m_ServerPort);
    if (ok) {
        SetResultText("Connected");
        m_Connected = true;
        return true;
    }
    SetResultText("Error: Failed to connect");
    return false;
}

bool CTesselMCtrl::BrantDisconnect()
{
    bool ok = true;
    if (m_Connected)
        ok = EngineLink->Disconnect();
    if (ok) {
        SetResultText("Disconnected");
        m_Connected = false;
        return true;
    }
    SetResultText("Error: Failed to disconnect");
    return false;
}

bool CTesselMCtrl::BrantCall(const QString& command, const QString& arguments)
{
    CEngineOperation op("BrantCall", "Calling Brant", this);
    const std::string reply = SendEngineCommand(Ansi(command), Ansi(arguments));
    SetBrantResult(Wide(reply));
    CReplyLines lines(reply);
    op.HandleReplyLines(lines);
    return true;
}

void CTesselMCtrl::AboutBox()
{
    CTesselMAboutDlg dlg;
    dlg.exec();
}

// --- model loading ---

bool CTesselMCtrl::LoadModel(const com::Variant& pathArg, std::int16_t modelType, std::int16_t* iStatus)
{
    CEngineOperation op("LoadModel", "Loading model", this);
    const bool named = !(pathArg.isNull() || pathArg.isEmpty() || pathArg.toString().isEmpty());
    std::string path = named ? Ansi(pathArg.toString()) : std::string();
    std::int16_t status = 0;
    ClearModel();
    const std::uint32_t generation = m_ModelGeneration;
    std::int16_t count = 1;
    std::int16_t kinds = modelType;

    // A handler that unloaded or loaded a model meanwhile has the last word: this load
    // stops where it is and reports that it was called off.
    auto calledOff = [&] { return m_ModelGeneration != generation; };
    auto finish = [&] {
        if (status == 0 && calledOff())
            status = 3;
        if (status == 0) {
            if (kinds == -1)
                m_ModelIsLoaded = true;
            op.FireMilestone("Building model information", count);
            CReplyLines lines(SendEngineCommand("BEwinGet"));
            op.HandleReplyLines(lines);
            if (calledOff())
                status = 3;
            else if (!BuildWindows(lines))
                status = WindowListCutStatus;
        }
        if (iStatus)
            *iStatus = status;
        return status == 0;
    };

    for (;;) {
        if (kinds == -1)
            return finish();
        if (kinds != -2) {
            const int level = engineLevel(SendEngineCommand("optimizeGet streamout"));
            if (kinds == 0)
                kinds = std::int16_t(4 + (level >= 1 ? 1 : 0) + (level >= 2 ? 2 : 0));
            if (((kinds & 2) && level < 2) || ((kinds & 1) && level < 1)) {
                status = 4;
                return finish();
            }
        }
        if (!named) {
            platform::CommonDialog::FileRequest request;
            request.kind = platform::CommonDialog::FileKind::Open;
            request.title = QStringLiteral("Open Model");
            const QString patterns = Wide(patternsOf(kinds));
            request.filter = QStringLiteral("Tessel Models (%1)|%1||").arg(patterns);
            request.flags = platform::CommonDialog::HideReadOnly;
            const QString chosen = platform::CommonDialog::showOpen(request);
            if (chosen.isEmpty()) {
                status = 3;
                return finish();
            }
            path = Ansi(chosen);
        }
        status = 1;
        if (kinds == -2 || FileExists(path))
            break;
        // A path the caller named that does not exist ends the call; a chosen one asks again.
        if (named)
            return finish();
    }

    const PathParts parts = splitPath(path);
    m_ModelDir = parts.dir;
    m_ModelDrive = parts.drive;
    m_ModelPath = parts.drive + parts.dir;
    m_ModelFileName = parts.name + parts.ext;
    m_SystemScriptFolder = "./brantext/";
    m_UserScriptFolder = "./userext/";

    const int kind = kindOfExtension(parts.ext);
    if (kinds != -2 && (kinds & kind) == 0) {
        status = 5;
        return finish();
    }

    status = 0;
    op.FireMilestone("Clearing engine", 1);
    if (!m_SocketMode && !calledOff())
        op.HandleReply(SendEngineCommand("clear"));
    count = 2;
    auto loadStep = [&](const std::string& milestone, const std::string& command, const std::string& file) {
        if (calledOff())
            return;
        op.FireMilestone(milestone, count);
        if (calledOff())
            return;
        op.HandleReply(SendEngineCommand(command, file));
        if (count < INT16_MAX)
            ++count;
    };
    if (kind == 4 || kind == 1) {
        loadStep(parts.name, kind == 4 ? "oload" : "bload", path);
    } else if (kind == 2) {
        loadStep("common.brn", "load", m_SystemScriptFolder + "common.brn");
        loadStep("runtimeh.brn", "load", m_SystemScriptFolder + "runtimeh.brn");
        if (FileExists(m_UserScriptFolder + "rmacro.hdr"))
            loadStep("rmacro.hdr", "load", m_UserScriptFolder + "rmacro.hdr");
        loadStep(parts.name, "load", path);
        loadStep("runtime.brn", "load", m_SystemScriptFolder + "runtime.brn");
        loadStep("quote.brn", "load", m_SystemScriptFolder + "quote.brn");
        if (FileExists(m_UserScriptFolder + "rmacro.brn"))
            loadStep("rmacro.brn", "load", m_UserScriptFolder + "rmacro.brn");
    }
    if (calledOff())
        return finish();
    op.FireMilestone("Initializing for runtime", count);
    ++count;
    if (calledOff())
        return finish();
    SendEngineCommand("setCurrentModel", path);
    SendEngineCommand("BEruntimeInit streamout", m_ModelPath + "DATA/");
    if (calledOff())
        return finish();
    m_ModelIsLoaded = true;
    m_ModelName = m_ModelFileName;
    return finish();
}

bool CTesselMCtrl::UnloadModel()
{
    CEngineOperation op("UnloadModel", "Unloading model", this);
    if (EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected) {
        op.FireMilestone("Clearing engine", 1);
        SendEngineCommand("clear");
    }
    ClearModel();
    return true;
}

bool CTesselMCtrl::ResetModel()
{
    SendEngineCommand("BEreset", "reset.sel");
    std::int16_t status = 0;
    LoadModel(com::Variant(), -1, &status);
    return true;
}

void CTesselMCtrl::ClearModel()
{
    m_ModelIsLoaded = false;
    m_ModelDir.clear();
    m_ModelDrive.clear();
    m_ModelPath.clear();
    m_ModelFileName.clear();
    m_ModelName.clear();
    RetireWindows();
    ClearConflicts();
}

void CTesselMCtrl::RetireWindows()
{
    ++m_ModelGeneration;
    // Events raised while the records go find no current record pointing into them.
    m_CurrentWindow = nullptr;
    m_CurrentControl = nullptr;
    m_CurrentItem = nullptr;
    m_CurrentWindowIndex = m_CurrentControlIndex = m_CurrentItemIndex = -1;
    auto old = std::move(m_WindowList);
    m_WindowList.clear();
    m_WindowList.shrink_to_fit();
    if (m_YieldDepth > 0) {
        for (auto& w : old)
            m_RetiredWindows.push_back(std::move(w));
        return;
    }
    // Outside any event nothing further up the stack holds a record: all may go now.
    auto retired = std::move(m_RetiredWindows);
    m_RetiredWindows.clear();
    old.clear();
    retired.clear();
}

bool CTesselMCtrl::BuildWindows(CReplyLines& lines)
{
    RetireWindows();
    // A list without its closing line lost windows at its end, perhaps half a line: none is
    // taken from it. Unconnected, every reply is empty and there is nothing to be cut.
    if (EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected && !lines.HadClosingLine()) {
        std::int16_t enableDefault = -1;
        FireDoError(WindowListCut, enableDefault);
        return false;
    }
    const std::int32_t n = lines.GetDataLineCount();
    bool more = lines.MoveFirst();
    for (std::int32_t i = 0; i < n && more; ++i, more = lines.MoveNext()) {
        if (lines.GetField(1).rfind('y', 0) != 0 || m_WindowList.size() >= std::size_t(INT16_MAX))
            continue;
        auto w = std::make_unique<CEngineWindow>(lines.GetField(0).c_str(), lines.GetField(2).c_str(), this);
        w->SetPosition(std::int16_t(m_WindowList.size()));
        m_WindowList.push_back(std::move(w));
    }
    return true;
}

// --- navigation ---

std::int16_t CTesselMCtrl::GetControls()
{
    return m_CurrentWindow ? m_CurrentWindow->GetControlCount() : 0;
}

std::int16_t CTesselMCtrl::GetItems()
{
    return m_CurrentControl ? m_CurrentControl->GetItemCount() : 0;
}

std::int16_t CTesselMCtrl::GetControlViewPropCount()
{
    std::lock_guard lock(EngineLock);
    return m_CurrentControl ? m_CurrentControl->GetViewPropCount() : 0;
}

com::Ptr<com::IUnknown> CTesselMCtrl::GetIUnknown()
{
    return com::Ptr<com::IUnknown>(static_cast<com::IDispatch*>(this));
}

com::Ptr<com::IDispatch> CTesselMCtrl::GetIDispatch()
{
    return com::Ptr<com::IDispatch>(this);
}

bool CTesselMCtrl::LoadWindow(std::int16_t windowIndex)
{
    m_CurrentWindowIndex = -1;
    if (!m_ModelIsLoaded || windowIndex < 0 || windowIndex >= GetWindows())
        return false;
    m_CurrentWindowIndex = windowIndex;
    m_CurrentWindow = m_WindowList[std::size_t(windowIndex)].get();
    return true;
}

bool CTesselMCtrl::LoadControl(std::int16_t controlIndex)
{
    m_CurrentControlIndex = -1;
    if (!m_CurrentWindow)
        return false;
    const std::uint32_t generation = m_ModelGeneration;
    CEngineControl* c = m_CurrentWindow->GetControl(controlIndex);
    if (generation != m_ModelGeneration)
        return false;  // an event's handler took the model away while the control loaded
    m_CurrentControl = c;
    if (!c)
        return false;
    m_CurrentControlIndex = controlIndex;
    m_ControlNameIndex[c->GetName()] = {m_CurrentWindowIndex, controlIndex};
    return true;
}

bool CTesselMCtrl::LoadItem(std::int16_t itemIndex)
{
    std::lock_guard lock(EngineLock);
    m_CurrentItemIndex = -1;
    if (!m_CurrentControl)
        return false;
    const std::uint32_t generation = m_ModelGeneration;
    CEngineItem* item = m_CurrentControl->GetItem(itemIndex);
    if (generation != m_ModelGeneration)
        return false;
    m_CurrentItem = item;
    if (!item)
        return false;
    m_CurrentItemIndex = itemIndex;
    return true;
}

QString CTesselMCtrl::GetModelProperty(const QString& propName)
{
    if (sameWordNoCase(propName, "Windows"))
        return QString::number(GetWindows());
    if (sameWordNoCase(propName, "WindowLoaded"))
        return QString::number(m_CurrentWindowIndex);
    return {};
}

QString CTesselMCtrl::GetWindowProperty(const QString& propName)
{
    return m_CurrentWindow ? Wide(m_CurrentWindow->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetControlProperty(const QString& propName)
{
    return m_CurrentControl ? Wide(m_CurrentControl->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetItemProperty(const QString& propName)
{
    std::lock_guard lock(EngineLock);
    return m_CurrentItem ? Wide(m_CurrentItem->GetProperty(Ansi(propName).c_str())) : QString();
}

QString CTesselMCtrl::GetControlViewPropName(std::int16_t propIndex)
{
    std::lock_guard lock(EngineLock);
    return m_CurrentControl ? Wide(m_CurrentControl->GetViewPropName(propIndex)) : QString();
}

bool CTesselMCtrl::GetWindowControlIndex(const QString& controlID, std::int16_t* windowIndex, std::int16_t* controlIndex)
{
    if (!windowIndex || !controlIndex)
        return false;
    const auto found = m_ControlNameIndex.find(Ansi(controlID));
    if (found == m_ControlNameIndex.end()) {
        *windowIndex = -1;
        *controlIndex = -1;
        return false;
    }
    *windowIndex = found->second.first;
    *controlIndex = found->second.second;
    return true;
}

std::int16_t CTesselMCtrl::TwipsToPixels(std::int16_t twips, bool horizontal) const
{
    std::int32_t perInch = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            perInch = std::int32_t(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
    }
    return std::int16_t(std::int32_t(twips) * perInch / 1440);
}

std::int16_t CTesselMCtrl::XTwipsToPixels(std::int16_t xTwips)
{
    return TwipsToPixels(xTwips, true);
}

std::int16_t CTesselMCtrl::YTwipsToPixels(std::int16_t yTwips)
{
    return TwipsToPixels(yTwips, false);
}

std::int16_t CTesselMCtrl::FindWindowIndex(const std::string& name)
{
    for (std::size_t i = 0; i < m_WindowList.size(); ++i)
        if (m_WindowList[i]->GetProperty("Name") == name)
            return std::int16_t(i);
    return -1;
}

// --- selection and conflicts ---

bool CTesselMCtrl::MakeCurrent(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex)
{
    return LoadWindow(windowIndex) && LoadControl(controlIndex) && LoadItem(itemIndex);
}

std::int32_t CTesselMCtrl::SelectItem(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex)
{
    return SelectItemWithQty(windowIndex, controlIndex, itemIndex, 1);
}

std::int32_t CTesselMCtrl::SelectItemWithQty(std::int16_t windowIndex, std::int16_t controlIndex,
                                             std::int16_t itemIndex, std::int16_t qty)
{
    CEngineOperation op("SelectItemWithQty", "Selecting item", this);
    if (!MakeCurrent(windowIndex, controlIndex, itemIndex))
        return -1;
    // From here on a handler of the events below may unload or reload the model: the pick
    // then ends with -1, and nothing of the old model is touched again.
    const std::uint32_t generation = m_ModelGeneration;
    auto modelGone = [&] { return generation != m_ModelGeneration; };
    // The engine's own number of the item: it differs from the position when the engine
    // left items out of the list it gave.
    const std::int32_t picked = m_CurrentItem->GetNumber();
    CReplyLines pick(SendEngineCommand("BEinsPickByIndex", m_CurrentControl->GetName() + " " + std::to_string(picked)
                                                               + " " + std::to_string(qty)));
    op.HandleReplyLines(pick);
    if (modelGone())
        return -1;

    const std::string window = m_CurrentWindow ? m_CurrentWindow->GetProperty("Name") : std::string();
    CReplyLines summary(SendEngineCommand("BEviewSummaryGet", window));
    op.HandleReplyLines(summary);
    ClearConflicts();
    for (bool more = summary.MoveFirst(); more && !modelGone(); more = summary.MoveNext()) {
        const std::string name = summary.GetField(0);
        if (name.find("Done") != std::string::npos)
            break;
        if (summary.GetField(4) != "contradiction")
            continue;
        const std::int16_t w = FindWindowIndex(name);
        if (w < 0 || modelGone())
            continue;
        // The control as it stands on the window the line names: one control may sit on several.
        const std::int16_t ci = m_WindowList[std::size_t(w)]->FindControlIndex(summary.GetField(5));
        m_Conflicts.push_back(CConflict{ci, w});
    }
    if (modelGone()) {
        ClearConflicts();
        return -1;
    }
    for (auto& w : m_WindowList)
        w->FlagControlsForRefresh();
    const std::int32_t result = ConflictCount();
    LoadControl(controlIndex);
    // The refresh shows the items the engine shows now: the picked one may stand elsewhere,
    // or, no longer shown, nowhere.
    LoadItem(m_CurrentControl ? m_CurrentControl->FindItemIndex(picked) : itemIndex);
    if (modelGone())
        return -1;
    if (m_CurrentControl)
        FireItemSelected(m_CurrentControl->GetName(), itemIndex);
    return result;
}

bool CTesselMCtrl::DoesWindowHaveConflict(std::int16_t windowIndex)
{
    return std::any_of(m_Conflicts.begin(), m_Conflicts.end(),
                       [&](const CConflict& c) { return c.windowIndex == windowIndex; });
}

bool CTesselMCtrl::DoesControlHaveConflict(std::int16_t windowIndex, std::int16_t controlIndex)
{
    return std::any_of(m_Conflicts.begin(), m_Conflicts.end(), [&](const CConflict& c) {
        return c.windowIndex == windowIndex && c.controlIndex == controlIndex;
    });
}

bool CTesselMCtrl::GetControlWithConflict(std::int32_t conflictIndex)
{
    if (conflictIndex < 0 || conflictIndex >= ConflictCount())
        return false;
    const CConflict c = m_Conflicts[std::size_t(conflictIndex)];
    LoadWindow(c.windowIndex);
    LoadControl(c.controlIndex);
    return true;
}

bool CTesselMCtrl::GetControlHasChanged(std::int16_t windowIndex, std::int16_t controlIndex)
{
    if (windowIndex < 0 || windowIndex >= GetWindows())
        return false;
    CEngineWindow* w = m_WindowList[std::size_t(windowIndex)].get();
    const std::uint32_t generation = m_ModelGeneration;
    if (controlIndex < 0 || controlIndex >= w->GetControlCount() || generation != m_ModelGeneration)
        return false;
    CEngineControl* c = w->GetControl(controlIndex);
    const bool changed = c && c->HasChanged() && generation == m_ModelGeneration;
    if (changed) {
        LoadWindow(windowIndex);
        LoadControl(controlIndex);
    }
    return changed;
}

QString CTesselMCtrl::GetControlDisplayText()
{
    CEngineOperation op("GetDisplayItem", "Getting display item", this);
    if (!m_CurrentWindow)
        return {};
    CReplyLines lines(SendEngineCommand("BEviewSummaryGet", m_CurrentWindow->GetProperty("Name")));
    op.HandleReplyLines(lines);
    for (bool more = lines.MoveFirst(); more; more = lines.MoveNext()) {
        std::int16_t wi = -1, ci = -1;
        GetWindowControlIndex(Wide(lines.GetField(5)), &wi, &ci);
        // The place on its window: a control on several windows has an index on each, and
        // another control may stand at the current one's index elsewhere.
        if (ci == m_CurrentControlIndex && wi == m_CurrentWindowIndex) {
            const std::string text = lines.GetField(6);
            return text == "none" ? QString() : Wide(text);
        }
    }
    return {};
}

bool CTesselMCtrl::SetRelevantItemProperties(const QString& propNames)
{
    m_RelevantItemProperties.clear();
    std::string rest = Ansi(propNames);
    while (!rest.empty()) {
        const std::size_t sep = rest.find_first_of(" ,");
        if (sep == std::string::npos) {
            m_RelevantItemProperties.push_back(rest);
            break;
        }
        m_RelevantItemProperties.push_back(rest.substr(0, sep));
        rest = rest.substr(sep + 1);
    }
    return true;
}

QString CTesselMCtrl::GetViewItemsByIndex(const QString& controlName, std::int16_t itemIndex)
{
    CEngineOperation op("GetViewItemsByIndex", "Getting item view properties", this);
    // The engine's own numbering, whatever the cache holds: the query needs no loaded model.
    CReplyLines lines(SendEngineCommand("BEviewItemsByIndexGet",
                                        Ansi(controlName) + " " + std::to_string(std::int32_t(itemIndex) + 1)));
    op.HandleReplyLines(lines);
    return Wide(lines.GetLine(0));
}

std::int16_t CTesselMCtrl::GetViewItemCount(const QString& controlName)
{
    CEngineOperation op("GetViewItemCount", "Getting number of selectable items", this);
    CReplyLines lines(SendEngineCommand("BEviewItemCountGet", Ansi(controlName)));
    op.HandleReplyLines(lines);
    const std::string first = lines.GetLine(0);
    return clamp16(std::strtol(first.c_str(), nullptr, 10));
}

QString CTesselMCtrl::GetFilename(const QString& className, const QString& extension)
{
    CEngineOperation op("GetFilename", "Getting name of external table", this);
    CReplyLines lines(SendEngineCommand("BEfilenameGet", Ansi(className) + " " + Ansi(extension)));
    op.HandleReplyLines(lines);
    return Wide(lines.GetLine(0));
}

// --- events ---

namespace {

// Runs an event with enableDefault by reference; the handler may set it to FALSE.
template <class Fire>
void withEnableDefault(std::int16_t& enableDefault, Fire fire)
{
    com::Variant flag(enableDefault != 0);
    fire(com::Variant::byRef(&flag));
    enableDefault = flag.toBool() ? -1 : 0;
}

}  // namespace

namespace {

// Counts an event or message box that is out: the container may call back meanwhile.
class Yielding {
public:
    explicit Yielding(int& depth) : m_depth(depth) { ++m_depth; }
    ~Yielding() { --m_depth; }
    Yielding(const Yielding&) = delete;
    Yielding& operator=(const Yielding&) = delete;

private:
    int& m_depth;
};

}  // namespace

void CTesselMCtrl::Raise(com::DISPID id, const std::vector<com::Variant>& args)
{
    Yielding out(m_YieldDepth);
    FireEvent(id, args);
}

void CTesselMCtrl::FireMilestone(const std::string& command, const std::string& commandDescription,
                                 const std::string& milestoneDescription, const std::string& milestoneGauge)
{
    Raise(eventidMilestone,
              {Wide(command), Wide(commandDescription), Wide(milestoneDescription), Wide(milestoneGauge)});
}

void CTesselMCtrl::FireDoError(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) { Raise(eventidDoError, {Wide(message), ref}); });
}

void CTesselMCtrl::FireDoCommand(const std::string& command, const std::string& arguments, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) {
        Raise(eventidDoCommand, {Wide(command), Wide(arguments), ref});
    });
}

void CTesselMCtrl::FireDoMessageBox(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault,
                      [&](const com::Variant& ref) { Raise(eventidDoMessageBox, {Wide(message), ref}); });
}

void CTesselMCtrl::FireDoStatus(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) { Raise(eventidDoStatus, {Wide(message), ref}); });
}

void CTesselMCtrl::FireItemSelected(const std::string& controlID, std::int16_t itemIndex)
{
    Raise(eventidItemSelected, {Wide(controlID), com::Variant(itemIndex)});
}

void CTesselMCtrl::ShowEngineMessage(const std::string& text)
{
    Yielding out(m_YieldDepth);
    platform::MessageBox::show(Wide(text), platform::MessageBox::OkOnly, QString());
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
