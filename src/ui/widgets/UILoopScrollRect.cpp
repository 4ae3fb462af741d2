/*
 * Keeps a window of data indices, from itemTypeStart up to but excluding itemTypeEnd, live as
 * items of the bound UIList. As the view moves, UpdateItems adds or idles a line at either end,
 * and the content is shifted where a change would displace what is on view. RefillCells rebuilds
 * the window around an index, while RefreshCells fills the present one again. The scrollbar
 * functions estimate the full length from the window's average item size. Bind must come first:
 * without a list the counts are 0 and nothing moves.
 */
#include "ui/widgets/UILoopScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIList.h"

using Arrangement = UIList::Arrangement;

void UILoopScrollRect::NotifyValueChanged(const engine::Vector2& position) {
    engine::Engine::RaiseGuarded("UILoopScrollRect.onValueChanged", onValueChanged, position);
}

// Content that is already set is kept; otherwise the list's own rectangle becomes the content.
void UILoopScrollRect::Bind(UIList* list) {
    m_List = engine::Ref<UIList>(list);
    if (list && !content()) SetContent(list->rectTrans());
}

// Read from the list on each call, so a changed LoopModeCount counts at once, but live items keep
// their old data until a refresh or refill.
int UILoopScrollRect::totalCount() const {
    const UIList* l = m_List.Get();
    return l ? l->LoopModeCount : 0;
}

int UILoopScrollRect::perLine() const {
    const UIList* l = m_List.Get();
    return l ? l->maxPerLine : 0;
}

bool UILoopScrollRect::MovesHorizontally() const {
    const UIList* l = m_List.Get();
    return l && l->horizontalScroll();
}

bool UILoopScrollRect::MovesVertically() const {
    const UIList* l = m_List.Get();
    return l && l->verticalScroll();
}

// Gives the length of one line along the scroll axis. Horizontal fills rows and scrolls
// vertically, so height counts: a cellHeight of 200 with a SpaceHeight of 10 gives 210. The
// auto-size arrangements measure the item itself and give 0 without one.
float UILoopScrollRect::GetSize(engine::RectTransform* item) const {
    const UIList* l = m_List.Get();
    if (!l) return 0;
    switch (l->arrangement) {
        case Arrangement::Horizontal:
            return l->cellHeight + static_cast<float>(l->SpaceHeight);
        case Arrangement::Vertical:
            return l->cellWidth + static_cast<float>(l->SpaceWidth);
        case Arrangement::HorizontalAutoCellSize:
            return item ? engine::LayoutUtility::GetPreferredHeight(item) : 0;
        case Arrangement::VerticalAutoCellSize:
            return item ? engine::LayoutUtility::GetPreferredWidth(item) : 0;
        default:
            return 0;
    }
}

// Turns a length into a content shift towards later items: 210 becomes (0, 210) for rows and
// (-210, 0) for columns, since content moves up or left as the list advances.
engine::Vector2 UILoopScrollRect::GetVector(float value) const {
    const UIList* l = m_List.Get();
    if (!l) return {};
    switch (l->arrangement) {
        case Arrangement::Horizontal:
        case Arrangement::HorizontalAutoCellSize:
            return {0, value};
        case Arrangement::Vertical:
        case Arrangement::VerticalAutoCellSize:
            return {-value, 0};
        default:
            return {};
    }
}

// ---- recycling

bool UILoopScrollRect::UpdateItems(const Bounds& view, const Bounds& c) {
    UIList* l = m_List.Get();
    if (!l) return false;
    // Slots hold the line size added at the end, removed at the end, added at the start and
    // removed at the start.
    float sizes[4] = {0, 0, 0, 0};
    switch (l->arrangement) {
        case Arrangement::Horizontal:
        case Arrangement::HorizontalAutoCellSize:
            // The end of a row list is its bottom. With the content bottom at -500 and a threshold
            // of 100, a line is added once the view bottom is below -499 and one is idled once it
            // is above -400. The gap between the two limits stops a line from flickering in and
            // out.
            if (view.min.y < c.min.y + 1)
                sizes[0] = NewItemAtEnd();
            else if (view.min.y > c.min.y + threshold)
                sizes[1] = DeleteItemAtEnd();
            if (view.max.y > c.max.y - 1)
                sizes[2] = NewItemAtStart();
            else if (view.max.y < c.max.y - threshold)
                sizes[3] = DeleteItemAtStart();
            break;
        case Arrangement::Vertical:
        case Arrangement::VerticalAutoCellSize:
            // For columns the end is the right edge, so the max and min tests swap roles.
            if (view.max.x > c.max.x)
                sizes[0] = NewItemAtEnd();
            else if (view.max.x < c.max.x - threshold)
                sizes[1] = DeleteItemAtEnd();
            if (view.min.x < c.min.x)
                sizes[2] = NewItemAtStart();
            else if (view.min.x > c.min.x + threshold)
                sizes[3] = DeleteItemAtStart();
            break;
        default:
            return false;
    }
    // A line larger than the slack would be added and idled on alternate frames.
    for (float added : {sizes[0], sizes[2]})
        if (added > threshold) threshold = added * 1.1f;
    return sizes[0] > 0 || sizes[1] > 0 || sizes[2] > 0 || sizes[3] > 0;
}

