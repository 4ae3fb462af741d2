#pragma once
// Clips the graphics below it to its own rectangle: hits outside it are refused.

#include "engine/render/Rect.h"
#include "engine/scene/Component.h"
#include "engine/ui/ICanvasRaycastFilter.h"

namespace engine {

class RectTransform;

class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
public:
    RectMask2D() = default;

    RectTransform* rectTransform() const;
    // Its rectangle in its own local space.
    Rect canvasRect() const;

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

    void Awake() override;
};

}  // namespace engine
