/*
 * Applies one global mode number to the registered objects. Start registers an object and
 * evaluates it against the current mode, so one that starts after SetUIMode still gets the right
 * state.
 */
#include "ui/UIModeObject.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

std::vector<engine::Ref<UIModeObject>>& UIModeObject::Instances() {
    static std::vector<engine::Ref<UIModeObject>> s_list;
    return s_list;
}

void UIModeObject::Start() {
    Instances().emplace_back(this);
    Evaluate();
}

void UIModeObject::OnDestroy() {
    std::erase_if(Instances(), [this](const engine::Ref<UIModeObject>& r) { return !r || r.Get() == this; });
}

void UIModeObject::Evaluate() {
    if (UIMode.empty()) return;
    const bool listed = std::find(UIMode.begin(), UIMode.end(), s_nUIMode) != UIMode.end();
    // With modes 2 and 3 listed and mode 3 set, the object is inactive by default and active when
    // DeactivedByUIMode is false.
    const bool active = DeactivedByUIMode ? !listed : listed;
    if (GetGameObject()->ActiveSelf() != active) GetGameObject()->SetActive(active);
}

void UIModeObject::SetUIMode(int nNewUIMode) {
    // Stored before the loop, because Evaluate reads it.
    s_nUIMode = nNewUIMode;
    const auto snapshot = Instances();
    for (const auto& o : snapshot)
        if (o) o->Evaluate();
}

void UIModeObject::RegisterType() {
    // A mode is whatever int the scripts set, so every int is a mode.
    engine::fieldjson::FieldTable<UIModeObject>()
        .Member("UIMode", &UIModeObject::UIMode)
        .Member("DeactivedByUIMode", &UIModeObject::DeactivedByUIMode)
        .Register(TypeName);
}
