#include "ui/widgets/UILoopScrollRect.h"

#include "engine/core/Engine.h"

void UILoopScrollRect::NotifyValueChanged(const engine::Vector2& position) {
    engine::Engine::RaiseGuarded("UILoopScrollRect.onValueChanged", onValueChanged, position);
}
