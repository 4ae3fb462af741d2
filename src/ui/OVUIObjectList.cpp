// Lists and loop lists of the UI node.

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectMask2D.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"

namespace {

// Passes a null game object on as a null node, so the callers below can wrap whatever the list
// returned without a check of their own.
OVUIObject* NodeOf(engine::GameObject* go) { return go ? OVUIObject::GetOVUIObject(go->GetTransform()) : nullptr; }

// The search starts at the item's parent, so a mask on the item itself is not picked. Gives null
// for an item without a parent.
engine::RectMask2D* MaskAbove(engine::GameObject* item) {
    engine::Transform* parent = item->GetTransform()->GetParent();
    return parent ? parent->GetGameObject()->GetComponentInParent<engine::RectMask2D>(true) : nullptr;
}

// Stops at most one scroll above the item. With loopFirst a UILoopScrollRect wins and the plain
// ScrollRect is only the fallback; without it the loop kind is not looked for.
void StopScrollAbove(engine::GameObject* item, bool loopFirst) {
    engine::Transform* parent = item->GetTransform()->GetParent();
    if (!parent) return;
    engine::GameObject* from = parent->GetGameObject();
    if (loopFirst)
        if (auto* loop = from->GetComponentInParent<UILoopScrollRect>(true)) {
            loop->StopMovement();
            return;
        }
    if (auto* scroll = from->GetComponentInParent<engine::ScrollRect>(true)) scroll->StopMovement();
}

}  // namespace

// Marks the list for repositioning in either case; immediately also runs the layout within this
// call, for callers that read item positions next.
void OVUIObject::SetListReposition(bool immediately) {
    UIList* l = list();
    if (!l) return;
    l->SetRepositionNow(true);
    if (immediately) l->Reposition();
}

OVUIObject* OVUIObject::AddListItem() { return list() ? NodeOf(list()->AddListItem()) : nullptr; }
OVUIObject* OVUIObject::AddListItemFront() { return list() ? NodeOf(list()->AddListItemFront()) : nullptr; }
OVUIObject* OVUIObject::AddMultiItem(const std::string& name) {
    return list() ? NodeOf(list()->AddMultiItem(name)) : nullptr;
}
OVUIObject* OVUIObject::AddMultiItemFront(const std::string& name) {
    return list() ? NodeOf(list()->AddMultiItemFront(name)) : nullptr;
}
OVUIObject* OVUIObject::TryAddListItem() { return list() ? NodeOf(list()->TryAddListItem()) : nullptr; }
OVUIObject* OVUIObject::TryAddMultiItem(const std::string& name) {
    return list() ? NodeOf(list()->TryAddMultiItem(name)) : nullptr;
}

void OVUIObject::EndTryAddListItem() {
    if (UIList* l = list()) l->EndTryAddListItem();
}

// Needs both a list and an item, as the item is dereferenced for its game object.
void OVUIObject::RemoveListItem(OVUIObject* item) {
    if (UIList* l = list(); l && item) l->RemoveItem(item->GetGameObject());
}

void OVUIObject::RemoveListItemByIndex(int index) {
    if (UIList* l = list()) l->RemoveItemByIndex(index);
}

void OVUIObject::RemoveAllListItem() {
    if (UIList* l = list()) l->RemoveAll();
}

void OVUIObject::IdleListItemByIndex(int index) {
    if (UIList* l = list()) l->IdleItemByIndex(index);
}

void OVUIObject::IdleAllListItem() {
    if (UIList* l = list()) l->IdleAll();
}

// Without a list the count is 0, the same answer as for an empty list.
int OVUIObject::GetListItemCount() { return list() ? list()->GetItemCount() : 0; }

OVUIObject* OVUIObject::GetListItemByIndex(int index) {
    return list() ? NodeOf(list()->GetItemByIndex(index)) : nullptr;
}

void OVUIObject::PlayFlyIn() {
    if (UIList* l = list()) l->FlyInShow();
}

void OVUIObject::StopFlyIn() {
    if (UIList* l = list()) l->StopFlyIn();
}

void OVUIObject::MoveThenRemoveAll(float screenX, float screenY, float seconds) {
    if (UIList* l = list()) l->MoveThenRemoveAll(screenX, screenY, seconds);
}

void OVUIObject::ScrollUIListToBottom(float seconds) {
    if (UIList* l = list()) l->ScrollToBottom(seconds);
}

// A direction of 0 names no neighbour and is dropped here, before it reaches the list.
void OVUIObject::ScrollListToNextItem(int direction) {
    if (UIList* l = list(); l && direction != 0) l->ScrollToNextItem(direction);
}

bool OVUIObject::isAutoScrolling() { return list() && list()->AutoScrolling(); }
float OVUIObject::GetListCellWidth() { return list() ? list()->cellWidth : 0; }
float OVUIObject::GetListCellHeight() { return list() ? list()->cellHeight : 0; }
bool OVUIObject::IsListLoopMode() { return list() && list()->IsLoopMode; }
int OVUIObject::GetListLoopModeCount() { return list() ? list()->LoopModeCount : 0; }

// The new count is stored even if no loop rect is found above the list; in that case nothing is
// redrawn.
void OVUIObject::SetListLoopModeCount(int count, bool forceUpdateItems) {
    UIList* l = list();
    if (!l) return;
    l->LoopModeCount = count;
    UILoopScrollRect* loop = l->parentLoopScrollRect();
    if (!loop) return;
    // The forced item update comes before RefreshCells, which runs whether or not the update was
    // asked for. Both come after the count was stored, so they already work with the new value.
    if (forceUpdateItems) loop->ForceUpdateItems();
    loop->RefreshCells();
}

