/*
 * Publishes the client's managers, engine facilities and platform bridge to the scripts as global
 * functions. They read their arguments by stack position, hand them on, and return the number of
 * results they pushed, so a return of 0 gives the script nothing. kGlobals is the one list that
 * both RegisterLua and RegisteredNames use. File downloads and translations answer through
 * callbacks, which enter the client again by way of OVLuaScripteManager or OVGame and carry an id
 * to tell the requests apart. The state these functions change belongs to the managers and engine
 * classes, not to this class.
 */
#include "script/OVLuaSimpleLogic.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera/OVInputManager.h"
#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "core/OVKeyCodeConfig.h"
#include "core/OVLogManager.h"
#include "core/OVUploadManager.h"
#include "effects/OVDropManager.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/native/AnalyticsWrapper.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/CanvasGroup.h"
#include "platform/GoogleCloudTranslate.h"
#include "platform/HostSDKEnum.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVShaderManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"
#include "script/OVSimpleLogic.h"
#include "ui/OVUIJoystick.h"
#include "ui/OVUIManager.h"
#include "update/OVAutoUpdate.h"
#include "update/OVDownloadManager.h"
#include "update/OVPatchManager.h"

namespace {

using S = OVLuaStack;

// The current platform bridge. The client makes it at start-up, before any script runs; a
// script that gets here without one has its call fail rather than be answered by nothing.
PlatformHelper& Bridge() {
    // Read again at each call and not kept, so a bridge that is replaced is used from the next
    // call on. OVLuaScripteManager has a helper of the same name that falls back to a default
    // object; this one refuses.
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr) throw std::runtime_error("The platform bridge is not initialised.");
    return *bridge;
}

// Returns the result count, as the two helpers below do, so a binding can end with "return
// PushText(...)". The text passes as a C string and so ends at its first zero byte.
int PushText(lua_State* L, const std::string& text) {
    S::PushText(L, text.c_str());
    return 1;
}

int PushBool(lua_State* L, bool value) {
    S::PushBool(L, value);
    return 1;
}

// Lua numbers are doubles here, so 32-bit integers given to this helper reach the script exactly.
int PushNumber(lua_State* L, double value) {
    S::PushNumber(L, value);
    return 1;
}

// The translation request and the log upload's server settings.
int CS_GoogleCloudTranslate(lua_State* L);
// Declared ahead because kGlobals takes the addresses of these functions, while their bodies stand
// further down in the same unnamed namespace.
int CS_SetUploadFTPHost(lua_State* L);
int CS_SetUploadFTPUserName(lua_State* L);
int CS_SetUploadFTPPassword(lua_State* L);

// The script API in its fixed order. Functions whose manager or engine facility does not
// exist yet are not listed; they join in their places as those are built.
const OVLuaRegister::Entry kGlobals[] = {
    // Login, account and publisher features.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_LoginSDK),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsLoginSDK),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsFacebookLogin),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_Logout),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ChangeAccount),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPlatformId),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSubPlatformId),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkChannelType),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsVelkar),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkUserId),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkToken),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkPayToken),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkPf),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkPfKey),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkAccountType),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSdkUserName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetMetaDataString),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSDKData),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SdkCommand),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_UtilsCommand),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetRoleGameInfo),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetGameInfoJson),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CreateRole),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_EnterWorld),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DidBackKeyDown),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PlayCG),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ShowGameNotice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_AgreeProtocol),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SelectServerName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_FirstInputRoleName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_InAppReview),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetEnableLebianDownloadFullResState),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CanLebianDownloadFullRes),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetGiftcardID),
    // Payments and store purchases.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_Pay),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OnChargeRequest),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OnChargeSuccess),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPurchaseJson),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPurchaseSignature),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPurchaseProductId),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ConsumePurchase),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_RequestProducts),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_RefreshPurchase),
    // Analytics, sharing and social.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OnTalkingDataEvent),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_TrackEvent),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ShareMsg),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OpenFacebook),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SendFacebookGraphRequest),
    OVLuaGuard::Guarded<&CS_GoogleCloudTranslate>("CS_GoogleCloudTranslate"),
    // Voice chat rooms.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceInit),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceSetMode),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceJoinTeamRoom),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceJoinNationalRoom),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceQuitRoom),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GcloudVoiceFunction),
    // Recorded voice messages.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StartVoice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_FinishVoice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CancelVoice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PlayVoice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StopPlayVoice),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetPlayVoiceVolume),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetVoiceGain),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetVoiceChs2Cht),
    // Device.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SystemMute),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetSystemVolume),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSystemVolume),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PhoneVibrate),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetBatteryPercent),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetDeviceInfo),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetDeviceUniqueIdentifier),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetOperatingSystem),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetGraphicsDeviceName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSystemMemorySize),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DeviceModel),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetDeviceModel),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetDeviceDesc),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetScreenSize),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsCPUArch64),
    // Application.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetCurrentVersion),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetVersionCode),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetAppVersionName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetAppBuildCode),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OpenURL),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_QuitApp),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CopyToClipboard),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetClipboardText),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetGBKEncode),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetMD5),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PauseGame),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetUnscaleUpdate),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetFps),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_OpenFps),
    // Notifications, photos, downloads and logs.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_AddNotification),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DelNotification),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ClearAllNotifications),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GenPhoto),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_UploadPhoto),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DownloadPhoto),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DownloadFile),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_UploadLog),
    OVLuaGuard::Guarded<&CS_SetUploadFTPHost>("CS_SetUploadFTPHost"),
    OVLuaGuard::Guarded<&CS_SetUploadFTPUserName>("CS_SetUploadFTPUserName"),
    OVLuaGuard::Guarded<&CS_SetUploadFTPPassword>("CS_SetUploadFTPPassword"),
    // Sound and music.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PlaySound),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PlayCSSound),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PlayMusic),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StopSound),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PauseSound),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_UnPauseSound),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetSoundOn),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetMusicOn),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSoundOn),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetMusicOn),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetSoundName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetMusicLoop),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetMusicFadeState),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetSoundPos),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetFixBattleVolumeDown),
    // Loot drops.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_AddDrop),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ClearDrop),
    // Weather.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ChangeWeather),
    // UI.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetCanvasEnable),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_PreInitRenderTexture),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetRenderTextureSize),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_HideMainUI),
    OV_LUA_ENTRY(OVUIJoystick, CS_SetJoystickHideOnRelease),
    // Assets.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_AddEverlastingObject),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_RemoveEverlastingObject),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetAnimDynamicLoadParam),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CheckAnimExist),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_DumpRefShaders),
    // Joystick and keyboard.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsJoystickWork),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetJoystickMoveDir),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetCanMoveByJoystick),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_CanMoveByJoystick),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetKeyCodeConfig),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetKeyCodeSetting),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ClearallKeyCodeSetting),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetInKeyCodeSetting),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetInKeyCodeSetting),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_SetBanKeyEvent),
    // Background resource packages.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsNoPatchPackage),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsNeedPatch),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_IsDownloadingPatch),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StartPatch),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StopPatch),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_QueryPatchState),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_StickyPatch),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPatchPackageName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_ReDownloadPatch),
    // Asset name lists.
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetAvatarPartName),
    OV_LUA_ENTRY(OVLuaSimpleLogic, CS_GetPlayerAnimName),
};

}  // namespace

// Runs as the "OVLuaSimpleLogic" step of OVLuaScripteManager's registration table. The list also
// carries one function of OVUIJoystick, which is registered here and not by a step of its own.
void OVLuaSimpleLogic::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

// Copies the names in table order. It reads only the static table, so it works without an
// interpreter.
std::vector<std::string> OVLuaSimpleLogic::RegisteredNames() {
    std::vector<std::string> names;
    for (const auto& entry : kGlobals) names.emplace_back(entry.name);
    return names;
}

// ---------------------------------------------------------------- login, account, publisher

int OVLuaSimpleLogic::CS_LoginSDK(lua_State* L) {
    // Returns no result, so a script learns the state by asking CS_IsLoginSDK.
    Bridge().Login(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_IsLoginSDK(lua_State* L) { return PushBool(L, Bridge().IsLogin()); }
int OVLuaSimpleLogic::CS_IsFacebookLogin(lua_State* L) { return PushBool(L, Bridge().IsFacebookLogin()); }
int OVLuaSimpleLogic::CS_Logout(lua_State*) {
    Bridge().Logout();
    return 0;
}
int OVLuaSimpleLogic::CS_ChangeAccount(lua_State*) {
    Bridge().ChangeAccount();
    return 0;
}
// The same id that OVLuaScripteManager::Init compares with a HostSDKEnum value, so the numbers
// must mean the same to the scripts and to C++.
int OVLuaSimpleLogic::CS_GetPlatformId(lua_State* L) { return PushNumber(L, Bridge().GetPlatformId()); }
int OVLuaSimpleLogic::CS_GetSubPlatformId(lua_State* L) { return PushNumber(L, Bridge().GetSubPlatformId()); }
// A text, unlike the two numeric platform ids above; scripts have to compare it as a string.
int OVLuaSimpleLogic::CS_GetSdkChannelType(lua_State* L) { return PushText(L, Bridge().GetSdkChannelType()); }
int OVLuaSimpleLogic::CS_IsVelkar(lua_State* L) { return PushBool(L, Bridge().IsVelkar()); }
int OVLuaSimpleLogic::CS_GetSdkUserId(lua_State* L) { return PushText(L, Bridge().GetUserId()); }
int OVLuaSimpleLogic::CS_GetSdkToken(lua_State* L) { return PushText(L, Bridge().GetToken()); }
int OVLuaSimpleLogic::CS_GetSdkPayToken(lua_State* L) { return PushText(L, Bridge().GetPayToken()); }
int OVLuaSimpleLogic::CS_GetSdkPf(lua_State* L) { return PushText(L, Bridge().GetPf()); }
int OVLuaSimpleLogic::CS_GetSdkPfKey(lua_State* L) { return PushText(L, Bridge().GetPfKey()); }
// The one account value in this group that is a number; the token, user id and user name are
// texts.
int OVLuaSimpleLogic::CS_GetSdkAccountType(lua_State* L) { return PushNumber(L, Bridge().GetAccountType()); }
int OVLuaSimpleLogic::CS_GetSdkUserName(lua_State* L) { return PushText(L, Bridge().GetUserName()); }
int OVLuaSimpleLogic::CS_GetMetaDataString(lua_State* L) {
    return PushText(L, Bridge().GetMetaDataString(S::ToString(L, 1)));
}
int OVLuaSimpleLogic::CS_GetSDKData(lua_State* L) {
    return PushText(L, Bridge().GetSDKData(S::ToString(L, 1), S::ToString(L, 2)));
}
int OVLuaSimpleLogic::CS_SdkCommand(lua_State* L) {
    // The command is an integer that the bridge interprets, with one text as its parameter.
    // Several values for one command have to be packed into that text by the script.
    Bridge().SdkCommand(S::ToInt(L, 1), S::ToString(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_UtilsCommand(lua_State* L) {
    Bridge().UtilsCommand(S::ToInt(L, 1), S::ToString(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_SetRoleGameInfo(lua_State* L) {
    // The bridge's method has the words in a different order, SetGameRoleInfo, which matters when
    // searching for the callers of either.
    Bridge().SetGameRoleInfo(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetGameInfoJson(lua_State* L) {
    Bridge().SetGameInfoJson(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_CreateRole(lua_State* L) {
    Bridge().CreateRole(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_EnterWorld(lua_State* L) {
    Bridge().EnterWorld(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_DidBackKeyDown(lua_State* L) {
    Bridge().DidBackKeyDown(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_PlayCG(lua_State*) {
    Bridge().PlayCG();
    return 0;
}
int OVLuaSimpleLogic::CS_ShowGameNotice(lua_State*) {
    Bridge().ShowGameNotice();
    return 0;
}
int OVLuaSimpleLogic::CS_AgreeProtocol(lua_State*) {
    Bridge().AgreeProtocol();
    return 0;
}
int OVLuaSimpleLogic::CS_SelectServerName(lua_State*) {
    Bridge().SelectServerName();
    return 0;
}
int OVLuaSimpleLogic::CS_FirstInputRoleName(lua_State*) {
    Bridge().FirstInputRoleName();
    return 0;
}
int OVLuaSimpleLogic::CS_InAppReview(lua_State*) {
    Bridge().InAppReview();
    return 0;
}
int OVLuaSimpleLogic::CS_SetEnableLebianDownloadFullResState(lua_State* L) {
    Bridge().SetEnableLebianDownloadFullResState(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_CanLebianDownloadFullRes(lua_State* L) {
    return PushBool(L, Bridge().canLebianDownloadFullRes());
}
// Comes from OVGame and not from the bridge, so unlike its neighbours it also answers when no
// bridge exists.
int OVLuaSimpleLogic::CS_GetGiftcardID(lua_State* L) { return PushText(L, OVGame::Instance().GetGiftcardID()); }

// ---------------------------------------------------------------- payments and purchases

int OVLuaSimpleLogic::CS_Pay(lua_State* L) {
    // Four texts, handed over in the script's order. Since all have the same type, the compiler
    // cannot notice a swap; a change of order has to be made in the scripts and the bridge
    // together.
    Bridge().Pay(S::ToString(L, 1), S::ToString(L, 2), S::ToString(L, 3), S::ToString(L, 4));
    return 0;
}
int OVLuaSimpleLogic::CS_OnChargeRequest(lua_State* L) {
    // The third and fifth arguments are read as doubles, so a fraction such as 4.99 is kept; the
    // others are texts.
    Bridge().OnChargeRequest(S::ToString(L, 1), S::ToString(L, 2), S::ToDouble(L, 3), S::ToString(L, 4),
                             S::ToDouble(L, 5));
    return 0;
}
int OVLuaSimpleLogic::CS_OnChargeSuccess(lua_State* L) {
    Bridge().OnChargeSuccess(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_GetPurchaseJson(lua_State* L) { return PushText(L, Bridge().GetPurchaseJson(S::ToString(L, 1))); }
int OVLuaSimpleLogic::CS_GetPurchaseSignature(lua_State* L) {
    return PushText(L, Bridge().GetPurchaseSignature(S::ToString(L, 1)));
}
int OVLuaSimpleLogic::CS_GetPurchaseProductId(lua_State* L) {
    return PushText(L, Bridge().GetPurchaseProductId(S::ToString(L, 1)));
}
int OVLuaSimpleLogic::CS_ConsumePurchase(lua_State* L) {
    Bridge().ConsumePurchase(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_RequestProducts(lua_State* L) {
    // No result goes back from this call, so the script cannot read the products from its return
    // value.
    Bridge().RequestProducts(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_RefreshPurchase(lua_State*) {
    Bridge().RefreshPurchase();
    return 0;
}

// ---------------------------------------------------------------- analytics, sharing, social

int OVLuaSimpleLogic::CS_OnTalkingDataEvent(lua_State* L) {
    Bridge().OnTalkingDataEvent(S::ToString(L, 1));
    return 0;
}
// A failure of the native side is raised to the calling script.
int OVLuaSimpleLogic::CS_TrackEvent(lua_State* L) {
    // ToText yields an optional, so an absent text reaches the wrapper as absent and not as an
    // empty string, which ToString could not express.
    engine::AnalyticsWrapper::TrackKeyValueEvent(S::ToText(L, 1), S::ToText(L, 2), S::ToText(L, 3));
    return 0;
}
int OVLuaSimpleLogic::CS_ShareMsg(lua_State* L) {
    // Five texts by position, with the same type throughout, so their order is the only thing that
    // tells them apart.
    Bridge().ShareMsg(S::ToString(L, 1), S::ToString(L, 2), S::ToString(L, 3), S::ToString(L, 4), S::ToString(L, 5));
    return 0;
}
int OVLuaSimpleLogic::CS_OpenFacebook(lua_State* L) {
    Bridge().OpenFacebook(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SendFacebookGraphRequest(lua_State* L) {
    Bridge().SendFacebookGraphRequest(S::ToString(L, 1), S::ToString(L, 2));
    return 0;
}

// ---------------------------------------------------------------- voice chat rooms

int OVLuaSimpleLogic::CS_GcloudVoiceInit(lua_State* L) {
    // The bridge's number goes back to the script as it is, here and in the other voice room
    // functions. A failure code is therefore not raised as a Lua error, and the script has to look
    // at the result.
    return PushNumber(L, Bridge().GcloudVoiceInit(S::ToString(L, 1), S::ToString(L, 2)));
}
int OVLuaSimpleLogic::CS_GcloudVoiceSetMode(lua_State* L) {
    // From here on the bridge's voice room methods carry the CS_ prefix too; only the init method
    // lacks it.
    return PushNumber(L, Bridge().CS_GcloudVoiceSetMode(S::ToInt(L, 1)));
}
int OVLuaSimpleLogic::CS_GcloudVoiceJoinTeamRoom(lua_State* L) {
    return PushNumber(L, Bridge().CS_GcloudVoiceJoinTeamRoom(S::ToString(L, 1), S::ToInt(L, 2)));
}
int OVLuaSimpleLogic::CS_GcloudVoiceJoinNationalRoom(lua_State* L) {
    // Takes a second integer after the room text, where joining a team room takes one.
    return PushNumber(L, Bridge().CS_GcloudVoiceJoinNationalRoom(S::ToString(L, 1), S::ToInt(L, 2), S::ToInt(L, 3)));
}
int OVLuaSimpleLogic::CS_GcloudVoiceQuitRoom(lua_State* L) {
    return PushNumber(L, Bridge().CS_GcloudVoiceQuitRoom(S::ToString(L, 1)));
}
int OVLuaSimpleLogic::CS_GcloudVoiceFunction(lua_State* L) {
    return PushNumber(L, Bridge().CS_GcloudVoiceFunction(S::ToInt(L, 1)));
}

// ---------------------------------------------------------------- recorded voice messages

int OVLuaSimpleLogic::CS_StartVoice(lua_State* L) {
    Bridge().StartVoice(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_FinishVoice(lua_State*) {
    Bridge().FinishVoice();
    return 0;
}
int OVLuaSimpleLogic::CS_CancelVoice(lua_State*) {
    Bridge().CancelVoice();
    return 0;
}
int OVLuaSimpleLogic::CS_PlayVoice(lua_State* L) {
    Bridge().PlayVoice(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_StopPlayVoice(lua_State*) {
    Bridge().StopPlayVoice();
    return 0;
}
int OVLuaSimpleLogic::CS_SetPlayVoiceVolume(lua_State* L) {
    // The value is passed on as given; no range is applied at this point.
    Bridge().SetPlayVoiceVolume(S::ToFloat(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetVoiceGain(lua_State* L) {
    Bridge().SetVoiceGain(S::ToFloat(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetVoiceChs2Cht(lua_State* L) {
    // Sets a static flag and calls nothing, so it needs no bridge and holds until the next call
    // changes it.
    OVSimpleLogic::ms_bIsVoiceChs2Cht = S::ToBool(L, 1);
    return 0;
}

// ---------------------------------------------------------------- device

int OVLuaSimpleLogic::CS_SystemMute(lua_State* L) {
    // Pauses the listener and leaves its volume alone, so CS_SetSystemVolume and
    // CS_GetSystemVolume keep working on a separate value.
    engine::AudioListener::SetPause(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetSystemVolume(lua_State* L) {
    // This is the volume of the engine's audio listener, not a setting made through the platform
    // bridge, in spite of the name.
    engine::AudioListener::SetVolume(S::ToFloat(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_GetSystemVolume(lua_State* L) { return PushNumber(L, engine::AudioListener::volume()); }
int OVLuaSimpleLogic::CS_PhoneVibrate(lua_State* L) {
    Bridge().PhoneVibrate(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_GetBatteryPercent(lua_State* L) { return PushNumber(L, Bridge().GetBatteryPercent()); }
int OVLuaSimpleLogic::CS_GetDeviceInfo(lua_State* L) { return PushText(L, Bridge().GetDeviceInfo(S::ToInt(L, 1))); }
int OVLuaSimpleLogic::CS_GetDeviceUniqueIdentifier(lua_State* L) {
    // Read from the engine, like the other SystemInfo queries below, so these answer without a
    // platform bridge.
    return PushText(L, engine::SystemInfo::deviceUniqueIdentifier());
}
int OVLuaSimpleLogic::CS_GetOperatingSystem(lua_State* L) { return PushText(L, engine::SystemInfo::operatingSystem()); }
int OVLuaSimpleLogic::CS_GetGraphicsDeviceName(lua_State* L) {
    return PushText(L, engine::SystemInfo::graphicsDeviceName());
}
int OVLuaSimpleLogic::CS_GetSystemMemorySize(lua_State* L) {
    return PushNumber(L, engine::SystemInfo::systemMemorySize());
}
int OVLuaSimpleLogic::CS_DeviceModel(lua_State* L) { return PushText(L, engine::SystemInfo::deviceModel()); }
// Gives the same answer as CS_DeviceModel. Both names are registered, so removing either would
// break the scripts that use it.
int OVLuaSimpleLogic::CS_GetDeviceModel(lua_State* L) { return PushText(L, engine::SystemInfo::deviceModel()); }
int OVLuaSimpleLogic::CS_GetDeviceDesc(lua_State* L) { return PushText(L, GetDeviceDesc()); }
std::string OVLuaSimpleLogic::GetDeviceDesc() {
    using engine::SystemInfo;
    // The nine values are positional: changing their order changes which value appears at each
    // place of DescFormat. The graphics details follow the model, the system memory, the operating
    // system and the processor.
    return engine::Format(DescFormat, SystemInfo::deviceModel(), SystemInfo::systemMemorySize(),
                          SystemInfo::operatingSystem(), SystemInfo::processorType(), SystemInfo::graphicsDeviceName(),
                          SystemInfo::graphicsDeviceType(), SystemInfo::graphicsDeviceVersion(),
                          SystemInfo::graphicsMemorySize(), SystemInfo::graphicsMultiThreaded());
}
// Gives two results, width first, so a script writes "local w, h = CS_GetScreenSize()" and gets
// 1920 and 1080 on a screen of that size.
int OVLuaSimpleLogic::CS_GetScreenSize(lua_State* L) {
    S::PushNumber(L, engine::Screen::width());
    S::PushNumber(L, engine::Screen::height());
    return 2;
}
// Asks the bridge, while OVLuaScripteManager::Init asks OVLuaLoader when it picks the script
// folder; the two answers have separate sources.
int OVLuaSimpleLogic::CS_IsCPUArch64(lua_State* L) { return PushBool(L, Bridge().IsCPUArch64()); }

// ---------------------------------------------------------------- application

int OVLuaSimpleLogic::CS_GetCurrentVersion(lua_State* L) { return PushNumber(L, OVAutoUpdate::Instance().GetCurVersion()); }
// The version functions draw on different sources. CS_GetCurrentVersion is the updater's number,
// this one and the build code come from the bridge, and the version name is the engine's text.
int OVLuaSimpleLogic::CS_GetVersionCode(lua_State* L) { return PushNumber(L, Bridge().GetVersionCode()); }
int OVLuaSimpleLogic::CS_GetAppVersionName(lua_State* L) { return PushText(L, engine::Application::version()); }
int OVLuaSimpleLogic::CS_GetAppBuildCode(lua_State* L) { return PushText(L, Bridge().GetAppBuildCode()); }
int OVLuaSimpleLogic::CS_OpenURL(lua_State* L) {
    const std::optional<std::string> url = S::ToText(L, 1);
    // Both a missing text and an empty one are ignored. The test for presence has to come first,
    // because the optional is dereferenced after it.
    if (url && !url->empty()) engine::Application::OpenURL(*url);
    return 0;
}
int OVLuaSimpleLogic::CS_QuitApp(lua_State*) {
    // Closing the interpreter is not done here; that belongs to
    // OVLuaScripteManager::OnApplicationQuit.
    engine::Application::Quit();
    return 0;
}
int OVLuaSimpleLogic::CS_CopyToClipboard(lua_State* L) {
    // A missing text becomes an empty one, so the call replaces the clipboard's content in that
    // case too.
    engine::Clipboard::SetText(S::ToText(L, 1).value_or(std::string()));
    return 0;
}
int OVLuaSimpleLogic::CS_GetClipboardText(lua_State* L) { return PushText(L, engine::Clipboard::text()); }
int OVLuaSimpleLogic::CS_GetGBKEncode(lua_State* L) {
    // The result is plain ASCII: bytes below 0x80 stay as they are and each higher byte takes four
    // characters, so a two-byte GBK character becomes eight.
    S::PushBytes(L, OVLuaScripteManager::GetGBKEncode(S::ToString(L, 1)));
    return 1;
}
int OVLuaSimpleLogic::CS_GetMD5(lua_State* L) {
    // The hash covers the bytes of the string as the script holds it, so the same characters in
    // another encoding give a different value.
    S::PushText(L, OVAutoUpdate::CreateMD5Hash(S::ToString(L, 1)));
    return 1;
}
int OVLuaSimpleLogic::CS_PauseGame(lua_State* L) {
    // Resuming sets the scale to 1 and not to the value before the pause, so a game running at 2
    // continues at 1. While the scale is 0 game time stands still, so OVLuaScripteManager::Update
    // stops calling the scripts' game update; the unscaled one still runs if CS_SetUnscaleUpdate
    // has switched it on.
    engine::Time::SetTimeScale(S::ToBool(L, 1) ? 0.0f : 1.0f);
    return 0;
}
int OVLuaSimpleLogic::CS_SetUnscaleUpdate(lua_State* L) {
    // Switching on restarts the unscaled clock, so the first call reports only the time since
    // then. Repeating the current setting changes nothing.
    OVLuaScripteManager::Instance().SetUpdateUnscale(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_GetFps(lua_State* L) {
    // Asking for the value switches the counter on. The first answer is whatever was stored
    // before, so a script should ask again later for a current one. After CS_OpenFps(false) the
    // next query switches it on again.
    if (!OVGame::sFps) OVGame::sFps = true;
    return PushNumber(L, static_cast<double>(OVGame::sLastFps));
}
int OVLuaSimpleLogic::CS_OpenFps(lua_State* L) {
    OVGame::sFps = S::ToBool(L, 1);
    return 0;
}

// ---------------------------------------------------------------- notifications, downloads, logs

int OVLuaSimpleLogic::CS_AddNotification(lua_State* L) {
    // The order is an integer, two texts and two integers. The last two are read as int, so a
    // fractional number does not arrive as such.
    Bridge().AddNotification(S::ToInt(L, 1), S::ToString(L, 2), S::ToString(L, 3), S::ToInt(L, 4), S::ToInt(L, 5));
    return 0;
}
int OVLuaSimpleLogic::CS_DelNotification(lua_State* L) {
    Bridge().DelNotification(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_ClearAllNotifications(lua_State*) {
    Bridge().ClearAllNotifications();
    return 0;
}
int OVLuaSimpleLogic::CS_GenPhoto(lua_State* L) {
    Bridge().GenPhoto(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_UploadPhoto(lua_State* L) {
    Bridge().UploadPhoto(S::ToString(L, 1), S::ToString(L, 2), S::ToString(L, 3));
    return 0;
}
int OVLuaSimpleLogic::CS_DownloadPhoto(lua_State* L) {
    // Goes to the download manager, whereas CS_UploadPhoto above goes to the bridge. Unlike
    // CS_DownloadFile it returns no number and hands over no callback.
    OVDownloadManager::Instance().AddDownloadPhoto(S::ToString(L, 1), S::ToString(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_DownloadFile(lua_State* L) {
    // One callback object serves every download; the task id tells them apart.
    static const OVDownloadManager::DownloadCallback s_finish = [](bool success, int taskid) {
        // Captures nothing, which is what allows the one static object to serve all requests.
        LuaDownloadFinish(success, taskid);
    };
    // The script receives the manager's number straight away, while the outcome arrives separately
    // through LuaDownloadFinish with success and task id.
    return PushNumber(L, OVDownloadManager::Instance().AddDownloadFile(S::ToString(L, 1), S::ToString(L, 2), false,
                                                                       s_finish));
}
int OVLuaSimpleLogic::CS_UploadLog(lua_State* L) {
    OVLogManager::Instance().UploadLog(S::ToBool(L, 1));
    return 0;
}

namespace {

int CS_SetUploadFTPHost(lua_State* L) {
    // Only stores the value, as the two setters below do. No connection is made here, so the
    // settings have to be in place before an upload that is to use them.
    OVUploadManager::Instance().PlatformFTPHost = S::ToString(L, 1);
    return 0;
}
int CS_SetUploadFTPUserName(lua_State* L) {
    OVUploadManager::Instance().PlatformFTPUserName = S::ToString(L, 1);
    return 0;
}
// The password stays in memory only and is never logged.
int CS_SetUploadFTPPassword(lua_State* L) {
    OVUploadManager::Instance().PlatformFTPPassword = S::ToString(L, 1);
    return 0;
}

// Every answer reaches the scripts as SDK event 112 ("112;{id};{text}"); one callback object
// serves every request, the request id tells the answers apart.
int CS_GoogleCloudTranslate(lua_State* L) {
    static const GoogleCloudTranslate::Callback s_answer = [](const std::string& text, int uid) {
        // Taken from the enumeration, so the number sent to the scripts follows HostSDKEnum and is
        // not written a second time in the code.
        constexpr auto kCode = static_cast<int>(HostSDKEnum::ESdkEventFromSdk::TranslateSuccess);
        // Request 7 answered with "hello" is sent as "112;7;hello". The text stands last, so a
        // semicolon inside it cannot shift the code or the id.
        OVGame::Instance().OnEventFromSdk(std::to_string(kCode) + ";" + std::to_string(uid) + ";" + text);
    };
    // Returns without a result for the script; the translated text comes only through the callback
    // above.
    GoogleCloudTranslate::Instance().Translate(S::ToString(L, 1), S::ToString(L, 2), S::ToInt(L, 3),
                                               S::ToString(L, 4), s_answer);
    return 0;
}

}  // namespace

// Uses the unguarded call, so an error in the script's handler is thrown to whoever ran the
// download callback. Before Start and after quit nothing is called, and if the handler is not
// defined the two values go to the scripts' print.
void OVLuaSimpleLogic::LuaDownloadFinish(bool success, int taskid) {
    OVLuaScripteManager::Instance().CallLuaFunction("OVGameManager.onDownloadFile", success, taskid);
}

// ---------------------------------------------------------------- sound and music

int OVLuaSimpleLogic::CS_PlaySound(lua_State* L) {
    // Only the name and the fourth parameter come from the script; the rest is fixed here. The
    // third parameter is false, which is what separates this from CS_PlayCSSound.
    const std::int32_t id =
        OVAudioManager::Instance().PlaySound(S::ToString(L, 1), nullptr, false, S::ToBool(L, 2), false, 0, false);
    // Hands the id back so that the script can pass it to the functions that work on a single
    // sound, such as CS_StopSound. A 32-bit id fits a Lua number exactly.
    lua_pushnumber(L, id);
    return 1;
}
int OVLuaSimpleLogic::CS_PlayCSSound(lua_State* L) {
    // Passes true as the third parameter and a fixed false as the fourth, so a second script
    // argument has no effect here.
    const std::int32_t id = OVAudioManager::Instance().PlaySound(S::ToString(L, 1), nullptr, true, false, false, 0, false);
    lua_pushnumber(L, id);
    return 1;
}
int OVLuaSimpleLogic::CS_PlayMusic(lua_State* L) {
    lua_pushnumber(L, OVAudioManager::Instance().PlayMusic(S::ToString(L, 1)));
    return 1;
}
int OVLuaSimpleLogic::CS_StopSound(lua_State* L) {
    // Works on the sound with this id only; CS_SetSoundOn and CS_SetMusicOn are the general
    // switches.
    OVAudioManager::Instance().StopSound(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_PauseSound(lua_State* L) {
    OVAudioManager::Instance().PauseSound(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_UnPauseSound(lua_State* L) {
    OVAudioManager::Instance().UnPauseSound(S::ToInt(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetSoundOn(lua_State* L) {
    // Changes go through the manager's method, while CS_GetSoundOn reads the SoundOn field
    // directly; the music switch is built the same way.
    OVAudioManager::Instance().SetSound(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetMusicOn(lua_State* L) {
    OVAudioManager::Instance().SetMusic(S::ToBool(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_GetSoundOn(lua_State* L) {
    lua_pushboolean(L, OVAudioManager::Instance().SoundOn ? 1 : 0);
    return 1;
}
int OVLuaSimpleLogic::CS_GetMusicOn(lua_State* L) {
    lua_pushboolean(L, OVAudioManager::Instance().MusicOn ? 1 : 0);
    return 1;
}
int OVLuaSimpleLogic::CS_GetSoundName(lua_State* L) {
    const OVAudioManager::OVAudioObject* o = OVAudioManager::Instance().GetSoundObject(S::ToInt(L, 1));
    // An id without a sound object gives nil, so a script can use the answer to test whether the
    // sound still exists. Either branch pushes exactly one value, which the fixed return count
    // relies on.
    if (o)
        S::PushText(L, o->SoundName().c_str());
    else
        lua_pushnil(L);
    return 1;
}
int OVLuaSimpleLogic::CS_SetMusicLoop(lua_State* L) {
    OVAudioManager::Instance().SetMusicLoop(S::ToInt(L, 1), S::ToInt(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_SetMusicFadeState(lua_State* L) {
    OVAudioManager::Instance().SetMusicFadeState(S::ToInt(L, 1), S::ToInt(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_SetSoundPos(lua_State* L) {
    // Whole numbers, truncated toward zero (through an int, as the scripts' numbers are read).
    const engine::Vector3 pos{static_cast<float>(S::ToInt(L, 2)), static_cast<float>(S::ToInt(L, 3)),
                              static_cast<float>(S::ToInt(L, 4))};
    // For example 12.7, 0 and -3.9 place the sound at 12, 0 and -3. The sound's id is the first
    // argument, before the position.
    OVAudioManager::Instance().SetSoundPos(S::ToInt(L, 1), pos);
    return 0;
}
int OVLuaSimpleLogic::CS_SetFixBattleVolumeDown(lua_State* L) {
    // The script gives whole percent and the manager holds a factor: 30 becomes 0.3. The number
    // passes through an int first, so 30.9 gives 0.3 as well.
    OVAudioManager::Instance().FixBattleVolumeDown = static_cast<float>(S::ToInt(L, 1)) * 0.01f;
    return 0;
}

// ---------------------------------------------------------------- loot drops

int OVLuaSimpleLogic::CS_AddDrop(lua_State* L) {
    // Twenty values by position. Adding one in the middle moves the index of all that follow, both
    // here and in every script that calls it, so the stack index and the parameter of AddDrop have
    // to be checked in pairs. The first is read as unsigned, the others as int, float or text.
    const std::int32_t id = OVDropManager::Instance().AddDrop(
        S::ToUInt(L, 1), S::ToInt(L, 2), S::ToString(L, 3), S::ToFloat(L, 4), S::ToInt(L, 5), S::ToFloat(L, 6),
        S::ToFloat(L, 7), S::ToFloat(L, 8), S::ToFloat(L, 9), S::ToFloat(L, 10), S::ToFloat(L, 11), S::ToString(L, 12),
        S::ToInt(L, 13), S::ToFloat(L, 14), S::ToFloat(L, 15), S::ToFloat(L, 16), S::ToString(L, 17),
        S::ToString(L, 18), S::ToString(L, 19), S::ToString(L, 20));
    lua_pushnumber(L, id);
    return 1;
}
int OVLuaSimpleLogic::CS_ClearDrop(lua_State* L) {
    OVDropManager::Instance().ClearDrop(S::ToBool(L, 1));
    return 0;
}

// ---------------------------------------------------------------- weather

int OVLuaSimpleLogic::CS_ChangeWeather(lua_State* L) {
    // Each colour from three components as given (0 to 1), alpha 1.
    auto color = [L](int first) {
        // Reads three neighbouring arguments starting at "first", so one colour takes up three
        // stack positions.
        return engine::Color{S::ToFloat(L, first), S::ToFloat(L, first + 1), S::ToFloat(L, first + 2), 1.0f};
    };
    // Sixteen arguments in all: 1 and 2 are single values, 3 to 5 and 6 to 8 are colours, 9 and 10
    // are single values again, and 11 to 13 and 14 to 16 are colours. Reading by fixed index means
    // the order in which C++ evaluates these does not matter.
    OVSceneManager::Instance().ChangeWeather(S::ToInt(L, 1), S::ToFloat(L, 2), color(3), color(6), S::ToFloat(L, 9),
                                             S::ToFloat(L, 10), color(11), color(14));
    return 0;
}

// ---------------------------------------------------------------- UI

int OVLuaSimpleLogic::CS_SetCanvasEnable(lua_State* L) {
    // The third argument counts only when the script passed it.
    const bool immediate = lua_gettop(L) >= 3 && S::ToBool(L, 3);
    // A call with two arguments arrives here with immediate false, so the canvas plays its clip if
    // it has an animation.
    SetCanvasEnable(S::ToInt(L, 1), S::ToBool(L, 2), immediate);
    return 0;
}
// Shows or hides a canvas by alpha or by clip, while its raycast blocking switches at once in both
// cases. A canvas that is fading out therefore stops catching input before its clip has ended.
void OVLuaSimpleLogic::SetCanvasEnable(int canvasType, bool enable, bool immediate) {
    // Out of range (negative types included) there is no canvas group, so nothing changes.
    engine::CanvasGroup* group = OVUIManager::Instance().GetCanvasComp(canvasType);
    if (group == nullptr) return;
    engine::Animation* animation = group->GetGameObject()->GetComponent<engine::Animation>();
    // A canvas without an animation component cannot fade, so its alpha is set directly and the
    // request still takes effect.
    if (immediate || animation == nullptr) {
        group->SetAlpha(enable ? 1.0f : 0.0f);
    } else {
        // Ends a clip still running from an earlier request, so a quick show after a hide does not
        // have to compete with it.
        animation->Stop();
        animation->Play(enable ? CanvasShowClip : CanvasHideClip);
    }
    // Stands outside the branches because neither the alpha nor the clip call above changes this
    // field here.
    group->blocksRaycasts = enable;
}
int OVLuaSimpleLogic::CS_PreInitRenderTexture(lua_State*) {
    OVUIManager::Instance().PreInitRenderTexture();
    return 0;
}
int OVLuaSimpleLogic::CS_SetRenderTextureSize(lua_State* L) {
    SetRenderTextureSize(S::ToInt(L, 1), S::ToInt(L, 2));
    return 0;
}
// Limits each side on its own, so a request with only one side out of range comes out with other
// proportions. The sizes are stored for later use; no existing texture is resized here.
void OVLuaSimpleLogic::SetRenderTextureSize(int width, int height) {
    const auto clamp = [](int v) {
        // Both limits are allowed values: a size equal to the minimum or the maximum passes
        // unchanged and causes no warning.
        return v < MinRenderTextureSize ? MinRenderTextureSize : (v > MaxRenderTextureSize ? MaxRenderTextureSize : v);
    };
    const int w = clamp(width);
    const int h = clamp(height);
    // Warns only when a side was changed, and the message gives the requested and the used size so
    // that the calling script can be corrected.
    if (w != width || h != height) {
        OVLogManager::Instance().LogWarn("CS_SetRenderTextureSize: {0} x {1} clamped to {2} x {3} ({4} to {5})", width,
                                         height, w, h, MinRenderTextureSize, MaxRenderTextureSize);
    }
    OVDefine::UIRenderTextureWidth = w;
    OVDefine::UIRenderTextureHeight = h;
}
int OVLuaSimpleLogic::CS_HideMainUI(lua_State* L) {
    // Sets the manager's field and nothing more; showing or hiding is up to the code that reads
    // it.
    OVUIManager::Instance().HideMainUI = S::ToBool(L, 1);
    return 0;
}

// ---------------------------------------------------------------- assets

int OVLuaSimpleLogic::CS_AddEverlastingObject(lua_State* L) {
    // The Everlasting bit is added whatever the script passes, so flags of 0 still give an
    // everlasting load, and a script can add flags but not take this one away.
    const std::uint32_t flags = static_cast<std::uint32_t>(S::ToInt(L, 2)) | OVAssetsManager::Everlasting;
    // The script's order is name, flags, type, while the loader takes the type last, behind two
    // default-built arguments.
    OVAssetsManager::Instance().LoadAssets(S::ToString(L, 1), {}, {}, flags, static_cast<AssetType>(S::ToInt(L, 3)));
    return 0;
}
int OVLuaSimpleLogic::CS_RemoveEverlastingObject(lua_State* L) {
    // Finds the object by its name, so the script has to give the text it used for
    // CS_AddEverlastingObject.
    OVAssetsManager::Instance().ReleaseEverlastingObject(S::ToString(L, 1));
    return 0;
}
int OVLuaSimpleLogic::CS_SetAnimDynamicLoadParam(lua_State* L) {
    // Both settings are written on every call. A script that wants to change only one has to pass
    // the present value of the other as well.
    OVAssetsManager::IsLoadingDynamicClip = S::ToBool(L, 1);
    OVAssetsManager::AnimRefCacheTime = S::ToFloat(L, 2);
    return 0;
}
int OVLuaSimpleLogic::CS_CheckAnimExist(lua_State* L) {
    return PushBool(L, OVAssetsManager::Instance().CheckAnimExist(S::ToString(L, 1), S::ToString(L, 2)));
}
int OVLuaSimpleLogic::CS_DumpRefShaders(lua_State*) {
    OVShaderManager::Instance().DumpRefShaders();
    return 0;
}

// ---------------------------------------------------------------- joystick and keyboard

int OVLuaSimpleLogic::CS_IsJoystickWork(lua_State* L) {
    return PushBool(L, OVInputManager::Instance().IsJoystickWorkRealtime());
}
int OVLuaSimpleLogic::CS_GetJoystickMoveDir(lua_State* L) {
    // Takes one copy of the direction, so both results belong to the same reading.
    const engine::Vector3 dir = OVInputManager::Instance().GetJoystickMoveDir();
    // Only the ground plane is returned: the direction (0.6, 0, 0.8) gives the script 0.6 and 0.8,
    // and the second result is z, not y.
    lua_pushnumber(L, dir.x);
    lua_pushnumber(L, dir.z);
    return 2;
}
int OVLuaSimpleLogic::CS_SetCanMoveByJoystick(lua_State* L) {
    // Writes the field that CS_CanMoveByJoystick reads back. Nothing else is triggered, so the
    // change shows when the input code next looks at it.
    OVInputManager::Instance().CanMoveByJoystick = S::ToBool(L, 1);
    return 0;
}
int OVLuaSimpleLogic::CS_CanMoveByJoystick(lua_State* L) {
    return PushBool(L, OVInputManager::Instance().CanMoveByJoystick);
}
int OVLuaSimpleLogic::CS_SetInKeyCodeSetting(lua_State* L) {
    // The same kind of plain flag, kept in the input manager and not in OVKeyCodeConfig, which
    // holds the mapping itself.
    OVInputManager::Instance().InKeyCodeSetting = S::ToBool(L, 1);
    return 0;
}
int OVLuaSimpleLogic::CS_GetInKeyCodeSetting(lua_State* L) {
    return PushBool(L, OVInputManager::Instance().InKeyCodeSetting);
}
int OVLuaSimpleLogic::CS_SetBanKeyEvent(lua_State* L) {
    OVInputManager::Instance().BanKeyEvent = S::ToBool(L, 1);
    return 0;
}

// ---------------------------------------------------------------- key mapping

int OVLuaSimpleLogic::CS_SetKeyCodeConfig(lua_State* L) {
    // Two integers by position; the mapping is kept by OVKeyCodeConfig and can be read back with
    // CS_GetKeyCodeSetting.
    OVKeyCodeConfig::Instance().SetKeyCodeConfig(S::ToInt(L, 1), S::ToInt(L, 2));
    return 0;
}
int OVLuaSimpleLogic::CS_GetKeyCodeSetting(lua_State* L) {
    return PushNumber(L, OVKeyCodeConfig::Instance().GetKeyCodeSetting(S::ToInt(L, 1)));
}
int OVLuaSimpleLogic::CS_ClearallKeyCodeSetting(lua_State*) {
    OVKeyCodeConfig::Instance().ClearallKeyCodeSetting();
    return 0;
}

// ---------------------------------------------------------------- background resource packages

int OVLuaSimpleLogic::CS_IsNoPatchPackage(lua_State* L) { return PushBool(L, OVPatchManager::Instance().IsNoPatchPackage()); }
int OVLuaSimpleLogic::CS_IsNeedPatch(lua_State* L) { return PushBool(L, OVPatchManager::Instance().IsNeedPatch()); }
// What the scripts know as "downloading" is the manager's IsRunning.
int OVLuaSimpleLogic::CS_IsDownloadingPatch(lua_State* L) { return PushBool(L, OVPatchManager::Instance().IsRunning()); }
int OVLuaSimpleLogic::CS_StartPatch(lua_State*) {
    // The flag is fixed at true here and in CS_StopPatch, so scripts cannot choose it.
    OVPatchManager::Instance().Start(true);
    return 0;
}
int OVLuaSimpleLogic::CS_StopPatch(lua_State*) {
    OVPatchManager::Instance().Stop(true);
    return 0;
}
int OVLuaSimpleLogic::CS_QueryPatchState(lua_State* L) {
    // Lua has no enumerations, so the state goes out as its integer. Scripts compare with these
    // numbers, which makes the order of the enumerators part of the script API: inserting one in
    // the middle would change the meaning of those after it.
    const auto state = OVPatchManager::Instance().GetPatchQueryState(S::ToString(L, 1), S::ToString(L, 2));
    return PushNumber(L, static_cast<int>(state));
}
int OVLuaSimpleLogic::CS_StickyPatch(lua_State* L) {
    // Takes the same two texts by position as the state query above, but answers with a boolean
    // and not a state number.
    return PushBool(L, OVPatchManager::Instance().StickyPatch(S::ToString(L, 1), S::ToString(L, 2)));
}
int OVLuaSimpleLogic::CS_GetPatchPackageName(lua_State* L) { return PushText(L, OVPatchManager::Instance().GetPackageName()); }
int OVLuaSimpleLogic::CS_ReDownloadPatch(lua_State*) {
    // The manager calls this operation ReDownloadRes; only the script name speaks of a patch.
    OVPatchManager::Instance().ReDownloadRes();
    return 0;
}

// ---------------------------------------------------------------- asset name lists

int OVLuaSimpleLogic::CS_GetAvatarPartName(lua_State* L) {
    // Takes two integers, whereas CS_GetPlayerAnimName below takes a text and an integer. The
    // names themselves come from OVSimpleLogic, so a change to them belongs there and not in this
    // binding.
    return PushText(L, OVSimpleLogic::Instance().GetAvatarPartName(S::ToInt(L, 1), S::ToInt(L, 2)));
}
int OVLuaSimpleLogic::CS_GetPlayerAnimName(lua_State* L) {
    return PushText(L, OVSimpleLogic::Instance().GetPlayerAnimName(S::ToString(L, 1), S::ToInt(L, 2)));
}
