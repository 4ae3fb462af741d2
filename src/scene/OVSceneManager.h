#pragma once
// Scene changes, weather and background music, and the terrain answers taken from the voxel
// layer's current floor.
// Holds the entry points the boot, the main loop and the actors call; scene changes come with
// the manager's own work. Before a floor is loaded the terrain answers are "none": height
// NoHeight, masks 0, nothing walkable or inside.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

class OVSceneManager {
public:
    enum class ESceneState : std::int32_t { None = 0, Login = 1, Create = 2, Game = 3 };
    static constexpr float NoHeight = -99999.0f;

    static OVSceneManager& Instance();
    void Init();
    void Update();

    ESceneState CurSceneState = ESceneState::None;
    bool IsSceneLoading() const { return false; }
    bool HideHitFlash = false;

    bool IsFloorLoaded() const;
    float GetTerrainY(float x, float z) const;
    float GetTerrainY(const engine::Vector3& worldPos) const { return GetTerrainY(worldPos.x, worldPos.z); }
    std::int32_t GetMapMaskByMapPos(float x, float z) const;
    bool IsWalkablePosition(float x, float z) const;
    // Not under a moving carrier, and walkable.
    bool IsValidJumpEndPos(const engine::Vector3& pos) const;
    bool IsInsideMap(float x, float z) const;

    // The scene's shadow projector object (none until the scene work sets it) and the scene
    // lights' switch, which cutscenes turn off while they play.
    engine::Ref<engine::GameObject> ShadowPro;
    void TurnLight(bool on) { m_LightOn = on; }
    bool IsLightOn() const { return m_LightOn; }

private:
    bool m_LightOn = true;
};
