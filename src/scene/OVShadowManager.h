#pragma once
// The pool of blob shadows: copies of the built-in "shadow_plane" object, kept across scene
// loads and parked at the origin while idle.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

class OVShadowManager {
public:
    // Makes maxNum copies at once (none for 0 or less).
    explicit OVShadowManager(std::int32_t maxNum);

    // An idle copy, or a new one when none is idle (or the idle one was destroyed elsewhere).
    engine::GameObject* GetShadow();
    // False for none; destroyed and false when maxNum copies are idle already; else parked, true.
    bool PutShadow(engine::GameObject* go);
    // (x, y + ShadowBias, z).
    static engine::Vector3 GetShadowPos(float x, float y, float z);

    int IdleCount() const { return static_cast<int>(m_ShadowGameObjects.size()); }

private:
    engine::GameObject* MakeCopy();

    std::string m_shadowName = "shadow_plane";
    std::vector<engine::Ref<engine::GameObject>> m_ShadowGameObjects;
    std::int32_t m_MaxNum = 15;
};
