#pragma once
// The scroll view that recycles list items over a data window, in its least form: the window
// [itemTypeStart, itemTypeEnd) and the scroll-position event. Scrolling itself comes with the
// scroll-view operations; NotifyValueChanged is how a move is reported.

#include "engine/core/Delegate.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

class UILoopScrollRect : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILoopScrollRect";

    int itemTypeStart = 0;
    int itemTypeEnd = 0;
    engine::MulticastDelegate<engine::Vector2> onValueChanged;

    // Stored as the unlock flag: true allows dragging and wheel scrolling, false blocks them.
    void SetScrollDisable(bool unlock) { m_Unlock = unlock; }
    bool scrollUnlocked() const { return m_Unlock; }

    // Raises onValueChanged with the normalised position, each listener guarded.
    void NotifyValueChanged(const engine::Vector2& position);

private:
    bool m_Unlock = true;
};
