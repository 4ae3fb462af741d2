/*
 * Carries out the platform operations by calling methods on Android objects by name through the
 * engine's native side. Init has to run first, since it fills the object handles and the two
 * folder strings that the other operations read. Most calls wrap their arguments as native values
 * and go through one typed Call helper, which unpacks the answer and falls back to false, 0 or ""
 * when it holds another type. The path operations make no call on those objects: they join folder
 * and name, and the lookups test for a local file before naming the packaged copy.
 */
#include "platform/PlatformAndroid.h"

#include <cstdint>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"

using engine::NativeObject;
using engine::NativeType;
using engine::NativeValue;

namespace {

engine::NativeSide& Side() { return engine::Native(); }

NativeValue Text(const std::string& s) { return NativeValue(s); }
// The braces fix the stored alternative at std::int32_t, the same type CallInt looks for in an
// answer.
NativeValue Int(int v) { return NativeValue(std::int32_t{v}); }

// An answer that holds no string becomes "", so a caller cannot tell a null text from an empty
// one.
std::string TextOf(const NativeValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return "";
}

}  // namespace

// ---------------------------------------------------------------- set-up

NativeObject PlatformAndroid::GetInstance(const char* className) {
    // The class name goes in twice: first as the class that owns the static getInstance, then as
    // the class of the object it returns.
    const NativeValue v = Side().CallStaticForObject(className, "getInstance", {}, className);
    if (const auto* o = std::get_if<NativeObject>(&v)) return *o;
    return {};
}

// Sets up the state in dependency order: thread, activity, folders, then managers. The activity
// supplies the data folder, and the data folder supplies the patch folder, so these steps cannot
// be swapped.
void PlatformAndroid::Init() {
    engine::NativeSide& side = Side();
    // JNI calls are valid only on a thread attached to the Java VM, so this precedes the first
    // lookup.
    side.AttachCurrentThread();

    const NativeValue activity = side.GetStaticFieldObject(
        engine::kAndroidPlayerClass, engine::kAndroidCurrentActivityField, engine::kAndroidActivityClass);
    // If the field holds no object, m_AJO keeps the value it had, and the getDataPath call below
    // is made on that.
    if (const auto* o = std::get_if<NativeObject>(&activity)) m_AJO = *o;

    // This is the first call on the activity and needs m_AJO from the step above. m_DataDir is
    // kept exactly as the Android side returns it; only the patch folder gets its separator
    // adjusted.
    m_DataDir = CallText(m_AJO, "getDataPath");
    // The data folder combined with "patchfiles", one separator between them.
    if (m_DataDir.empty()) {
        // The empty case must be tested first, because back() on an empty string is undefined. The
        // result is then a relative folder. Otherwise "/data/app" and "/data/app/" both lead to
        // "/data/app/patchfiles/".
        m_PatchDir = "patchfiles/";
    } else if (m_DataDir.back() == '/') {
        m_PatchDir = m_DataDir + "patchfiles/";
    } else {
        m_PatchDir = m_DataDir + "/patchfiles/";
    }

    // These four managers are required, so there is no catch around them: a NativeError leaves
    // Init at once, and the handles after the failing one are not fetched.
    m_AJOVoiceManager = GetInstance(VoiceManagerClass);
    m_AJOCommon = GetInstance(CommonClass);
    m_AJOMyPictureManager = GetInstance(PictureManagerClass);
    m_AJOMyPermissionManager = GetInstance(PermissionManagerClass);

    // The store purchases and the store review are optional parts of the shell.
    try {
        // Each optional manager has its own try block, so a failure here does not keep the review
        // manager from being fetched.
        m_AJOMyIABManager = GetInstance(IABManagerClass);
    } catch (const engine::NativeError&) {
        // The null handle is what the purchase operations test with IsNull before they call, so it
        // has to be set even though the error is only logged.
        m_AJOMyIABManager = {};
        OVLogManager::Instance().LogError("init com.tarnwick.utils.MyIABManager failed");
    }
    try {
        m_AJOMyReviewManager = GetInstance(ReviewManagerClass);
    } catch (const engine::NativeError&) {
        // InAppReview tests this null handle and then does nothing.
        m_AJOMyReviewManager = {};
        OVLogManager::Instance().LogError("init com.tarnwick.utils.MyReviewManager failed");
    }
}

