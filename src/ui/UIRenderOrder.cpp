#include "ui/UIRenderOrder.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

void UIRenderOrder::OnValidate() {
    // Renderers outside the canvas UI do not exist in this engine; only the canvas case applies.
    if (!IsUI) return;
    engine::Canvas* canvas = GetGameObject()->GetComponent<engine::Canvas>();
    if (!canvas) canvas = GetGameObject()->AddComponent<engine::Canvas>();
    if (!canvas) return;
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
}

void UIRenderOrder::RegisterType() {
    engine::ComponentRegistry::Register<UIRenderOrder>(
        TypeName,
        [](UIRenderOrder& c, const nlohmann::json& f, const engine::ComponentContext&) {
            c.order = f.value("order", 0);
            c.IsUI = f.value("IsUI", false);
        },
        [](const UIRenderOrder& c) {
            return nlohmann::json{{"order", c.order}, {"IsUI", c.IsUI}};
        });
}
