#pragma once
// The system script functions: publisher SDK, purchases, analytics, voice, device,
// application, notifications, downloads, logs, assets, key mapping, resource packages
// and the asset name lists. Most forward their arguments to one operation of the
// current platform bridge and hand its answer back unchanged; the others reach a
// framework manager or an engine fact. Arguments are read by position with the
// script API's conversions (integers truncated toward zero, only nil and false are
// false, a missing text reads as ""); a text result that is absent becomes nil.
//
// The functions whose managers and engine facilities exist are registered, each in its
// place of the script API's order; the others join the table as those are built.

#include <string>
#include <vector>

#include "lualib/LuaApi.h"

class OVLuaSimpleLogic {
public:
    // The device description of CS_GetDeviceDesc.
    static constexpr const char* DescFormat =
        "DM:{0};Memory:{1};System:{2};PDN:{3};GDN:{4};GDT:{5};GDV:{6};GMS:{7};GMT:{8};";

    static void RegisterLua(lua_State* L);
    // The registered names in registration order.
    static std::vector<std::string> RegisteredNames();

    // ---- login, account and publisher features (bridge)
    static int CS_LoginSDK(lua_State* L);
    static int CS_IsLoginSDK(lua_State* L);
    static int CS_IsFacebookLogin(lua_State* L);
    static int CS_Logout(lua_State* L);
    static int CS_ChangeAccount(lua_State* L);
    static int CS_GetPlatformId(lua_State* L);
    static int CS_GetSubPlatformId(lua_State* L);
    static int CS_GetSdkChannelType(lua_State* L);
    static int CS_IsVelkar(lua_State* L);
    static int CS_GetSdkUserId(lua_State* L);
    static int CS_GetSdkToken(lua_State* L);
    static int CS_GetSdkPayToken(lua_State* L);
    static int CS_GetSdkPf(lua_State* L);
    static int CS_GetSdkPfKey(lua_State* L);
    static int CS_GetSdkAccountType(lua_State* L);
    static int CS_GetSdkUserName(lua_State* L);
    static int CS_GetMetaDataString(lua_State* L);
    static int CS_GetSDKData(lua_State* L);
    // Any command id is passed on, also one the command list does not name.
    static int CS_SdkCommand(lua_State* L);
    static int CS_UtilsCommand(lua_State* L);
    static int CS_SetRoleGameInfo(lua_State* L);
    static int CS_SetGameInfoJson(lua_State* L);
    static int CS_CreateRole(lua_State* L);
    static int CS_EnterWorld(lua_State* L);
    static int CS_DidBackKeyDown(lua_State* L);
    static int CS_PlayCG(lua_State* L);
    static int CS_ShowGameNotice(lua_State* L);
    static int CS_AgreeProtocol(lua_State* L);
    static int CS_SelectServerName(lua_State* L);
    static int CS_FirstInputRoleName(lua_State* L);
    static int CS_InAppReview(lua_State* L);
    static int CS_SetEnableLebianDownloadFullResState(lua_State* L);
    static int CS_CanLebianDownloadFullRes(lua_State* L);
    // The gift-card id of the last SDK event 120, "" until then.
    static int CS_GetGiftcardID(lua_State* L);

    // ---- payments and store purchases (bridge)
    static int CS_Pay(lua_State* L);
    static int CS_OnChargeRequest(lua_State* L);
    static int CS_OnChargeSuccess(lua_State* L);
    static int CS_GetPurchaseJson(lua_State* L);
    static int CS_GetPurchaseSignature(lua_State* L);
    static int CS_GetPurchaseProductId(lua_State* L);
    static int CS_ConsumePurchase(lua_State* L);
    static int CS_RequestProducts(lua_State* L);
    static int CS_RefreshPurchase(lua_State* L);

    // ---- analytics, sharing and social (bridge)
    static int CS_OnTalkingDataEvent(lua_State* L);
    // (event id, key, value): one custom key-value event through the outside analytics wrapper
    // (on Android only); a failure of the native side is a script error.
    static int CS_TrackEvent(lua_State* L);
    static int CS_ShareMsg(lua_State* L);
    static int CS_OpenFacebook(lua_State* L);
    static int CS_SendFacebookGraphRequest(lua_State* L);

    // ---- voice chat rooms (bridge; each answers the SDK's result code)
    static int CS_GcloudVoiceInit(lua_State* L);
    static int CS_GcloudVoiceSetMode(lua_State* L);
    static int CS_GcloudVoiceJoinTeamRoom(lua_State* L);
    static int CS_GcloudVoiceJoinNationalRoom(lua_State* L);
    static int CS_GcloudVoiceQuitRoom(lua_State* L);
    static int CS_GcloudVoiceFunction(lua_State* L);

