#pragma once
// An on/off control. A click (left button, active, interactable) or a submit flips it. In a
// toggle group, turning one on turns the others off, and the last one on cannot be turned off
// unless the group allows switching off (a request to do so changes nothing and tells nothing).
// onValueChanged gets the new state whenever it changes, except through SetIsOnWithoutNotify. The check-mark graphic,
// when given, is enabled exactly while the toggle is on.

#include "engine/core/Delegate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Toggle() = default;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* group() const { return m_Group.Get(*this); }
    // Leaves the old group and joins the new one (null for none).
    void SetGroup(ToggleGroup* group);
    void SetGroupPath(std::string path) { m_Group.SetPath(std::move(path)); }

    Graphic* graphic() const { return m_Graphic.Get(*this); }
    void SetGraphic(Graphic* g);
    void SetGraphicPath(std::string path) { m_Graphic.SetPath(std::move(path)); }

    MulticastDelegate<bool> onValueChanged;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;

    nlohmann::json GroupJson() const { return m_Group.ToJson(*this); }
    nlohmann::json GraphicJson() const { return m_Graphic.ToJson(*this); }

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void Flip();
    void ShowMark();

    bool m_IsOn = true;
    ObjectPathRef<ToggleGroup> m_Group;
    ObjectPathRef<Graphic> m_Graphic;
    Ref<ToggleGroup> m_RegisteredWith;
};

}  // namespace engine
