#pragma once
// The list and grid widget, in the least form the UI nodes need so far: the loop-mode fields
// and the data callback through which a loop list asks for an item's data (the item's object
// and the data index). The layout, the items and their pools come with the list operations.

#include "engine/core/Delegate.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class UIList : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIList";

    int LoopModeCount = 0;
    bool IsLoopMode = false;
    float cellWidth = 0;
    float cellHeight = 0;
    // Replaced (not added to) by a node that registers for loop data.
    engine::Delegate<void(engine::GameObject*, int)> onLoopSetData;

    // Asks the data callback for an item's data; nothing without a callback.
    void SetLoopData(engine::GameObject* item, int index);
};
