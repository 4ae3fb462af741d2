#pragma once
// Scenery that fades out while it stands between the camera and the local player, and back in
// afterwards. Once a frame the scene manager casts one ray from the main camera toward the
// player's model (0.5 above its feet) against layer 8 (CollectHits); every component whose own
// collider is among the hits hides, the others show, with the shared half-second fade
// (voxel/OVRenderFade). A component takes its collider and the active renderers under it on its
// first frame; without either it does nothing.

#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "voxel/OVRenderFade.h"

class OVAutoHideObject final : public engine::Behaviour {
public:
    static constexpr float RenderAlphaDuration = OVRenderFade::RenderAlphaDuration;
    static constexpr int MaxHits = 20;
    static constexpr int OccluderMask = 256;  // layer 8

    static inline engine::Ref<engine::Transform> Target;
    static inline engine::Ref<engine::Camera> RayCamera;
    static inline bool InGame = true;

    // The frame's ray, from OVSceneManager::Update. Without a target or a camera the last hits
    // stay.
    static void CollectHits();
    static int HitCount() { return m_HitCount; }
    static const engine::RaycastHit& HitInfo(int i) { return m_HitInfos[static_cast<std::size_t>(i)]; }
    // Whether the collider is among the current hits.
    static bool IsHit(const engine::Collider* collider);

    void Start() override;
    void Update() override;

    bool IsRenderShow() const { return m_RenderShow; }
    const OVRenderFade& Fade() const { return m_Fade; }

    static void RegisterComponentType();

private:
    void SetRendererShow(bool show);

    static inline int m_HitCount = 0;
    static inline std::array<engine::RaycastHit, MaxHits> m_HitInfos{};
    // The hits' colliders as handles, so a collider gone since its hit matches nothing.
    static inline std::array<engine::Ref<engine::Collider>, MaxHits> m_HitColliders{};

    bool m_RenderShow = true;
    engine::Ref<engine::Collider> m_Collider;
    std::vector<engine::Ref<engine::Renderer>> m_Renderers;
    OVRenderFade m_Fade;
};
