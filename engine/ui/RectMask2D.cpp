#include "engine/ui/RectMask2D.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

RectTransform* RectMask2D::rectTransform() const { return RectTransform::Of(GetGameObject()); }

Rect RectMask2D::canvasRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& sp, const Camera* cam) const {
    if (!IsActiveAndEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam);
}

void RectMask2D::Awake() { RectTransform::Of(GetGameObject()); }

}  // namespace engine
