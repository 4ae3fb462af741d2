#pragma once
// The scroll view that recycles the items of the UIList below it over a larger count of data
// entries, in its least form. The list's rectangle is the content, scrolled by its anchored
// position from the top (or the left); the view is this object's rectangle. The live items are
// those whose cells meet the view; they show the data window [itemTypeStart, itemTypeEnd), one
// item per entry in window order, each asked for its data (the list's data callback) when it
// comes to show another entry or when the cells are refreshed.

#include <unordered_map>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

class UIList;

class UILoopScrollRect : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILoopScrollRect";

    int itemTypeStart = 0;
    int itemTypeEnd = 0;
    engine::MulticastDelegate<engine::Vector2> onValueChanged;

    // The bound list's LoopModeCount (a negative count counts as 0); 0 without a list.
    int totalCount();
    UIList* list();

    // Re-evaluates the live lines for the current scroll position, adding or idling items at
    // either end; only items that come to show another entry are asked for data.
    void ForceUpdateItems() { UpdateWindow(false); }
    // Every live item is asked for its data again, the window adjusted to totalCount.
    void RefreshCells() { UpdateWindow(true); }
    // Scrolls so that the entry (clamped into the count) starts the view, as far as the content
    // allows, and rebuilds the window; the entry's index in the window.
    int RefillCells(int index);
    void ClearCells();
    // Scrolls the content to that distance from its start (clamped) and updates the items.
    void ScrollTo(float offset);
    float scrollOffset();

    // Stored as the unlock flag: true allows dragging and wheel scrolling, false blocks them.
    void SetScrollDisable(bool unlock) { m_Unlock = unlock; }
    bool scrollUnlocked() const { return m_Unlock; }
    virtual void StopMovement() { ++m_Stops; }
    int stopCount() const { return m_Stops; }

    // Raises onValueChanged with the normalised position, each listener guarded.
    void NotifyValueChanged(const engine::Vector2& position);

private:
    void UpdateWindow(bool refill);
    float ViewLength();
    float ContentLength();
    void SetOffset(float offset);

    bool m_Unlock = true;
    float m_ContentLength = -1;
    int m_Stops = 0;
    engine::Ref<UIList> m_List;
    bool m_ListLooked = false;
    // The entry each live item shows, by the item's instance id.
    std::unordered_map<int, int> m_Shown;
};
