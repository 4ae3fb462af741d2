#pragma once
// Alpha, interactivity and hit-testing for a whole subtree. The alphas of the groups above a
// graphic multiply (up to a group that ignores its parents); a group that does not block
// raycasts lets events through every graphic below it; a group that is not interactable makes
// every selectable below it not interactable.

#include "engine/scene/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Behaviour {
public:
    CanvasGroup() = default;

    float alpha() const { return m_Alpha; }
    void SetAlpha(float a);  // clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of the enabled groups at and above the object.
    static float GetGroupAlpha(const GameObject* go);
    // False when an enabled group at or above the object is not interactable.
    static bool AllowsInteraction(const GameObject* go);
    // False when an enabled group at or above the object does not block raycasts.
    static bool AllowsRaycast(const GameObject* go);

private:
    float m_Alpha = 1;
};

}  // namespace engine
