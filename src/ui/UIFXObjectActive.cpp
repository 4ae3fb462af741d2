/*
 * Switches objects off according to the keys held in UIFXObjectKey. Start enters a component in
 * the shared list and evaluates it once; after that, UIFXObjectKey calls CheckAll when a key is
 * taken or freed.
 */
#include "ui/UIFXObjectActive.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "ui/UIFXObjectKey.h"

std::vector<engine::Ref<UIFXObjectActive>>& UIFXObjectActive::Instances() {
    static std::vector<engine::Ref<UIFXObjectActive>> s_list;
    return s_list;
}

void UIFXObjectActive::Start() {
    Instances().emplace_back(this);
    Recount();
}

void UIFXObjectActive::OnDestroy() {
    // Dead references are dropped along with this one.
    std::erase_if(Instances(), [this](const engine::Ref<UIFXObjectActive>& r) { return !r || r.Get() == this; });
}

void UIFXObjectActive::Recount() {
    // An empty list leaves the object as it is, rather than forcing it active.
    if (m_hideByObjectKey.empty()) return;
    int count = 0;
    for (const std::string& key : m_hideByObjectKey)
        if (UIFXObjectKey::HasKey(key)) ++count;
    showCount = count;
    const bool active = showCount == 0;
    if (GetGameObject()->ActiveSelf() != active) GetGameObject()->SetActive(active);
}

void UIFXObjectActive::CheckAll() {
    // Switching an object can enable or disable a key beneath it and so start a nested CheckAll;
    // the copy keeps this loop valid if the list changes.
    const auto snapshot = Instances();
    for (const auto& fx : snapshot)
        if (fx) fx->Recount();
}

std::size_t UIFXObjectActive::LiveCount() {
    return static_cast<std::size_t>(std::count_if(Instances().begin(), Instances().end(),
                                                  [](const engine::Ref<UIFXObjectActive>& r) { return bool(r); }));
}

void UIFXObjectActive::RegisterType() {
    engine::fieldjson::FieldTable<UIFXObjectActive>()
        .Member("m_hideByObjectKey", &UIFXObjectActive::m_hideByObjectKey)
        .Register(TypeName);
}
