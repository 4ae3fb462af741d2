/*
 * Routes left clicks and submits through one check, so neither raises onClick while the button is
 * inactive or not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"

namespace engine {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Engine::RaiseGuarded("Button.onClick", onClick);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace engine
