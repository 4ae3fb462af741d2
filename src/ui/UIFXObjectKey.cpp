/*
 * Maintains the shared map from key to holding component and has UIFXObjectActive recount after a
 * change. The map is updated before CheckAll, because the recount asks HasKey.
 */
#include "ui/UIFXObjectKey.h"

#include "core/OVLogManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "ui/UIFXObjectActive.h"

std::map<std::string, engine::Ref<UIFXObjectKey>>& UIFXObjectKey::Keys() {
    static std::map<std::string, engine::Ref<UIFXObjectKey>> s_keys;
    return s_keys;
}

void UIFXObjectKey::OnEnable() {
    if (ObjectKeyName.empty()) return;
    auto it = Keys().find(ObjectKeyName);
    // An entry whose component is gone may be taken over, and the same component may register
    // again; only another live holder is refused.
    if (it != Keys().end() && it->second && it->second.Get() != this) {
        OVLogManager::Instance().LogError("UIFXObjectKey repeated key " + ObjectKeyName + " object " +
                                          GetGameObject()->GetName());
        return;
    }
    Keys()[ObjectKeyName] = engine::Ref<UIFXObjectKey>(this);
    UIFXObjectActive::CheckAll();
}

void UIFXObjectKey::OnDisable() {
    if (ObjectKeyName.empty()) return;
    // When the key was already freed, erase returns 0 and no recount is needed.
    if (Keys().erase(ObjectKeyName) > 0) UIFXObjectActive::CheckAll();
}

bool UIFXObjectKey::HasKey(const std::string& key) { return Keys().contains(key); }

UIFXObjectKey* UIFXObjectKey::Holder(const std::string& key) {
    auto it = Keys().find(key);
    // Also null when the entry remains but its component is gone.
    return it == Keys().end() ? nullptr : it->second.Get();
}

void UIFXObjectKey::RegisterType() {
    engine::fieldjson::FieldTable<UIFXObjectKey>()
        .Member("ObjectKeyName", &UIFXObjectKey::ObjectKeyName)
        .Register(TypeName);
}
