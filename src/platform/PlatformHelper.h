#pragma once
// The one object through which the client reaches what differs between
// platforms: folders, the native shell's permission to boot, publisher ids,
// SDK commands and analytics, voice, notifications and device services. The
// base class is the platform without a native side (harmless defaults,
// desktop-style paths, simulated voice rooms); the variants override parts of it.
//
// Texts the native side answers with null read as "" here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

class PlatformHelper {
public:
    enum class RuntimePlatform : std::int32_t {
        WindowsPlayer = 1,
        WindowsEditor = 2,
        IPhonePlayer = 3,
        Android = 4,
        WindowsRelease = 5,
    };

    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* UpdateDir = "autoupdate/";
    static constexpr const char* PatchDir = "patchfiles/";
    static constexpr const char* TestServerDir = "testserver/";
    static constexpr int GCLOUD_VOICE_SUCC = 0;

    virtual ~PlatformHelper() = default;

    // Chooses the variant by the engine's platform, stores it and calls its Init.
    // Calling it again replaces the bridge with a fresh object.
    static void InitPlatformHelper();
    static PlatformHelper* Instance() { return s_instance.get(); }

    // Tests and the player can choose the bridge object themselves; while a
    // factory is set, InitPlatformHelper uses it instead of the platform choice.
    using Factory = std::function<std::unique_ptr<PlatformHelper>()>;
    static void SetFactory(Factory factory);

    // Where the simulated voice-room answers go: the client's SDK-event entry,
    // which OVGame installs at start-up unless a sink is already set (a test
    // listening in its place). Without a sink the answers are dropped.
    using SdkEventSink = std::function<void(const std::string&)>;
    static void SetSdkEventSink(SdkEventSink sink);
    static bool HasSdkEventSink();

    // Replaces "\" by "/" and lower-cases the whole text.
    static std::string NomalizePath(const std::string& path);

    // Start-up, identity and paths.
    virtual void Init() {}
    virtual bool CheckUpdate() { return true; }
    virtual RuntimePlatform GetRuntimePlatform() { return RuntimePlatform::WindowsEditor; }
    virtual std::string GetPath(const std::string& relativePath);
    virtual std::string GetTestServerPath(const std::string& relativePath);
    virtual std::string GetBundlePath(const std::string& relativePath);
    virtual std::string GetTestServerBundlePath(const std::string& relativePath);
    virtual std::string GetUpdatePath(const std::string& relativePath);
    virtual std::string GetTestServerUpdatePath(const std::string& relativePath);
    virtual std::string GetPatchPath(const std::string& relativePath);
    virtual std::string GetTestServerPatchPath(const std::string& relativePath);
    virtual std::string GetStreamAssetsPath(const std::string& relativePath);
    virtual std::string GetBundlePathWithoutWWW(const std::string& relativePath);
    virtual std::string GetTestServerBundlePathWithoutWWW(const std::string& relativePath);
    virtual std::string GetWritablePath(const std::string& relativePath);
    virtual bool IsDebugBuild();

