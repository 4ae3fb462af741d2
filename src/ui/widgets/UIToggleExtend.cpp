/*
 * Start finds the toggle and both images and sets the visuals; Update then compares the toggle
 * with bValue, the state last shown, and calls Apply only when they differ. The images are looked
 * up once, so one added later is not picked up.
 */
#include "ui/widgets/UIToggleExtend.h"

void UIToggleExtend::Start() {
    engine::Toggle* toggle = GetComponent<engine::Toggle>();
    m_toggle = engine::Ref<engine::Toggle>(toggle);
    if (!toggle) return;
    const bool on = toggle->isOn();
    if (engine::GameObject* go = transToggleOn.Get(*this)) {
        go->SetActive(on);
        m_imageOn = engine::Ref<engine::Image>(go->GetComponentInChildren<engine::Image>(true));
    }
    if (engine::GameObject* go = transToggleOff.Get(*this)) {
        go->SetActive(!on);
        m_imageOff = engine::Ref<engine::Image>(go->GetComponentInChildren<engine::Image>(true));
    }
    bValue = on;
    if (engine::Image* shown = on ? m_imageOn.Get() : m_imageOff.Get()) toggle->SetTargetGraphic(shown);
}

void UIToggleExtend::Update() {
    engine::Toggle* toggle = m_toggle.Get();
    if (!toggle || toggle->isOn() == bValue) return;
    Apply(toggle->isOn());
}

// Update calls this only after finding the toggle alive, because m_toggle is dereferenced here
// without a check.
void UIToggleExtend::Apply(bool on) {
    bValue = on;
    if (engine::GameObject* go = transToggleOn.Get(*this)) go->SetActive(on);
    if (engine::GameObject* go = transToggleOff.Get(*this)) go->SetActive(!on);
    if (engine::Image* shown = on ? m_imageOn.Get() : m_imageOff.Get()) m_toggle->SetTargetGraphic(shown);
}