// ---------------------------------------------------------------- typed calls

void PlatformAndroid::CallVoid(const NativeObject& target, const char* method, std::vector<NativeValue> args) {
    // The answer is dropped, but a NativeError still passes through to the caller; none of the
    // Call helpers catches it.
    Side().Invoke(target, method, args, NativeType::Void);
}

bool PlatformAndroid::CallBool(const NativeObject& target, const char* method, std::vector<NativeValue> args) {
    const NativeValue v = Side().Invoke(target, method, args, NativeType::Bool);
    const auto* b = std::get_if<bool>(&v);
    // The pointer is tested before it is read: an answer that is no bool gives a null pointer and
    // so false, the same result as a real false.
    return b && *b;
}

int PlatformAndroid::CallInt(const NativeObject& target, const char* method, std::vector<NativeValue> args) {
    const NativeValue v = Side().Invoke(target, method, args, NativeType::Int);
    const auto* i = std::get_if<std::int32_t>(&v);
    // An answer of another type reads as 0, which a caller cannot tell from a genuine 0.
    return i ? *i : 0;
}

float PlatformAndroid::CallFloat(const NativeObject& target, const char* method, std::vector<NativeValue> args) {
    const NativeValue v = Side().Invoke(target, method, args, NativeType::Float);
    const auto* f = std::get_if<float>(&v);
    // As with CallInt, 0.0f stands both for a real zero and for an answer that holds no float.
    return f ? *f : 0.0f;
}

std::string PlatformAndroid::CallText(const NativeObject& target, const char* method, std::vector<NativeValue> args) {
    return TextOf(Side().Invoke(target, method, args, NativeType::String));
}

// ---------------------------------------------------------------- paths

std::string PlatformAndroid::PackagedPath(const std::string& normalized) {
    // The path is only put together here and not tested for existence, which is why the lookups
    // use it as their last resort.
    return engine::Application::streamingAssetsPath() + "/" + normalized;
}

// Prefers the copy in the data folder, so a downloaded file hides the packaged one of the same
// name. The caller always gets a path, even when neither copy exists.
std::string PlatformAndroid::GetPath(const std::string& r) {
    const std::string n = NomalizePath(r);
    std::string local = m_DataDir + n;
    if (IsFile(local)) return local;
    return PackagedPath(n);
}

// Tries the test-server copy in the data folder first. For "gameconfig/a.xml" without such a copy,
// the search goes on in GetPath: the normal data folder copy, then the packaged one.
std::string PlatformAndroid::GetTestServerPath(const std::string& r) {
    const std::string n = NomalizePath(r);
    std::string local = m_DataDir + TestServerDir + n;
    if (IsFile(local)) return local;
    // The test-server list of servers ships in the package; every other file falls back to the normal copy.
    if (r == "gameconfig/localinfo.xml") return PackagedPath(TestServerDir + n);
    // The raw name is handed on because GetPath normalizes it itself.
    return GetPath(r);
}

// Names the place of an update copy without checking that a file is there; GetBundlePath makes
// that check itself.
std::string PlatformAndroid::GetUpdatePath(const std::string& r) { return m_DataDir + NomalizePath(r); }

std::string PlatformAndroid::GetTestServerUpdatePath(const std::string& r) {
    return m_DataDir + TestServerDir + NomalizePath(r);
}

// m_PatchDir already ends in a slash after Init, so none is added here.
std::string PlatformAndroid::GetPatchPath(const std::string& r) { return m_PatchDir + NomalizePath(r); }

