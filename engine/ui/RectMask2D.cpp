/*
 * Keeps a list of enabled masks and, at each pass, has each one report changes around it and then
 * work out which graphics lie outside its box. Enabling and disabling maintain the list, and the
 * pass walks a copy of it. The culled graphics are kept as sorted instance ids, which later
 * queries search.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

std::vector<Ref<RectMask2D>>& Masks() {
    static std::vector<Ref<RectMask2D>> s_masks;
    return s_masks;
}

// Drops entries whose mask is gone along with the given one.
void Forget(RectMask2D* m) {
    auto& list = Masks();
    list.erase(std::remove_if(list.begin(), list.end(), [m](const Ref<RectMask2D>& r) { return !r || r.Get() == m; }),
               list.end());
}

// The upright box around the four corners, so a rotated rectangle gets one larger than itself.
Rect WorldRect(const RectTransform* rt) {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
    for (const Vector3& c : rt->GetWorldCorners()) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

// The search starts at the object itself and passes over disabled groups.
CanvasGroup* GroupAbove(GameObject* go) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->parent())
        if (auto* g = t->GetGameObject()->GetComponent<CanvasGroup>(); g && g->IsEnabled()) return g;
    return nullptr;
}

}  // namespace

RectTransform* RectMask2D::rectTransform() const { return RectTransform::Of(GetGameObject()); }

Rect RectMask2D::canvasRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& sp, const Camera* cam) const {
    // A disabled mask refuses no point.
    if (!IsActiveAndEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam);
}

bool RectMask2D::IsCulled(const Graphic* graphic) const {
    return graphic && std::binary_search(m_Culled.begin(), m_Culled.end(), graphic->GetInstanceID());
}

void RectMask2D::PerformClipping() {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    ++m_Passes;
    m_ClipRect = WorldRect(rt);
    m_Culled.clear();
    for (Graphic* g : GetGameObject()->GetComponentsInChildren<Graphic>(false)) {
        const RectTransform* grt = g->rectTransform();
        // A graphic on the mask's own object is not tested against it.
        if (!grt || g->GetGameObject() == GetGameObject()) continue;
        const Rect r = WorldRect(grt);
        // The comparisons are strict, so a graphic that just touches the clip's edge is kept.
        const bool outside = r.xMax() < m_ClipRect.xMin() || r.xMin() > m_ClipRect.xMax() ||
                             r.yMax() < m_ClipRect.yMin() || r.yMin() > m_ClipRect.yMax();
        if (outside) m_Culled.push_back(g->GetInstanceID());
    }
    // IsCulled does a binary search, which needs this order.
    std::sort(m_Culled.begin(), m_Culled.end());
}

void RectMask2D::WatchChanges() {
    GameObject* go = GetGameObject();
    const RectTransform* rt = rectTransform();
    const Vector2 size = rt ? rt->rect().size() : Vector2{};
    Transform* parent = GetTransform()->parent();
    Transform* above = parent;
    Canvas* canvas = Canvas::Find(above ? above->GetGameObject() : go);
    CanvasGroup* group = GroupAbove(go);
    const float alpha = group ? group->alpha() : 1.0f;
    // The first pass has nothing to compare with, so it records the state without calling a hook.
    if (!m_Seen) {
        m_Seen = true;
    } else {
        // A hook may destroy the mask, so this reference is asked again before each further hook
        // and before the members are written.
        Ref<RectMask2D> alive(this);
        if (!(size == m_SeenSize)) OnRectTransformDimensionsChange();
        if (alive && m_SeenParent.Get() != parent) {
            OnBeforeTransformParentChanged();
            if (alive) OnTransformParentChanged();
        }
        if (alive && m_SeenCanvas.Get() != canvas) OnCanvasHierarchyChanged();
        if (alive && (m_SeenGroup.Get() != group || m_SeenGroupAlpha != alpha)) OnCanvasGroupChanged();
        if (!alive) return;
    }
    // These are the values read before the hooks ran, so a change made by a hook shows up as a
    // difference at the next pass.
    m_SeenSize = size;
    m_SeenParent = Ref<Transform>(parent);
    m_SeenCanvas = Ref<Canvas>(canvas);
    m_SeenGroup = Ref<CanvasGroup>(group);
    m_SeenGroupAlpha = alpha;
}

void RectMask2D::PerformClippingPass() {
    // Hooks may enable or disable masks, which edits the list; the copy keeps this loop valid.
    std::vector<Ref<RectMask2D>> masks = Masks();
    for (auto& ref : masks) {
        RectMask2D* m = ref.Get();
        if (!m || !m->IsActiveAndEnabled()) continue;
        Engine::Guard("RectMask2D clipping", [&] {
            m->WatchChanges();
            // The hooks may have destroyed the mask by now.
            if (ref) ref->PerformClipping();
        });
    }
}

void RectMask2D::Awake() { RectTransform::Of(GetGameObject()); }

void RectMask2D::OnEnable() {
    // Removing first keeps one entry per mask and puts a mask enabled again at the end.
    Forget(this);
    Masks().emplace_back(this);
}

void RectMask2D::OnDisable() { Forget(this); }
void RectMask2D::OnDestroy() { Forget(this); }

}  // namespace engine
