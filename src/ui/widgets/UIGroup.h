#pragma once
// Marks an object for the designers; no fields and no behaviour.

#include "engine/scene/Component.h"

class UIGroup : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIGroup";
};
