/*
 * Works out which children a layout group arranges and turns distances from the group's upper-left
 * corner into anchored positions. Groups built on it take rectChildren, ask GetStartOffset where
 * the content begins, and place each child with SetChildAlongAxis; axis 0 runs right, axis 1 runs
 * down. While enabled, a group is on LayoutRebuilder's watch list.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(GetGameObject()); }

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    Transform* t = GetTransform();
    for (int i = 0; t && i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->GetGameObject();
        if (!child->ActiveInHierarchy()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        bool ignored = false;
        // One enabled element that ignores layout is enough to leave the child out, whatever its
        // other elements say.
        for (LayoutElement* e : child->GetComponents<LayoutElement>())
            if (e->IsActiveAndEnabled() && e->ignoreLayout) ignored = true;
        if (!ignored) out.push_back(rt);
    }
    return out;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // The arithmetic reads the anchor as rows of three: value 5 is column 2, row 1, giving 1
    // across and 0.5 down.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const Rect r = rectTransform()->rect();
    const float available = axis == 0 ? r.width : r.height;
    // Goes negative when the content is too big: 100 available and 140 required, centred, starts
    // 20 before the padding edge, so it overflows equally on both sides.
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (!child) return;
    child->SetAnchors({0, 1}, {0, 1});
    const Vector2 size = child->sizeDelta();
    const Vector2 pivot = child->pivot();
    Vector2 p = child->anchoredPosition();
    // Anchored y grows upwards while pos grows downwards, hence the signs: pos 10, height 40 and
    // pivot 0.5 give -10 - 20 = -30.
    p[axis] = axis == 0 ? pos + size[axis] * pivot[axis] : -pos - size[axis] * (1 - pivot[axis]);
    child->SetAnchoredPosition(p);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    child->SetAnchors({0, 1}, {0, 1});
    Vector2 sd = child->sizeDelta();
    sd[axis] = size;
    child->SetSizeDelta(sd);
    const Vector2 pivot = child->pivot();
    Vector2 p = child->anchoredPosition();
    p[axis] = axis == 0 ? pos + size * pivot[axis] : -pos - size * (1 - pivot[axis]);
    child->SetAnchoredPosition(p);
}

void LayoutGroup::Awake() { RectTransform::Of(GetGameObject()); }
void LayoutGroup::OnEnable() { LayoutRebuilder::Watch(this); }
void LayoutGroup::OnDisable() { LayoutRebuilder::Unwatch(this); }
void LayoutGroup::OnDestroy() { LayoutRebuilder::Unwatch(this); }

}  // namespace engine
