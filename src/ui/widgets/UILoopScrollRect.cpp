#include "ui/widgets/UILoopScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIList.h"

void UILoopScrollRect::NotifyValueChanged(const engine::Vector2& position) {
    engine::Engine::RaiseGuarded("UILoopScrollRect.onValueChanged", onValueChanged, position);
}

UIList* UILoopScrollRect::list() {
    if (!m_ListLooked || !m_List) {
        m_ListLooked = true;
        m_List = engine::Ref<UIList>(GetGameObject()->GetComponentInChildren<UIList>(true));
    }
    return m_List.Get();
}

int UILoopScrollRect::totalCount() {
    UIList* l = list();
    return l ? std::max(0, l->LoopModeCount) : 0;
}

float UILoopScrollRect::ViewLength() {
    auto* rt = GetComponent<engine::RectTransform>();
    UIList* l = list();
    if (!rt || !l) return 0;
    return l->horizontalScroll ? rt->rect().width : rt->rect().height;
}

float UILoopScrollRect::ContentLength() {
    UIList* l = list();
    if (!l) return 0;
    return static_cast<float>(l->LineCount(totalCount())) * (l->horizontalScroll ? l->cellWidth : l->cellHeight);
}

float UILoopScrollRect::scrollOffset() {
    UIList* l = list();
    engine::RectTransform* content = l ? l->rectTrans() : nullptr;
    if (!content) return 0;
    return l->horizontalScroll ? -content->anchoredPosition().x : content->anchoredPosition().y;
}

void UILoopScrollRect::SetOffset(float offset) {
    UIList* l = list();
    engine::RectTransform* content = l ? l->rectTrans() : nullptr;
    if (!content) return;
    offset = std::clamp(offset, 0.0f, std::max(0.0f, ContentLength() - ViewLength()));
    engine::Vector2 p = content->anchoredPosition();
    float& along = l->horizontalScroll ? p.x : p.y;
    const float want = l->horizontalScroll ? -offset : offset;
    if (along == want) return;
    along = want;
    content->SetAnchoredPosition(p);
}

void UILoopScrollRect::ScrollTo(float offset) {
    SetOffset(offset);
    UpdateWindow(false);
    const float range = ContentLength() - ViewLength();
    const float n = range > 0 ? 1 - scrollOffset() / range : 0;
    UIList* l = list();
    NotifyValueChanged(l && l->horizontalScroll ? engine::Vector2{1 - n, 0} : engine::Vector2{0, n});
}

void UILoopScrollRect::UpdateWindow(bool refill) {
    UIList* l = list();
    if (!l) return;
    const float cell = l->horizontalScroll ? l->cellWidth : l->cellHeight;
    const int total = totalCount();
    const int per = std::max(1, l->maxPerLine);
    int start = 0;
    int end = 0;
    if (cell > 0 && total > 0) {
        // Content size along the axis follows the count.
        const float length = ContentLength();
        if (engine::RectTransform* content = l->rectTrans(); content && length != m_ContentLength) {
            content->SetSizeWithCurrentAnchors(
                l->horizontalScroll ? engine::RectTransform::Axis::Horizontal : engine::RectTransform::Axis::Vertical,
                length);
            m_ContentLength = length;
        }
        SetOffset(scrollOffset());
        const float offset = scrollOffset();
        const int firstLine = static_cast<int>(std::floor(offset / cell));
        const int lastLine = static_cast<int>(std::ceil((offset + ViewLength()) / cell));  // exclusive
        start = std::clamp(firstLine * per, 0, total);
        end = std::clamp(std::max(lastLine, firstLine + 1) * per, start, total);
    }
    // Entries that stay live keep their items (and their data) when the window moves.
    std::vector<engine::GameObject*> keep(static_cast<std::size_t>(end - start), nullptr);
    std::vector<engine::GameObject*> spare;
    for (int i = 0; i < l->GetItemCount(); ++i) {
        engine::GameObject* item = l->GetItemByIndex(i);
        if (!item) continue;
        auto it = m_Shown.find(item->GetInstanceID());
        const int entry = it == m_Shown.end() ? -1 : it->second;
        if (entry >= start && entry < end && !keep[static_cast<std::size_t>(entry - start)])
            keep[static_cast<std::size_t>(entry - start)] = item;
        else
            spare.push_back(item);
    }
    // Spare items take the entries without one; what is left over goes idle (from the end).
    std::size_t nextSpare = 0;
    std::vector<bool> fresh(keep.size(), false);
    for (std::size_t k = 0; k < keep.size(); ++k) {
        if (keep[k]) continue;
        keep[k] = nextSpare < spare.size() ? spare[nextSpare++] : l->AddListItem();
        fresh[k] = true;
    }
    // Put the list's items in window order: idle the left-overs, then order by entry.
    for (int i = l->GetItemCount(); i-- > 0;) {
        engine::GameObject* item = l->GetItemByIndex(i);
        if (std::find(keep.begin(), keep.end(), item) == keep.end()) {
            if (item) m_Shown.erase(item->GetInstanceID());
            l->IdleItemByIndex(i);
        }
    }
    l->SortItems(keep);
    itemTypeStart = start;
    itemTypeEnd = end;
    for (std::size_t k = 0; k < keep.size(); ++k) {
        engine::GameObject* item = keep[k];
        if (!item) continue;
        const int entry = start + static_cast<int>(k);
        // Items that keep their entry keep their place.
        if (fresh[k] || refill)
            if (auto* rt = item->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(l->CellPosition(entry));
        m_Shown[item->GetInstanceID()] = entry;
        if (refill || fresh[k]) l->SetLoopData(item, entry);
    }
}

int UILoopScrollRect::RefillCells(int index) {
    UIList* l = list();
    const int total = totalCount();
    if (!l || total == 0) {
        ClearCells();
        return 0;
    }
    index = std::clamp(index, 0, total - 1);
    const int per = std::max(1, l->maxPerLine);
    const float cell = l->horizontalScroll ? l->cellWidth : l->cellHeight;
    SetOffset(static_cast<float>(index / per) * cell);
    UpdateWindow(true);
    return index - itemTypeStart;
}

void UILoopScrollRect::ClearCells() {
    if (UIList* l = list()) l->IdleAll();
    m_Shown.clear();
    m_ContentLength = -1;
    itemTypeStart = 0;
    itemTypeEnd = 0;
}
