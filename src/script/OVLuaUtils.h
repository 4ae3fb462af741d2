#pragma once
// General script functions: clocks, 64-bit integers as (high, low) pairs, the
// protocol encodings the scripts' messages need, files and texts, preferences,
// time scale and the encrypted protocol description files. The functions that
// drive cutscenes, graphics settings and the memory and UI managers join the table
// in their places as those managers are built.
//
// Every function reads its arguments by position with the conversions of
// OVLuaStack; a failure (a text that is not a decimal integer, a missing protocol
// file) is raised as a Lua error with its message.

#include "lualib/LuaApi.h"

class OVLuaUtils {
public:
    static void RegisterLua(lua_State* L);

    static int CS_Int64Add(lua_State* L);
    static int CS_UInt64Add(lua_State* L);
    static int CS_Int64Sub(lua_State* L);
    static int CS_UInt64Sub(lua_State* L);
    static int CS_Int64Mul(lua_State* L);
    static int CS_UInt64Mul(lua_State* L);
    static int CS_Int64Div(lua_State* L);
    static int CS_UInt64Div(lua_State* L);
    static int CS_Int64LT(lua_State* L);
    static int CS_UInt64LT(lua_State* L);
    static int CS_Int64LE(lua_State* L);
    static int CS_UInt64LE(lua_State* L);
    static int CS_StringToInt64(lua_State* L);
    static int CS_StringToUInt64(lua_State* L);
    static int CS_ValueToInt64(lua_State* L);
    static int CS_ValueToUInt64(lua_State* L);
    static int CS_Varint64ToProtoCompress(lua_State* L);
    static int CS_ProtoCompressToVarint64(lua_State* L);
    static int CS_GetTimeTime(lua_State* L);
    // Cutscenes (through OVCutSceneManager).
    static int CS_AddCutSceneActor(lua_State* L);
    static int CS_PlayCutScene(lua_State* L);
    static int CS_SkipCutScene(lua_State* L);
    static int CS_PauseCutScene(lua_State* L);
    static int CS_ResumeCutScene(lua_State* L);
    static int CS_RemoveCutSceneActor(lua_State* L);
    static int CS_SetCutSceneTimePoint(lua_State* L);
    static int CS_OpenSkipFrameController(lua_State* L);
    static int CS_IsSkipFrameControllerOpen(lua_State* L);
    static int CS_SetCSActorSex(lua_State* L);
    static int CS_SetTrackMount(lua_State* L);
    static int CS_SetTrackUnMount(lua_State* L);
    static int CS_GetTime(lua_State* L);
    static int CS_GetFrameCount(lua_State* L);
    static int CS_GetPingAckTime(lua_State* L);
    static int CS_GetTimeTicks(lua_State* L);
    static int CS_GetMachineDesc(lua_State* L);
    static int CS_GetPlatform(lua_State* L);
    static int CS_Int64GetPercent(lua_State* L);
    static int CS_Int64ToString(lua_State* L);
    static int CS_Int64ToProtoString(lua_State* L);
    static int CS_UInt64ToProtoString(lua_State* L);
    static int CS_IsDirExist(lua_State* L);
    static int CS_CreateDir(lua_State* L);
    static int CS_DeleteDir(lua_State* L);
    static int CS_IsFileExist(lua_State* L);
    static int CS_StringReplace(lua_State* L);
    static int CS_StrUInt64DivToDouble(lua_State* L);
    static int CS_UnpackFloat(lua_State* L);
    static int CS_SetUIGraphicLevel(lua_State* L);
    static int CS_SetUIActorGraphic(lua_State* L);
    // (level): the scene manager's graphic level, truncated.
    static int CS_SetSceneGraphic(lua_State* L);
    static int CS_SetPostProcessOpen(lua_State* L);
    static int CS_SetBloomOpen(lua_State* L);
    static int CS_SetDOFOpen(lua_State* L);
    static int CS_SetAOOpen(lua_State* L);
    static int CS_SetUIBloomOpen(lua_State* L);
    static int CS_SetHDROpen(lua_State* L);
    static int CS_SetMSAAOpen(lua_State* L);
    static int CS_SetActorOutlienOpen(lua_State* L);
    // (x, z, distance, pitch, yaw) -> x, z of the hit, or nil.
    static int CS_GetMiniMapHit(lua_State* L);
    static int CS_SetScreenResolution(lua_State* L);
    static int CS_SetScreenBrightness(lua_State* L);
    static int CS_GetScreenBrightness(lua_State* L);
    static int CS_SetUIMode(lua_State* L);
    // A new still of the 3D view for the fake screen.
    static int CS_RenderFakeScreen(lua_State* L);
    static int CS_GC(lua_State* L);
    static int CS_ResetCleanTime(lua_State* L);
    static int CS_BeginSample(lua_State* L);
    static int CS_EndSample(lua_State* L);
    static int CS_AssetsManagerGC(lua_State* L);
    static int CS_UIManagerGC(lua_State* L);
    static int CS_SetTraceActorShield(lua_State* L);
    static int CS_SetPlayerPrefs(lua_State* L);
    static int CS_GetPlayerPrefs(lua_State* L);
    static int CS_PlayFullScreenMovie(lua_State* L);
    static int CS_GetQualityLevel(lua_State* L);
    static int CS_SetQualityLevel(lua_State* L);
    static int CS_SetShakeSampleStep(lua_State* L);
    static int CS_SetFps(lua_State* L);
    static int CS_SetTimeScale(lua_State* L);
    static int CS_GetTimeScale(lua_State* L);
    static int CS_StrMatchRegexp(lua_State* L);
    static int CS_IsBatteryCharging(lua_State* L);
    static int CS_LuaDecrypt(lua_State* L);
    static int CS_GetUIObjectHasFunction(lua_State* L);

    static constexpr const char* ProtoFileFormat = "gameconfig/lua/protobuf/protos/{0}.proto";
};
