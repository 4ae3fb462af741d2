/*
 * Lets a hit through when the screen point lies in the mask object's rectangle, or when the mask
 * or its graphic is off.
 */
#include "engine/ui/Mask.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }
RectTransform* Mask::rectTransform() const { return RectTransform::Of(GetGameObject()); }

bool Mask::MaskEnabled() const {
    const Graphic* g = graphic();
    return IsActiveAndEnabled() && g && g->IsActiveAndEnabled();
}

bool Mask::IsRaycastLocationValid(const Vector2& sp, const Camera* cam) const {
    // True means no objection; answering false here would make a switched-off mask block hits.
    if (!MaskEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam);
}

void Mask::Awake() { RectTransform::Of(GetGameObject()); }

}  // namespace engine
