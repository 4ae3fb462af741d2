#include "ui/UIRenderOrder.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FieldJson.h"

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
    // order becomes a canvas's sortingOrder, which takes any int.
    engine::fieldjson::FieldTable<UIRenderOrder>()
        .Member("order", &UIRenderOrder::order)
        .Member("IsUI", &UIRenderOrder::IsUI)
        .Register(TypeName);
}
