#pragma once
// The toggles of which at most one is on (exactly one, unless switching off is allowed).

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
public:
    ToggleGroup() = default;

    bool allowSwitchOff = false;

    // Turns every other toggle of the group off (notifying them, unless told not to).
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Every toggle off, even when switching off is not allowed.
    void SetAllTogglesOff(bool sendCallback = true);
    // Without switching off, turns the first toggle on when none is.
    void EnsureValidState();
    std::vector<Toggle*> toggles() const;

    void Start() override;
    void OnEnable() override;

private:
    std::vector<Ref<Toggle>> m_Toggles;
};

}  // namespace engine
