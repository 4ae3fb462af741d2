#pragma once
// Clips the graphics below it to the shape of the graphic on its object (a stencil mask): hits
// outside that graphic's rectangle are refused. Without an active graphic it masks nothing.

#include "engine/scene/Component.h"
#include "engine/ui/ICanvasRaycastFilter.h"

namespace engine {

class Graphic;
class RectTransform;

class Mask : public Behaviour, public ICanvasRaycastFilter {
public:
    Mask() = default;

    bool showMaskGraphic = true;
    Graphic* graphic() const;
    RectTransform* rectTransform() const;
    // Active, enabled and with an active graphic.
    bool MaskEnabled() const;

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

    void Awake() override;
};

}  // namespace engine
