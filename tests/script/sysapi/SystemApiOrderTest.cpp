// The system script API is registered in the order of its script API tables. Functions whose
// managers are still to come may be missing; every other one must be there, in its place.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/OVLuaScripteManager.h"
#include "script/OVLuaSimpleLogic.h"
#include "tests/support/ScriptTree.h"

namespace {

// Every system function in the order of the script API's tables.
const char* const kOrder[] = {
    // Login, account and publisher features.
    "CS_LoginSDK",
    "CS_IsLoginSDK",
    "CS_IsFacebookLogin",
    "CS_Logout",
    "CS_ChangeAccount",
    "CS_GetPlatformId",
    "CS_GetSubPlatformId",
    "CS_GetSdkChannelType",
    "CS_IsVelkar",
    "CS_GetSdkUserId",
    "CS_GetSdkToken",
    "CS_GetSdkPayToken",
    "CS_GetSdkPf",
    "CS_GetSdkPfKey",
    "CS_GetSdkAccountType",
    "CS_GetSdkUserName",
    "CS_GetMetaDataString",
    "CS_GetSDKData",
    "CS_SdkCommand",
    "CS_UtilsCommand",
    "CS_SetRoleGameInfo",
    "CS_SetGameInfoJson",
    "CS_CreateRole",
    "CS_EnterWorld",
    "CS_DidBackKeyDown",
    "CS_PlayCG",
    "CS_ShowGameNotice",
    "CS_AgreeProtocol",
    "CS_SelectServerName",
    "CS_FirstInputRoleName",
    "CS_InAppReview",
    "CS_SetEnableLebianDownloadFullResState",
    "CS_CanLebianDownloadFullRes",
    "CS_GetGiftcardID",
    // Payments and store purchases.
    "CS_Pay",
    "CS_OnChargeRequest",
    "CS_OnChargeSuccess",
    "CS_GetPurchaseJson",
    "CS_GetPurchaseSignature",
    "CS_GetPurchaseProductId",
    "CS_ConsumePurchase",
    "CS_RequestProducts",
    "CS_RefreshPurchase",
    // Analytics, sharing and social.
    "CS_OnTalkingDataEvent",
    "CS_TrackEvent",
    "CS_ShareMsg",
    "CS_OpenFacebook",
    "CS_SendFacebookGraphRequest",
    "CS_GoogleCloudTranslate",
    // Voice chat rooms and recorded voice messages.
    "CS_GcloudVoiceInit",
    "CS_GcloudVoiceSetMode",
    "CS_GcloudVoiceJoinTeamRoom",
    "CS_GcloudVoiceJoinNationalRoom",
    "CS_GcloudVoiceQuitRoom",
    "CS_GcloudVoiceFunction",
    "CS_StartVoice",
    "CS_FinishVoice",
    "CS_CancelVoice",
    "CS_PlayVoice",
    "CS_StopPlayVoice",
    "CS_SetPlayVoiceVolume",
    "CS_SetVoiceGain",
    "CS_SetVoiceChs2Cht",
    // Device.
    "CS_SystemMute",
    "CS_SetSystemVolume",
    "CS_GetSystemVolume",
    "CS_PhoneVibrate",
    "CS_GetBatteryPercent",
    "CS_GetDeviceInfo",
    "CS_GetDeviceUniqueIdentifier",
    "CS_GetOperatingSystem",
    "CS_GetGraphicsDeviceName",
    "CS_GetSystemMemorySize",
    "CS_DeviceModel",
    "CS_GetDeviceModel",
    "CS_GetDeviceDesc",
    "CS_GetScreenSize",
    "CS_IsCPUArch64",
    // Application.
    "CS_GetCurrentVersion",
    "CS_GetVersionCode",
    "CS_GetAppVersionName",
    "CS_GetAppBuildCode",
    "CS_OpenURL",
    "CS_QuitApp",
    "CS_CopyToClipboard",
    "CS_GetClipboardText",
    "CS_GetGBKEncode",
    "CS_GetMD5",
    "CS_PauseGame",
    "CS_SetUnscaleUpdate",
    "CS_GetFps",
    "CS_OpenFps",
    // Notifications, photos, downloads and logs.
    "CS_AddNotification",
    "CS_DelNotification",
    "CS_ClearAllNotifications",
    "CS_GenPhoto",
    "CS_UploadPhoto",
    "CS_DownloadPhoto",
    "CS_DownloadFile",
    "CS_UploadLog",
    "CS_SetUploadFTPHost",
    "CS_SetUploadFTPUserName",
    "CS_SetUploadFTPPassword",
    // Sound and music.
    "CS_PlaySound",
    "CS_PlayCSSound",
    "CS_PlayMusic",
    "CS_StopSound",
    "CS_PauseSound",
    "CS_UnPauseSound",
    "CS_SetSoundOn",
    "CS_SetMusicOn",
    "CS_GetSoundOn",
    "CS_GetMusicOn",
    "CS_GetSoundName",
    "CS_SetMusicLoop",
    "CS_SetMusicFadeState",
    "CS_SetSoundPos",
    "CS_SetFixBattleVolumeDown",
    // Loot drops and weather.
    "CS_AddDrop",
    "CS_ClearDrop",
    "CS_ChangeWeather",
    // UI.
    "CS_SetCanvasEnable",
    "CS_PreInitRenderTexture",
    "CS_SetRenderTextureSize",
    "CS_HideMainUI",
    "CS_SetJoystickHideOnRelease",
    // Assets.
    "CS_AddEverlastingObject",
    "CS_RemoveEverlastingObject",
    "CS_SetAnimDynamicLoadParam",
    "CS_CheckAnimExist",
    "CS_DumpRefShaders",
    // Joystick and keyboard.
    "CS_IsJoystickWork",
    "CS_GetJoystickMoveDir",
    "CS_SetCanMoveByJoystick",
    "CS_CanMoveByJoystick",
    "CS_SetKeyCodeConfig",
    "CS_GetKeyCodeSetting",
    "CS_ClearallKeyCodeSetting",
    "CS_SetInKeyCodeSetting",
    "CS_GetInKeyCodeSetting",
    "CS_SetBanKeyEvent",
    // Background resource packages.
    "CS_IsNoPatchPackage",
    "CS_IsNeedPatch",
    "CS_IsDownloadingPatch",
    "CS_StartPatch",
    "CS_StopPatch",
    "CS_QueryPatchState",
    "CS_StickyPatch",
    "CS_GetPatchPackageName",
    "CS_ReDownloadPatch",
    // Asset name lists.
    "CS_GetAvatarPartName",
    "CS_GetPlayerAnimName",
};

// Functions whose managers are still to come (none now); they may be registered already, in
// their places.
const std::set<std::string> kStillToCome = {};

TEST(SystemApiOrder, RegisteredNamesFollowTheTablesInOrder) {
    const std::vector<std::string> registered = OVLuaSimpleLogic::RegisteredNames();
    std::size_t next = 0;  // the next registered name to meet
    for (const char* name : kOrder) {
        if (next < registered.size() && registered[next] == name) {
            ++next;
            continue;
        }
        EXPECT_TRUE(kStillToCome.count(name)) << name << " is not registered in its place (next registered: "
                                              << (next < registered.size() ? registered[next] : "none") << ")";
    }
    EXPECT_EQ(next, registered.size()) << registered[next] << " is registered out of order or is no system function";
}

TEST(SystemApiOrder, EveryRegisteredNameIsAGlobalFunctionOfTheHost) {
    ovtest::ScriptTree tree;
    OVLuaScripteManager::Instance().Init();
    for (const std::string& name : OVLuaSimpleLogic::RegisteredNames()) {
        ovtest::ScriptTree::Run("__t = type(" + name + ")");
        EXPECT_EQ(ovtest::ScriptTree::Global("__t"), "function") << name;
    }
}

}  // namespace
