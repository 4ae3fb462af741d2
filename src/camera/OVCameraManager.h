#pragma once
// The cameras and their modes: the rig through which the world is seen (an attach point that
// moves through the world, "CameraAttachPoint", with the main camera "MainCamera" hanging under
// it), the separate UI camera "UICamera", the rig's parameters, the eleven camera modes and
// their per-frame updates, per-layer culling, depth of field and the flags others read.
//
// The pose rule (used by the rig pose and, around their own point and values, by the modes):
// the camera starts at the point turned by AngleAxis(yaw, up) x AngleAxis(pitch, right), moves
// back by distance along its view axis, looks at the point raised by height (world up), then
// moves back by zoom along its new view axis. The rig pose (RefreshCamera) applies it under the
// attach point (its rotation zeroed) with the parameters, then sets field of view, far plane,
// adds layers 10, 11, 16 and 22 to the culling mask, switches occlusion culling off and
// re-applies the per-layer cull distances: stored + Distance x cos(the camera's world Euler x)
// for a stored distance above 0, else 0 (the far plane).
//
// Follow trails the local player: near the view centre it closes min(t x SmoothSpeed,
// OutsideViewDist) of the gap per frame; once the player is OutsideViewDist viewport units off
// the attach point the attach point is dragged along (unless a follow rect holds it). Then the
// shake, the distance tween (game time), the timed transform (real time) and the rectangle
// blend, and, with Use3DCamera, the collision against layer 8. CommonFollow trails another
// actor the same way. The scripted modes (Fixed, Watch with its camera clip, Smooth glides,
// FlyStep, CloseUp, RotateYaw) end by themselves or on the scripts' word. TwoPoint keeps two
// actors in view until one is gone, they part beyond its maximum distance or, reverted by the
// scripts, the camera is back where it began; Nonlinear flies out to a pose (telling the
// scripts its progress), holds it and flies back on the scripts' word; FreeCam moves between
// two poses over real time, after an optional screen transition, and tells the scripts when it
// is done.
//
// A missing rig object is logged once; what needs it then does nothing.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

namespace engine {
class AudioListener;
class Animation;
class Transform;
class GameObject;
}  // namespace engine

class OVActor;

// (minimum x, minimum z, maximum x, maximum z) on the ground plane.
struct OVCameraRect {
    float x = 0, y = 0, z = 0, w = 0;
    bool IsZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }
};

class OVCameraManager {
public:
    enum class ECameraMode : std::int32_t {
        Follow = 1,
        Fixed = 2,
        Watch = 3,
        Smooth = 4,
        FlyStep = 5,
        CloseUp = 6,
        TwoPoint = 7,
        Nonlinear = 8,
        RotateYaw = 9,
        FreeCam = 10,
        CommonFollow = 11,
    };
    enum class ECameraNonlinearMoveBackType : std::int32_t {
        BackHoldDirection = 0,
        BackToBeginning = 1,
        BackToNewPos = 2
    };
    enum class EFlyStepType : std::int32_t { EFlyToPos = 0, EFlyStay = 1, EFlyToPlayer = 2 };

    // One step of a flight: from its start to its target over its duration (fractions clamped).
    class CameraFlyStepBase {
    public:
        virtual ~CameraFlyStepBase() = default;
        EFlyStepType eStepType = EFlyStepType::EFlyToPos;
        engine::Vector3 m_vecStartPos;
        float m_fStartDistance = 0;
        float m_fStartHeight = 0;
        float m_duration = 0;
        engine::Vector3 m_pos;
        float m_height = 0;
        float m_distance = 0;
        void SetStartData(const engine::Vector3& startPos, float distance, float height) {
            m_vecStartPos = startPos;
            m_fStartDistance = distance;
            m_fStartHeight = height;
        }
        virtual engine::Vector3 GetCurPos(float passedTime) const;
        virtual float GetHeight(float passedTime) const;
        virtual float GetDistance(float passedTime) const;

    protected:
        // passedTime / m_duration clamped to [0, 1]; 1 for a duration of 0 or less.
        float Fraction(float passedTime) const;
    };
    // The last step: back to the local player, at the rig's own height and distance.
    class CameraFlyStepToPlayer : public CameraFlyStepBase {
    public:
        engine::Vector3 GetCurPos(float passedTime) const override;
        float GetHeight(float passedTime) const override;
        float GetDistance(float passedTime) const override;
    };

