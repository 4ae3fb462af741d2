#pragma once
// Visual effects.
// Holds the entry points the boot, the main loop and the actors call. Until the manager's own
// work is built every play is refused (-1, nothing played) and the other operations do nothing;
// a test can see the plays asked for through the play hook.

#include <cstdint>
#include <functional>

#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

class OVEffectManager {
public:
    using PlayHook = std::function<std::int32_t(std::int32_t configId, std::uint32_t casterId)>;

    static OVEffectManager& Instance();
    bool Init();
    void Update();
    void LateUpdate();
    // True when the transform belongs to one of the live effects.
    bool IsTransformBelongEffect(engine::Transform* trans);

    // The instance id of the played effect, -1 when nothing was played.
    std::int32_t PlayEffect(std::int32_t configId, std::uint32_t casterId, std::uint32_t targetId, float scale,
                            float delay, const engine::Vector3& casterPos, bool forcePlay, std::uint32_t audioCaster,
                            float angle);
    void StopEffect(std::int32_t instanceId);
    void StopEffectByActorId(std::uint32_t actorId, bool immediately);
    void SetActorEffect(std::uint32_t actorId, bool show);

    // Sees (and answers) every play request; empty restores the refusal.
    void SetPlayHookForTests(PlayHook hook) { m_PlayHook = std::move(hook); }

private:
    PlayHook m_PlayHook;
};