// Completes a partly filled last line or adds a whole one: with 4 per line, 10 live items get 2
// more and 8 get 4. Stops early at the total or when the list has no template.
float UILoopScrollRect::NewItemAtEnd() {
    UIList* l = m_List.Get();
    const int per = perLine();
    const int total = totalCount();
    if (!l || per <= 0) return 0;
    // A negative total sets no upper limit here.
    if (total >= 0 && itemTypeEnd >= total) return 0;
    float size = 0;
    const int k = per - l->GetItemCount() % per;
    for (int i = 0; i < k; ++i) {
        engine::GameObject* item = l->AddListItem();
        if (!item) break;
        l->SetLoopData(item, itemTypeEnd);
        // Laid out after each item instead of on the list's next frame step, so the content size
        // is current when the shift below is made.
        l->Reposition();
        size = std::max(size, GetSize(nullptr));
        ++itemTypeEnd;
        if (total >= 0 && itemTypeEnd >= total) break;
    }
    if (reverseDirection && size > 0) ShiftContent(GetVector(-size));
    return size;
}

float UILoopScrollRect::NewItemAtStart() {
    UIList* l = m_List.Get();
    const int per = perLine();
    const int total = totalCount();
    if (!l || per <= 0) return 0;
    // Fewer indices than one line lie before the window, so there is no full line to add.
    if (total >= 0 && itemTypeStart < per) return 0;
    float size = 0;
    for (int i = 0; i < per; ++i) {
        // Items go in from the highest index down: with 3 per line and a start of 6, indices 5, 4
        // and 3 are each put in front, so 3 ends up first.
        --itemTypeStart;
        // An index past the total gets no item, but the start still moves, which keeps it on a
        // line boundary.
        if (itemTypeStart < total) {
            engine::GameObject* item = l->AddListItemFront();
            if (!item) {
                // Undoes the step, since no item was made for this index.
                ++itemTypeStart;
                break;
            }
            l->SetLoopData(item, itemTypeStart);
            // An item with its own layout group is rebuilt with its new data first, so that
            // GetSize measures its final size.
            auto* rt = item->GetComponent<engine::RectTransform>();
            if (rt && item->GetComponent<engine::LayoutGroup>())
                engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
            l->Reposition();
            size = std::max(size, GetSize(rt));
        }
    }
    // The new line pushes the older ones away from the start; moving the content by the same
    // length keeps them still on screen.
    if (!reverseDirection && size > 0) ShiftContent(GetVector(size));
    return size;
}

float UILoopScrollRect::DeleteItemAtEnd() {
    UIList* l = m_List.Get();
    const int per = perLine();
    const int total = totalCount();
    if (!l || per <= 0) return 0;
    // Nothing is taken from the end while the window still starts within the first line.
    if ((total >= 0 && itemTypeStart < per) || l->GetItemCount() == 0) return 0;
    float size = 0;
    for (int i = 0; i < per; ++i) {
        l->IdleItemByIndex(l->GetItemCount() - 1);
        l->Reposition();
        size = std::max(size, GetSize(nullptr));
        --itemTypeEnd;
        // Stops at a line boundary, so a partial last line goes alone: with 4 per line and an end
        // of 10, indices 9 and 8 are idled and the end becomes 8.
        if (itemTypeEnd % per == 0 || l->GetItemCount() == 0) break;
    }
    if (reverseDirection && size > 0) ShiftContent(GetVector(size));
    return size;
}

float UILoopScrollRect::DeleteItemAtStart() {
    UIList* l = m_List.Get();
    const int per = perLine();
    const int total = totalCount();
    if (!l || per <= 0) return 0;
    // Nothing is taken from the start once the window reaches the last indices: with a total of
    // 100, from an end of 99 on.
    if ((total >= 0 && itemTypeEnd >= total - 1) || l->GetItemCount() == 0) return 0;
    float size = 0;
    for (int i = 0; i < per; ++i) {
        // Measured before idling, because afterwards another item is the first one.
        float itemSize = GetSize(nullptr);
        if (l->arrangement == Arrangement::HorizontalAutoCellSize)
            if (engine::GameObject* first = l->GetItemByIndex(0))
                itemSize = GetSize(first->GetComponent<engine::RectTransform>());
        l->IdleItemByIndex(0);
        l->Reposition();
        size = std::max(size, itemSize);
        ++itemTypeStart;
        if (l->GetItemCount() == 0) break;
    }
    // The remaining lines close up towards the start, so the content moves back by the length
    // removed.
    if (!reverseDirection && size > 0) ShiftContent(GetVector(-size));
    return size;
}

