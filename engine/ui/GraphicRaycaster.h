#pragma once
// Finds the graphics of its canvas (not of the canvases nested in it) under a screen point:
// active, enabled, raycast targets, facing the camera (unless reversed graphics are allowed),
// and let through by their filters (see Graphic::Raycast). Hits come topmost first: later in
// the hierarchy draws on top.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Camera;
class Canvas;

class GraphicRaycaster : public Behaviour {
public:
    GraphicRaycaster() = default;

    bool ignoreReversedGraphics = true;

    Canvas* canvas() const;
    // The canvas's camera: null for overlay canvases.
    Camera* eventCamera() const;
    int sortOrderPriority() const;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    // Enabled raycasters on active objects, in the order they were enabled.
    static std::vector<GraphicRaycaster*> allRaycasters();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine
