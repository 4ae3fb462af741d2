#pragma once
// The pub: an interior the scripts show without a scene change while the level stays loaded. One
// object template (the pub object) is loaded from a bundle and placed where the scripts say, with
// its own camera, audio listener and baked light maps, and peopled by pub actors. Entering
// switches seeing and hearing from the player's rig to the pub's camera and listener and swaps
// the scene's light maps and fog for the pub's; leaving restores them. Taps in the pub pick pub
// actors through colliders on their model roots (layer 26) and are reported to the scripts
// ("OVPub.onScreenClick"); "OVPub.prepared" follows a Prepare once nothing of the pub loads.
//
// The pub owns its actors by shared ownership, as the script handle table does: a removed actor
// is released and forgotten here, and stays a valid (released) object while a script handle
// holds it. A pub actor's handle is never freed, so the table keeps one entry per pub actor ever
// made (as many as the scripts make).
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorPub.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Lightmap.h"
#include "engine/render/Vector2.h"
#include "resources/AssetTypes.h"

namespace engine {
class Animation;
class AudioListener;
class GameObject;
}  // namespace engine
class OVLightMapExporter;

class OVPub {
public:
    static constexpr std::int32_t LayerMaskPubActor = 1 << OVActorPub::LayerPubActor;  // 0x4000000
    static constexpr float ClickRayLength = 500;

    static OVPub& Instance();

    // Loads the pub template at path, to be placed at pos, unless that pub is already there or
    // on its way (then pos is ignored). Either way "OVPub.prepared" follows once nothing loads.
    void Prepare(const std::string& path, const engine::Vector3& pos);
    bool IsLoading() const;
    void Enter();
    void Exit();
    // Leaves the pub and forgets it; the pub object itself stays (camera and listener off)
    // until the next loaded pub replaces it.
    void Reset();
    // Forgets the path, detaches the pending load (which goes on) and releases the light maps.
    void ResetPubObject();

    // The pub actor of the id, made (with its model load armed) when missing.
    OVActorPub* AddActor(std::uint32_t id);
    void RemoveActor(std::uint32_t id);
    void RemoveAll();
    OVActorPub* FindActor(std::uint32_t id) const;
    // The shared owner of the pub actor of the id, or null (the script binding's factory).
    std::shared_ptr<OVActorPub> SharedActor(std::uint32_t id) const;
    // The first pub actor whose model root object is exactly obj; null for null.
    OVActorPub* FindActorByGameObject(const engine::GameObject* obj) const;
    std::size_t ActorCount() const { return m_Actors.size(); }

    // Plays the clip on the pub camera's animation; length = the clip's length, 0 when not played.
    bool PlayCameraAnimation(const std::string& name, float& length);
    void StopCameraAnimation();
    void ResetCamera();

    // Every frame: "OVPub.prepared" when a Prepare waits and nothing loads, then each pub
    // actor's update (in the pub or not).
    void Update();
    // Each pub actor's after-frame step.
    void LateUpdate();
    // A tap at a screen point while in the pub.
    void OnScreenClick(const engine::Vector2& point);
    // The template's load callback.
    void LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType);

    // The player is in the pub interior.
    bool InPub = false;
    // The pub's own camera, which the world is seen through while in the pub (none: the rig's).
    engine::Ref<engine::Camera> PubCamera;

    // State, for the binding and tests.
    const std::string& PubObjectPath() const { return m_PubObjectPath; }
    engine::GameObject* PubObject() const { return m_PubObject.Get(); }
    bool PubObjectLoading() const { return m_PubObjectLoading; }
    bool Preparing() const { return m_Preparing; }
    const engine::Vector3& Pos() const { return m_Pos; }
    OVLightMapExporter* LightmapExporter() const;
    engine::AudioListener* AudioListener() const { return m_AudioListener.Get(); }

private:
    OVPub();

    std::map<std::uint32_t, std::shared_ptr<OVActorPub>> m_Actors;
    std::string m_PubObjectPath;
    std::uint32_t m_PubLoadTask = 0;
    engine::Ref<engine::GameObject> m_PubObject;
    bool m_PubObjectLoading = false;
    engine::Vector3 m_Pos;
    engine::Ref<engine::Behaviour> m_LightmapExporter;
    bool m_NeedResumeSceneSettings = false;
    // The scene's light maps as Enter found them; restored by Exit when saved.
    bool m_SceneLightmapSaved = false;
    std::vector<engine::LightmapData> m_SceneLightmapData;
    engine::LightmapsMode m_SceneLightmapMode = engine::LightmapsMode::NonDirectional;
    std::shared_ptr<engine::LightProbes> m_SceneLightProbes;
    bool m_SceneFogOpen = false;
    bool m_Preparing = false;
    engine::Vector3 m_InitCameraPos;
    engine::Vector3 m_InitCameraDir;
    engine::Ref<engine::Animation> m_CameraAnimation;
    engine::Ref<engine::AudioListener> m_AudioListener;
    // One identity for each load callback, so the pending load can be detached from exactly them.
    // A failed load reaches LoadedAction with nothing loaded.
    LoadAction m_LoadedAction;
    LoadFailedAction m_LoadFailedAction;
    // A snapshot of the ids for the per-frame walks (a step may add or remove pub actors).
    std::vector<std::uint32_t> m_WalkIds;
};
