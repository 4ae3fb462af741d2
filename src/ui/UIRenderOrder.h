#pragma once
// Sorting orders set in the authoring tool: with IsUI the object's canvas overrides sorting with
// `order`. The running client never changes anything through it; OnValidate is the authoring
// tool's step, kept so that tools built on the engine can apply it.

#include "engine/scene/Component.h"

class UIRenderOrder : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIRenderOrder";

    int order = 0;
    bool IsUI = false;

    void OnValidate();

    static void RegisterType();
};
