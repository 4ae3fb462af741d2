/*
 * Keeps a partner object's active flag opposite to this component's enabled state: both engine
 * steps go through one helper, which resolves the stored path at each switch and does nothing when
 * no partner is found.
 */
#include "ui/UIReverseActive.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/scene/Transform.h"

void UIReverseActive::SetPartnerActive(bool active) {
    if (engine::Transform* partner = reversObj.Get(*this)) partner->GetGameObject()->SetActive(active);
}

void UIReverseActive::OnEnable() { SetPartnerActive(false); }
void UIReverseActive::OnDisable() { SetPartnerActive(true); }

void UIReverseActive::RegisterType() {
    engine::ComponentRegistry::Register<UIReverseActive>(
        TypeName,
        [](UIReverseActive& c, const nlohmann::json& f, const engine::ComponentContext&) {
            // A bundle without this key leaves the reference as constructed.
            if (f.contains("reversObj")) c.reversObj.FromJson(f["reversObj"]);
        },
        [](const UIReverseActive& c) {
            return nlohmann::json{{"reversObj", c.reversObj.ToJson(c)}};
        });
}
