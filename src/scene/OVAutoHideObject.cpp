/*
 * Splits the work into one shared raycast and a lookup in each component. CollectHits fills a
 * static hit list, Update compares the component's own collider with that list, and
 * SetRendererShow passes only changes on to the fade. CollectHits has to run before the
 * components' Updates, or they act on the previous frame's hits.
 */
#include "scene/OVAutoHideObject.h"

#include <cmath>
#include <span>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "world/OVWorld.h"

namespace {
const bool s_registered = (OVAutoHideObject::RegisterComponentType(), true);
}  // namespace

void OVAutoHideObject::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVAutoHideObject>().Enabled().Register("OVAutoHideObject");
}

void OVAutoHideObject::CollectHits() {
    // A missing view target keeps the previous Target, but RayCamera is overwritten even with
    // null, and the call then ends below with the old hits kept.
    if (InGame) {
        OVCameraService& world = OVWorld::Camera();
        if (engine::Transform* model = world.ViewTarget()) Target = model;
        RayCamera = world.mainCamera();
    }
    engine::Transform* target = Target.Get();
    engine::Camera* cam = RayCamera.Get();
    if (!target || !cam) return;
    const engine::Vector3 from = cam->GetTransform()->position();
    const engine::Vector3 to = target->position() + engine::Vector3{0, 0.5f, 0};
    // The ray is as long as this vector, so scenery behind the player is not hit.
    const engine::Vector3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    m_HitCount = engine::Physics::RaycastNonAlloc(engine::Ray{from, d}, std::span<engine::RaycastHit>(m_HitInfos),
                                                  length, OccluderMask);
    for (int i = 0; i < MaxHits; ++i)
        m_HitColliders[static_cast<std::size_t>(i)] =
            i < m_HitCount ? m_HitInfos[static_cast<std::size_t>(i)].collider : nullptr;
}

bool OVAutoHideObject::IsHit(const engine::Collider* collider) {
    if (!collider) return false;
    for (int i = 0; i < m_HitCount && i < MaxHits; ++i)
        if (m_HitColliders[static_cast<std::size_t>(i)].Get() == collider) return true;
    return false;
}

void OVAutoHideObject::Start() {
    m_Collider = GetComponent<engine::Collider>();
    m_Renderers.clear();
    // Renderers disabled at this moment stay out of the list, so the fade never touches them.
    for (engine::Renderer* r : GetGameObject()->GetComponentsInChildren<engine::Renderer>(false))
        if (r->enabled) m_Renderers.emplace_back(r);
}

void OVAutoHideObject::Update() {
    if (!m_Collider || m_Renderers.empty()) return;
    SetRendererShow(!IsHit(m_Collider.Get()));
    if (m_Fade.UpdateAlpha())
        for (auto& r : m_Renderers)
            if (engine::Renderer* renderer = r.Get()) renderer->sortingOrder = 0;
}

void OVAutoHideObject::SetRendererShow(bool show) {
    // Update calls this every frame; without the early return the fade would be set again each
    // time.
    if (show == m_RenderShow) return;
    m_RenderShow = show;
    std::vector<engine::Renderer*> list;
    for (auto& r : m_Renderers)
        if (engine::Renderer* renderer = r.Get()) list.push_back(renderer);
    m_Fade.SetShow(show, list);
}