    // ---- recorded voice messages (bridge)
    static int CS_StartVoice(lua_State* L);
    static int CS_FinishVoice(lua_State* L);
    static int CS_CancelVoice(lua_State* L);
    static int CS_PlayVoice(lua_State* L);
    static int CS_StopPlayVoice(lua_State* L);
    static int CS_SetPlayVoiceVolume(lua_State* L);
    static int CS_SetVoiceGain(lua_State* L);
    // Recognised voice text reaches the scripts in traditional Chinese while set.
    static int CS_SetVoiceChs2Cht(lua_State* L);

    // ---- device
    // Pauses (true) or resumes all audio at the listener.
    static int CS_SystemMute(lua_State* L);
    // The listener's master volume, 0 to 1 (clamped; NaN keeps the volume as it was).
    static int CS_SetSystemVolume(lua_State* L);
    static int CS_GetSystemVolume(lua_State* L);
    static int CS_PhoneVibrate(lua_State* L);
    static int CS_GetBatteryPercent(lua_State* L);
    static int CS_GetDeviceInfo(lua_State* L);
    // One argument, ignored: 32 lower-case hexadecimal digits, the same in every run.
    static int CS_GetDeviceUniqueIdentifier(lua_State* L);
    static int CS_GetOperatingSystem(lua_State* L);
    // One argument, ignored.
    static int CS_GetGraphicsDeviceName(lua_State* L);
    static int CS_GetSystemMemorySize(lua_State* L);
    static int CS_DeviceModel(lua_State* L);
    static int CS_GetDeviceModel(lua_State* L);
    // DescFormat filled with the device model, memory, system, processor and the graphics
    // device's name, type, version, memory and multi-threading ("True" or "False").
    static int CS_GetDeviceDesc(lua_State* L);
    static std::string GetDeviceDesc();
    static int CS_GetScreenSize(lua_State* L);
    static int CS_IsCPUArch64(lua_State* L);

    // ---- application
    static int CS_GetCurrentVersion(lua_State* L);
    static int CS_GetVersionCode(lua_State* L);
    // The application's version text (the build's, or the host's).
    static int CS_GetAppVersionName(lua_State* L);
    static int CS_GetAppBuildCode(lua_State* L);
    // Hands the link unchanged to the host's link handler; nil or "" does nothing.
    static int CS_OpenURL(lua_State* L);
    static int CS_QuitApp(lua_State* L);
    // nil clears the clipboard.
    static int CS_CopyToClipboard(lua_State* L);
    static int CS_GetClipboardText(lua_State* L);
    // text -> the GBK escape form (OVLuaScripteManager::GetGBKEncode)
    static int CS_GetGBKEncode(lua_State* L);
    // The file's MD5 in upper-case hexadecimal; nil when it is missing or cannot be read.
    static int CS_GetMD5(lua_State* L);
    static int CS_PauseGame(lua_State* L);
    // boolean -> switches the scripts' unscaled per-frame update
    static int CS_SetUnscaleUpdate(lua_State* L);
    // Switches the frame-rate counter on when it is off; the last measured rate (0 before the
    // first measurement).
    static int CS_GetFps(lua_State* L);
    static int CS_OpenFps(lua_State* L);

    // ---- notifications, photos, downloads and logs
    static int CS_AddNotification(lua_State* L);
    static int CS_DelNotification(lua_State* L);
    static int CS_ClearAllNotifications(lua_State* L);
    static int CS_GenPhoto(lua_State* L);
    static int CS_UploadPhoto(lua_State* L);
    static int CS_DownloadPhoto(lua_State* L);
    // The task id; the end arrives as "OVGameManager.onDownloadFile"(success, task id).
    static int CS_DownloadFile(lua_State* L);
    static int CS_UploadLog(lua_State* L);

