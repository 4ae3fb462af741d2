#include "ui/UIModeObject.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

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
    const bool active = DeactivedByUIMode ? !listed : listed;
    if (GetGameObject()->ActiveSelf() != active) GetGameObject()->SetActive(active);
}

void UIModeObject::SetUIMode(int nNewUIMode) {
    s_nUIMode = nNewUIMode;
    const auto snapshot = Instances();
    for (const auto& o : snapshot)
        if (o) o->Evaluate();
}

void UIModeObject::RegisterType() {
    engine::ComponentRegistry::Register<UIModeObject>(
        TypeName,
        [](UIModeObject& c, const nlohmann::json& f, const engine::ComponentContext&) {
            c.UIMode = f.value("UIMode", std::vector<int>{});
            c.DeactivedByUIMode = f.value("DeactivedByUIMode", true);
        },
        [](const UIModeObject& c) {
            return nlohmann::json{{"UIMode", c.UIMode}, {"DeactivedByUIMode", c.DeactivedByUIMode}};
        });
}