// The order of the tests sets the priority: an update copy beats a patch copy, and both beat the
// packaged bundle. With a patch file alone on disk, the first test fails and the patch path is
// returned.
std::string PlatformAndroid::GetBundlePath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetPatchPath(r);
    if (IsFile(patch)) return patch;
    return PackagedPath(NomalizePath(r));
}

std::string PlatformAndroid::GetTestServerBundlePath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    // The fallback is the ordinary packaged bundle, without TestServerDir in its path.
    return PackagedPath(NomalizePath(r));
}

// Builds the same path as GetUpdatePath, so a file written under a name also serves as the update
// copy of that name and is found first by GetPath and GetBundlePath.
std::string PlatformAndroid::GetWritablePath(const std::string& r) { return m_DataDir + NomalizePath(r); }

// ---------------------------------------------------------------- the activity

bool PlatformAndroid::CheckUpdate() { return CallBool(m_AJO, "checkUpdate"); }
// Like its neighbours, this finds its method by the text name on the activity. The compiler cannot
// check that name, so a rename on the Android side has to be repeated here.
void PlatformAndroid::InitSDK() { CallVoid(m_AJO, "initSDK"); }
void PlatformAndroid::EnterHost() { CallVoid(m_AJO, "enterHost"); }
void PlatformAndroid::CompleteLoadRes() { CallVoid(m_AJO, "completeLoadRes"); }
bool PlatformAndroid::IsLogin() { return CallBool(m_AJO, "isLogin"); }
bool PlatformAndroid::IsFacebookLogin() { return CallBool(m_AJO, "isFacebookLogin"); }
void PlatformAndroid::Login(int type) { CallVoid(m_AJO, "login", {Int(type)}); }
void PlatformAndroid::Logout() { CallVoid(m_AJO, "logout"); }
void PlatformAndroid::ChangeAccount() { CallVoid(m_AJO, "changeAccount"); }

void PlatformAndroid::Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                          const std::string& extendInfo) {
    // Arguments are matched by position, and all four are texts, so swapping two of them would
    // still compile and still fit the call. The price also travels as text.
    CallVoid(m_AJO, "pay", {Text(orderNo), Text(price), Text(desc), Text(extendInfo)});
}

std::string PlatformAndroid::GetUserId() { return CallText(m_AJO, "getUserId"); }
int PlatformAndroid::GetAccountType() { return CallInt(m_AJO, "getAccountType"); }
std::string PlatformAndroid::GetToken() { return CallText(m_AJO, "getToken"); }
std::string PlatformAndroid::GetPayToken() { return CallText(m_AJO, "getPayToken"); }
std::string PlatformAndroid::GetPf() { return CallText(m_AJO, "getPf"); }
std::string PlatformAndroid::GetPfKey() { return CallText(m_AJO, "getPfKey"); }
int PlatformAndroid::GetPlatformId() { return CallInt(m_AJO, "getPlatformId"); }
int PlatformAndroid::GetSubPlatformId() { return CallInt(m_AJO, "getSubPlatformId"); }

void PlatformAndroid::SdkCommand(int commandid, const std::string& commandparam) {
    // The number and its parameter text are passed on untouched; this class gives them no meaning
    // of its own. UtilsCommand does the same with the Common object.
    CallVoid(m_AJO, "sdkCommand", {Int(commandid), Text(commandparam)});
}

void PlatformAndroid::OnTalkingDataEvent(const std::string& eventName) {
    CallVoid(m_AJO, "onTalkingDataEvent", {Text(eventName)});
}

void PlatformAndroid::SendFacebookGraphRequest(const std::string& method, const std::string& request) {
    CallVoid(m_AJO, "sendFacebookGraphRequest", {Text(method), Text(request)});
}

std::string PlatformAndroid::GetSDKData(const std::string& key, const std::string& param) {
    return CallText(m_AJO, "getSDKData", {Text(key), Text(param)});
}