    static constexpr float maxStartDis = 30;
    static constexpr float maxEndDis = 110;
    static constexpr float WatchDuration = 10;
    static constexpr float mAdjustOffset = 0.5f;
    static constexpr int kCollisionMask = 1 << 8;

    static OVCameraManager& Instance();

    // ---- life cycle
    void Init();
    void Update();
    void Reset();
    void Release();

    // ---- cameras and flags others read
    // The camera the world is seen through: the pub's camera while in the pub (when it has
    // one), else the rig camera; null before the cameras exist.
    engine::Camera* mainCamera();
    // The rig's own camera (also in the pub).
    engine::Camera* ActorMainCamera() { return RigCamera(); }
    engine::Camera* RigCamera();
    // The free camera's easing of a fraction in [0, 1] by lerp mode.
    static float FreeCamLerpFactor(std::int32_t mode, float f);
    // The camera that renders the UI; null before the cameras exist.
    engine::Camera* uiCamera();
    engine::AudioListener* audioListener() const;
    engine::Transform* attachTransform() const;
    std::int32_t GetCameraMode() const { return static_cast<std::int32_t>(m_CameraMode); }
    ECameraMode CameraMode() const { return m_CameraMode; }
    // Enables or disables the main camera and marks the camera as moved.
    void SetMainCameraEnabled(bool enabled);
    // True in Follow once the camera has not moved for two Follow updates.
    bool IsCameraStopped() const { return m_CameraMode == ECameraMode::Follow && m_MovedCount <= 0; }
    bool CanMoveActor() const { return m_CameraMode != ECameraMode::Nonlinear; }
    bool IsEditMode() const { return m_IsEditMode; }
    void SetIsEditMode(bool on);
    void SetDOF(std::int32_t aperture, std::int32_t focalLength, std::int32_t focusDistance);

    // ---- mode and pose
    void SetCameraMode(std::int32_t mode);
    void SetCameraMode(ECameraMode mode) { SetCameraMode(static_cast<std::int32_t>(mode)); }
    void RefreshCamera() { SetupMain(); }
    void SetupMain();
    // The pose rule on the rig camera around point, without re-parenting.
    void ApplyPose(const engine::Vector3& point, float yaw, float pitch, float distance, float height, float zoom);

    // ---- culling and visibility
    void SetCullDistance(std::int32_t layer, float distance);
    void RefreshCullingLayerDistance(bool clear);
    void SetCameraHideModel(bool hide);
    void HideOtherActor(std::uint32_t id);
    void ResumeHideOtherActor(std::uint32_t id);
    float StoredCullDistance(int layer) const { return layer >= 0 && layer < 32 ? m_cullingLayerDistances[layer] : 0; }

    // ---- other
    // A new RGB24 texture of the screen as mainCamera (and the UI camera) would draw it.
    std::shared_ptr<engine::Texture> ScreenShot(bool includeUI);
    // Switches the main camera's radial blur (OVRadiusBlur) on or off, and passes the scripts'
    // values to it; nothing without a main camera or the component.
    void SetRadiusBlur(bool open);
    void SetRadiusBlurParam(float centerX, float centerY, float offset, float centerRange, float radiusIteration);
    void OnSceneLoadFinish();

    // ---- Follow, CommonFollow and the user's input
    void UpdateFollow();
    void UpdateCommonFollow();
    void SetCommonFollow(std::uint32_t actorID);
    void RevertCommonFollow();
    void startLimitFollow(const OVCameraRect& maxRect, const OVCameraRect& followRect);
    void StopLimitFollow() { m_followRect = {}; }
    void SetDistanceTween(float newDistance, float time);
    bool IsDistanceTweening() const { return m_bDistanceTween; }
    void SaveCurCameraParam();
    void SetTargetParam(float distTo, float fovTo, float yawTo, float pitchTo, float heightTo, float zoomTo,
                        float distMin, float distMax, float zoomMin, float zoomMax, float time);
    void StartTransformCamera(float time);
    void RecoverCamera(float time);
    bool IsTransforming() const { return m_StartTransformCamera; }
    void ResetCameraParam();
    void SmoothCameraInRect(bool useX, float distFrom, float fovFrom, float yawFrom, float pitchFrom, float heightFrom,
                            float zoomFrom, float distTo, float fovTo, float yawTo, float pitchTo, float heightTo,
                            float zoomTo, float distMin, float distMax, float zoomMin, float zoomMax,
                            const OVCameraRect& rect, float speed);
    void StopSmoothCameraInRect() { m_smoothRect = {}; }
    bool CanFreeMove() const { return !m_ForbidFreeMove; }
    void DoMove(float delta);
    void DoZoom(float delta);
    void DoPitch(float delta);
    void DoYaw(float delta);

