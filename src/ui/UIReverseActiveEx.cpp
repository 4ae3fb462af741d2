/*
 * Switches target nodes of other dialogs opposite to the group of components that name them. Awake
 * enters each component under its paths in one static map, enabling and disabling recompute the
 * targets from the owners listed there, and OnDestroy takes the component out again. OnDlgInit
 * repeats the computation for targets whose dialog came later than their owners.
 */
#include "ui/UIReverseActiveEx.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "ui/OVUIManager.h"

std::map<std::string, UIReverseActiveEx::Owners_t>& UIReverseActiveEx::Dic() {
    static std::map<std::string, Owners_t> s_dic;
    return s_dic;
}

void UIReverseActiveEx::Awake() {
    for (const std::string& path : targetUIComPaths) {
        Owners_t& owners = Dic()[path];
        // A path listed twice in targetUIComPaths must not enter the same owner twice.
        const bool listed = std::any_of(owners.begin(), owners.end(),
                                        [this](const engine::Ref<UIReverseActiveEx>& o) { return o.Get() == this; });
        if (!listed) owners.emplace_back(this);
    }
}

void UIReverseActiveEx::OnEnable() { SetTargetUIComActive(); }
void UIReverseActiveEx::OnDisable() { SetTargetUIComActive(); }

void UIReverseActiveEx::OnDestroy() {
    for (const std::string& path : targetUIComPaths) {
        auto it = Dic().find(path);
        if (it == Dic().end()) continue;
        // Entries whose component is already gone are swept out in the same pass.
        std::erase_if(it->second, [this](const engine::Ref<UIReverseActiveEx>& o) { return !o || o.Get() == this; });
    }
}

void UIReverseActiveEx::SetTargetUIComActive() {
    for (const std::string& path : targetUIComPaths) {
        engine::Transform* node = OVUIManager::GetUIComByPath(path);
        // A path that resolves to no node yet is passed over; OnDlgInit gives it another chance.
        if (!node) continue;
        auto it = Dic().find(path);
        if (it == Dic().end()) continue;
        bool anyActive = false;
        for (const auto& owner : it->second) {
            // One shown owner is enough to hide the target, so the search stops there.
            if (owner && owner->GetGameObject()->ActiveInHierarchy()) {
                anyActive = true;
                break;
            }
        }
        node->GetGameObject()->SetActive(!anyActive);
    }
}

void UIReverseActiveEx::OnDlgInit(const std::string& dlgName) {
    // A copy: bringing a target up to date may wake components that register paths.
    const auto dic = Dic();
    for (const auto& [path, owners] : dic) {
        if (path.find(dlgName) == std::string::npos) continue;
        for (const auto& owner : owners) {
            if (!owner) continue;
            owner->SetTargetUIComActive();
            // One live owner suffices, because it evaluates the whole owner list of the path.
            break;
        }
    }
}

std::vector<UIReverseActiveEx*> UIReverseActiveEx::Owners(const std::string& path) {
    std::vector<UIReverseActiveEx*> out;
    auto it = Dic().find(path);
    if (it == Dic().end()) return out;
    for (const auto& o : it->second)
        if (o) out.push_back(o.Get());
    return out;
}

void UIReverseActiveEx::RegisterType() {
    engine::fieldjson::FieldTable<UIReverseActiveEx>()
        .Member("targetUIComPaths", &UIReverseActiveEx::targetUIComPaths)
        .Register(TypeName);
}
