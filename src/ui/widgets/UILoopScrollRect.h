#pragma once
// The scroll view for long lists: it scrolls a UIList in loop mode over LoopModeCount data
// records but keeps alive only the lines of items the view needs. While the content moves, whole
// lines are added at one end and idled at the other (at most one line per end in each bounds
// update, a line idled only after the view moved `threshold` inside the content's edge), and each
// item that comes into use is bound to its data index through the list's onLoopSetData. The
// bound indices form one window [itemTypeStart, itemTypeEnd), the list's live items in order.
//
// The scrolling is the engine's scroll core (engine::ScrollRectBase) with its hooks: recycling
// in every bounds update that may move the content, movement only along the list's scroll
// direction, drags only with the left button while unlocked and not auto-scrolling, the wheel only
// while unlocked, the rubber band scaled by rubberScale, no tripled elastic time after the wheel,
// and scroll bar sizes and normalised positions estimated from the window (0.5 when empty).
//
// A list whose maxPerLine is 0 or less adds and idles no lines, and RefillCells answers 0 for it.

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/render/Vector2.h"
#include "engine/ui/ScrollRect.h"

class UIList;

class UILoopScrollRect : public engine::ScrollRectBase {
public:
    static constexpr const char* TypeName = "UILoopScrollRect";

    float threshold = 100;
    bool reverseDirection = false;
    float rubberScale = 1;
    int itemTypeStart = 0;
    int itemTypeEnd = 0;

    UILoopScrollRect() { m_WheelElasticity = false; }

    // The list binds itself at its creation; its rectangle becomes the content when none is set.
    void Bind(UIList* list);
    UIList* uilist() const { return m_List.Get(); }
    // The bound list's LoopModeCount, 0 without a list; a negative count lifts the end checks.
    int totalCount() const;

    // The extent of one line along the scroll axis (item: the line's item, for auto-size lists).
    float GetSize(engine::RectTransform* item) const;
    engine::Vector2 GetVector(float value) const;

    void ClearCells();
    void ForceUpdateItems();
    void RefreshCells();
    // Rebuilds the window so that the record is in its first line (as far as the end of the data
    // allows); answers the record's index among the list's items.
    int RefillCells(int startIdx);
    // Stored as the unlock flag: false blocks drags and the wheel.
    void SetScrollDisable(bool value) { m_unlock = value; }
    bool scrollUnlocked() const { return m_unlock; }

    void StopMovement() override {
        ++m_Stops;
        ScrollRectBase::StopMovement();
    }
    int stopCount() const { return m_Stops; }

    float horizontalNormalizedPosition() const override;
    float verticalNormalizedPosition() const override;
    void SetNormalizedPosition(float value, int axis) override;
    using ScrollRectBase::SetNormalizedPosition;

    // Raises onValueChanged with a position, each listener guarded.
    void NotifyValueChanged(const engine::Vector2& position);

protected:
    bool MovesHorizontally() const override;
    bool MovesVertically() const override;
    bool UpdateItems(const Bounds& viewBounds, const Bounds& contentBounds) override;
    bool AcceptsDrag(const engine::PointerEventData& e, bool begin) const override;
    bool AcceptsEndDrag(const engine::PointerEventData& e) const override;
    bool AcceptsScroll(const engine::PointerEventData& e) const override;
    float RubberScale() const override { return rubberScale; }
    float ScrollbarSize(int axis, float offset) const override;

private:
    float NewItemAtEnd();
    float NewItemAtStart();
    float DeleteItemAtEnd();
    float DeleteItemAtStart();
    // Binds the live items from itemTypeEnd on, idling those past the data.
    void RebindLive();
    // Line size of the window's lines for RefillCells (the first live item's for auto-size lists).
    float LineSizeForRefill() const;
    int perLine() const;

    engine::Ref<UIList> m_List;
    bool m_unlock = true;
    int m_Stops = 0;
};
