/*
 * Polls two images each frame and points the button found at start at the active one, the first
 * winning when both are active.
 */
#include "ui/widgets/UIButtonClickColor.h"

#include "engine/scene/GameObject.h"

void UIButtonClickColor::Start() { btn = engine::Ref<engine::Button>(GetComponent<engine::Button>()); }

void UIButtonClickColor::Update() {
    engine::Button* button = btn.Get();
    if (!button) return;
    engine::Image* first = image1.Get(*this);
    engine::Image* second = image2.Get(*this);
    // Parents count too: an image under an inactive parent gives way to the other.
    if (first && first->GetGameObject()->ActiveInHierarchy())
        button->SetTargetGraphic(first);
    else if (second && second->GetGameObject()->ActiveInHierarchy())
        button->SetTargetGraphic(second);
}