// The bool is wrapped directly, so it travels as a bool and not as a number.
void PlatformAndroid::DidBackKeyDown(bool did) { CallVoid(m_AJO, "didBackKeyDown", {NativeValue(did)}); }
void PlatformAndroid::PlayCG() { CallVoid(m_AJO, "playCG"); }
void PlatformAndroid::ShowGameNotice() { CallVoid(m_AJO, "showGameNotice"); }
void PlatformAndroid::AgreeProtocol() { CallVoid(m_AJO, "agreeProtocol"); }
void PlatformAndroid::SelectServerName() { CallVoid(m_AJO, "selectServerName"); }
void PlatformAndroid::FirstInputRoleName() { CallVoid(m_AJO, "firstInputRoleName"); }
std::string PlatformAndroid::GetSdkChannelType() { return CallText(m_AJO, "getSdkChannelType"); }
bool PlatformAndroid::IsVelkar() { return CallBool(m_AJO, "isVelkar"); }

// Reads the version code from Android's package manager in three steps: the manager and package
// name from the activity, the package info from both, then its versionCode field. A code of 120
// comes back as "120", and an answer that is no int as "0".
std::string PlatformAndroid::GetAppBuildCode() {
    engine::NativeSide& side = Side();
    const NativeValue manager =
        side.InvokeForObject(m_AJO, "getPackageManager", {}, "android.content.pm.PackageManager");
    // The name stays a NativeValue because it goes straight into getPackageInfo as an argument, so
    // TextOf is not needed.
    const NativeValue name = side.Invoke(m_AJO, "getPackageName", {}, NativeType::String);
    const auto* pm = std::get_if<NativeObject>(&manager);
    // A missing package manager is a null object: calling it fails on the native side.
    const NativeValue info = side.InvokeForObject(pm ? *pm : NativeObject{}, "getPackageInfo", {name, Int(0)},
                                                  "android.content.pm.PackageInfo");
    const auto* pi = std::get_if<NativeObject>(&info);
    // versionCode is a field of PackageInfo and not a method, hence GetField in place of Invoke.
    const NativeValue code = side.GetField(pi ? *pi : NativeObject{}, "versionCode", NativeType::Int);
    const auto* i = std::get_if<std::int32_t>(&code);
    return std::to_string(i ? *i : 0);
}

// ---------------------------------------------------------------- voice

void PlatformAndroid::StartVoice(const std::string& strVoiceFile) {
    // Recording and playback share the one voice manager handle. The file name is passed as given,
    // so it is not joined to the data folder here.
    CallVoid(m_AJOVoiceManager, "startVoice", {Text(strVoiceFile)});
}
void PlatformAndroid::CancelVoice() { CallVoid(m_AJOVoiceManager, "cancelVoice"); }
void PlatformAndroid::FinishVoice() { CallVoid(m_AJOVoiceManager, "finishVoice"); }
void PlatformAndroid::PlayVoice(const std::string& strVoiceFile) {
    CallVoid(m_AJOVoiceManager, "playVoice", {Text(strVoiceFile)});
}
void PlatformAndroid::StopPlayVoice() { CallVoid(m_AJOVoiceManager, "stopPlayVoice"); }
void PlatformAndroid::SetPlayVoiceVolume(float val) {
    // The value is handed over as a float without any range check or clamping; SetVoiceGain does
    // the same.
    CallVoid(m_AJOVoiceManager, "setPlayVoiceVolume", {NativeValue(val)});
}
void PlatformAndroid::SetVoiceGain(float val) { CallVoid(m_AJOVoiceManager, "setVoiceGain", {NativeValue(val)}); }

// ---------------------------------------------------------------- Common

