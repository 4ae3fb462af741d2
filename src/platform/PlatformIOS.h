/*
 * Declares the variant that InitPlatformHelper creates for the iPhone player. Its only state is
 * four folder strings, which Init fills and the path methods read, so Init has to come first. The
 * remaining overrides are fixed inline answers that touch no state. What is not overridden, such
 * as LoadFileByNativeApi and IsDebugBuild, keeps the base behaviour.
 */
#pragma once
// The bridge of an iPhone installation: it lays out the iOS folders (packaged
// data in the application, writable files in the persistent-data folder,
// update and patch copies under "Library/Caches" beside it) and answers every
// native-side operation neutrally, as this build has no native side. In
// particular it never lets the boot leave state 0 and simulates no voice rooms.

#include <string>

#include "platform/PlatformHelper.h"

// Inherited path methods still end up in the iOS folders when they call an overridden one:
// GetBundlePathWithoutWWW passes through GetPath and so prefers an update copy.
class PlatformIOS : public PlatformHelper {
public:
    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::IPhonePlayer; }
    // Recomputes all four folders from the engine's current paths, so a repeated call is harmless.
    void Init() override;
    bool CheckUpdate() override { return false; }

    std::string GetPath(const std::string& relativePath) override;
    std::string GetTestServerPath(const std::string& relativePath) override;
    // The one lookup here that also tries the patch folder, after the update folder and before the
    // packaged data.
    std::string GetBundlePath(const std::string& relativePath) override;
    std::string GetTestServerBundlePath(const std::string& relativePath) override;
    // Joins text only and does not look at the disk; the lookups above test the result.
    std::string GetUpdatePath(const std::string& relativePath) override;
    std::string GetTestServerUpdatePath(const std::string& relativePath) override;
    std::string GetPatchPath(const std::string& relativePath) override;
    // Names a place in the persistent-data folder without creating any folder on the way.
    std::string GetWritablePath(const std::string& relativePath) override;

    // From here on the answers are fixed for iOS: changing a default in the base class does not
    // reach a method that is overridden here, even where both give the same value today.
    void InitSDK() override {}
    bool IsLogin() override { return false; }
    bool IsFacebookLogin() override { return false; }
    void Login(int) override {}
    void Logout() override {}
    void ChangeAccount() override {}
    void Pay(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    std::string GetUserId() override { return ""; }
    std::string GetToken() override { return ""; }
    int GetPlatformId() override { return 0; }
    int GetSubPlatformId() override { return 0; }
    int GetAccountType() override { return 0; }
    void StartVoice(const std::string&) override {}
    void CancelVoice() override {}
    void FinishVoice() override {}
    void PlayVoice(const std::string&) override {}
    void StopPlayVoice() override {}
    void SetPlayVoiceVolume(float) override {}
    void SetVoiceGain(float) override {}
    void PhoneVibrate(const std::string&) override {}
    float GetBatteryPercent() override { return 0.0f; }
    void OnTalkingDataEvent(const std::string&) override {}
    void SaveFileToAlbum(const std::string&) override {}
    void ShareMsg(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {}
    void SdkCommand(int, const std::string&) override {}
    void UtilsCommand(int, const std::string&) override {}
    void SetGameInfoJson(const std::string&) override {}
    void OnChargeRequest(const std::string&, const std::string&, double, const std::string&, double) override {}
    void OnChargeSuccess(const std::string&) override {}
    void CreateRole(const std::string&) override {}
    void EnterWorld(const std::string&) override {}
    void GenPhoto(int) override {}
    void UploadPhoto(const std::string&, const std::string&, const std::string&) override {}
    void OpenFacebook(const std::string&) override {}
    void SendFacebookGraphRequest(const std::string&, const std::string&) override {}
    void AddNotification(int, const std::string&, const std::string&, int, int) override {}
    void DelNotification(int) override {}
    void ClearAllNotifications() override {}
    // Differs from the base, which answers true.
    bool IsCPUArch64() override { return false; }
    // Empty where the base answers "chs", so callers must cope with a missing language.
    std::string GetSystemLanguage() override { return ""; }
    std::string GetSDKData(const std::string&, const std::string&) override { return ""; }
    int GcloudVoiceInit(const std::string&, const std::string&) override { return GCLOUD_VOICE_SUCC; }
    int CS_GcloudVoiceSetMode(int) override { return GCLOUD_VOICE_SUCC; }
    // Returns success but, unlike the base, starts no routine. Code that waits for a room event
    // after a successful quit or join gets none from this bridge.
    int CS_GcloudVoiceQuitRoom(const std::string&) override { return GCLOUD_VOICE_SUCC; }
    int CS_GcloudVoiceJoinTeamRoom(const std::string&, int) override { return GCLOUD_VOICE_SUCC; }
    int CS_GcloudVoiceJoinNationalRoom(const std::string&, int, int) override { return GCLOUD_VOICE_SUCC; }
    int CS_GcloudVoiceFunction(int) override { return GCLOUD_VOICE_SUCC; }
    std::string GetPurchaseJson(const std::string&) override { return ""; }
    std::string GetPurchaseProductId(const std::string&) override { return ""; }
    void ConsumePurchase(const std::string&) override {}
    void RequestProducts(const std::string&) override {}
    void InAppReview() override {}
    bool SetResetRes() override { return true; }
    std::string GetAppBuildCode() override { return ""; }
    std::string GetSdkChannelType() override { return "-1"; }

    // This and the next three getters return references into the object, valid only until
    // InitPlatformHelper replaces the bridge.
    const std::string& DataDir() const { return m_DataDir; }
    const std::string& WriteDir() const { return m_WriteDir; }
    const std::string& UpdateFolder() const { return m_UpdateDir; }
    const std::string& PatchFolder() const { return m_PatchDir; }

    // The folder that holds `path`: the text before its last "/" once trailing
    // separators are dropped ("" when there is none).
    static std::string ParentFolder(const std::string& path);

private:
    // The packaged location, used as the last candidate of the lookups.
    std::string GetDataPath(const std::string& relativePath) const;
    // Consulted only by GetTestServerPath, and there for a single file name.
    std::string GetTestServerDataPath(const std::string& relativePath) const;

    // Empty until Init has run. The path methods add their own separator after each folder.
    std::string m_DataDir;
    std::string m_WriteDir;
    // Derived from the parent of m_WriteDir: "/app/Documents" gives "/app/Library/Caches".
    std::string m_UpdateDir;
    // Lies inside m_UpdateDir, so deleting that whole folder removes the patch copies too.
    std::string m_PatchDir;
};
