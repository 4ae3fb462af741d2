#include "ui/widgets/UIList.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "ui/widgets/UILoopScrollRect.h"

void UIList::SetLoopData(engine::GameObject* item, int index) {
    if (onLoopSetData) onLoopSetData(item, index);
}

engine::RectTransform* UIList::rectTrans() {
    if (!m_Rect) m_Rect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    return m_Rect.Get();
}

UILoopScrollRect* UIList::parentLoopScrollRect() {
    if (!m_LoopLooked) {
        m_LoopLooked = true;
        m_Loop = engine::Ref<UILoopScrollRect>(GetGameObject()->GetComponentInParent<UILoopScrollRect>(true));
    }
    return m_Loop.Get();
}

void UIList::Init() {
    if (m_Inited) return;
    m_Inited = true;
    engine::Transform* t = GetTransform();
    std::vector<engine::GameObject*> children;
    for (int i = 0; i < t->childCount(); ++i) children.push_back(t->GetChild(i)->GetGameObject());
    for (engine::GameObject* child : children) {
        m_Templates.push_back({child->GetName(), engine::Ref<engine::GameObject>(child)});
        child->SetActive(false);
    }
}

const UIList::Template* UIList::DefaultTemplate() {
    Init();
    for (const Template& t : m_Templates)
        if (t.object) return &t;
    return nullptr;
}

const UIList::Template* UIList::FindTemplate(const std::string& name) {
    Init();
    for (const Template& t : m_Templates)
        if (t.object && t.name == name) return &t;
    return nullptr;
}

engine::GameObject* UIList::Make(const Template& t) {
    for (auto it = m_Idle.begin(); it != m_Idle.end(); ++it) {
        if (it->first != t.name || !it->second) continue;
        engine::GameObject* item = it->second.Get();
        m_Idle.erase(it);
        item->SetActive(true);
        return item;
    }
    auto* copy = static_cast<engine::GameObject*>(engine::Instantiate(t.object.Get(), GetTransform()));
    if (!copy) return nullptr;
    copy->SetName(t.name + std::to_string(++m_Counter));
    copy->SetActive(true);
    return copy;
}

engine::GameObject* UIList::AddFrom(const Template* t, bool front) {
    if (!t) return nullptr;
    Compact();
    const std::string name = t->name;
    engine::GameObject* item = Make(*t);
    if (!item) return nullptr;
    if (front) {
        m_Items.insert(m_Items.begin(), engine::Ref<engine::GameObject>(item));
        m_ItemTemplate.insert(m_ItemTemplate.begin(), name);
    } else {
        m_Items.emplace_back(item);
        m_ItemTemplate.push_back(name);
    }
    SetRepositionNow(true);
    return item;
}

engine::GameObject* UIList::TryAddFrom(const Template* t) {
    if (!t) return nullptr;
    Compact();
    const std::size_t at = static_cast<std::size_t>(m_TryIndex);
    if (at < m_Items.size() && m_Items[at]->GetName().find(t->name) != std::string::npos) {
        ++m_TryIndex;
        return m_Items[at].Get();
    }
    const std::string name = t->name;
    engine::GameObject* item = Make(*t);
    if (!item) return nullptr;
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_Items.size())),
                   engine::Ref<engine::GameObject>(item));
    m_ItemTemplate.insert(m_ItemTemplate.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_ItemTemplate.size())),
                          name);
    ++m_TryIndex;
    SetRepositionNow(true);
    return item;
}

void UIList::EndTryAddListItem() {
    Compact();
    while (static_cast<int>(m_Items.size()) > m_TryIndex) RemoveItemByIndex(static_cast<int>(m_Items.size()) - 1);
    m_TryIndex = 0;
}

void UIList::Compact() {
    for (std::size_t i = m_Items.size(); i-- > 0;)
        if (!m_Items[i]) {
            m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(i));
            m_ItemTemplate.erase(m_ItemTemplate.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

void UIList::RemoveItem(engine::GameObject* item) {
    Compact();
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].Get() == item) {
            RemoveItemByIndex(static_cast<int>(i));
            return;
        }
}

void UIList::RemoveItemByIndex(int index) {
    Compact();
    if (index < 0 || index >= GetItemCount()) return;
    engine::GameObject* item = m_Items[static_cast<std::size_t>(index)].Get();
    m_Items.erase(m_Items.begin() + index);
    m_ItemTemplate.erase(m_ItemTemplate.begin() + index);
    engine::Object::Destroy(item);
    SetRepositionNow(true);
}

void UIList::RemoveAll() {
    Compact();
    for (auto& item : m_Items) engine::Object::Destroy(item.Get());
    m_Items.clear();
    m_ItemTemplate.clear();
    m_TryIndex = 0;
    SetRepositionNow(true);
}

void UIList::Idle(engine::GameObject* item) { item->SetActive(false); }

