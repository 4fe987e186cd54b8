// The lazy cache of the engine model that a container walks: windows, their
// controls, and the controls' items. Each object asks the engine only when a
// caller first needs something and keeps the answers in its property bag.
#pragma once

#include "bridge/CObject.h"
#include "bridge/EngineOperation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IEngineCommandPort;
class CEngineControl;

using PropertyBag = std::map<std::string, std::string>;

// A 16-bit count of a container size: at most 32767, never wrapped.
std::int16_t Count16(std::size_t n);

class CEngineItem : public CObject {
public:
    // number: the engine's own number of the item, which is position + 1 only while the
    // engine lists every item of the control.
    CEngineItem(const std::string& controlName, std::int32_t position, std::int32_t number,
                const std::string& itemName, IEngineCommandPort* control);

    std::string GetProperty(const char* name);
    // Stores the values of the current line of itemLines.
    void SetViewValues(const std::vector<std::string>& viewPropertyNames, CReplyLines& itemLines);
    const std::string& GetName() const { return m_name; }
    std::int32_t GetNumber() const { return m_number; }
    // Its place in the control's list after a refresh.
    void SetPosition(std::int32_t position);
    // Back in the list after the engine left it out: nothing of its earlier stay is kept.
    void Renew(const std::string& itemName);

private:
    void SetBaseProperties();

    CEngineOperation m_operation;
    IEngineCommandPort* m_control;
    std::int32_t m_index;   // 1-based position in the control
    std::int32_t m_number;  // the engine's item number
    std::string m_name;
    std::string m_controlName;
    PropertyBag m_properties;
};

class CEngineWindow : public CObject {
public:
    CEngineWindow(const char* name, const char* caption, IEngineCommandPort* control);
    ~CEngineWindow() override;

    std::string GetProperty(const char* name);
    std::int16_t GetControlCount();
    CEngineControl* GetControl(std::int16_t index);
    void FlagControlsForRefresh();
    void QueryControlProperty(const std::string& propertyName);
    // The position of the control of that name on this window (the last one when several
    // have it), or -1; loads the controls.
    std::int16_t FindControlIndex(const std::string& name);

    const std::string& GetName() const { return m_name; }
    std::int16_t GetPosition() const { return m_position; }
    void SetPosition(std::int16_t position) { m_position = position; }

private:
    void LoadControls();
    void BuildProperties();

    CEngineOperation m_operation;
    IEngineCommandPort* m_control;
    std::string m_name;
    std::string m_caption;
    bool m_controlsNotLoaded = true;
    bool m_loadingControls = false;  // a load is on the stack: an event's handler asked again
    bool m_propertiesNotBuilt = true;
    PropertyBag m_properties;
    std::int16_t m_controlCount = 0;
    std::vector<std::unique_ptr<CEngineControl>> m_controls;
    std::vector<bool> m_refreshFlags;
    std::int16_t m_position = -1;
};

class CEngineControl : public CObject {
public:
    CEngineControl(CEngineWindow* window, const std::string& name, const std::string& type, IEngineCommandPort* control);
    ~CEngineControl() override;

    const std::string& GetName() const { return m_name; }
    std::string GetProperty(const char* name);
    void SetProperty(const char* name, const char* value);
    std::int16_t GetViewPropCount() const;
    std::string GetViewPropName(std::int16_t index) const;
    std::int16_t GetItemCount();
    CEngineItem* GetItem(std::int16_t index);
    bool HasChanged() const { return m_changed; }
    // Reads the items again: afterwards the control holds the items the engine shows, in its
    // order. False when a reply did not arrive whole, or when the control's own load is on the
    // stack (an event's handler asked), so the refresh is still owed.
    bool MarkChanged();
    // Once per control, and again after a reply that did not arrive whole: its view
    // property names, then its items.
    void LoadViewProperties();
    // The position of the item with that engine number, or -1 when the control shows none.
    std::int16_t FindItemIndex(std::int32_t number) const;

    static constexpr std::int32_t FirstChunk = 32768;

private:
    void LoadItems();
    // The engine's item list, whole: the items become exactly those it shows, each with its
    // engine number. False, changing nothing, when a reply was cut.
    bool ReadItems();
    // Every item line, in as few requests as the engine answers without an overflow; cut
    // behind their closing markers. whole: every reply arrived complete.
    std::string FetchItemLines(bool* whole);
    // The number of items the engine's view of this control holds; -1 for a cut reply.
    std::int32_t ViewItemCount();
    // The reply cut behind its closing marker line.
    static std::string CutAtEndMarker(const std::string& reply);

    CEngineOperation m_operation;
    IEngineCommandPort* m_control;
    std::int16_t m_itemCount = 0;
    std::vector<CEngineItem*> m_items;  // those the engine shows, in its order
    // Every item read, shown or not, by engine number: a record handed out stays valid while
    // the control lives, and an item that comes back is the same record again.
    std::map<std::int32_t, std::unique_ptr<CEngineItem>> m_itemsByNumber;
    std::uint32_t m_itemReads = 0;  // item lists taken in so far
    std::string m_name;
    std::string m_type;
    bool m_changed = true;
    bool m_itemsNotLoaded = true;
    bool m_viewPropertiesNotLoaded = true;
    bool m_loading = false;  // a load is on the stack: an event's handler asked again
    PropertyBag m_properties;
    std::vector<std::string> m_viewPropertyNames;
    CEngineWindow* m_window;
};

// The control of that exact name; the last one when several have it.
CEngineControl* FindControl(const std::vector<std::unique_ptr<CEngineControl>>& controls, const std::string& name);
