/*
 * Gives Lua control of the camera, the current scene, ground queries, the movement constants and
 * the character creation view. RegisterLua publishes one table of globals; each function reads its
 * arguments by position, forwards them to a manager singleton or writes one of its public fields,
 * and returns how many results it pushed. The walkable-point queries share one helper that returns
 * a flag and a point, and the movement setters share another that refuses values that are not
 * finite. The settings live in the managers and in OVDefine, so a change made here reaches
 * everything that reads them.
 */
#include "scriptapi/OVLuaScene.h"

#include <cmath>
#include <string>

#include "camera/OVCameraManager.h"
#include "camera/OVCreateRole.h"
#include "core/OVDefine.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/scene/Transform.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "actors/OVActorMain.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVSceneManager.h"
#include "voxel/OVVoxelManager.h"

namespace {

using S = OVLuaStack;

// In registration order.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaScene, CS_TryGetWalkablePos), // 1
    OV_LUA_ENTRY(OVLuaScene, CS_TryGetWalkableLine), // 2
    OV_LUA_ENTRY(OVLuaScene, CS_TryGetWalkableLineSameHeight), // 3
    OV_LUA_ENTRY(OVLuaScene, CS_SetSceneLoadFlag), // 4
    OV_LUA_ENTRY(OVLuaScene, CS_ChangeScene),   // 5
    OV_LUA_ENTRY(OVLuaScene, CS_SyncSceneState), // 6
    OV_LUA_ENTRY(OVLuaScene, CS_SetSceneHideHitFlash), // 7
    OV_LUA_ENTRY(OVLuaScene, CS_GetSceneName),  // 8
    OV_LUA_ENTRY(OVLuaScene, CS_GetFloorName),  // 9
    OV_LUA_ENTRY(OVLuaScene, CS_RefreshCamera),                 // 10
    OV_LUA_ENTRY(OVLuaScene, CS_BeginSmooth),                   // 11
    OV_LUA_ENTRY(OVLuaScene, CS_BeginFullSmooth),               // 12
    OV_LUA_ENTRY(OVLuaScene, CS_BeginEasyFlyPos),               // 13
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamDistance),                // 14
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamDistance),                // 15
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamDistanceMin),             // 16
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamDistanceMin),             // 17
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamDistanceMax),             // 18
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamDistanceMax),             // 19
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamFov),                     // 20
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamFar),                     // 21
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamHeight),                  // 22
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamHeight),                  // 23
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamYaw),                     // 24
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamYaw),                     // 25
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamPitch),                   // 26
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamPitch),                   // 27
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamZoom),                    // 28
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamZoomMin),                 // 29
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamZoomMax),                 // 30
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamZoom),                    // 31
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamZoomMin),                 // 32
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamZoomMax),                 // 33
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamSmooth),                  // 34
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamCullDistance),            // 35
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamCommonFollow),            // 36
    OV_LUA_ENTRY(OVLuaScene, CS_RevertCamCommonFollow),         // 37
    OV_LUA_ENTRY(OVLuaScene, CS_SetOutsideViewDist),            // 38
    OV_LUA_ENTRY(OVLuaScene, CS_SetCamRefreshInstant),          // 39
    OV_LUA_ENTRY(OVLuaScene, CS_SetGravity),                    // 40
    OV_LUA_ENTRY(OVLuaScene, CS_SetJumpSpeed),                  // 41
    OV_LUA_ENTRY(OVLuaScene, CS_SetClimbSpeed),                 // 42
    OV_LUA_ENTRY(OVLuaScene, CS_MaxDropDownSpeed),              // 43
    OV_LUA_ENTRY(OVLuaScene, CS_JumpHeightThreshold),           // 44
    OV_LUA_ENTRY(OVLuaScene, CS_JumpHorizontalSpeedFactor),     // 45
    OV_LUA_ENTRY(OVLuaScene, CS_IsWalkablePosition), // 46
    OV_LUA_ENTRY(OVLuaScene, CS_IsValidJumpEndPos), // 47
    OV_LUA_ENTRY(OVLuaScene, CS_IsWalkablePath), // 48
    OV_LUA_ENTRY(OVLuaScene, CS_GetTerrainY),   // 49
    OV_LUA_ENTRY(OVLuaScene, CS_PlayCamAnim),                   // 50
    OV_LUA_ENTRY(OVLuaScene, CS_StopCamAnim),                   // 51
    OV_LUA_ENTRY(OVLuaScene, CS_ReleaseAllCamAnim),             // 52
    OV_LUA_ENTRY(OVLuaScene, CS_SetDistanceTween),              // 53
    OV_LUA_ENTRY(OVLuaScene, CS_GetSceneLoadingProgress), // 54
    OV_LUA_ENTRY(OVLuaScene, CS_IsAssetLoading), // 55
    OV_LUA_ENTRY(OVLuaScene, CS_SetFixedCamera),                // 56
    OV_LUA_ENTRY(OVLuaScene, CS_SetCameraHideModel),            // 57
    OV_LUA_ENTRY(OVLuaScene, CS_HideOtherActor),                // 58
    OV_LUA_ENTRY(OVLuaScene, CS_ResumeHideOtherActor),          // 59
    OV_LUA_ENTRY(OVLuaScene, CS_SetCameraMode),                 // 60
    OV_LUA_ENTRY(OVLuaScene, CS_GetCameraMode),                 // 61
    OV_LUA_ENTRY(OVLuaScene, CS_RotateYaw),                     // 62
    OV_LUA_ENTRY(OVLuaScene, CS_BeginCloseUpShot),              // 63
    OV_LUA_ENTRY(OVLuaScene, CS_IsFloorLoaded), // 64
    OV_LUA_ENTRY(OVLuaScene, CS_SetTerrainVisible), // 65
    OV_LUA_ENTRY(OVLuaScene, CS_SetCameraFollowRect),           // 66
    OV_LUA_ENTRY(OVLuaScene, CS_StopLimitCameraFollow),         // 67
    OV_LUA_ENTRY(OVLuaScene, CS_BeginTwoPoint),                 // 68
    OV_LUA_ENTRY(OVLuaScene, CS_RevertTwoPoint),                // 69
    OV_LUA_ENTRY(OVLuaScene, CS_BeginNonlinear),                // 70
    OV_LUA_ENTRY(OVLuaScene, CS_GoBackNonlinear),               // 71
    OV_LUA_ENTRY(OVLuaScene, CS_GetNonlinearMoveDistance),      // 72
    OV_LUA_ENTRY(OVLuaScene, CS_GetNonlinearBackMoveDistance),  // 73
    OV_LUA_ENTRY(OVLuaScene, CS_TransformCamera),               // 74
    OV_LUA_ENTRY(OVLuaScene, CS_SaveCameraParams),              // 75
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamDistance),       // 76
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamFar),            // 77
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamFov),            // 78
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamHeight),         // 79
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamPitch),          // 80
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamYaw),            // 81
    OV_LUA_ENTRY(OVLuaScene, CS_SetTransformCamZoom),           // 82
    OV_LUA_ENTRY(OVLuaScene, CS_RecoverCamera),                 // 83
    OV_LUA_ENTRY(OVLuaScene, CS_StopSmoothCameraInRect),        // 84
    OV_LUA_ENTRY(OVLuaScene, CS_SmoothCameraInRect),            // 85
    OV_LUA_ENTRY(OVLuaScene, CS_TransformCameraTo),             // 86
    OV_LUA_ENTRY(OVLuaScene, CS_GetNextNavPathPoint),           // 87
    OV_LUA_ENTRY(OVLuaScene, CS_PlayFreeCam),                   // 88
    OV_LUA_ENTRY(OVLuaScene, CS_GetCamTargetPos),               // 89
    OV_LUA_ENTRY(OVLuaScene, CS_QuitGame),                      // 90
    OV_LUA_ENTRY(OVLuaScene, CS_ResetCamera),                   // 91
    OV_LUA_ENTRY(OVLuaScene, CS_CRPlayCameraAnimation),         // 92
    OV_LUA_ENTRY(OVLuaScene, CS_CRStopCameraAnimation),         // 93
    OV_LUA_ENTRY(OVLuaScene, CS_CRIsPlayingCameraAnimation),    // 94
    OV_LUA_ENTRY(OVLuaScene, CS_CRStart),                       // 95
    OV_LUA_ENTRY(OVLuaScene, CS_CRFinish),                      // 96
    OV_LUA_ENTRY(OVLuaScene, CS_SetCameraDOF),                  // 97
    OV_LUA_ENTRY(OVLuaScene, CS_SetSceneDarkModeOpen),          // 98
    OV_LUA_ENTRY(OVLuaScene, CS_ClearSceneDarkMode),            // 99
    OV_LUA_ENTRY(OVLuaScene, CS_SetUse3DCamera),                // 100
    OV_LUA_ENTRY(OVLuaScene, CS_GetUse3DCamera),                // 101
    OV_LUA_ENTRY(OVLuaScene, CS_SetRadiusBlur),                 // 102
    OV_LUA_ENTRY(OVLuaScene, CS_SetRadiusBlurParam),            // 103
};