    // ---- scripted modes
    void SetFixedCamera(const engine::Vector3& pos, const engine::Vector3& rotEuler);
    bool PlayCamAnim(const std::string& strName, bool clearCamParent);
    void StopCamAnim();
    void ReleaseAllCamAnim();
    std::size_t PendingCamAnimLoads() const { return m_LoadAnimTasks.size(); }
    void BeginSmooth(float x, float y, float z, float pitch, float yaw, float distance, float height, bool needRestore);
    void BeginFullSmooth(float x, float z, float pitch, float yaw, float distance, float height, float fov, float zoom,
                         float distMin, float distMax, float zoomMin, float zoomMax, float time);
    void BeginEasyFlyPos(float x, float y, float z, float distance, float height, float movetime, float staytime);
    void BeginCloseUpShot(float distance, float yaw, float pitch, float height, float stayTime);

    // ---- two-point, nonlinear and free-camera flights
    void BeginTwoPoint(std::uint32_t sourceId, std::uint32_t targetId, const engine::Vector3& sourceOffset,
                       const engine::Vector3& targetOffset, float distanceToSource, float speed, float angleSpeed,
                       float minDistance, float maxDistance, float moveDistanceRate);
    void RevertTwoPoint() { m_reverTwoPoint = true; }
    void BeginNonlinear(std::int32_t id, const engine::Vector3& pos, float distance, float zoom, float yaw, float pitch,
                        float height, float speed, float angleSpeed, float highSpeedRate, float attenuation,
                        float angleAttenuation, float minSpeed, float minAngleSpeed, std::int32_t backType,
                        float backDistance, float backZoom, float backYaw, float backPitch, float backHeight,
                        float focusDistance, float aperture, float focalLength);
    void GoBackNonlinear(float speed, float highSpeedRate, float attenuation, float minSpeed);
    float GetNonlinearMoveDistance(const engine::Vector3& pos, float distance, float zoom, float yaw, float pitch,
                                   float height);
    float GetNonlinearBackMoveDistance();
    void PlayFreeCam(const engine::Vector3& startTargetPos, float startDistance, float startZoom, float startPitch,
                     float startYaw, const engine::Vector3& endTargetPos, float endDistance, float endZoom,
                     float endPitch, float endYaw, bool usePlayerPos, float playDuration, std::int32_t lerpMode,
                     std::int32_t remixType, float remixDuration, bool endCameraMode);

    // ---- parameters (read and written by the scripts)
    float Fov = 45;
    float Yaw = 45;
    float Pitch = 45;
    float Distance = 5;
    float DistanceMin = 0;
    float DistanceMax = 100;
    float Far = 200;
    float Height = 0.4f;
    float SmoothSpeed = 4;
    float OutsideViewDist = 0.4f;
    float Zoom = 2;
    float ZoomMin = 0;
    float ZoomMax = 100;

    bool RefreshCamInstant = true;
    bool Use3DCamera = false;
    float EditPitch = 0;
    float EditYaw = 0;
    float AutoRotateRate = 0;
    float RotateYawTargetAngle = 0;

    float TargetDistance = 0, TargetFov = 0, TargetFar = 0, TargetHeight = 0, TargetPitch = 0, TargetYaw = 0,
          TargetZoom = 0;

    float CameraDofParam = 0;
    bool UseSpecialDofParam = false;
    float FocusDistance = 0;
    float Aperture = 0;
    float FocalLength = 0;

    // The obstacle of the collision check is in hand.
    bool ObstacleInHand() const { return mCheckRecover; }

    // Back to the state before Init (tests).
    void ResetForTests();

private:
    OVCameraManager() = default;

