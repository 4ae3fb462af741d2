#pragma once
// Switches a partner object off while this component is enabled, and back on when it is
// disabled. In bundles the partner ("reversObj") is a path of names from this object
// ("../Partner" for a sibling).

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ObjectPath.h"

class UIReverseActive : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIReverseActive";

    engine::ObjectPathRef<engine::Transform> reversObj;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterType();

private:
    void SetPartnerActive(bool active);
};