void UIList::IdleItemByIndex(int index) {
    Compact();
    if (index < 0 || index >= GetItemCount()) return;
    const auto i = static_cast<std::size_t>(index);
    Idle(m_Items[i].Get());
    m_Idle.emplace_back(m_ItemTemplate[i], m_Items[i]);
    m_Items.erase(m_Items.begin() + index);
    m_ItemTemplate.erase(m_ItemTemplate.begin() + index);
    SetRepositionNow(true);
}

void UIList::IdleAll() {
    Compact();
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        Idle(m_Items[i].Get());
        m_Idle.emplace_back(m_ItemTemplate[i], m_Items[i]);
    }
    m_Items.clear();
    m_ItemTemplate.clear();
    m_TryIndex = 0;
    SetRepositionNow(true);
}

engine::GameObject* UIList::GetItemByIndex(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_Items[static_cast<std::size_t>(index)].Get();
}

int UIList::IdleCount() const {
    return static_cast<int>(
        std::count_if(m_Idle.begin(), m_Idle.end(), [](const auto& p) { return p.second.Get() != nullptr; }));
}

void UIList::SortItems(const std::vector<engine::GameObject*>& order) {
    Compact();
    std::vector<engine::Ref<engine::GameObject>> items;
    std::vector<std::string> names;
    for (engine::GameObject* want : order)
        for (std::size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i].Get() == want) {
                items.push_back(m_Items[i]);
                names.push_back(m_ItemTemplate[i]);
                break;
            }
    m_Items = std::move(items);
    m_ItemTemplate = std::move(names);
}

void UIList::SetRepositionNow(bool on) {
    if (!on) return;
    m_Reposition = true;
    SetEnabled(true);
}

int UIList::LineCount(int cells) const {
    const int per = std::max(1, maxPerLine);
    return cells <= 0 ? 0 : (cells + per - 1) / per;
}

engine::Vector2 UIList::CellPosition(int position) const {
    const int per = std::max(1, maxPerLine);
    const int line = position / per;
    const int across = position % per;
    if (horizontalScroll) return {static_cast<float>(line) * cellWidth, -static_cast<float>(across) * cellHeight};
    return {static_cast<float>(across) * cellWidth, -static_cast<float>(line) * cellHeight};
}

void UIList::Reposition() {
    m_Reposition = false;
    // In loop mode the loop scroll view places the items at their data entries.
    if (IsLoopMode && parentLoopScrollRect()) return;
    Compact();
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (auto* rt = m_Items[i]->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition(CellPosition(static_cast<int>(i)));
    if (engine::RectTransform* rt = rectTrans()) {
        const float length =
            static_cast<float>(LineCount(GetItemCount())) * (horizontalScroll ? cellWidth : cellHeight);
        rt->SetSizeWithCurrentAnchors(
            horizontalScroll ? engine::RectTransform::Axis::Horizontal : engine::RectTransform::Axis::Vertical, length);
    }
}

void UIList::MoveThenRemoveAll(float, float, float seconds) { m_RemoveLeft = std::max(0.0f, seconds); }

void UIList::ScrollToBottom(float seconds) { m_BottomLeft = std::max(0.0f, seconds); }

void UIList::ScrollToNextItem(int direction) {
    if (direction == 0) return;
    m_ScrollDirection = direction > 0 ? 1 : -1;
    m_ScrollLeft = NextItemTime;
}

void UIList::Update() {
    const float dt = engine::Time::deltaTime();
    if (m_Reposition) Reposition();
    engine::RectTransform* content = rectTrans();
    if (m_RemoveLeft >= 0 && (m_RemoveLeft -= dt) <= 0) {
        m_RemoveLeft = -1;
        RemoveAll();
    }
    if (m_BottomLeft >= 0 && (m_BottomLeft -= dt) <= 0) {
        m_BottomLeft = -1;
        if (content) {
            engine::Vector2 p = content->anchoredPosition();
            const engine::Transform* parent = GetTransform()->GetParent();
            const auto* view = parent ? parent->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
            const engine::Vector2 viewSize = view ? view->rect().size() : engine::Vector2{0, 0};
            const engine::Vector2 size = content->rect().size();
            if (horizontalScroll)
                p.x = -std::max(0.0f, size.x - viewSize.x);
            else
                p.y = std::max(0.0f, size.y - viewSize.y);
            content->SetAnchoredPosition(p);
        }
    }
    if (m_ScrollLeft > 0 && (m_ScrollLeft -= dt) <= 0) {
        m_ScrollLeft = 0;
        if (content) {
            engine::Vector2 p = content->anchoredPosition();
            if (horizontalScroll)
                p.x -= static_cast<float>(m_ScrollDirection) * cellWidth;
            else
                p.y += static_cast<float>(m_ScrollDirection) * cellHeight;
            content->SetAnchoredPosition(p);
        }
    }
}
