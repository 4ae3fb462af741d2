/*
 * Declares the Android bridge as a set of overrides over one group of stored handles and two
 * folder strings. Callers work through the PlatformHelper interface: Init fills the private state,
 * after which an operation picks a handle and passes it to a static Call helper with a method name
 * and arguments. The helpers hold no state of their own, so what an operation reaches depends on
 * the handle it chooses. Nothing in the class locks that state.
 */
#pragma once
// The bridge of an Android installation. Most operations call the Android side
// of the application (the running activity and the singletons of its own
// library) through the engine's native side; the data folders lie in the
// application's data folder (update copies, writable files), its "patchfiles"
// folder and the streaming assets inside the package.
//
// A failing call on the Android side raises engine::NativeError to the caller
// of the operation; only the optional purchase and review managers are
// allowed to be missing.

#include <string>
#include <vector>

#include "engine/native/NativeSide.h"
#include "platform/PlatformHelper.h"

// Handles and folders are plain members set by Init, so a freshly built object has empty folders
// and cannot yet serve the other operations.
class PlatformAndroid : public PlatformHelper {
public:
    // These are full Java class names, resolved at run time by GetInstance. They must match the
    // Android library exactly, package included; a wrong required name makes Init fail, while a
    // wrong optional one only leaves that manager null.
    static constexpr const char* VoiceManagerClass = "com.tarnwick.utils.MyVoiceManager";
    static constexpr const char* CommonClass = "com.tarnwick.utils.Common";
    static constexpr const char* PictureManagerClass = "com.tarnwick.utils.MyPictureManager";
    static constexpr const char* PermissionManagerClass = "com.tarnwick.utils.MyPermissionManager";
    static constexpr const char* IABManagerClass = "com.tarnwick.utils.MyIABManager";
    static constexpr const char* ReviewManagerClass = "com.tarnwick.utils.MyReviewManager";

    // Call this before the other operations. It raises engine::NativeError if the activity or a
    // required manager cannot be reached.
    void Init() override;
    bool CheckUpdate() override;
    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::Android; }

    // The lookups take a name relative to the roots and return a full path. They favour local
    // copies over the package and do not report a file that is found nowhere.
    std::string GetPath(const std::string& relativePath) override;
    std::string GetTestServerPath(const std::string& relativePath) override;
    // Unlike GetPath, this also looks in the patch folder, between the update copy and the
    // packaged one.
    std::string GetBundlePath(const std::string& relativePath) override;
    std::string GetTestServerBundlePath(const std::string& relativePath) override;
    // This and the other update, patch and writable paths are built without looking at the disk,
    // so they also suit files that do not exist yet.
    std::string GetUpdatePath(const std::string& relativePath) override;
    std::string GetTestServerUpdatePath(const std::string& relativePath) override;
    std::string GetPatchPath(const std::string& relativePath) override;
    std::string GetWritablePath(const std::string& relativePath) override;

    // The login, account and payment operations go to the activity, not to one of the managers.
    void InitSDK() override;
    bool IsLogin() override;
    bool IsFacebookLogin() override;
    void Login(int type) override;
    void Logout() override;
    void ChangeAccount() override;
    void Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
             const std::string& extendInfo) override;
    std::string GetUserId() override;
    std::string GetToken() override;
    std::string GetPayToken() override;
    std::string GetPf() override;
    std::string GetPfKey() override;
    int GetPlatformId() override;
    int GetSubPlatformId() override;
    // This and GetDeviceInfo are answered by the Common object, although the operations around
    // them use the activity.
    std::string GetMetaDataString(const std::string& keyname) override;
    std::string GetDeviceInfo(int infotype) override;
    int GetAccountType() override;
    void EnterHost() override;

    // The voice operations all share m_AJOVoiceManager and return nothing, so a caller learns of a
    // failure only through a NativeError.
    void StartVoice(const std::string& strVoiceFile) override;
    void CancelVoice() override;
    void FinishVoice() override;
    void PlayVoice(const std::string& strVoiceFile) override;
    void StopPlayVoice() override;
    void SetPlayVoiceVolume(float val) override;
    void SetVoiceGain(float val) override;

    void PhoneVibrate(const std::string& strPattern) override;
    float GetBatteryPercent() override;
    void OnTalkingDataEvent(const std::string& eventName) override;
    std::string GetAlbumPath() override;
    void SaveFileToAlbum(const std::string& tempFile) override;
    // The url is accepted to fit the interface but is not sent on.
    void ShareMsg(const std::string& activityTitle, const std::string& strTitle, const std::string& strContent,
                  const std::string& imageFile, const std::string& url) override;
    void SdkCommand(int commandid, const std::string& commandparam) override;
    void UtilsCommand(int commandid, const std::string& commandparam) override;
    void SetGameRoleInfo(const std::string& info) override;
    void SetGameInfoJson(const std::string& info) override;
    void OnChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                         const std::string& currencyType, double virtualCurrencyAmount) override;
    void OnChargeSuccess(const std::string& orderId) override;
    void GenPhoto(int type) override;
    void UploadPhoto(const std::string& path, const std::string& serverPath, const std::string& token) override;
    void OpenFacebook(const std::string& url) override;
    int GetVersionCode() override;
    void SetEnableLebianDownloadFullResState(bool enable) override;
    bool canLebianDownloadFullRes() override;
    void SendFacebookGraphRequest(const std::string& method, const std::string& request) override;
    void AddNotification(int id, const std::string& title, const std::string& content, int delaySecs,
                         int repeatType) override;
    void DelNotification(int id) override;
    void ClearAllNotifications() override;
    void DidBackKeyDown(bool did) override;
    bool HasPermission(const std::string& permission) override;
    void ReqPermission(const std::string& permission) override;
    bool IsCPUArch64() override;
    std::string GetSystemLanguage() override;
    // Gives nullopt when the answer holds no bytes, so test the result before using it.
    std::optional<Bytes> LoadFileByNativeApi(const std::string& filePath) override;
    bool IsAssetFileExist(const std::string& filePath) override;
    std::string GetSDKData(const std::string& key, const std::string& param) override;
    void SetBrightness(float brightness) override;

    // The three purchase getters return "" when the purchase manager is null, where the other text
    // getters would go ahead with the call.
    std::string GetPurchaseJson(const std::string& orderId) override;
    std::string GetPurchaseSignature(const std::string& orderId) override;
    std::string GetPurchaseProductId(const std::string& orderId) override;
    void ConsumePurchase(const std::string& token) override;
    void RefreshPurchase() override;

    void PlayCG() override;
    void ShowGameNotice() override;
    void AgreeProtocol() override;
    void SelectServerName() override;
    void FirstInputRoleName() override;
    void CompleteLoadRes() override;
    void InAppReview() override;
    bool SetResetRes() override;
    // Returns the number as decimal text; "0" means that no int came back.
    std::string GetAppBuildCode() override;
    std::string GetSdkChannelType() override;
    bool IsVelkar() override;

    // Both accessors return references to members, so they stay valid only as long as this object,
    // and they show "" until Init has run.
    const std::string& DataDir() const { return m_DataDir; }
    const std::string& PatchFolder() const { return m_PatchDir; }

