#include "bridge/TypeLib.h"

#include "bridge/TesselMIds.h"

namespace tesselm {

const std::vector<TypeInterface>& TypeLibrary()
{
    using M = TypeMember;
    static const std::vector<TypeInterface> lib = {
        {DIID__DTesselM, "_DTesselM", {
            {DISPID_REFRESH, "Refresh", M::Method, "", "void"},
            {dispidBrantCall, "BrantCall", M::Method, "Command: BSTR, Arguments: BSTR", "BOOL"},
            {dispidBrantConnect, "BrantConnect", M::Method, "", "BOOL"},
            {dispidBrantDisconnect, "BrantDisconnect", M::Method, "", "BOOL"},
            {dispidLoadModel, "LoadModel", M::Method, "lpszPath: BSTR, eModelType: short, iStatus: short*", "BOOL"},
            {dispidLoadControl, "LoadControl", M::Method, "controlIndex: short", "BOOL"},
            {dispidLoadWindow, "LoadWindow", M::Method, "windowIndex: short", "BOOL"},
            {dispidSetItemValue, "SetItemValue", M::Method, "itemIndex: short, value: BSTR", "BOOL"},
            {dispidUnloadModel, "UnloadModel", M::Method, "", "BOOL"},
            {dispidGetModelProperty, "GetModelProperty", M::Method, "propName: BSTR", "BSTR"},
            {dispidGetWindowProperty, "GetWindowProperty", M::Method, "propName: BSTR", "BSTR"},
            {dispidGetControlProperty, "GetControlProperty", M::Method, "propName: BSTR", "BSTR"},
            {dispidGetItemProperty, "GetItemProperty", M::Method, "propName: BSTR", "BSTR"},
            {dispidLoadItem, "LoadItem", M::Method, "itemIndex: short", "BOOL"},
            {dispidSelectItem, "SelectItem", M::Method, "windowIndex: short, controlIndex: short, itemIndex: short", "long"},
            {dispidDoesControlHaveConflict, "DoesControlHaveConflict", M::Method, "windowIndex: short, controlIndex: short", "BOOL"},
            {dispidGetControlWithConflict, "GetControlWithConflict", M::Method, "conflictIndex: long", "BOOL"},
            {dispidDoesWindowHaveConflict, "DoesWindowHaveConflict", M::Method, "windowIndex: short", "BOOL"},
            {dispidGetControlHasChanged, "GetControlHasChanged", M::Method, "windowIndex: short, controlIndex: short", "BOOL"},
            {dispidXTwipsToPixels, "XTwipsToPixels", M::Method, "xTwips: short", "short"},
            {dispidYTwipsToPixels, "YTwipsToPixels", M::Method, "yTwips: short", "short"},
            {dispidGetControlViewPropName, "GetControlViewPropName", M::Method, "propIndex: short", "BSTR"},
            {dispidResetModel, "ResetModel", M::Method, "", "BOOL"},
            {dispidGetWindowControlIndex, "GetWindowControlIndex", M::Method, "controlID: BSTR, pWindowIndex: short*, pControlIndex: short*", "BOOL"},
            {dispidSelectItemWithQty, "SelectItemWithQty", M::Method, "windowIndex: short, controlIndex: short, itemIndex: short, qty: short", "long"},
            {dispidSetInetServer, "SetInetServer", M::Method, "serverAddress: BSTR, serverPort: short", "BOOL"},
            {dispidGetControlDisplayText, "GetControlDisplayText", M::Method, "", "BSTR"},
            {dispidSetRelevantItemProperties, "SetRelevantItemProperties", M::Method, "propNames: BSTR", "BOOL"},
            {dispidGetViewItemsByIndex, "GetViewItemsByIndex", M::Method, "controlName: BSTR, itemIndex: short", "BSTR"},
            {dispidGetViewItemCount, "GetViewItemCount", M::Method, "controlName: BSTR", "short"},
            {dispidGetFilename, "GetFilename", M::Method, "className: BSTR, extension: BSTR", "BSTR"},
            {DISPID_ABOUTBOX, "AboutBox", M::Method, "", "void"},
            {DISPID_HWND, "hWnd", M::Property, "", "OLE_HANDLE"},
            {DISPID_ENABLED, "Enabled", M::PropertyGetPut, "", "BOOL"},
            {dispid_ModelName, "_ModelName", M::Property, "", "BSTR"},
            {dispidModelIsLoaded, "ModelIsLoaded", M::Property, "", "BOOL"},
            {dispidBrantResult, "BrantResult", M::PropertyGetPut, "", "BSTR"},
            {dispidModelPath, "ModelPath", M::Property, "", "BSTR"},
            {dispidModelName, "ModelName", M::Property, "", "BSTR"},
            {dispidControls, "Controls", M::Property, "", "short"},
            {dispidItems, "Items", M::Property, "", "short"},
            {dispidWindows, "Windows", M::Property, "", "short"},
            {dispidCurrentWindowIndex, "CurrentWindowIndex", M::Property, "", "short"},
            {dispidCurrentControlIndex, "CurrentControlIndex", M::Property, "", "short"},
            {dispidCurrentItemIndex, "CurrentItemIndex", M::Property, "", "short"},
            {dispidControlViewPropCount, "ControlViewPropCount", M::Property, "", "short"},
            {dispidIUnknown, "IUnknown", M::Property, "", "IUnknown*"},
            {dispidIDispatch, "IDispatch", M::Property, "", "IDispatch*"},
        }},
        {DIID__DTesselMEvents, "_DTesselMEvents", {
            {eventidDoCommand, "DoCommand", M::Method, "Command: BSTR, Arguments: BSTR, enableDefault: BOOL*", "void"},
            {eventidDoError, "DoError", M::Method, "message: BSTR, enableDefault: BOOL*", "void"},
            {eventidDoMessageBox, "DoMessageBox", M::Method, "message: BSTR, enableDefault: BOOL*", "void"},
            {eventidDoStatus, "DoStatus", M::Method, "message: BSTR, enableDefault: BOOL*", "void"},
            {eventidMilestone, "Milestone", M::Method,
             "Command: BSTR, commandDescription: BSTR, milestoneDescription: BSTR, milestoneGuage: BSTR", "void"},
            {eventidResult, "Result", M::Method, "commandName: BSTR, commandDescription: BSTR", "void"},
            {eventidItemSelected, "ItemSelected", M::Method, "controlID: BSTR, itemIndex: short", "void"},
            {eventidSimpleDoCommand, "SimpleDoCommand", M::Method, "Command: BSTR, Arguments: BSTR", "void"},
        }},
    };
    return lib;
}

}  // namespace tesselm