    // Account and publisher SDK.
    virtual void InitSDK() {}
    virtual bool IsLogin() { return false; }
    virtual bool IsFacebookLogin() { return false; }
    virtual void Login(int type) { (void)type; }
    virtual void Logout() {}
    virtual void ChangeAccount() {}
    virtual void Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                     const std::string& extendInfo);
    virtual std::string GetUserId() { return ""; }
    virtual std::string GetToken() { return ""; }
    virtual std::string GetPayToken() { return ""; }
    virtual std::string GetPf() { return ""; }
    virtual std::string GetPfKey() { return ""; }
    virtual int GetPlatformId() { return 0; }
    virtual int GetSubPlatformId() { return 0; }
    virtual std::string GetMetaDataString(const std::string& keyname);
    virtual std::string GetDeviceInfo(int infotype);
    virtual int GetAccountType() { return 0; }
    virtual std::string GetUserName() { return ""; }
    virtual void EnterHost() {}

    // Recorded voice messages.
    virtual void StartVoice(const std::string& strVoiceFile) { (void)strVoiceFile; }
    virtual void CancelVoice() {}
    virtual void FinishVoice() {}
    virtual void PlayVoice(const std::string& strVoiceFile) { (void)strVoiceFile; }
    virtual void StopPlayVoice() {}
    virtual void SetPlayVoiceVolume(float val) { (void)val; }
    virtual void SetVoiceGain(float val) { (void)val; }

    // Device services, analytics and sharing.
    virtual void PhoneVibrate(const std::string& strPattern) { (void)strPattern; }
    virtual float GetBatteryPercent() { return 0.0f; }
    virtual void OnTalkingDataEvent(const std::string& eventName) { (void)eventName; }
    virtual std::string GetAlbumPath() { return ""; }
    virtual void SaveFileToAlbum(const std::string& tempFile) { (void)tempFile; }
    virtual void ShareMsg(const std::string& activityTitle, const std::string& strTitle, const std::string& strContent,
                          const std::string& imageFile, const std::string& url);
    virtual void SdkCommand(int commandid, const std::string& commandparam);
    virtual void UtilsCommand(int commandid, const std::string& commandparam);
    virtual void SetGameRoleInfo(const std::string& info) { (void)info; }
    virtual void SetGameInfoJson(const std::string& info) { (void)info; }
    virtual void OnChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                                 const std::string& currencyType, double virtualCurrencyAmount);
    virtual void OnChargeSuccess(const std::string& orderId) { (void)orderId; }
    virtual void CreateRole(const std::string& info) { (void)info; }
    virtual void EnterWorld(const std::string& info) { (void)info; }
    virtual void GenPhoto(int type) { (void)type; }
    virtual void UploadPhoto(const std::string& path, const std::string& serverPath, const std::string& token);
    virtual void OpenFacebook(const std::string& url) { (void)url; }
    virtual int GetVersionCode() { return 0; }
    virtual void SetEnableLebianDownloadFullResState(bool enable) { (void)enable; }
    virtual bool canLebianDownloadFullRes() { return false; }
    virtual void SendFacebookGraphRequest(const std::string& method, const std::string& request);
    virtual void AddNotification(int id, const std::string& title, const std::string& content, int delaySecs,
                                 int repeatType);
    virtual void DelNotification(int id) { (void)id; }
    virtual void ClearAllNotifications() {}
    virtual void DidBackKeyDown(bool did) { (void)did; }
    virtual bool HasPermission(const std::string& permission) {
        (void)permission;
        return true;
    }
    virtual void ReqPermission(const std::string& permission) { (void)permission; }
    virtual bool IsCPUArch64() { return true; }
    virtual std::string GetSystemLanguage() { return "chs"; }
    // The whole file; absent for an empty path. A file that cannot be opened or
    // read raises std::runtime_error naming the file.
    virtual std::optional<Bytes> LoadFileByNativeApi(const std::string& filePath);
    virtual bool IsAssetFileExist(const std::string& filePath) {
        (void)filePath;
        return false;
    }
    virtual std::string GetSDKData(const std::string& key, const std::string& param);
    virtual void SetBrightness(float brightness) { (void)brightness; }

    // GCloud Voice rooms: the base answers success and simulates the room's answer.
    virtual int GcloudVoiceInit(const std::string& appID, const std::string& appKey);
    virtual int CS_GcloudVoiceSetMode(int model) {
        (void)model;
        return GCLOUD_VOICE_SUCC;
    }
    virtual int CS_GcloudVoiceQuitRoom(const std::string& roomName);
    virtual int CS_GcloudVoiceJoinTeamRoom(const std::string& roomName, int timeOut);
    virtual int CS_GcloudVoiceJoinNationalRoom(const std::string& roomName, int role, int timeOut);
    virtual int CS_GcloudVoiceFunction(int command) {
        (void)command;
        return GCLOUD_VOICE_SUCC;
    }

    // Store purchases.
    virtual std::string GetPurchaseJson(const std::string& orderId);
    virtual std::string GetPurchaseSignature(const std::string& orderId);
    virtual std::string GetPurchaseProductId(const std::string& orderId);
    virtual void ConsumePurchase(const std::string& token) { (void)token; }
    virtual void RequestProducts(const std::string& productsJson) { (void)productsJson; }
    virtual void RefreshPurchase() {}

    // Shell milestones and channel facts.
    virtual void PlayCG() {}
    virtual void ShowGameNotice() {}
    virtual void AgreeProtocol() {}
    virtual void SelectServerName() {}
    virtual void FirstInputRoleName() {}
    virtual void CompleteLoadRes() {}
    virtual void InAppReview() {}
    virtual bool SetResetRes() { return true; }
    virtual std::string GetAppBuildCode() { return ""; }
    virtual std::string GetSdkChannelType() { return "-1"; }
    virtual bool IsVelkar() { return false; }

protected:
    // A regular file is at the path (a folder does not count).
    static bool IsFile(const std::string& path);

private:
    // Each hands the SDK-event sink its room answer after 0.1 s of game time;
    // they run on the entry component only (without it nobody hears them).
    static engine::Routine simulateJoinRoom();
    static engine::Routine simulateQuitRoom();
    static void DeliverSdkEvent(const std::string& text);

    static std::unique_ptr<PlatformHelper> s_instance;
    static Factory s_factory;
    static SdkEventSink s_sdkEventSink;
};