// Changes the count alone. Unlike SetListLoopModeCount it does not refresh the loop rect, so the
// shown cells are not updated by this call.
void OVUIObject::AddListLoopMode(int count) {
    if (UIList* l = list()) l->LoopModeCount += count;
}

void OVUIObject::RemoveListLoopMode() {
    UIList* l = list();
    if (!l) return;
    // Items are idled first, then the count drops to 0, and only then are the cells cleared, so
    // ClearCells runs against a list that already counts nothing.
    l->IdleAll();
    l->LoopModeCount = 0;
    if (UILoopScrollRect* loop = l->parentLoopScrollRect()) loop->ClearCells();
}

// Asks the loop rect of this node, while the start and end getters below go through the list's
// parent loop rect. True once itemTypeEnd reaches the total, such as 20 of 20, and also for an
// empty loop where both are 0. Without a loop rect it is false.
bool OVUIObject::IsListLoopAtEnd() {
    UILoopScrollRect* loop = loopscrollrect();
    return loop && loop->itemTypeEnd == loop->totalCount();
}

// Answers 0 for no list, a list outside loop mode or no loop rect, so 0 alone does not prove that
// the loop stands at its start.
int OVUIObject::GetListLoopStartIndex() {
    UIList* l = list();
    UILoopScrollRect* loop = l && l->IsLoopMode ? l->parentLoopScrollRect() : nullptr;
    return loop ? loop->itemTypeStart : 0;
}

int OVUIObject::GetListLoopEndIndex() {
    UIList* l = list();
    UILoopScrollRect* loop = l && l->IsLoopMode ? l->parentLoopScrollRect() : nullptr;
    return loop ? loop->itemTypeEnd : 0;
}

// Scrolls the content by the item's own offset, limited so that the content still fills the mask.
// Returns the index the item was looked up with, which in loop mode can differ from the one passed
// in.
int OVUIObject::SetListItemInMaskCenter(int index) {
    UIList* l = list();
    if (!l) return index;
    // In loop mode RefillCells runs before the lookup, and its result replaces the index for both
    // GetItemByIndex and the return value.
    if (l->IsLoopMode)
        if (UILoopScrollRect* loop = l->parentLoopScrollRect()) index = loop->RefillCells(index);
    engine::GameObject* item = l->GetItemByIndex(index);
    engine::RectMask2D* mask = item ? MaskAbove(item) : nullptr;
    auto* itemRect = item ? item->GetComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* content = l->rectTrans();
    auto* maskRect = mask ? mask->GetComponent<engine::RectTransform>() : nullptr;
    // If a piece is missing the content is not moved, though a loop list has been refilled by
    // then.
    if (!item || !maskRect || !itemRect || !content) return index;
    engine::Vector2 p = content->anchoredPosition();
    if (l->horizontalScroll()) {
        // Here c is the content's size along the scroll axis and m the mask's. With c 1000, m 400
        // and an item at x 700, the clamp to 0..600 gives 600 and the content goes to -600.
        // Content smaller than the mask stays at 0.
        const float c = content->rect().width;
        const float m = maskRect->rect().width;
        float x = itemRect->anchoredPosition().x;
        if (c < m)
            x = 0;
        else if (x >= m - c)
            x = engine::Mathf::Clamp(x, 0.0f, c - m);
        p.x = -x;
    } else {
        const float c = content->rect().height;
        const float m = maskRect->rect().height;
        float y;
        if (c < m) {
            y = 0;
        } else {
            // Items further down have a more negative y, so the sign is turned to get a distance
            // from the top. An item at -700 with c 1000 and m 400 gives 700, clamped to 600. The
            // content moves up by that much, so p.y takes it without the minus that p.x needs.
            y = -itemRect->anchoredPosition().y;
            if (y >= m - c) y = engine::Mathf::Clamp(y, 0.0f, c - m);
        }
        p.y = y;
    }
    content->SetAnchoredPosition(p);
    // Stops the scroll once the content is placed, so that motion still under way does not carry
    // it off again.
    StopScrollAbove(item, l->IsLoopMode);
    return index;
}

// Takes the index as it is, with no refill of a loop list, and stops only a plain ScrollRect.
void OVUIObject::SetListItemInMaskCenterHorizontal(int index) {
    UIList* l = list();
    engine::GameObject* item = l ? l->GetItemByIndex(index) : nullptr;
    engine::RectMask2D* mask = item ? MaskAbove(item) : nullptr;
    auto* itemRect = item ? item->GetComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* content = l ? l->rectTrans() : nullptr;
    auto* maskRect = mask ? mask->GetComponent<engine::RectTransform>() : nullptr;
    if (!item || !maskRect || !itemRect || !content) return;
    const float c = content->rect().width;
    const float m = maskRect->rect().width;
    const float x = itemRect->anchoredPosition().x;
    const float w = itemRect->rect().width;
    // Subtracting half the free space puts the item's middle on the mask's middle, with x taken as
    // the item's left edge. For x 500, w 100 and m 400 the target is 500 - (200 - 50) = 350. With
    // c 1000 that lies within 0..600, so the content goes to -350. An item at x 100 would give -50
    // and is held at 0.
    float target = x - (m / 2 - w / 2);
    if (x >= m - c)
        target = engine::Mathf::Clamp(target, 0.0f, c - m);
    else if (c < m)
        target = 0;
    engine::Vector2 p = content->anchoredPosition();
    p.x = -target;
    content->SetAnchoredPosition(p);
    StopScrollAbove(item, false);
}