    bool HaveRig(const char* what);
    void PlaceAttachOnPlayerModel();
    void PlaceAttachOnFollowedModel();
    // The rig camera parented under the attach point (rotation zero), posed with the parameters.
    void PoseUnderAttach();
    void ApplyShake();
    void UpdateDistanceTween();
    void UpdateTransformCamera();
    void UpdateSmoothInRect(const engine::Vector3& f, float t);
    void UpdateCollision();
    void UpdateWatch();
    void UpdateSmooth();
    void UpdateFlyStep();
    void ShowFlyStep(const CameraFlyStepBase& step, float s);
    void UpdateCloseUp();
    void UpdateRotateYaw();
    void UpdateTwoPoint();
    void UpdateNonlinear();
    void UpdateFreeCam();
    // One step of a nonlinear flight from pose (a, ra) to pose (b, rb); true on arrival.
    bool NonlinearStep(const engine::Vector3& a, const engine::Quaternion& ra, const engine::Vector3& b,
                       const engine::Quaternion& rb, float* progress);
    void PrepareFreeCamTransition();
    void ReleaseFreeCamTransition();
    // The rig camera's pose for these values around point, leaving the rig as it was.
    void ComputedPose(const engine::Vector3& point, float distance, float zoom, float yaw, float pitch, float height,
                      engine::Vector3* pos, engine::Quaternion* rot);
    bool StartCamAnim(const std::string& name);
    void OnCamAnimLoaded(const std::shared_ptr<engine::Object>& obj);
    void CancelCamAnimLoads();
    engine::Animation* CameraAnimation();
    void StartTransform(float time);

    // ---- rig
    engine::Ref<engine::Transform> m_attachTrans;
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::Camera> m_uiCamera;
    engine::Ref<engine::AudioListener> m_audioListener;
    ECameraMode m_CameraMode = ECameraMode::Follow;
    int m_MovedCount = 0;
    bool m_ForbidFreeMove = false;
    bool m_IsEditMode = false;
    bool m_MissingLogged = false;
    float m_cullingLayerDistances[32] = {};
    float m_curCullingLayerDistances[32] = {};

