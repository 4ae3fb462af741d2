/*
 * Resizes the object's own rectangle, one axis at a time, to a size LayoutUtility reports. The two
 * SetLayout methods pass their axis and mode to Fit, and enabling or disabling the component adds
 * or removes its LayoutRebuilder watch.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = RectTransform::Of(GetGameObject());
    if (!rt) return;
    const float size =
        mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    // The plain number is cast, so the Axis enum has to keep horizontal at 0 and vertical at 1.
    rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0, horizontalFit); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1, verticalFit); }

void ContentSizeFitter::Awake() { RectTransform::Of(GetGameObject()); }
void ContentSizeFitter::OnEnable() { LayoutRebuilder::Watch(this); }
void ContentSizeFitter::OnDisable() { LayoutRebuilder::Unwatch(this); }
void ContentSizeFitter::OnDestroy() { LayoutRebuilder::Unwatch(this); }

}  // namespace engine
