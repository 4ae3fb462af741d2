#pragma once
// Scene changes through the transition scene, the loading progress, the load start and end
// announcements, and the ground questions everything asks, answered from the voxel layer's
// current floor.
//
// A change: `ChangeScene` sets READY_LOAD; the next frame step starts the load (LOADING), whose
// routine on the entry component loads "scene/empty.bundle" and its scene "empty", drops the left
// scene's shaders, waits for the new scene's shaders, then loads "scene/{0}.bundle" and its
// scene. The frame step follows each request's progress (0 .. 0.1 .. 0.2 .. 0.3 .. 0.65 .. 1) and
// ends the load (FINISH) in the frame it sees the scene's operation done. A missing bundle or
// failed shaders end the routine with an error line; the state stays LOADING until another
// change. A routine superseded by a newer change is stopped and gives back the bundle it holds
// and the shader reference it took.
//
// Before a floor is loaded the terrain answers are "none": height NoHeight, masks 0, nothing
// walkable. Each frame outside FLAG_LOAD the grass is stepped after the shadow target; scene colour, occluders, dark mode and the music wait for their subsystems.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "resources/AssetTypes.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"

namespace engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace engine

class OVSceneManager {
public:
    enum class STATE : std::int32_t { FLAG_LOAD = 0, READY_LOAD = 1, LOADING = 2, FINISH = 3 };
    enum class ESceneState : std::int32_t { None = 0, Login = 1, Create = 2, Game = 3 };
    enum class ESceneGraphicLevel : std::int32_t { Level_Low = 1, Level_Medium = 2, Level_High = 3 };

    static constexpr const char* EmptyScene = "scene/empty.bundle";
    static constexpr const char* EmptySceneName = "empty";
    static constexpr const char* MusicResource = "scenebgmusic";
    static constexpr int NAVMESH_ALL_AREA = -1;
    static constexpr int NAVMESH_WALKABLE_AREA = 1;
    static constexpr int NAVMESH_NOTWALKABLE_AREA = 2;
    static constexpr int NAVMESH_JUMP_AREA = 4;
    static constexpr int NAVMESH_ROAD = 8;
    static constexpr int NAVMESH_COST_WALKABLE = 5;
    static constexpr int NAVMESH_COST_ROAD = 1;
    static constexpr float INVAILED_Y = -99999.0f;
    static constexpr float NoHeight = INVAILED_Y;

    static float s_loadingProgress;

    static OVSceneManager& Instance();
    void Init();
    void Update();

    // --- Scene changes ---
    void ChangeScene(const std::string& sceneName);
    void SetSceneLoadFlag() { m_eState = STATE::FLAG_LOAD; }
    bool IsSceneLoading() const { return m_eState != STATE::FINISH; }
    STATE State() const { return m_eState; }
    const std::string& CurSceneName() const { return m_strCurSceneName; }
    // The current floor object's name, "" without one.
    std::string CurFloorName() const;
    void Release();
    // The scene music on the main camera's audio source: "scenebgmusic" at volume 0.8, looping.
    // Nothing without a main camera carrying an audio source.
    void StartBgMusic();
    void StopBgMusic();
    std::uint32_t MusicLoadTask() const { return m_MusicLoadTask; }

    ESceneState CurSceneState = ESceneState::None;
    ESceneGraphicLevel SceneGaphicsLevel = ESceneGraphicLevel::Level_Medium;
    bool HideHitFlash = false;

    // --- Ground queries ---
    bool IsFloorLoaded() const;
    float GetTerrainY(float x, float z) const;
    float GetTerrainY(const engine::Vector3& worldPos) const { return GetTerrainY(worldPos.x, worldPos.z); }
    float GetOnlyTerrainHeight(float x, float z) const;
    float GetOnlyTerrainHeight(const engine::Vector3& pos) const { return GetOnlyTerrainHeight(pos.x, pos.z); }
    std::int32_t GetMapMaskByMapPos(float x, float z) const;
    bool IsWalkablePosition(float x, float z) const;
    // Not under a moving carrier, and walkable.
    bool IsValidJumpEndPos(const engine::Vector3& pos) const;
    // The voxel manager's answer, also before the floor is loaded.
    bool IsInsideMap(float x, float z) const;
    // Straight walks over the cells the segment crosses (see the class comment of each rule in
    // the source); the destination moves back to the last cell that may be reached. A segment
    // the line walk refuses (OVVoxelManager::IsLineInRange) is not walkable.
    bool TryGetWalkablePos(float srcX, float srcZ, float& dstX, float& dstZ) const;
    bool TryGetWalkableLine(float srcX, float srcZ, float& dstX, float& dstZ) const;
    bool CS_TryGetWalkableLineSameHeight(float srcX, float srcZ, float& dstX, float& dstZ) const;
    // A navigation path over walkable ground and roads (mask 9) whose last corner lies within
    // 0.25 of the destination in x and z.
    bool IsWalkablePath(float srcX, float srcZ, float dstX, float dstZ);
    bool IsWalkablePath(const engine::Vector3& srcPos, float dstX, float dstZ);

    // The scene's shadow projector object (the object "ShadowProjector" found at the end of a
    // load, carrying the ShadowProjector component) and the scene lights'
    // switch, which cutscenes turn off while they play.
    engine::Ref<engine::GameObject> ShadowPro;
    void TurnLight(bool on);
    bool IsLightOn() const { return m_LightOn; }

private:
    void DoSceneLoadStart();
    // Points the scene's projector at the local player's mount model, else its model.
    void UpdateShadowTarget();
    void DoSceneLoadFinish();
    void Load();
    void StopLoadRoutine();
    engine::Routine LoadRoutine(std::uint64_t generation);
    bool WalkLine(float srcX, float srcZ, float& dstX, float& dstZ, float heightLimit) const;

    std::string m_strCurSceneName;
    STATE m_eState = STATE::FINISH;
    std::shared_ptr<engine::AsyncOperation> m_AsyncRate;
    std::shared_ptr<engine::AsyncOperation> m_EmptyAsyncOp;
    std::shared_ptr<engine::AssetBundleCreateRequest> m_EmptySceneBundleRequest;
    std::shared_ptr<engine::AssetBundleCreateRequest> m_SceneBundleRequest;
    std::string m_strOldSceneName, m_strLoadSceneName;
    std::vector<engine::Ref<engine::GameObject>> m_Lights;
    std::int64_t m_LoadStartTime = 0;
    engine::NavMeshPath m_navMeshPath;
    engine::Vector3 m_navMeshVec{1, 1, 1};

    // The running load routine and what it holds, given back when it is superseded.
    std::uint64_t m_LoadGeneration = 0;
    engine::RoutineHandle m_LoadRoutine{};
    engine::Ref<engine::Behaviour> m_LoadHost;
    bool m_LoadOnEngine = false;
    std::vector<std::shared_ptr<engine::AssetBundleCreateRequest>> m_HeldBundles;
    std::string m_HeldShaderRes;
    // Bundles of stopped routines still arriving.
    std::vector<std::shared_ptr<engine::AssetBundleCreateRequest>> m_OrphanBundles;

    bool m_LightOn = true;
    // The pending music load and the callback it answers, kept so a scene change can detach it.
    std::uint32_t m_MusicLoadTask = 0;
    LoadAction m_MusicLoaded;
};
