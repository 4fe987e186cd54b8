// The control's second, vtable interface for callers in the same process: the
// members of the dispatch interface of the same names, called directly.
// Texts go in as zero-terminated strings and come back newly allocated with
// BridgeAllocString; the caller frees them with BridgeFreeString. A null text
// result means "no answer" (no current record, or the call failed).
#pragma once

#include "bridge/TesselMIds.h"
#include "platform/com/Unknown.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using BridgeString = char*;

inline BridgeString BridgeAllocString(const char* text)
{
    const std::size_t n = std::strlen(text);
    auto* s = static_cast<char*>(std::malloc(n + 1));
    if (s)
        std::memcpy(s, text, n + 1);
    return s;
}

inline void BridgeFreeString(BridgeString s)
{
    std::free(s);
}

class IEngineBridge : public com::IUnknown {
public:
    static constexpr com::Guid iid = tesselm::IID_IEngineBridge;

    // Booleans are 32-bit: non-zero is TRUE.
    virtual std::int32_t ModelIsLoaded() = 0;                        // slot 3
    virtual std::int16_t Controls() = 0;
    virtual std::int16_t Items() = 0;
    virtual std::int16_t Windows() = 0;
    virtual std::int16_t CurrentWindowIndex() = 0;
    virtual std::int16_t CurrentControlIndex() = 0;
    virtual std::int16_t CurrentItemIndex() = 0;
    virtual std::int16_t ControlViewPropCount() = 0;                 // slot 10
    virtual std::int32_t LoadModel(const char* path, std::int16_t modelType, std::int16_t* status) = 0;
    virtual std::int32_t LoadControl(std::int16_t controlIndex) = 0;
    virtual std::int32_t LoadWindow(std::int16_t windowIndex) = 0;
    virtual std::int32_t SetItemValue(std::int16_t itemIndex, const char* value) = 0;
    virtual BridgeString GetControlProperty(const char* propName) = 0;  // slot 15
    virtual BridgeString GetItemProperty(const char* propName) = 0;
    virtual std::int32_t LoadItem(std::int16_t itemIndex) = 0;
    virtual std::int32_t SelectItem(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex) = 0;
    virtual std::int32_t DoesControlHaveConflict(std::int16_t windowIndex, std::int16_t controlIndex) = 0;
    virtual std::int32_t DoesWindowHaveConflict(std::int16_t windowIndex) = 0;  // slot 20
    virtual std::int32_t GetControlHasChanged(std::int16_t windowIndex, std::int16_t controlIndex) = 0;
    virtual std::int16_t XTwipsToPixels(std::int16_t xTwips) = 0;
    virtual std::int16_t YTwipsToPixels(std::int16_t yTwips) = 0;
    virtual BridgeString GetControlViewPropName(std::int16_t propIndex) = 0;
    virtual std::int32_t GetWindowControlIndex(const char* controlID, std::int16_t* windowIndex,
                                               std::int16_t* controlIndex) = 0;  // slot 25
    virtual BridgeString GetWindowProperty(const char* propName) = 0;
    virtual std::int32_t SelectItemWithQty(std::int16_t windowIndex, std::int16_t controlIndex, std::int16_t itemIndex,
                                           std::int16_t qty) = 0;
    virtual BridgeString GetControlDisplayText() = 0;               // slot 28

protected:
    ~IEngineBridge() override = default;
};
