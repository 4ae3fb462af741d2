/*
 * Answers pointer raycasts for one canvas and keeps the list of enabled raycasters. A raycast
 * gathers the canvas's graphics in drawing order, tests them one by one, and appends the hits to
 * the caller's results with the last drawn first. The list lives in a function-local static that
 * OnEnable, OnDisable and OnDestroy maintain, and allRaycasters hands out a plain-pointer snapshot
 * of it.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

std::vector<Ref<GraphicRaycaster>>& Enabled() {
    static std::vector<Ref<GraphicRaycaster>> s_list;
    return s_list;
}

// Drops the entry for r and also those whose Ref tests false, so the list is tidied on each
// enable, disable or destroy.
void Forget(GraphicRaycaster* r) {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [r](auto& x) { return !x || x.Get() == r; }), list.end());
}

// The canvas's graphics in drawing order (parents before children, siblings in order).
void Collect(GameObject* go, const Canvas* canvas, std::vector<Graphic*>& out) {
    // An inactive object hides its whole subtree, so the walk stops here.
    if (!go->ActiveSelf()) return;
    // Children under a nested canvas are still visited; comparing the canvas found from each
    // object keeps that canvas's graphics out.
    for (Graphic* g : go->GetComponents<Graphic>())
        if (Canvas::Find(go) == canvas) out.push_back(g);
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i)->GetGameObject(), canvas, out);
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* c = canvas();
    return c ? c->renderSortingOrder() : 0;
}

// Appends to results without clearing or re-sorting what is already there, so one vector can
// collect hits from several raycasters.
void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    Canvas* c = canvas();
    if (!c || !c->IsActiveAndEnabled() || !IsActiveAndEnabled()) return;
    Camera* cam = eventCamera();
    if (cam && !cam->pixelRect().Contains(data.position)) return;
    std::vector<Graphic*> graphics;
    Collect(GetGameObject(), c, graphics);
    std::vector<RaycastResult> hits;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (!g->Raycast(data.position, cam)) continue;
        Transform* gt = g->GetTransform();
        const Vector3 facing = gt->rotation() * Vector3{0, 0, 1};
        const Vector3 view = cam ? cam->GetTransform()->rotation() * Vector3{0, 0, 1} : Vector3{0, 0, 1};
        // A dot product of zero, a graphic seen edge-on, counts as reversed too. Turned 180
        // degrees about y, a graphic faces (0, 0, -1), which gives -1 against an unrotated camera,
        // and it is skipped.
        if (ignoreReversedGraphics && Dot(facing, view) <= 0) continue;
        Vector3 world;
        RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), data.position, cam, world);
        float distance = 0;
        if (cam) {
            const Vector3 d = world - cam->GetTransform()->position();
            // Depth along the view direction, not straight-line distance: from a camera at (0, 0,
            // -10) looking along +z, a hit at (3, 0, 0) has distance 10. Negative means behind the
            // camera.
            distance = Dot(d, view);
            if (distance < 0) continue;
        }
        RaycastResult r;
        r.gameObject = Ref<GameObject>(g->GetGameObject());
        r.module = Ref<GraphicRaycaster>(const_cast<GraphicRaycaster*>(this));
        r.distance = distance;
        // The index in drawing order, counting graphics that were not hit as well; the sort below
        // relies on a larger value being drawn later.
        r.depth = static_cast<int>(i);
        r.sortingOrder = c->renderSortingOrder();
        r.worldPosition = world;
        r.screenPosition = data.position;
        hits.push_back(r);
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    results.insert(results.end(), hits.begin(), hits.end());
}

std::vector<GraphicRaycaster*> GraphicRaycaster::allRaycasters() {
    std::vector<GraphicRaycaster*> out;
    for (auto& r : Enabled())
        if (r) out.push_back(r.Get());
    return out;
}

void GraphicRaycaster::OnEnable() {
    // Removing any earlier entry first prevents duplicates and moves a re-enabled raycaster to the
    // end, which keeps the list in enabling order.
    Forget(this);
    Enabled().emplace_back(this);
}
void GraphicRaycaster::OnDisable() { Forget(this); }
void GraphicRaycaster::OnDestroy() { Forget(this); }

}  // namespace engine