private:
    // The singleton of a class of the Android library ("getInstance").
    static engine::NativeObject GetInstance(const char* className);

    // Calls on an object; a null text answer reads as "".
    static void CallVoid(const engine::NativeObject& target, const char* method,
                         std::vector<engine::NativeValue> args = {});
    // A result that is not of the expected type reads as false here, 0 in CallInt, 0.0f in
    // CallFloat and "" in CallText. Failures raised as NativeError are not turned into these
    // values.
    static bool CallBool(const engine::NativeObject& target, const char* method,
                         std::vector<engine::NativeValue> args = {});
    static int CallInt(const engine::NativeObject& target, const char* method,
                       std::vector<engine::NativeValue> args = {});
    static float CallFloat(const engine::NativeObject& target, const char* method,
                           std::vector<engine::NativeValue> args = {});
    static std::string CallText(const engine::NativeObject& target, const char* method,
                                std::vector<engine::NativeValue> args = {});

    // The packaged copy inside the application's streaming assets.
    static std::string PackagedPath(const std::string& normalized);

    // The value of the activity's getDataPath, stored unchanged. Paths are built by appending to
    // it directly, so its exact ending matters.
    std::string m_DataDir;
    // Ends in a slash once Init has run, whichever way m_DataDir ends.
    std::string m_PatchDir;
    // The running activity, used as the target of the SDK calls and as the source of the data
    // folder.
    engine::NativeObject m_AJO;
    engine::NativeObject m_AJOVoiceManager;
    // Serves the device, sharing, notification and asset operations; Init fails without it, so
    // they make no null check.
    engine::NativeObject m_AJOCommon;
    engine::NativeObject m_AJOMyPictureManager;
    engine::NativeObject m_AJOMyPermissionManager;
    engine::NativeObject m_AJOMyIABManager;     // null when the store purchases are missing
    engine::NativeObject m_AJOMyReviewManager;  // null when the store review is missing
};