    // ---- follow limit
    OVCameraRect m_followRect;
    OVCameraRect m_maxRect;
    // ---- distance tween
    bool m_bDistanceTween = false;
    float m_fDistanceTweenStartValue = 0;
    float m_fDistanceTweenStartTime = 0;
    float m_fDistanceDuration = 0;
    // ---- timed transform
    float m_PreviousDistance = 0, m_PreviousMinDistance = 0, m_PreviousMaxDistance = 0, m_PreviousFov = 0,
          m_PreviousFar = 0, m_PreviousHeight = 0, m_PreviousPitch = 0, m_PreviousYaw = 0, m_PreviousZoom = 0,
          m_PreviousZoomMin = 0, m_PreviousZoomMax = 0, m_PreviousOutSideViewDist = 0;
    float m_TransformCameraTime = 0;
    double m_TransformCameraStartTime = 0;
    bool m_StartTransformCamera = false;
    bool m_RecoverCameraEnable = false;
    // ---- smooth in a rectangle
    OVCameraRect m_smoothRect;
    bool m_useX = true;
    float m_distFrom = 0, m_fovFrom = 0, m_yawFrom = 0, m_pitchFrom = 0, m_heightFrom = 0, m_zoomFrom = 0;
    float m_distTo = 0, m_fovTo = 0, m_yawTo = 0, m_pitchTo = 0, m_heightTo = 0, m_zoomTo = 0;
    float m_smoothSpeed = 10;
    float m_lastDist = 0, m_lastFov = 0, m_lastYaw = 0, m_lastPitch = 0, m_lastHeight = 0, m_lastZoom = 0;
    float m_lastDistMin = 0, m_lastDistMax = 0, m_lastZoomMin = 0, m_lastZommMax = 0;
    bool m_finishSmoothCameraInRect = true;
    bool m_inSmoothRect = false;
    bool m_savedCamera = false;
    // ---- collision
    bool mCheckRecover = false;
    // ---- common follow
    std::uint32_t m_commonFollowActorId = 0;
    bool m_commonFollowIsPlayer = false;
    bool m_revertCommonFollow = false;
    // ---- watch
    std::string m_strCamAnim;
    bool m_clearCamParent = true;
    std::map<std::string, std::uint32_t> m_LoadAnimTasks;
    LoadAction m_LoadAnimAction;
    float m_WatchStarTime = 0;
    float m_FogStarDis = 0;
    float m_FogEndDis = 0;
    // ---- smooth
    bool m_bSmoothTween = false;
    float m_fSmoothTweenDuration = 0;
    double m_fSmoothTweenStartTime = 0;
    bool m_bNeedRestore = false;
    engine::Vector3 m_StartPos, m_EndPos;
    float m_fStartPitch = 0, m_fEndPitch = 0, m_fStartYaw = 0, m_fEndYaw = 0, m_fStartDistance = 0, m_fEndDistance = 0,
          m_fStartHeight = 0, m_fEndHeight = 0, m_fStartFov = 0, m_fEndFov = 0, m_fStartZoom = 0, m_fEndZoom = 0;
    // ---- fly steps
    std::unique_ptr<std::vector<std::unique_ptr<CameraFlyStepBase>>> m_listFlySteps;
    float m_fStepPassedTime = 0;
    std::int32_t m_nStepIndex = 0;
    // ---- close up
    float m_fCloseUpShotDistance = 0, m_fCloseUpShotYaw = 0, m_fCloseUpShotPitch = 0, m_fCloseUpShotHeight = 0,
          m_fCloseUpShotDuration = 0;
    // ---- two point
    std::uint32_t m_SourceId = 0, m_TargetId = 0;
    engine::Vector3 m_SourceOffset, m_TargetOffset;
    float m_DistanceToSource = 0, m_ChangeSpeed = 0, m_ChangeAngleSpeed = 0, m_minDistance = 0, m_maxDistance = 0,
          m_moveDistanceRate = 0;
    bool m_reverTwoPoint = false;
    engine::Quaternion m_lastCameraRotation;
    engine::Vector3 m_cameraToPlayerPos;
    // ---- nonlinear
    std::int32_t m_curNonlinearId = 0;
    engine::Vector3 m_TargetPos;
    engine::Quaternion m_TargetDir;
    engine::Vector3 m_NonlinearCameraStartPos;
    engine::Quaternion m_NonlinearCameraStartDir;
    engine::Vector3 m_NonlinearBackPos;
    engine::Quaternion m_NonlinearBackRotation;
    float m_SpeedNonlinear = 0, m_CurSpeedNonlinear = 0, m_AngleSpeedNonlinear = 0, m_CurAngleSpeedNonlinear = 0;
    float m_HighSpeedRate = 0.9f, m_Attenuation = 0.9f, m_AngleAttenuation = 0.9f;
    float m_MinSpeedNonlinear = 0, m_MinAngleSpeedNonlinear = 0;
    float m_AttenuationStartTime = 0, m_NonlinearStartTime = 0;
    std::int32_t m_NonlinearState = 0;
    ECameraNonlinearMoveBackType m_BackType = ECameraNonlinearMoveBackType::BackToBeginning;
    ECameraMode m_NonlinearBackMode = ECameraMode::Follow;
    float m_BackDistance = 0, m_BackZoom = 0, m_BackYaw = 0, m_BackPitch = 0;
    bool m_HighRateEndCalled = false;
    // ---- free camera
    engine::Vector3 m_freecamStartTarget, m_freecamEndTarget;
    float m_freecamStartDistance = 0, m_freecamEndDistance = 0, m_freecamStartZoom = 0, m_freecamEndZoom = 0,
          m_freecamStartPitch = 0, m_freecamEndPitch = 0, m_freecamStartYaw = 0, m_freecamEndYaw = 0;
    bool m_freecamUsePlayerPos = false;
    double m_freecamStartPlayTime = 0;
    float m_freecamPlayDuration = 0;
    std::int32_t m_freecamLerpMode = 0, m_freecamRemixType = 0;
    float m_freecamRemixDuration = 0;
    bool m_freecamEndCameraMode = false;
    double m_freecamStartRemixTime = 0;
    std::shared_ptr<engine::RenderTexture> m_freecamScreenShot, m_freecamCurRT;
    engine::Ref<engine::GameObject> m_freecamGO;
    engine::Ref<engine::MeshRenderer> m_freecamMeshRenderer;
};
