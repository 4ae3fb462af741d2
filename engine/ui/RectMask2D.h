#pragma once
// Clips the graphics below it to its own rectangle: hits outside it are refused, and once per
// canvas update (after the layouts, Canvas::ForceUpdateCanvases) every enabled mask on an active
// object runs PerformClipping, which records the mask's clip rectangle (in world space) and the
// graphics below it that lie wholly outside it (culled). A derived mask may skip a pass; the
// graphics then keep the clip and culling of the last pass performed.
//
// Change callbacks: the mask watches, at each clipping pass before clipping, its rectangle's
// size, its parent, the canvas and the canvas group above it, and calls the matching hook when
// one changed since the last pass (before a parent change and after it, both at that moment).

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Rect.h"
#include "engine/scene/Component.h"
#include "engine/ui/ICanvasRaycastFilter.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;

class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
public:
    RectMask2D() = default;

    RectTransform* rectTransform() const;
    // Its rectangle in its own local space.
    Rect canvasRect() const;

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

    // The clip of the last pass performed: world-space rectangle, and whether a graphic below was
    // culled by it.
    const Rect& clipRect() const { return m_ClipRect; }
    bool IsCulled(const Graphic* graphic) const;
    // Passes performed since the mask was made.
    int clippingPasses() const { return m_Passes; }

    // Computes the clip rectangle and the culled graphics now.
    virtual void PerformClipping();

    // Every enabled mask on an active object, in the order they were enabled: its change hooks,
    // then PerformClipping.
    static void PerformClippingPass();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}

private:
    void WatchChanges();

    Rect m_ClipRect;
    std::vector<int> m_Culled;  // instance ids, sorted
    int m_Passes = 0;
    bool m_Seen = false;
    Vector2 m_SeenSize;
    Ref<Transform> m_SeenParent;
    Ref<Canvas> m_SeenCanvas;
    Ref<CanvasGroup> m_SeenGroup;
    float m_SeenGroupAlpha = 1;
};

}  // namespace engine
