#pragma once
// The services a lower world folder asks of a higher one, and the one place they are reached.
//
// The world folders depend downward only (voxel < scene < actors < effects < behaviour, camera;
// docs/ARCHITECTURE.md, World layering). Where a lower folder has to ask a higher manager for
// something (an actor's weapon effect, the camera a ray is cast from, the local player's
// position), it calls the operation through OVWorld instead of including the manager:
//
//     OVWorld::Effects().StopEffectByActorId(Id, false);
//
// Each interface is implemented in the folder that owns the manager, and that folder also
// defines the default OVWorld answers with (the Default* functions below), so nothing is
// registered at boot and every call reaches the same object as a direct call would. Tests may
// install another implementation with the setters; null restores the default.
//
// This header includes nothing of the framework: only the engine's value types.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
class OVCameraShakeData;
class OVVoxelCarrier;

// The effect manager's plays and stops, by configuration id and instance id.
class OVEffectService {
public:
    // The instance id of a play that played nothing.
    static constexpr std::int32_t ErrorEffectId = -1;

    virtual ~OVEffectService() = default;

    virtual std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId, float scale,
                                    float delayTime, const engine::Vector3& casterPos, bool bForcePlay,
                                    std::uint32_t audioCasterId, float angle) = 0;
    virtual std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId) = 0;
    virtual std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, const engine::Vector3& targetPos,
                                    float scaleModify, bool bForcePlay, float angle) = 0;
    virtual std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                    const engine::Vector3& targetPos, bool bForcePlay) = 0;
    virtual std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                    const engine::Vector3& targetPos, float scale, float delayTime, bool updateScale,
                                    float speed, bool bForcePlay, bool InPub) = 0;

    virtual void StopEffect(std::int32_t id) = 0;
    virtual void StopEffectByActorId(std::uint32_t id, bool onDead) = 0;
    virtual void StopActorEffect(std::uint32_t id, std::int32_t effectId) = 0;
    virtual void SetActorEffect(std::uint32_t charID, bool bVisible) = 0;
    virtual void SetParticleSystemEmission(std::int32_t id, bool enabled) = 0;
    virtual void SetEffectDir(std::int32_t id, const engine::Vector3& dir) = 0;
    virtual void PlayAnimationByActor(std::uint32_t actorId, const std::string& animationName, int layer, int warpMode,
                                      float time, float speed) = 0;
};

// The camera rig, the cutscenes, the camera shake and the input sticks.
class OVCameraService {
public:
    virtual ~OVCameraService() = default;

    // The camera the world is seen through (the pub's while in the pub), or null.
    virtual engine::Camera* mainCamera() = 0;
    virtual engine::Camera* uiCamera() = 0;
    // False while the camera mode keeps the local player from moving.
    virtual bool CanMoveActor() const = 0;
    virtual void OnSceneLoadFinish() = 0;
    // Stops the cutscene that is playing, if any.
    virtual void StopCutScene() = 0;
    // Whether a cutscene is playing (not loading, paused or stopped).
    virtual bool IsCutScenePlaying() const = 0;
    virtual void StartNewShake(std::shared_ptr<OVCameraShakeData> data, const engine::Vector3& pos) = 0;
    // The movement stick's axes this frame.
    virtual engine::Vector2 GetJoystickAxis() const = 0;
    // The input manager's last joystick step found the stick off centre.
    virtual bool IsJoystickWork() const = 0;
    // The listener distance-attenuated sounds are measured from (the camera manager's audio
    // listener), or null while there is none.
    virtual engine::Transform* AudioListenerTransform() { return nullptr; }

