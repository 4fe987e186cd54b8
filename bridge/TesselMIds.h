// The identifiers under which the control presents itself to containers.
#pragma once

#include "platform/com/Types.h"

namespace tesselm {

// type library TESSELMLib, version 1.0
inline constexpr com::Guid LIBID_TESSELMLib{0x7C9D4560, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
inline constexpr com::Guid DIID__DTesselM{0x7C9D4565, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
inline constexpr com::Guid DIID__DTesselMEvents{0x7C9D4566, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
inline constexpr com::Guid CLSID_TesselM{0x7C9D4567, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
inline constexpr com::Guid CLSID_TesselMPropPage{0x7C9D4568, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
// the custom interface; in no type library
inline constexpr com::Guid IID_IEngineBridge{0x269BCAA1, 0xC447, 0x11CF, {0x80, 0x0F, 0x00, 0xA0, 0x24, 0x5B, 0x0E, 0x85}};

inline constexpr const char* ProgIdControl = "TESSELM.TesselMCtrl.1";
inline constexpr const char* ProgIdPropPage = "TESSELM.TesselMPropPage.1";
inline constexpr const char* TypeLibName = "TESSELMLib";
inline constexpr const char* TypeLibVersion = "1.0";
inline constexpr const char* ModuleName = "TESSELM.OCX";

// resources
inline constexpr const char* IDS_TESSELM = "TesselM Control";                 // string 1
inline constexpr const char* IDS_TESSELM_PPG = "TesselM Property Page";       // string 2
inline constexpr const char* IDS_TESSELM_PPG_CAPTION = "General";            // string 100
inline constexpr const char* FileVersion = "1.0.0.2";
inline constexpr const char* SpecialBuild = "961009a";
inline constexpr const char* InternalName = "TESSELM";
inline constexpr unsigned MiscStatus = 0x20591;
inline constexpr unsigned VerbEdit = 0xFE40;
inline constexpr unsigned VerbProperties = 0xFE41;

// dispatch ids of _DTesselM
enum DispId : com::DISPID {
    DISPID_HWND = -515,
    DISPID_ENABLED = -514,
    DISPID_REFRESH = -550,
    DISPID_ABOUTBOX = -552,
    dispid_ModelName = 0,
    dispidModelIsLoaded = 1,
    dispidBrantResult,
    dispidModelPath,
    dispidModelName,
    dispidControls,
    dispidItems,
    dispidWindows,
    dispidCurrentWindowIndex,
    dispidCurrentControlIndex,
    dispidCurrentItemIndex,
    dispidControlViewPropCount,
    dispidIUnknown,
    dispidIDispatch,
    dispidBrantCall,
    dispidBrantConnect,
    dispidBrantDisconnect,
    dispidLoadModel,
    dispidLoadControl,
    dispidLoadWindow,
    dispidSetItemValue,
    dispidUnloadModel,
    dispidGetModelProperty,
    dispidGetWindowProperty,
    dispidGetControlProperty,
    dispidGetItemProperty,
    dispidLoadItem,
    dispidSelectItem,
    dispidDoesControlHaveConflict,
    dispidGetControlWithConflict,
    dispidDoesWindowHaveConflict,
    dispidGetControlHasChanged,
    dispidXTwipsToPixels,
    dispidYTwipsToPixels,
    dispidGetControlViewPropName,
    dispidResetModel,
    dispidGetWindowControlIndex,
    dispidSelectItemWithQty,
    dispidSetInetServer,
    dispidGetControlDisplayText,
    dispidSetRelevantItemProperties,
    dispidGetViewItemsByIndex,
    dispidGetViewItemCount,
    dispidGetFilename,  // 43
};

// dispatch ids of _DTesselMEvents
enum EventDispId : com::DISPID {
    eventidMilestone = 1,
    eventidResult,
    eventidDoCommand,
    eventidDoError,
    eventidDoMessageBox,
    eventidDoStatus,
    eventidItemSelected,
    eventidSimpleDoCommand,
};

}  // namespace tesselm
static_assert(tesselm::dispidGetFilename == 43 && tesselm::dispidBrantCall == 14);
