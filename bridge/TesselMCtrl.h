// The bridge control: one bridge from a container to the engine. It connects
// to the engine, loads a model, walks the model's windows, controls and items,
// picks items and reports conflicts, and raises its events to the container.
#pragma once

#include "bridge/EngineCache.h"
#include "bridge/EngineCommandPort.h"
#include "bridge/EngineLink.h"
#include "bridge/IEngineBridge.h"
#include "bridge/OleControl.h"
#include "bridge/TextCodec.h"
#include "platform/com/Dispatch.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Shared by every control of the process.
extern CEngineLink* EngineLink;
extern std::recursive_mutex EngineLock;

struct CConflict {
    std::int16_t controlIndex;
    std::int16_t windowIndex;
};

class CTesselMCtrl final
    : public com::DispatchObject<CTesselMCtrl, com::IDispatch, com::IConnectionPointContainer,
                                 com::IPersistPropertyBag, com::ISpecifyPropertyPages>,
      public COleControl,
      public IEngineCommandPort {
public:
    CTesselMCtrl();
    ~CTesselMCtrl() override;

    static const com::DispatchTable<CTesselMCtrl>& dispatchTable();

    // --- connection and free commands (TesselMCtrlConnection.cpp) ---
    bool SetInetServer(const com::Variant& serverAddress, const com::Variant& serverPort);
    bool BrantConnect();
    bool BrantDisconnect();
    bool BrantCall(const QString& command, const QString& arguments);
    QString GetBrantResult() const;
    void SetBrantResult(const QString& result);
    void Refresh() {}
    void AboutBox();

    // --- model loading (TesselMCtrlModel.cpp) ---
    bool LoadModel(const com::Variant& path, std::int16_t modelType, std::int16_t* status);
    bool UnloadModel();
    bool ResetModel();

    // --- navigation and properties (TesselMCtrlNavigation.cpp) ---
    bool GetModelIsLoaded() const { return m_ModelIsLoaded; }
    QString GetModelPath() const { return Wide(m_ModelPath); }
    QString GetModelName() const { return Wide(m_ModelName); }
    std::int16_t GetControls();
    std::int16_t GetItems();
    std::int16_t GetWindows() const { return Count16(m_WindowList.size()); }
    std::int16_t GetCurrentWindowIndex() const { return m_CurrentWindowIndex; }
    std::int16_t GetCurrentControlIndex() const { return m_CurrentControlIndex; }
    std::int16_t GetCurrentItemIndex() const { return m_CurrentItemIndex; }
    std::int16_t GetControlViewPropCount();
    com::Ptr<com::IUnknown> GetIUnknown();
    com::Ptr<com::IDispatch> GetIDispatch();
    bool LoadWindow(std::int16_t windowIndex);
    bool LoadControl(std::int16_t controlIndex);
    bool LoadItem(std::int16_t itemIndex);
    QString GetModelProperty(const QString& propName);
    QString GetWindowProperty(const QString& propName);
    QString GetControlProperty(const QString& propName);
    QString GetItemProperty(const QString& propName);
    QString GetControlViewPropName(std::int16_t propIndex);
    bool GetWindowControlIndex(const QString& controlID, std::int16_t* windowIndex, std::int16_t* controlIndex);
    std::int16_t XTwipsToPixels(std::int16_t xTwips);
    std::int16_t YTwipsToPixels(std::int16_t yTwips);

    // --- selection, conflicts and view queries (TesselMCtrlSelection.cpp) ---
    std::int32_t SelectItem(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex);
    std::int32_t SelectItemWithQty(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex,
                                   std::int16_t qty);
    bool DoesWindowHaveConflict(std::int16_t windowIndex);
    bool DoesControlHaveConflict(std::int16_t windowIndex, std::int16_t controlIndex);
    bool GetControlWithConflict(std::int32_t conflictIndex);
    bool GetControlHasChanged(std::int16_t windowIndex, std::int16_t controlIndex);
    QString GetControlDisplayText();
    bool SetRelevantItemProperties(const QString& propNames);
    QString GetViewItemsByIndex(const QString& controlName, std::int16_t itemIndex);
    std::int16_t GetViewItemCount(const QString& controlName);
    QString GetFilename(const QString& className, const QString& extension);
    bool SetItemValue(std::int16_t, const QString&) { return true; }

    // --- used by the cache and the operations ---
    std::string SendEngineCommand(const std::string& command, const std::string& arguments = {});
    // The same; whole tells whether the reply arrived complete (the link neither failed
    // nor was unconnected), so that the caller keeps nothing of a cut reply.
    std::string SendEngineCommand(const std::string& command, const std::string& arguments, bool* whole) override;
    void SetResultText(const std::string& text);
    const std::string& GetLastReply() const override { return m_LastReply; }
    // Empties LastReply and BrantResult without marking the control modified.
    void ClearReplyState() override;
    const std::vector<std::string>& RelevantItemProperties() const override { return m_RelevantItemProperties; }
    bool IsSocketMode() const { return m_SocketMode; }
    bool IsConnected() const { return m_Connected; }
    CEngineWindow* CurrentWindow() const { return m_CurrentWindow; }
    CEngineControl* CurrentControl() const { return m_CurrentControl; }
    CEngineItem* CurrentItem() const { return m_CurrentItem; }
    std::int16_t FindWindowIndex(const std::string& name);
    // False, with no windows and a DoError, for a window list that was cut short.
    bool BuildWindows(CReplyLines& lines);
    void ClearModel();
    void ClearConflicts() { m_Conflicts.clear(); }
    std::int32_t ConflictCount() const { return std::int32_t(m_Conflicts.size()); }

    // --- events (TesselMCtrlEvents.cpp) ---
    void FireMilestone(const std::string& command, const std::string& commandDescription,
                       const std::string& milestoneDescription, const std::string& milestoneGauge) override;
    void FireDoError(const std::string& message, std::int16_t& enableDefault) override;
    void FireDoCommand(const std::string& command, const std::string& arguments, std::int16_t& enableDefault) override;
    void FireDoMessageBox(const std::string& message, std::int16_t& enableDefault) override;
    void FireDoStatus(const std::string& message, std::int16_t& enableDefault) override;
    void FireItemSelected(const std::string& controlID, std::int16_t itemIndex);
    // The default action of DoMessageBox: a plain message box with an OK button.
    void ShowEngineMessage(const std::string& text) override;

    // --- framework overrides, interfaces and persistence (TesselMCtrl.cpp) ---
    void DoPropExchange(CPropExchange& px) override;
    void OnResetState() override;
    com::HRESULT FindConnectionPoint(const com::Guid& eventIid, com::IConnectionPoint** out) override;
    com::HRESULT InitNew() override { return PersistInitNew(); }
    com::HRESULT Load(com::IPropertyBag* bag) override { return PersistLoad(bag); }
    com::HRESULT Save(com::IPropertyBag* bag, bool clearDirty, bool) override { return PersistSave(bag, clearDirty); }
    com::HRESULT IsDirty() override { return IsModified() ? com::S_OK : com::S_FALSE; }
    com::HRESULT GetPages(std::vector<com::Guid>* pages) override;

    static constexpr std::uint32_t PersistVersion = 0x00010000;  // 1.0
    // LoadModel's status when the engine's window list came cut short: the model may be in
    // the engine, but the control has no windows of it.
    static constexpr std::int16_t WindowListCutStatus = 6;
    static constexpr const char* WindowListCut = "Error: the engine's window list came cut short; no windows were built";

protected:
    void* findInterface(const com::Guid& iid) override;

private:
    class XEngineBridge;
    std::int16_t TwipsToPixels(std::int16_t twips, bool horizontal) const;
    // Fires a DoError for a socket exchange that ended before its reply was complete.
    void ReportLinkFailure();
    bool MakeCurrent(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex);
    // Takes the window list away. While an event or a message box is out, a member further up
    // the stack may still be working on those windows: they are kept until the next change of
    // the model made outside any event, or until the control goes.
    void RetireWindows();
    // Fires an event; the handler may call any member back.
    void Raise(com::DISPID id, const std::vector<com::Variant>& args);

    bool m_ModelIsLoaded = false;
    std::string m_SystemScriptFolder;
    std::string m_ModelDir;
    std::string m_ModelDrive;
    std::string m_ModelPath;
    std::string m_ModelFileName;
    std::string m_ModelName;
    std::string m_UserScriptFolder;
    std::string m_ServerAddress;
    std::int16_t m_CurrentControlIndex = -1;
    std::int16_t m_CurrentItemIndex = -1;
    std::int16_t m_CurrentWindowIndex = -1;
    std::uint16_t m_ServerPort = 0;
    std::vector<std::unique_ptr<CEngineWindow>> m_WindowList;
    CEngineWindow* m_CurrentWindow = nullptr;
    CEngineControl* m_CurrentControl = nullptr;
    CEngineItem* m_CurrentItem = nullptr;
    std::vector<CConflict> m_Conflicts;
    std::map<std::string, std::pair<std::int16_t, std::int16_t>> m_ControlNameIndex;
    bool m_WinsockLoaded = false;
    bool m_SocketMode = false;
    bool m_Connected = false;
    std::string m_LastReply;
    std::string m_BrantResult;
    std::vector<std::string> m_RelevantItemProperties;

    std::unique_ptr<XEngineBridge> m_xEngineBridge;

    std::vector<std::unique_ptr<CEngineWindow>> m_RetiredWindows;
    // Changes whenever the window list is replaced or emptied: a member that fired an event
    // compares it to see whether the container's handler took the model away meanwhile.
    std::uint32_t m_ModelGeneration = 0;
    int m_YieldDepth = 0;  // events and message boxes out at the moment
};