void PlatformAndroid::UtilsCommand(int commandid, const std::string& commandparam) {
    CallVoid(m_AJOCommon, "utilsCommand", {Int(commandid), Text(commandparam)});
}
std::string PlatformAndroid::GetMetaDataString(const std::string& keyname) {
    return CallText(m_AJOCommon, "getMetaDataString", {Text(keyname)});
}
std::string PlatformAndroid::GetDeviceInfo(int infotype) {
    return CallText(m_AJOCommon, "getDeviceInfo", {Int(infotype)});
}
void PlatformAndroid::PhoneVibrate(const std::string& strPattern) {
    CallVoid(m_AJOCommon, "phoneVibrate", {Text(strPattern)});
}
float PlatformAndroid::GetBatteryPercent() { return CallFloat(m_AJOCommon, "getBatteryPercent"); }
std::string PlatformAndroid::GetAlbumPath() { return CallText(m_AJOCommon, "getAlbumPath"); }
void PlatformAndroid::SaveFileToAlbum(const std::string& tempFile) {
    CallVoid(m_AJOCommon, "saveFileToAlbum", {Text(tempFile)});
}

void PlatformAndroid::ShareMsg(const std::string& activityTitle, const std::string& strTitle,
                               const std::string& strContent, const std::string& imageFile, const std::string& url) {
    // The Android side's shareMsg takes four texts; the url has no place there.
    (void)url;
    CallVoid(m_AJOCommon, "shareMsg", {Text(activityTitle), Text(strTitle), Text(strContent), Text(imageFile)});
}

void PlatformAndroid::SetGameRoleInfo(const std::string& info) {
    CallVoid(m_AJOCommon, "setGameRoleInfo", {Text(info)});
}
void PlatformAndroid::SetGameInfoJson(const std::string& info) {
    CallVoid(m_AJOCommon, "setGameInfoJson", {Text(info)});
}

void PlatformAndroid::OnChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                                      const std::string& currencyType, double virtualCurrencyAmount) {
    // The two amounts stay doubles and are not turned into text, unlike the price in Pay. The
    // order id is the same kind of argument that OnChargeSuccess sends on its own.
    CallVoid(m_AJOCommon, "onChargeRequest",
             {Text(orderId), Text(iapId), NativeValue(currencyAmount), Text(currencyType),
              NativeValue(virtualCurrencyAmount)});
}

void PlatformAndroid::OnChargeSuccess(const std::string& orderId) {
    CallVoid(m_AJOCommon, "onChargeSuccess", {Text(orderId)});
}
void PlatformAndroid::OpenFacebook(const std::string& url) { CallVoid(m_AJOCommon, "openFacebook", {Text(url)}); }
// Asks the Common object and returns a number, while GetAppBuildCode goes through the package
// manager and returns text.
int PlatformAndroid::GetVersionCode() { return CallInt(m_AJOCommon, "getVersionCode"); }
void PlatformAndroid::SetEnableLebianDownloadFullResState(bool enable) {
    CallVoid(m_AJOCommon, "setEnableLebianDownloadFullResState", {NativeValue(enable)});
}
bool PlatformAndroid::canLebianDownloadFullRes() { return CallBool(m_AJOCommon, "canLebianDownloadFullRes"); }

void PlatformAndroid::AddNotification(int id, const std::string& title, const std::string& content, int delaySecs,
                                      int repeatType) {
    // The order is id, title, content, delay, repeat type. The id is what DelNotification later
    // sends to remove a single notification.
    CallVoid(m_AJOCommon, "addNotification", {Int(id), Text(title), Text(content), Int(delaySecs), Int(repeatType)});
}
void PlatformAndroid::DelNotification(int id) { CallVoid(m_AJOCommon, "delNotification", {Int(id)}); }
void PlatformAndroid::ClearAllNotifications() { CallVoid(m_AJOCommon, "clearAllNotifications"); }
bool PlatformAndroid::IsCPUArch64() { return CallBool(m_AJOCommon, "isCPUArch64"); }
std::string PlatformAndroid::GetSystemLanguage() { return CallText(m_AJOCommon, "getSystemLanguage"); }