    // The rig's own camera (never the pub's), or null.
    virtual engine::Camera* RigCamera() { return nullptr; }
    // The active camera of the cutscene (playing or not), or null.
    virtual engine::Camera* CutSceneCamera() { return nullptr; }
    // The character-creation camera while its scene is active, or null.
    virtual engine::Camera* CreateRoleCamera() { return nullptr; }
    // What the rig asks of the depth of field this frame.
    struct DofRequest {
        float param = 0;          // the rig's depth-of-field parameter
        bool useSpecial = false;  // the values below instead of the parameter
        float focusDistance = 0;
        float aperture = 0;
        float focalLength = 0;
    };
    virtual DofRequest DepthOfField() const { return {}; }
    // Whether the view is the pub interior's, and the pub's camera (null: none).
    virtual bool InPub() const { return false; }
    virtual engine::Camera* PubCamera() { return nullptr; }
    // What the camera must keep in sight: the local player's model (not its mount), or null.
    virtual engine::Transform* ViewTarget() { return nullptr; }
};

// What the voxel layer and the scene need to know of the actors.
class OVActorService {
public:
    virtual ~OVActorService() = default;

    // The registered local player's position; false while none is registered.
    virtual bool LocalPlayerPos(engine::Vector3& pos) const = 0;
    // The transform the shadow projector follows: the local player's mount, else its model;
    // null while it has neither.
    virtual engine::Transform* LocalPlayerShadowTarget() const = 0;
    // Stops everything the local player does (its agent and every state), as a scene load must.
    virtual void StopLocalPlayerActions() = 0;
    // Moves every player and the local player riding the carrier (standing on it, with a model,
    // not in a special move) by the carrier's movement d this frame. Nothing by default.
    virtual void CarryRiders(const OVVoxelCarrier* carrier, const engine::Vector3& d) {
        (void)carrier;
        (void)d;
    }
    // Every actor re-checks the channel it stands on (a recorded channel changed). Nothing by
    // default.
    virtual void CheckActorChannels() {}
};

// What the voxel layer asks of the scene manager (home editing places and moves furniture only
// on a loaded floor, at the floor's own height).
class OVSceneService {
public:
    virtual ~OVSceneService() = default;

    // The scene load has finished and the current floor has its map.
    virtual bool IsFloorLoaded() const = 0;
    // The current floor's height at world (x, z), ignoring what stands on it; -99999 when no
    // height is known there.
    virtual float GetOnlyTerrainHeight(float x, float z) const = 0;
};

// Who a sound is played for, as the audio manager ranks the same-name limit.
enum class OVSoundCasterKind : std::int32_t { Other, LocalPlayer, BossMonster, CreateRole };

// Whatever a sound can be played at: an id the sound reports, a position it starts at and who it
// is.
class OVSoundCaster {
public:
    virtual std::uint32_t SoundCasterId() const = 0;
    virtual engine::Vector3 SoundCasterPos() const = 0;
    virtual OVSoundCasterKind SoundCasterKind() const { return OVSoundCasterKind::Other; }

protected:
    ~OVSoundCaster() = default;
};

class OVWorld {
public:
    static OVEffectService& Effects() { return s_Effects ? *s_Effects : DefaultEffects(); }
    static OVCameraService& Camera() { return s_Camera ? *s_Camera : DefaultCamera(); }
    static OVActorService& Actors() { return s_Actors ? *s_Actors : DefaultActors(); }
    static OVSceneService& Scene() { return s_Scene ? *s_Scene : DefaultScene(); }

    // Installs another implementation (tests); null restores the default. The caller keeps it
    // alive while installed.
    static void SetEffects(OVEffectService* service) { s_Effects = service; }
    static void SetCamera(OVCameraService* service) { s_Camera = service; }
    static void SetActors(OVActorService* service) { s_Actors = service; }
    static void SetScene(OVSceneService* service) { s_Scene = service; }

private:
    // Defined by the folder that implements each service (effects/, camera/, actors/, scene/).
    static OVEffectService& DefaultEffects();
    static OVCameraService& DefaultCamera();
    static OVActorService& DefaultActors();
    static OVSceneService& DefaultScene();

    static inline OVEffectService* s_Effects = nullptr;
    static inline OVCameraService* s_Camera = nullptr;
    static inline OVActorService* s_Actors = nullptr;
    static inline OVSceneService* s_Scene = nullptr;
};
