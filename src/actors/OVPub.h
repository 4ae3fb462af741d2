#pragma once
// The pub interior: whether the player is inside and the pub's own actors by id. The boot and
// the main loop call its steps; the interior itself comes with the pub's own work.

#include <cstdint>
#include <map>
#include <memory>

#include "actors/OVActorBase.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Vector2.h"

class OVPub {
public:
    static OVPub& Instance();
    void Update();
    // Each pub actor's after-frame step.
    void LateUpdate();

    // The player is in the pub interior.
    bool InPub = false;
    // The pub's own camera, which the world is seen through while in the pub (none: the rig's).
    engine::Ref<engine::Camera> PubCamera;

    // The pub actor registered under the id, made (kind Pub) when there is none.
    OVActorBase* AddActor(std::uint32_t id);
    void RemoveActor(std::uint32_t id);
    void RemoveAll() { m_Actors.clear(); }
    // The pub actor with that id, or null.
    OVActorBase* FindActor(std::uint32_t id) const;
    // A tap at a screen point while in the pub (the pub's own click handling comes with the
    // interior).
    void OnScreenClick(const engine::Vector2& point);

private:
    std::map<std::uint32_t, std::unique_ptr<OVActorBase>> m_Actors;
};