// Calls Invoke directly because the typed helpers have none for bytes. An empty file answered as
// an empty byte array gives an empty buffer, while an answer without bytes gives nullopt, so the
// two can be told apart.
std::optional<PlatformHelper::Bytes> PlatformAndroid::LoadFileByNativeApi(const std::string& filePath) {
    const NativeValue v = Side().Invoke(m_AJOCommon, "loadAssetFile", {Text(filePath)}, NativeType::Bytes);
    // The bytes are copied into a new container, so the result does not depend on the native
    // answer, which ends with this function.
    if (const auto* bytes = std::get_if<engine::NativeBytes>(&v)) return Bytes(bytes->begin(), bytes->end());
    return std::nullopt;
}

bool PlatformAndroid::IsAssetFileExist(const std::string& filePath) {
    return CallBool(m_AJOCommon, "assetFileExist", {Text(filePath)});
}
void PlatformAndroid::SetBrightness(float brightness) {
    CallVoid(m_AJOCommon, "setBrightness", {NativeValue(brightness)});
}
bool PlatformAndroid::SetResetRes() { return CallBool(m_AJOCommon, "setResetRes"); }

// ---------------------------------------------------------------- pictures and permissions

void PlatformAndroid::GenPhoto(int type) { CallVoid(m_AJOMyPictureManager, "genPicture", {Int(type)}); }

void PlatformAndroid::UploadPhoto(const std::string& path, const std::string& serverPath, const std::string& token) {
    // All three arguments are texts matched by position: local path, server path, token. No result
    // comes back from this call.
    CallVoid(m_AJOMyPictureManager, "uploadPhotoToCloud", {Text(path), Text(serverPath), Text(token)});
}

bool PlatformAndroid::HasPermission(const std::string& permission) {
    // The permission asked about goes along: without it the answer would be about no permission at all.
    return CallBool(m_AJOMyPermissionManager, "hasPermission", {Text(permission)});
}

void PlatformAndroid::ReqPermission(const std::string& permission) {
    // Returns no answer; HasPermission is the call that reads whether the permission is held.
    CallVoid(m_AJOMyPermissionManager, "reqPermission", {Text(permission)});
}

// ---------------------------------------------------------------- optional managers

std::string PlatformAndroid::GetPurchaseJson(const std::string& orderId) {
    // Without the purchase manager the answer is "", the same as for a null text from the Android
    // side, so callers need to treat "" as no data.
    if (m_AJOMyIABManager.IsNull()) return "";
    return CallText(m_AJOMyIABManager, "getPurchaseJson", {Text(orderId)});
}

std::string PlatformAndroid::GetPurchaseSignature(const std::string& orderId) {
    if (m_AJOMyIABManager.IsNull()) return "";
    return CallText(m_AJOMyIABManager, "getPurchaseSignature", {Text(orderId)});
}

std::string PlatformAndroid::GetPurchaseProductId(const std::string& orderId) {
    if (m_AJOMyIABManager.IsNull()) return "";
    return CallText(m_AJOMyIABManager, "getPurchaseProductId", {Text(orderId)});
}

void PlatformAndroid::ConsumePurchase(const std::string& token) {
    // Without the manager the request is dropped silently; the one trace is the error logged by
    // Init.
    if (m_AJOMyIABManager.IsNull()) return;
    CallVoid(m_AJOMyIABManager, "consumePurchase", {Text(token)});
}

void PlatformAndroid::RefreshPurchase() {
    if (m_AJOMyIABManager.IsNull()) return;
    CallVoid(m_AJOMyIABManager, "refreshPurchase");
}

void PlatformAndroid::InAppReview() {
    // The review manager has its own handle, so this can work while the purchase operations do
    // nothing, and the other way round.
    if (m_AJOMyReviewManager.IsNull()) return;
    CallVoid(m_AJOMyReviewManager, "launchReviewFlow");
}
