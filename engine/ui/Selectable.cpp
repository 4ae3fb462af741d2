/*
 * Keeps the pointer, press and selection flags that event handlers set, and derives a control's
 * state from them on demand. Enabled controls are also held in one shared list, joined in OnEnable
 * and left in OnDisable or OnDestroy. Selecting goes through the event system, while the selection
 * flag itself changes in OnSelect, OnDeselect and OnDisable.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<Ref<Selectable>>& Enabled() {
    static std::vector<Ref<Selectable>> s_list;
    return s_list;
}
// Drops dead references along with the given control, so the list is tidied whenever a control
// comes or goes.
void Forget(Selectable* s) {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [s](auto& x) { return !x || x.Get() == s; }), list.end());
}
}  // namespace

void Selectable::SetInteractable(bool on) {
    if (m_Interactable == on) return;
    // Stored before the deselection below, so code that runs during it already sees the control as
    // not interactable.
    m_Interactable = on;
    if (!on) {
        EventSystem* es = EventSystem::current();
        if (es && es->currentSelectedGameObject() == GetGameObject()) es->SetSelectedGameObject(nullptr);
    }
}

bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(GetGameObject()); }

// The order of tests is the priority: a pressed control that is also selected and hovered reports
// Pressed, and a refused one reports Disabled whatever its flags.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_PointerDown) return SelectionState::Pressed;
    if (m_HasSelection) return SelectionState::Selected;
    if (m_PointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(GetGameObject()); }

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Does nothing while a selection change is already under way, so a handler can't start a
    // nested one.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(GetGameObject());
}

std::vector<Selectable*> Selectable::allSelectables() {
    std::vector<Selectable*> out;
    for (auto& s : Enabled())
        if (s) out.push_back(s.Get());
    return out;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && EventSystem::current()) Select();
    // Set even when interaction is refused; the state still reads Disabled, since that is tested
    // first.
    m_PointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_PointerDown = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { m_PointerInside = true; }
void Selectable::OnPointerExit(PointerEventData&) { m_PointerInside = false; }
void Selectable::OnSelect(BaseEventData&) { m_HasSelection = true; }
void Selectable::OnDeselect(BaseEventData&) { m_HasSelection = false; }

void Selectable::Awake() { RectTransform::Of(GetGameObject()); }

void Selectable::OnEnable() {
    // Removing first keeps each control in the list once, at the end.
    Forget(this);
    Enabled().emplace_back(this);
}

void Selectable::OnDisable() {
    Forget(this);
    // Clears the flags so that a control enabled again doesn't start out pressed, hovered or
    // selected.
    m_PointerDown = m_PointerInside = m_HasSelection = false;
}

void Selectable::OnDestroy() { Forget(this); }

}  // namespace engine