// ---- window operations

void UILoopScrollRect::ClearCells() {
    // Resets only the indices; the list's items are not touched here.
    itemTypeStart = 0;
    itemTypeEnd = 0;
}

void UILoopScrollRect::ForceUpdateItems() {
    if (!IsActiveAndEnabled()) return;
    UpdateBounds(true);
}

// Hands live items consecutive indices from itemTypeEnd on, so callers first set it to the
// window's start. With a start of 6, a total of 8 and 4 live items, two get 6 and 7 and the other
// two are idled. The list must be bound.
void UILoopScrollRect::RebindLive() {
    UIList* l = m_List.Get();
    const int total = totalCount();
    for (int i = 0; i < l->GetItemCount();) {
        if (itemTypeEnd < total) {
            l->SetLoopData(l->GetItemByIndex(i), itemTypeEnd);
            ++itemTypeEnd;
            ++i;
        } else {
            // The position is not advanced, because the next item moves into this place.
            l->IdleItemByIndex(i);
        }
    }
}

// Keeps the window's start and completes its last line, but adds no further lines. With 4 per
// line, a start of 4 and 6 live items, the window reaches 10, counts as 2 lines and is filled up
// to 12 or the total. An empty list stays empty; RefillCells is the call that builds one.
void UILoopScrollRect::RefreshCells() {
    UIList* l = m_List.Get();
    if (!l || !IsActiveAndEnabled()) return;
    itemTypeEnd = itemTypeStart;
    RebindLive();
    const int per = perLine();
    if (per < 1) return;
    const int lines = (itemTypeEnd - itemTypeStart + per - 1) / per;
    const int end = std::min(itemTypeStart + lines * per, totalCount());
    // The window stays the live items: an item is added for every index even without a callback.
    while (itemTypeEnd < end) {
        engine::GameObject* item = l->AddListItem();
        if (!item) break;
        l->SetLoopData(item, itemTypeEnd);
        ++itemTypeEnd;
    }
}

// Auto-size lines may differ, so the first live item serves as the sample.
float UILoopScrollRect::LineSizeForRefill() const {
    const UIList* l = m_List.Get();
    if (l->arrangement == Arrangement::HorizontalAutoCellSize || l->arrangement == Arrangement::VerticalAutoCellSize) {
        engine::GameObject* first = l->GetItemByIndex(0);
        return first ? GetSize(first->GetComponent<engine::RectTransform>()) : 0;
    }
    return GetSize(nullptr);
}

int UILoopScrollRect::RefillCells(int startIdx) {
    UIList* l = m_List.Get();
    StopMovement();
    const int per = perLine();
    if (!l || per <= 0) return 0;
    const int total = totalCount();
    startIdx = std::min(startIdx, total - 1);
    // In reverse direction the index is counted back from the total.
    const int s = reverseDirection ? total - startIdx : startIdx;
    const int firstLine = s / per;
    const int totalLines = total > 0 ? (total + per - 1) / per : 0;
    int viewLines = 0;
    if (MovesVertically() || MovesHorizontally()) {
        const engine::RectTransform* view = viewRect();
        const float extent = view ? (MovesVertically() ? view->rect().height : view->rect().width) : 0;
        const float line = LineSizeForRefill();
        // Without a measure (an auto-size list without items) the view counts as one line.
        viewLines = line > 0 ? static_cast<int>(std::ceil(extent / line)) : 1;
    }
    // Starting no later than the last full view keeps the end of the data from leaving empty
    // lines; the outer max covers data shorter than the view.
    const int lineAt = std::max(std::min(totalLines - viewLines, firstLine), 0);
    // Both ends are set together because RebindLive counts on from itemTypeEnd.
    itemTypeStart = itemTypeEnd = lineAt * per;
    RebindLive();
    const int end = std::min(itemTypeStart + viewLines * per, total);
    while (itemTypeEnd < end) {
        engine::GameObject* item = l->AddListItem();
        if (!item) break;
        l->SetLoopData(item, itemTypeEnd);
        ++itemTypeEnd;
    }
    l->Reposition();
    if (engine::RectTransform* c = content()) {
        engine::Vector2 p = c->anchoredPosition();
        if (l->arrangement == Arrangement::Horizontal || l->arrangement == Arrangement::HorizontalAutoCellSize)
            p.x = 0;
        else
            p.y = 0;
        c->SetAnchoredPosition(p);
    }
    return startIdx - itemTypeStart;
}

// ---- input