// Fetched anew on each use, so no function here holds on to the camera manager between calls.
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

}  // namespace

// The table's order is the order in which the globals are published, and the numbers beside its
// rows follow it; a new row in the middle shifts those after it.
void OVLuaScene::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

// Reads float argument i of the running call.
#define F(i) S::ToFloat(L, (i))

int OVLuaScene::CS_RefreshCamera(lua_State*) {
    Cam().RefreshCamera();
    return 0;
}
int OVLuaScene::CS_BeginSmooth(lua_State* L) {
    // Seven numbers and a flag, matched purely by position. Swapping two of the floats would still
    // compile, so the order here is the contract with the scripts.
    Cam().BeginSmooth(F(1), F(2), F(3), F(4), F(5), F(6), F(7), S::ToBool(L, 8));
    return 0;
}
int OVLuaScene::CS_BeginFullSmooth(lua_State* L) {
    // Thirteen floats in a row: an argument inserted in the middle moves the meaning of those
    // behind it, in this call and in each script that makes it.
    Cam().BeginFullSmooth(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), F(13));
    return 0;
}
int OVLuaScene::CS_BeginEasyFlyPos(lua_State* L) {
    Cam().BeginEasyFlyPos(F(1), F(2), F(3), F(4), F(5), F(6), F(7));
    return 0;
}
int OVLuaScene::CS_SetCamDistance(lua_State* L) {
    // Stored as given: the limits set by CS_SetCamDistanceMin and CS_SetCamDistanceMax are
    // separate fields and are not consulted here.
    Cam().Distance = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamDistance(lua_State* L) {
    // Reads the live field of the manager, not a copy of what a script last set.
    S::PushNumber(L, Cam().Distance);
    return 1;
}
int OVLuaScene::CS_SetCamDistanceMin(lua_State* L) {
    Cam().DistanceMin = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamDistanceMin(lua_State* L) {
    S::PushNumber(L, Cam().DistanceMin);
    return 1;
}
int OVLuaScene::CS_SetCamDistanceMax(lua_State* L) {
    Cam().DistanceMax = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamDistanceMax(lua_State* L) {
    S::PushNumber(L, Cam().DistanceMax);
    return 1;
}
int OVLuaScene::CS_SetCamFov(lua_State* L) {
    Cam().Fov = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamFar(lua_State* L) {
    Cam().Far = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamHeight(lua_State* L) {
    Cam().Height = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamHeight(lua_State* L) {
    S::PushNumber(L, Cam().Height);
    return 1;
}
int OVLuaScene::CS_GetCamYaw(lua_State* L) {
    S::PushNumber(L, Cam().Yaw);
    return 1;
}
int OVLuaScene::CS_SetCamYaw(lua_State* L) {
    // Written straight to the current yaw. CS_RotateYaw is the call that gives the camera a target
    // angle and a rate instead.
    Cam().Yaw = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamPitch(lua_State* L) {
    S::PushNumber(L, Cam().Pitch);
    return 1;
}
int OVLuaScene::CS_SetCamPitch(lua_State* L) {
    Cam().Pitch = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamZoom(lua_State* L) {
    // As with the distance, the minimum and maximum are fields of their own, and this line does
    // not compare the value with them.
    Cam().Zoom = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamZoomMin(lua_State* L) {
    Cam().ZoomMin = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamZoomMax(lua_State* L) {
    Cam().ZoomMax = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_GetCamZoom(lua_State* L) {
    S::PushNumber(L, Cam().Zoom);
    return 1;
}
int OVLuaScene::CS_GetCamZoomMin(lua_State* L) {
    S::PushNumber(L, Cam().ZoomMin);
    return 1;
}
int OVLuaScene::CS_GetCamZoomMax(lua_State* L) {
    S::PushNumber(L, Cam().ZoomMax);
    return 1;
}
int OVLuaScene::CS_SetCamSmooth(lua_State* L) {
    Cam().SmoothSpeed = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamCullDistance(lua_State* L) {
    // The first argument is read as an integer and the second as a float, so a fraction survives
    // only in the second.
    Cam().SetCullDistance(S::ToInt(L, 1), F(2));
    return 0;
}
int OVLuaScene::CS_SetCamCommonFollow(lua_State* L) {
    Cam().SetCommonFollow(S::ToUInt(L, 1));
    return 0;
}
int OVLuaScene::CS_RevertCamCommonFollow(lua_State*) {
    Cam().RevertCommonFollow();
    return 0;
}
int OVLuaScene::CS_SetOutsideViewDist(lua_State* L) {
    Cam().OutsideViewDist = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetCamRefreshInstant(lua_State*) {
    // Takes no argument and can only raise the flag: a script that passes false sets it to true
    // all the same.
    Cam().RefreshCamInstant = true;
    return 0;
}
int OVLuaScene::CS_PlayCamAnim(lua_State* L) {
    // The script learns from the boolean whether the animation was played, so a failed start can
    // be handled in Lua.
    const bool played = Cam().PlayCamAnim(S::ToString(L, 1), S::ToBool(L, 2));
    S::PushBool(L, played);
    return 1;
}
int OVLuaScene::CS_StopCamAnim(lua_State*) {
    Cam().StopCamAnim();
    return 0;
}
int OVLuaScene::CS_ReleaseAllCamAnim(lua_State*) {
    Cam().ReleaseAllCamAnim();
    return 0;
}
int OVLuaScene::CS_SetDistanceTween(lua_State* L) {
    Cam().SetDistanceTween(F(1), F(2));
    return 0;
}
int OVLuaScene::CS_SetFixedCamera(lua_State* L) {
    // Six numbers form two vectors: arguments 1 to 3 are the first, 4 to 6 the second, each in the
    // order x, y, z.
    Cam().SetFixedCamera({F(1), F(2), F(3)}, {F(4), F(5), F(6)});
    return 0;
}
int OVLuaScene::CS_SetCameraHideModel(lua_State* L) {
    Cam().SetCameraHideModel(S::ToBool(L, 1));
    return 0;
}
int OVLuaScene::CS_HideOtherActor(lua_State* L) {
    // The id is read as unsigned. CS_ResumeHideOtherActor takes an id in the same way, so a script
    // should keep the one it passed here.
    Cam().HideOtherActor(S::ToUInt(L, 1));
    return 0;
}
int OVLuaScene::CS_ResumeHideOtherActor(lua_State* L) {
    Cam().ResumeHideOtherActor(S::ToUInt(L, 1));
    return 0;
}
int OVLuaScene::CS_SetCameraMode(lua_State* L) {
    Cam().SetCameraMode(S::ToInt(L, 1));
    return 0;
}
int OVLuaScene::CS_GetCameraMode(lua_State* L) {
    S::PushNumber(L, Cam().GetCameraMode());
    return 1;
}
int OVLuaScene::CS_RotateYaw(lua_State* L) {
    OVCameraManager& cam = Cam();
    // The target angle comes first and the rate second; both are read before the camera is
    // touched.
    const float target = F(1), rate = F(2);
    // The mode is switched before the two fields are written, so the script's target and rate
    // stand whatever the switch does to them. Keep this order when adding fields.
    cam.SetCameraMode(OVCameraManager::ECameraMode::RotateYaw);
    cam.RotateYawTargetAngle = target;
    cam.AutoRotateRate = rate;
    return 0;
}
int OVLuaScene::CS_BeginCloseUpShot(lua_State* L) {
    Cam().BeginCloseUpShot(F(1), F(2), F(3), F(4), F(5));
    return 0;
}
int OVLuaScene::CS_SetCameraFollowRect(lua_State* L) {
    // Eight numbers in two groups of four: 1 to 4 fill the first braced value and 5 to 8 the
    // second.
    Cam().startLimitFollow({F(1), F(2), F(3), F(4)}, {F(5), F(6), F(7), F(8)});
    return 0;
}
int OVLuaScene::CS_StopLimitCameraFollow(lua_State*) {
    Cam().StopLimitFollow();
    return 0;
}
int OVLuaScene::CS_BeginTwoPoint(lua_State* L) {
    // The first two arguments are unsigned ids. Arguments 3 and 4 each become the y of a vector
    // whose x and z are 0, so a third argument of 1.5 arrives as (0, 1.5, 0). The other six floats
    // go through unchanged.
    Cam().BeginTwoPoint(S::ToUInt(L, 1), S::ToUInt(L, 2), {0, F(3), 0}, {0, F(4), 0}, F(5), F(6), F(7), F(8), F(9),
                        F(10));
    return 0;
}
int OVLuaScene::CS_RevertTwoPoint(lua_State*) {
    Cam().RevertTwoPoint();
    return 0;
}
int OVLuaScene::CS_BeginNonlinear(lua_State* L) {
    // Arguments 2 to 4 are packed into one vector, and argument 17 is an integer among floats.
    // Because the rest share one type, check the positions by counting whenever this list changes:
    // the last one read is 25.
    Cam().BeginNonlinear(S::ToInt(L, 1), {F(2), F(3), F(4)}, F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), F(13),
                         F(14), F(15), F(16), S::ToInt(L, 17), F(18), F(19), F(20), F(21), F(22), F(23), F(24), F(25));
    return 0;
}
int OVLuaScene::CS_GoBackNonlinear(lua_State* L) {
    Cam().GoBackNonlinear(F(1), F(2), F(3), F(4));
    return 0;
}
int OVLuaScene::CS_GetNonlinearMoveDistance(lua_State* L) {
    // The first three numbers form a vector and the other five are passed singly. The result is a
    // number only; the camera move itself is begun by CS_BeginNonlinear.
    S::PushNumber(L, Cam().GetNonlinearMoveDistance({F(1), F(2), F(3)}, F(4), F(5), F(6), F(7), F(8)));
    return 1;
}
int OVLuaScene::CS_GetNonlinearBackMoveDistance(lua_State* L) {
    // Reads nothing from the script, so the answer rests on the state the camera manager holds at
    // the time of the call.
    S::PushNumber(L, Cam().GetNonlinearBackMoveDistance());
    return 1;
}
int OVLuaScene::CS_TransformCamera(lua_State* L) {
    // Starts the transform with a single number. The values to move towards are not part of this
    // call: CS_SetTransformCamDistance and the setters beside it write them into the manager's
    // Target fields.
    Cam().StartTransformCamera(F(1));
    return 0;
}
int OVLuaScene::CS_SaveCameraParams(lua_State*) {
    Cam().SaveCurCameraParam();
    return 0;
}
int OVLuaScene::CS_SetTransformCamDistance(lua_State* L) {
    // Writes the Target field and leaves the current Distance alone, so this line by itself does
    // not move the camera. The same split holds for the far plane, field of view, height, pitch,
    // yaw and zoom setters below.
    Cam().TargetDistance = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamFar(lua_State* L) {
    Cam().TargetFar = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamFov(lua_State* L) {
    Cam().TargetFov = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamHeight(lua_State* L) {
    Cam().TargetHeight = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamPitch(lua_State* L) {
    Cam().TargetPitch = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamYaw(lua_State* L) {
    Cam().TargetYaw = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_SetTransformCamZoom(lua_State* L) {
    Cam().TargetZoom = S::ToFloat(L, 1);
    return 0;
}
int OVLuaScene::CS_RecoverCamera(lua_State* L) {
    // Like CS_TransformCamera it passes one number and none of the camera values, which therefore
    // have to come from the manager.
    Cam().RecoverCamera(F(1));
    return 0;
}
int OVLuaScene::CS_StopSmoothCameraInRect(lua_State*) {
    Cam().StopSmoothCameraInRect();
    return 0;
}
int OVLuaScene::CS_SmoothCameraInRect(lua_State* L) {
    // Argument 1 is the only flag, 2 to 17 are single floats, 18 to 21 are packed into one braced
    // value and 22 closes the list.
    Cam().SmoothCameraInRect(S::ToBool(L, 1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12),
                             F(13), F(14), F(15), F(16), F(17), {F(18), F(19), F(20), F(21)}, F(22));
    return 0;
}
int OVLuaScene::CS_TransformCameraTo(lua_State* L) {
    // Eleven floats in one call, where the CS_SetTransformCam functions set one value each.
    Cam().SetTargetParam(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11));
    return 0;
}
int OVLuaScene::CS_PlayFreeCam(lua_State* L) {
    // Arguments 1 to 3 and 8 to 10 are packed into vectors, 15 and 20 are flags, and 17 and 18 are
    // integers; the others are floats. A script that leaves out one argument shifts the later ones
    // into the wrong types.
    Cam().PlayFreeCam({F(1), F(2), F(3)}, F(4), F(5), F(6), F(7), {F(8), F(9), F(10)}, F(11), F(12), F(13), F(14),
                      S::ToBool(L, 15), F(16), S::ToInt(L, 17), S::ToInt(L, 18), F(19), S::ToBool(L, 20));
    return 0;
}
int OVLuaScene::CS_GetCamTargetPos(lua_State* L) {
    engine::Transform* attach = Cam().attachTransform();
    // The camera may have nothing attached. The script then gets false alone, so it has to test
    // the first result before it uses the coordinates.
    if (!attach) {
        S::PushBool(L, false);
        return 1;
    }
    // Copied once, so the three numbers pushed below belong to the same position.
    const engine::Vector3 p = attach->position();
    S::PushBool(L, true);
    S::PushNumber(L, p.x);
    S::PushNumber(L, p.y);
    S::PushNumber(L, p.z);
    // Four results: the flag, then x, y and z. The count must match the pushes, since Lua takes
    // that many values from the top of the stack.
    return 4;
}
int OVLuaScene::CS_ResetCamera(lua_State*) {
    Cam().ResetCameraParam();
    return 0;
}
int OVLuaScene::CS_CRPlayCameraAnimation(lua_State* L) {
    // The creation view exists only at times, so its instance is a pointer that can be null,
    // unlike the managers used elsewhere here. Without it the call does nothing.
    if (OVCreateRole* role = OVCreateRole::Instance())
        role->PlayCameraAnimation(S::ToString(L, 1), S::ToInt(L, 2), S::ToInt(L, 3));
    return 0;
}
int OVLuaScene::CS_CRStopCameraAnimation(lua_State*) {
    if (OVCreateRole* role = OVCreateRole::Instance()) role->StopCameraAnimation();
    return 0;
}
int OVLuaScene::CS_CRIsPlayingCameraAnimation(lua_State* L) {
    OVCreateRole* role = OVCreateRole::Instance();
    // No result at all, not false: in an assignment or a condition Lua sees nil, which also counts
    // as not playing.
    if (!role) return 0;
    S::PushBool(L, role->IsPlayingCameraAnimation(S::ToString(L, 1)));
    return 1;
}
int OVLuaScene::CS_CRStart(lua_State*) {
    // A static call, as is the one in CS_CRFinish, so unlike the animation functions above it
    // needs no instance to exist beforehand.
    OVCreateRole::StartCreate();
    return 0;
}
int OVLuaScene::CS_CRFinish(lua_State*) {
    OVCreateRole::Finish();
    return 0;
}
int OVLuaScene::CS_SetCameraDOF(lua_State* L) {
    // All three settings are read as integers, so fractions given by a script do not reach the
    // camera.
    Cam().SetDOF(S::ToInt(L, 1), S::ToInt(L, 2), S::ToInt(L, 3));
    return 0;
}
int OVLuaScene::CS_SetUse3DCamera(lua_State* L) {
    Cam().Use3DCamera = S::ToBool(L, 1);
    return 0;
}
int OVLuaScene::CS_GetUse3DCamera(lua_State* L) {
    S::PushBool(L, Cam().Use3DCamera);
    return 1;
}
int OVLuaScene::CS_SetRadiusBlur(lua_State* L) {
    Cam().SetRadiusBlur(S::ToBool(L, 1));
    return 0;
}
int OVLuaScene::CS_SetRadiusBlurParam(lua_State* L) {
    // Five parameters for the blur that CS_SetRadiusBlur switches; this function passes no on or
    // off flag of its own.
    Cam().SetRadiusBlurParam(F(1), F(2), F(3), F(4), F(5));
    return 0;
}

#undef F

// --- Scene and ground rows ---

namespace {

using WalkFn = bool (OVSceneManager::*)(float, float, float&, float&) const;

// Shared body of the three CS_TryGetWalkable globals. They differ only in the manager method
// passed as fn, which must be const and take two floats by value and two by reference, so another
// query of that shape needs just a wrapper and a row.
int Walk(lua_State* L, WalkFn fn) {
    const float srcX = S::ToFloat(L, 1), srcZ = S::ToFloat(L, 2);
    // Arguments 3 and 4 are both input and output: they start as the point the script asks for,
    // and fn may overwrite them through its references.
    float x = S::ToFloat(L, 3), z = S::ToFloat(L, 4);
    const bool ok = (OVSceneManager::Instance().*fn)(srcX, srcZ, x, z);
    // The point is pushed also when ok is false, so a script always receives three values. If fn
    // leaves the point alone, a call with (10, 20, 15, 25) answers ok, 15, 25.
    S::PushBool(L, ok);
    S::PushNumber(L, x);
    S::PushNumber(L, z);
    return 3;
}

}  // namespace

int OVLuaScene::CS_TryGetWalkablePos(lua_State* L) { return Walk(L, &OVSceneManager::TryGetWalkablePos); }
int OVLuaScene::CS_TryGetWalkableLine(lua_State* L) { return Walk(L, &OVSceneManager::TryGetWalkableLine); }
int OVLuaScene::CS_TryGetWalkableLineSameHeight(lua_State* L) {
    // This manager method carries the CS_ prefix itself, unlike the two above, and has the same
    // signature.
    return Walk(L, &OVSceneManager::CS_TryGetWalkableLineSameHeight);
}
int OVLuaScene::CS_SetSceneLoadFlag(lua_State*) {
    OVSceneManager::Instance().SetSceneLoadFlag();
    return 0;
}
int OVLuaScene::CS_ChangeScene(lua_State* L) {
    OVSceneManager::Instance().ChangeScene(S::ToString(L, 1));
    return 0;
}
int OVLuaScene::CS_SyncSceneState(lua_State* L) {
    // The integer is cast as it comes, so the numbers used in scripts must stay in step with
    // ESceneState; reordering that enum changes what existing scripts mean.
    OVSceneManager::Instance().CurSceneState = static_cast<OVSceneManager::ESceneState>(S::ToInt(L, 1));
    return 0;
}
int OVLuaScene::CS_SetSceneHideHitFlash(lua_State* L) {
    OVSceneManager::Instance().HideHitFlash = S::ToBool(L, 1);
    return 0;
}
int OVLuaScene::CS_GetSceneName(lua_State* L) {
    S::PushText(L, OVSceneManager::Instance().CurSceneName().c_str());
    return 1;
}
int OVLuaScene::CS_GetFloorName(lua_State* L) {
    // Held in a local so that the characters behind c_str() stay alive while they are pushed.
    const std::string name = OVSceneManager::Instance().CurFloorName();
    S::PushText(L, name.c_str());
    return 1;
}
int OVLuaScene::CS_IsWalkablePosition(lua_State* L) {
    S::PushBool(L, OVSceneManager::Instance().IsWalkablePosition(S::ToFloat(L, 1), S::ToFloat(L, 2)));
    return 1;
}
int OVLuaScene::CS_IsValidJumpEndPos(lua_State* L) {
    // Takes nothing from the script: the point tested is where the main player stands at this
    // moment, so the moment of the call decides the answer.
    S::PushBool(L, OVSceneManager::Instance().IsValidJumpEndPos(OVActorMain::Instance().Pos()));
    return 1;
}
int OVLuaScene::CS_IsWalkablePath(lua_State* L) {
    // Two points as x and z pairs, with no heights: the start is arguments 1 and 2, the end 3 and
    // 4.
    S::PushBool(L, OVSceneManager::Instance().IsWalkablePath(S::ToFloat(L, 1), S::ToFloat(L, 2), S::ToFloat(L, 3),
                                                              S::ToFloat(L, 4)));
    return 1;
}
int OVLuaScene::CS_GetTerrainY(lua_State* L) {
    S::PushNumber(L, OVSceneManager::Instance().GetTerrainY(S::ToFloat(L, 1), S::ToFloat(L, 2)));
    return 1;
}
int OVLuaScene::CS_GetSceneLoadingProgress(lua_State* L) {
    // A static member, read without going through the manager's instance.
    S::PushNumber(L, OVSceneManager::s_loadingProgress);
    return 1;
}
int OVLuaScene::CS_IsAssetLoading(lua_State* L) {
    // The manager reports idleness, so the answer is turned round: true means that work is still
    // under way.
    S::PushBool(L, !OVAssetsManager::Instance().IsIdle());
    return 1;
}
int OVLuaScene::CS_IsFloorLoaded(lua_State* L) {
    S::PushBool(L, OVSceneManager::Instance().IsFloorLoaded());
    return 1;
}
int OVLuaScene::CS_SetTerrainVisible(lua_State* L) {
    const auto& terrain = OVVoxelManager::Instance().curTerrain;
    // Both the terrain and its game object can be absent, and then the request is dropped. It is
    // not remembered here, so a script has to repeat it once a terrain exists.
    if (terrain && terrain->gameObject) terrain->gameObject->SetActive(S::ToBool(L, 1));
    return 0;
}

// --- Movement physics, the player's path, quitting, dark mode ---

namespace {

// A value that is not finite would carry into every actor's movement (a NaN gravity puts each
// jumping actor at NaN), so it is refused with a line in the log.
int SetPhysics(lua_State* L, const char* global, float& target) {
    const float v = S::ToFloat(L, 1);
    // Catches NaN and both infinities, such as a script's 0/0 or math.huge. Zero and negative
    // numbers are finite and pass.
    if (!std::isfinite(v)) {
        OVLogManager::Instance().LogError("{0}: ignored a value that is not finite", std::string(global));
        // The constant keeps its former value. The 0 is the count of Lua results, not an error
        // code, so the script is not told of the refusal except through the log.
        return 0;
    }
    // target refers to the OVDefine value itself, so this assignment changes the constant for
    // everyone who reads it.
    target = v;
    return 0;
}

}  // namespace

// The global's name is passed along only for the log line, and should be kept equal to the name in
// the table so that a refused value can be traced to its call.
int OVLuaScene::CS_SetGravity(lua_State* L) { return SetPhysics(L, "CS_SetGravity", OVDefine::Gravity); }
int OVLuaScene::CS_SetJumpSpeed(lua_State* L) { return SetPhysics(L, "CS_SetJumpSpeed", OVDefine::JumpSpeed); }
int OVLuaScene::CS_SetClimbSpeed(lua_State* L) { return SetPhysics(L, "CS_SetClimbSpeed", OVDefine::ClimbSpeed); }
// A setter despite its name, as are the two jump functions below: it takes the new value and
// returns nothing.
int OVLuaScene::CS_MaxDropDownSpeed(lua_State* L) {
    return SetPhysics(L, "CS_MaxDropDownSpeed", OVDefine::MaxDropDownSpeed);
}
int OVLuaScene::CS_JumpHeightThreshold(lua_State* L) {
    return SetPhysics(L, "CS_JumpHeightThreshold", OVDefine::JumpHeightThreshold);
}
int OVLuaScene::CS_JumpHorizontalSpeedFactor(lua_State* L) {
    return SetPhysics(L, "CS_JumpHorizontalSpeedFactor", OVDefine::JumpHorizontalSpeedFactor);
}
int OVLuaScene::CS_GetNextNavPathPoint(lua_State* L) {
    engine::Vector3 p;
    // When there is no such point the call returns no values, so a script that assigns x, y and z
    // finds nil in all three; testing the first is enough.
    if (!OVActorMain::Instance().GetNextNavPathPoint(S::ToInt(L, 1), p)) return 0;
    S::PushNumber(L, p.x);
    S::PushNumber(L, p.y);
    S::PushNumber(L, p.z);
    return 3;
}
int OVLuaScene::CS_QuitGame(lua_State*) {
    engine::Application::Quit();
    return 0;
}
int OVLuaScene::CS_SetSceneDarkModeOpen(lua_State* L) {
    // A missing argument reads as false and therefore leaves dark mode.
    if (S::ToBool(L, 1))
        OVSceneManager::Instance().EnterDarkMode();
    else
        OVSceneManager::Instance().ExitDarkMode();
    return 0;
}
int OVLuaScene::CS_ClearSceneDarkMode(lua_State*) {
    // Calls a different manager method from the one that CS_SetSceneDarkModeOpen(false) uses, so
    // the two globals should not be swapped for each other without checking what each one does
    // there.
    OVSceneManager::Instance().ClearDarkMode();
    return 0;
}
