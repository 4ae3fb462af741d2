/*
 * Holds an on/off state and settles each change with the toggle's group before telling listeners.
 * Clicks and submits go through Flip to Set, which writes the state, lets the group turn others
 * off or hold this one on, updates the mark and then raises onValueChanged. m_RegisteredWith
 * remembers the group actually joined, so leaving works even when the group reference has since
 * changed.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = m_RegisteredWith.Get()) old->UnregisterToggle(this);
    m_RegisteredWith = nullptr;
    m_Group.Set(g);
    if (g && IsActiveAndEnabled()) {
        g->RegisterToggle(this);
        m_RegisteredWith = Ref<ToggleGroup>(g);
        if (m_IsOn) g->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* g) {
    m_Graphic.Set(g);
    ShowMark();
}

void Toggle::ShowMark() {
    if (Graphic* g = graphic()) g->SetEnabled(m_IsOn);
}

void Toggle::Set(bool on, bool notify) {
    if (m_IsOn == on) return;
    const bool was = m_IsOn;
    // Written before the group is asked, since AnyTogglesOn and the nested Set calls of the other
    // toggles read it.
    m_IsOn = on;
    ToggleGroup* g = group();
    if (g && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // With A alone on and switching off not allowed, Set(false) on A finds none on and puts A
        // back on.
        if (m_IsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            m_IsOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowMark();
    // A group that keeps its last toggle on leaves the state as it was: nothing changed, nothing is told.
    if (notify && m_IsOn != was) Engine::RaiseGuarded("Toggle.onValueChanged", onValueChanged, m_IsOn);
}

void Toggle::Flip() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Flip();
}

void Toggle::OnSubmit(BaseEventData&) { Flip(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) {
        g->RegisterToggle(this);
        m_RegisteredWith = Ref<ToggleGroup>(g);
        if (m_IsOn && g->IsActiveAndEnabled()) g->NotifyToggleOn(this);
    }
    ShowMark();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = m_RegisteredWith.Get()) g->UnregisterToggle(this);
    m_RegisteredWith = nullptr;
    Selectable::OnDisable();
}

}  // namespace engine
