#pragma once
// The script API of scenes, walkability, the camera and movement physics: one table of globals
// in one fixed order (positions 1-103). Registered by the Lua host in its fixed order. The
// camera rows drive OVCameraManager (fields written and read directly, operations called; the
// binding clamps and validates nothing), the create-role rows OVCreateRole's Instance (nothing
// without one). The movement-physics rows (40-45) write the OVDefine statics every actor's
// movement reads, refusing values that are not finite; "CS_GetNextNavPathPoint" answers x, y, z
// of a corner of the local player's path or nothing; "CS_QuitGame" asks the application to end;
// the dark-mode rows drive the scene manager's dark mode.
//
// Globals, by position:
//     1 CS_TryGetWalkablePos
//     2 CS_TryGetWalkableLine
//     3 CS_TryGetWalkableLineSameHeight
//     4 CS_SetSceneLoadFlag
//     5 CS_ChangeScene
//     6 CS_SyncSceneState
//     7 CS_SetSceneHideHitFlash
//     8 CS_GetSceneName
//     9 CS_GetFloorName
//    10 CS_RefreshCamera
//    11 CS_BeginSmooth
//    12 CS_BeginFullSmooth
//    13 CS_BeginEasyFlyPos
//    14 CS_SetCamDistance
//    15 CS_GetCamDistance
//    16 CS_SetCamDistanceMin
//    17 CS_GetCamDistanceMin
//    18 CS_SetCamDistanceMax
//    19 CS_GetCamDistanceMax
//    20 CS_SetCamFov
//    21 CS_SetCamFar
//    22 CS_SetCamHeight
//    23 CS_GetCamHeight
//    24 CS_GetCamYaw
//    25 CS_SetCamYaw
//    26 CS_GetCamPitch
//    27 CS_SetCamPitch
//    28 CS_SetCamZoom
//    29 CS_SetCamZoomMin
//    30 CS_SetCamZoomMax
//    31 CS_GetCamZoom
//    32 CS_GetCamZoomMin
//    33 CS_GetCamZoomMax
//    34 CS_SetCamSmooth
//    35 CS_SetCamCullDistance
//    36 CS_SetCamCommonFollow
//    37 CS_RevertCamCommonFollow
//    38 CS_SetOutsideViewDist
//    39 CS_SetCamRefreshInstant
//    40 CS_SetGravity
//    41 CS_SetJumpSpeed
//    42 CS_SetClimbSpeed
//    43 CS_MaxDropDownSpeed
//    44 CS_JumpHeightThreshold
//    45 CS_JumpHorizontalSpeedFactor
//    46 CS_IsWalkablePosition
//    47 CS_IsValidJumpEndPos
//    48 CS_IsWalkablePath
//    49 CS_GetTerrainY
//    50 CS_PlayCamAnim
//    51 CS_StopCamAnim
//    52 CS_ReleaseAllCamAnim
//    53 CS_SetDistanceTween
//    54 CS_GetSceneLoadingProgress
//    55 CS_IsAssetLoading
//    56 CS_SetFixedCamera
//    57 CS_SetCameraHideModel
//    58 CS_HideOtherActor
//    59 CS_ResumeHideOtherActor
//    60 CS_SetCameraMode
//    61 CS_GetCameraMode
//    62 CS_RotateYaw
//    63 CS_BeginCloseUpShot
//    64 CS_IsFloorLoaded
//    65 CS_SetTerrainVisible
//    66 CS_SetCameraFollowRect
//    67 CS_StopLimitCameraFollow
//    68 CS_BeginTwoPoint
//    69 CS_RevertTwoPoint
//    70 CS_BeginNonlinear
//    71 CS_GoBackNonlinear
//    72 CS_GetNonlinearMoveDistance
//    73 CS_GetNonlinearBackMoveDistance
//    74 CS_TransformCamera
//    75 CS_SaveCameraParams
//    76 CS_SetTransformCamDistance
//    77 CS_SetTransformCamFar
//    78 CS_SetTransformCamFov
//    79 CS_SetTransformCamHeight
//    80 CS_SetTransformCamPitch
//    81 CS_SetTransformCamYaw
//    82 CS_SetTransformCamZoom
//    83 CS_RecoverCamera
//    84 CS_StopSmoothCameraInRect
//    85 CS_SmoothCameraInRect
//    86 CS_TransformCameraTo
//    87 CS_GetNextNavPathPoint
//    88 CS_PlayFreeCam
//    89 CS_GetCamTargetPos
//    90 CS_QuitGame
//    91 CS_ResetCamera
//    92 CS_CRPlayCameraAnimation
//    93 CS_CRStopCameraAnimation
//    94 CS_CRIsPlayingCameraAnimation
//    95 CS_CRStart
//    96 CS_CRFinish
//    97 CS_SetCameraDOF
//    98 CS_SetSceneDarkModeOpen
//    99 CS_ClearSceneDarkMode
//   100 CS_SetUse3DCamera
//   101 CS_GetUse3DCamera
//   102 CS_SetRadiusBlur
//   103 CS_SetRadiusBlurParam

#include "lualib/LuaApi.h"

class OVLuaScene {
public:
    static void RegisterLua(lua_State* L);

