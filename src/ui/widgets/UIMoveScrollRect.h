#pragma once
// A scroll view without scroll bars that only the mouse or the first touch can drag: the scroll
// core in its variant with the clamp-adjust step in the bounds update (clamped content that shrank
// is pulled back inside the view) and a tripled elastic smooth time in a frame with a wheel event.
// Begin-drag and drag events of pointers with an id above 0 are ignored, drags only while one has
// begun; the end of a drag needs only the left button. The content moves in the per-frame late
// step with the unscaled frame time.

#include "engine/ui/ScrollRect.h"

class UIMoveScrollRect : public engine::ScrollRectBase {
public:
    static constexpr const char* TypeName = "UIMoveScrollRect";

    UIMoveScrollRect() {
        m_ClampAdjust = true;
        m_WheelElasticity = true;
    }

protected:
    bool AcceptsDrag(const engine::PointerEventData& e, bool begin) const override {
        return e.pointerId <= 0 && engine::ScrollRectBase::AcceptsDrag(e, begin);
    }
};