bool UILoopScrollRect::AcceptsDrag(const engine::PointerEventData& e, bool) const {
    // Dragging is refused while the list scrolls itself, since both would move the same content.
    const UIList* l = m_List.Get();
    return e.button == engine::PointerEventData::InputButton::Left && !(l && l->AutoScrolling()) &&
           IsActiveAndEnabled() && m_unlock;
}

// Unlike the start of a drag, its end is accepted on an inactive object too, so a drag already
// begun can be closed.
bool UILoopScrollRect::AcceptsEndDrag(const engine::PointerEventData& e) const {
    const UIList* l = m_List.Get();
    return e.button == engine::PointerEventData::InputButton::Left && !(l && l->AutoScrolling()) && m_unlock;
}

bool UILoopScrollRect::AcceptsScroll(const engine::PointerEventData&) const { return IsActiveAndEnabled() && m_unlock; }

// ---- positions estimated from the window

float UILoopScrollRect::ScrollbarSize(int axis, float offset) const {
    const float cs = m_ContentBounds.size()[axis];
    const int total = totalCount();
    if (cs == 0 || total <= 0) return 1;
    // Content bounds span only the window, so the visible share is scaled by the window's part of
    // the total: a view of 600 over 1050, with 20 of 100 items live, gives about 0.11. Overscroll
    // shrinks the handle.
    const float share = (m_ViewBounds.size()[axis] - std::fabs(offset)) / cs *
                        static_cast<float>(itemTypeEnd - itemTypeStart) / static_cast<float>(total);
    return std::clamp(share, 0.0f, 1.0f);
}

float UILoopScrollRect::horizontalNormalizedPosition() const {
    const int total = totalCount();
    const int window = itemTypeEnd - itemTypeStart;
    if (total <= 0 || window == 0) return 0.5f;
    // The average length per index, not per line, so multiplying by the total also works with
    // several items per line.
    const float element = m_ContentBounds.size().x / static_cast<float>(window);
    const float all = element * static_cast<float>(total);
    const float offset = m_ContentBounds.min.x - element * static_cast<float>(itemTypeStart);
    const float view = m_ViewBounds.size().x;
    if (all <= view) return offset < m_ViewBounds.min.x ? 1.0f : 0.0f;
    return (m_ViewBounds.min.x - offset) / (all - view);
}

// Runs from 0 at the top to 1 at the bottom. A window of 20 items 1050 high gives 52.5 per item
// and 5250 for 100; with a start of 40 the estimated top lies 2100 above the window's. If the
// window's top is 100 above a view of 600, the result is 2200 / 4650, about 0.47.
float UILoopScrollRect::verticalNormalizedPosition() const {
    const int total = totalCount();
    const int window = itemTypeEnd - itemTypeStart;
    if (total <= 0 || window == 0) return 0.5f;
    const float element = m_ContentBounds.size().y / static_cast<float>(window);
    const float all = element * static_cast<float>(total);
    const float offset = m_ContentBounds.max.y + element * static_cast<float>(itemTypeStart);
    const float view = m_ViewBounds.size().y;
    // Everything fits, so there is no range to divide by; only the side is reported.
    if (all <= view) return offset > m_ViewBounds.max.y ? 1.0f : 0.0f;
    return (offset - m_ViewBounds.max.y) / (all - view);
}

void UILoopScrollRect::SetNormalizedPosition(float value, int axis) {
    engine::RectTransform* c = content();
    if (!c || axis < 0 || axis > 1) return;
    // Movement follows the list's scroll direction only.
    if (axis == 0 ? !MovesHorizontally() : !MovesVertically()) return;
    // Brings the bounds and window up to date, as the estimates below are built on them.
    UpdateBounds(true);
    const int total = totalCount();
    const int window = itemTypeEnd - itemTypeStart;
    if (total <= 0 || window == 0) return;
    const float element = m_ContentBounds.size()[axis] / static_cast<float>(window);
    const float all = element * static_cast<float>(total);
    const float view = m_ViewBounds.size()[axis];
    float move;
    if (axis == 0) {
        const float offset = m_ContentBounds.min.x - element * static_cast<float>(itemTypeStart);
        move = m_ViewBounds.min.x - value * (all - view) - offset;
    } else {
        const float offset = m_ContentBounds.max.y + element * static_cast<float>(itemTypeStart);
        // Inverts verticalNormalizedPosition: with the estimated top 2200 above the view's, a
        // range of 4650 and a value of 0.5, the target is 2325, so the content moves up by 125.
        move = -(offset - value * (all - view) - m_ViewBounds.max.y);
    }
    if (std::fabs(move) <= 0.01f) return;
    engine::Vector2 p = c->anchoredPosition();
    p[axis] += move;
    c->SetAnchoredPosition(p);
    // Remaining inertia would carry the content away from the position just set.
    m_Velocity[axis] = 0;
    // Run again so that the bounds match the moved content.
    UpdateBounds(true);
}