    static int CS_TryGetWalkablePos(lua_State* L);
    static int CS_TryGetWalkableLine(lua_State* L);
    static int CS_TryGetWalkableLineSameHeight(lua_State* L);
    static int CS_SetSceneLoadFlag(lua_State* L);
    static int CS_ChangeScene(lua_State* L);
    static int CS_SyncSceneState(lua_State* L);
    static int CS_SetSceneHideHitFlash(lua_State* L);
    static int CS_GetSceneName(lua_State* L);
    static int CS_GetFloorName(lua_State* L);
    static int CS_RefreshCamera(lua_State* L);
    static int CS_BeginSmooth(lua_State* L);
    static int CS_BeginFullSmooth(lua_State* L);
    static int CS_BeginEasyFlyPos(lua_State* L);
    static int CS_SetCamDistance(lua_State* L);
    static int CS_GetCamDistance(lua_State* L);
    static int CS_SetCamDistanceMin(lua_State* L);
    static int CS_GetCamDistanceMin(lua_State* L);
    static int CS_SetCamDistanceMax(lua_State* L);
    static int CS_GetCamDistanceMax(lua_State* L);
    static int CS_SetCamFov(lua_State* L);
    static int CS_SetCamFar(lua_State* L);
    static int CS_SetCamHeight(lua_State* L);
    static int CS_GetCamHeight(lua_State* L);
    static int CS_GetCamYaw(lua_State* L);
    static int CS_SetCamYaw(lua_State* L);
    static int CS_GetCamPitch(lua_State* L);
    static int CS_SetCamPitch(lua_State* L);
    static int CS_SetCamZoom(lua_State* L);
    static int CS_SetCamZoomMin(lua_State* L);
    static int CS_SetCamZoomMax(lua_State* L);
    static int CS_GetCamZoom(lua_State* L);
    static int CS_GetCamZoomMin(lua_State* L);
    static int CS_GetCamZoomMax(lua_State* L);
    static int CS_SetCamSmooth(lua_State* L);
    static int CS_SetCamCullDistance(lua_State* L);
    static int CS_SetCamCommonFollow(lua_State* L);
    static int CS_RevertCamCommonFollow(lua_State* L);
    static int CS_SetOutsideViewDist(lua_State* L);
    static int CS_SetCamRefreshInstant(lua_State* L);
    static int CS_SetGravity(lua_State* L);
    static int CS_SetJumpSpeed(lua_State* L);
    static int CS_SetClimbSpeed(lua_State* L);
    static int CS_MaxDropDownSpeed(lua_State* L);
    static int CS_JumpHeightThreshold(lua_State* L);
    static int CS_JumpHorizontalSpeedFactor(lua_State* L);
    static int CS_IsWalkablePosition(lua_State* L);
    static int CS_IsValidJumpEndPos(lua_State* L);
    static int CS_IsWalkablePath(lua_State* L);
    static int CS_GetTerrainY(lua_State* L);
    static int CS_PlayCamAnim(lua_State* L);
    static int CS_StopCamAnim(lua_State* L);
    static int CS_ReleaseAllCamAnim(lua_State* L);
    static int CS_SetDistanceTween(lua_State* L);
    static int CS_GetSceneLoadingProgress(lua_State* L);
    static int CS_IsAssetLoading(lua_State* L);
    static int CS_SetFixedCamera(lua_State* L);
    static int CS_SetCameraHideModel(lua_State* L);
    static int CS_HideOtherActor(lua_State* L);
    static int CS_ResumeHideOtherActor(lua_State* L);
    static int CS_SetCameraMode(lua_State* L);
    static int CS_GetCameraMode(lua_State* L);
    static int CS_RotateYaw(lua_State* L);
    static int CS_BeginCloseUpShot(lua_State* L);
    static int CS_IsFloorLoaded(lua_State* L);
    static int CS_SetTerrainVisible(lua_State* L);
    static int CS_SetCameraFollowRect(lua_State* L);
    static int CS_StopLimitCameraFollow(lua_State* L);
    static int CS_BeginTwoPoint(lua_State* L);
    static int CS_RevertTwoPoint(lua_State* L);
    static int CS_BeginNonlinear(lua_State* L);
    static int CS_GoBackNonlinear(lua_State* L);
    static int CS_GetNonlinearMoveDistance(lua_State* L);
    static int CS_GetNonlinearBackMoveDistance(lua_State* L);
    static int CS_TransformCamera(lua_State* L);
    static int CS_SaveCameraParams(lua_State* L);
    static int CS_SetTransformCamDistance(lua_State* L);
    static int CS_SetTransformCamFar(lua_State* L);
    static int CS_SetTransformCamFov(lua_State* L);
    static int CS_SetTransformCamHeight(lua_State* L);
    static int CS_SetTransformCamPitch(lua_State* L);
    static int CS_SetTransformCamYaw(lua_State* L);
    static int CS_SetTransformCamZoom(lua_State* L);
    static int CS_RecoverCamera(lua_State* L);
    static int CS_StopSmoothCameraInRect(lua_State* L);
    static int CS_SmoothCameraInRect(lua_State* L);
    static int CS_TransformCameraTo(lua_State* L);
    static int CS_GetNextNavPathPoint(lua_State* L);
    static int CS_PlayFreeCam(lua_State* L);
    static int CS_GetCamTargetPos(lua_State* L);
    static int CS_QuitGame(lua_State* L);
    static int CS_ResetCamera(lua_State* L);
    static int CS_CRPlayCameraAnimation(lua_State* L);
    static int CS_CRStopCameraAnimation(lua_State* L);
    static int CS_CRIsPlayingCameraAnimation(lua_State* L);
    static int CS_CRStart(lua_State* L);
    static int CS_CRFinish(lua_State* L);
    static int CS_SetCameraDOF(lua_State* L);
    static int CS_SetSceneDarkModeOpen(lua_State* L);
    static int CS_ClearSceneDarkMode(lua_State* L);
    static int CS_SetUse3DCamera(lua_State* L);
    static int CS_GetUse3DCamera(lua_State* L);
    static int CS_SetRadiusBlur(lua_State* L);
    static int CS_SetRadiusBlurParam(lua_State* L);
};