    // ---- sound and music (the audio manager; ids are its ids, 0 = none)
    // (name, finish callback wanted) -> id; with the callback the scripts hear
    // "OVAudioManager.onSoundFinishCallback"(id) when the clip ends by itself.
    static int CS_PlaySound(lua_State* L);
    // (name) -> id of a cut-scene sound.
    static int CS_PlayCSSound(lua_State* L);
    static int CS_PlayMusic(lua_State* L);
    static int CS_StopSound(lua_State* L);
    static int CS_PauseSound(lua_State* L);
    static int CS_UnPauseSound(lua_State* L);
    static int CS_SetSoundOn(lua_State* L);
    static int CS_SetMusicOn(lua_State* L);
    static int CS_GetSoundOn(lua_State* L);
    static int CS_GetMusicOn(lua_State* L);
    // (id) -> the asset name of the sound or music, nil when none has the id.
    static int CS_GetSoundName(lua_State* L);
    static int CS_SetMusicLoop(lua_State* L);
    static int CS_SetMusicFadeState(lua_State* L);
    // (id, x, y, z): each coordinate truncated toward zero.
    static int CS_SetSoundPos(lua_State* L);
    // (percent): the cut of battle sounds while a plot sound plays, percent truncated × 0.01.
    static int CS_SetFixBattleVolumeDown(lua_State* L);

    // ---- loot drops
    // (owner, model type, model file, model scale, quality, centre x, z, position x, z, delay,
    // life, number text, effect id, effect scale, height fraction, fly-in distance, fly-in,
    // fly-out, far fly-out and stay clips) -> the new drop's id.
    static int CS_AddDrop(lua_State* L);
    // (picked up): releases every drop; with true the scripts hear of each unpicked one.
    static int CS_ClearDrop(lua_State* L);

    // ---- weather
    // (type, duration, scene r, g, b, fog r, g, b, fog start, fog end, player light r, g, b,
    // rim light r, g, b): the scene manager's weather change; colour components 0 to 1.
    static int CS_ChangeWeather(lua_State* L);

    // ---- UI
    // (canvas type, enable, immediate): shows or hides a whole canvas. Without immediate (it
    // counts only when passed) a canvas whose group carries an animation fades by its clip;
    // otherwise its alpha is set at once. The canvas takes pointer input only while shown. A
    // canvas type outside 0 to 5 does nothing.
    static int CS_SetCanvasEnable(lua_State* L);
    static void SetCanvasEnable(int canvasType, bool enable, bool immediate);
    static constexpr const char* CanvasShowClip = "fx_ui_come_onlyalpha";
    static constexpr const char* CanvasHideClip = "fx_ui_go_onlyalpha";
    static int CS_PreInitRenderTexture(lua_State* L);
    // (width, height): the size of the render textures lent to previews, each clamped to 2 to
    // 8192 (a clamp is logged), so a lent texture, halved for low resolution too, is never
    // empty or huge.
    static int CS_SetRenderTextureSize(lua_State* L);
    static void SetRenderTextureSize(int width, int height);
    static constexpr int MinRenderTextureSize = 2;
    static constexpr int MaxRenderTextureSize = 8192;
    static int CS_HideMainUI(lua_State* L);

    // ---- assets
    static int CS_AddEverlastingObject(lua_State* L);
    static int CS_RemoveEverlastingObject(lua_State* L);
    static int CS_SetAnimDynamicLoadParam(lua_State* L);
    static int CS_CheckAnimExist(lua_State* L);
    static int CS_DumpRefShaders(lua_State* L);

    // ---- joystick and keyboard
    static int CS_IsJoystickWork(lua_State* L);
    // x, z of the stick's world direction (0, 0 while it is centred).
    static int CS_GetJoystickMoveDir(lua_State* L);
    static int CS_SetCanMoveByJoystick(lua_State* L);
    static int CS_CanMoveByJoystick(lua_State* L);
    static int CS_SetInKeyCodeSetting(lua_State* L);
    static int CS_GetInKeyCodeSetting(lua_State* L);
    static int CS_SetBanKeyEvent(lua_State* L);

    // ---- key mapping
    static int CS_SetKeyCodeConfig(lua_State* L);
    static int CS_GetKeyCodeSetting(lua_State* L);
    static int CS_ClearallKeyCodeSetting(lua_State* L);

    // ---- background resource packages
    static int CS_IsNoPatchPackage(lua_State* L);
    static int CS_IsNeedPatch(lua_State* L);
    static int CS_IsDownloadingPatch(lua_State* L);
    static int CS_StartPatch(lua_State* L);
    static int CS_StopPatch(lua_State* L);
    static int CS_QueryPatchState(lua_State* L);
    static int CS_StickyPatch(lua_State* L);
    static int CS_GetPatchPackageName(lua_State* L);
    static int CS_ReDownloadPatch(lua_State* L);

    // ---- asset name lists
    static int CS_GetAvatarPartName(lua_State* L);
    static int CS_GetPlayerAnimName(lua_State* L);

    // The one callback of every CS_DownloadFile: tells the scripts that a download ended.
    static void LuaDownloadFinish(bool success, int taskid);
};
