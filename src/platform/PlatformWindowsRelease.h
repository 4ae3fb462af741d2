#pragma once
// A desktop release bridge whose shell carries no publisher SDK: the SDK entry
// points go to the SDK helper, the publisher is 105 and the layout is the
// Windows player's. Nothing chooses it at start-up; a build that does needs the
// SDK helper, which the start-up step creates right after the bridge (until
// then the forwarded operations answer as the base bridge does).

#include <string>

#include "platform/PlatformHelper.h"

class PlatformWindowsRelease : public PlatformHelper {
public:
    static constexpr const char* UpdateDir = "autoupdate/";

    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::WindowsRelease; }
    int GetPlatformId() override { return 105; }
    bool CheckUpdate() override { return true; }
    std::string GetSystemLanguage() override { return "en"; }

    std::string GetPath(const std::string& relativePath) override;
    std::string GetTestServerPath(const std::string& relativePath) override;
    std::string GetBundlePath(const std::string& relativePath) override;
    std::string GetTestServerBundlePath(const std::string& relativePath) override;
    std::string GetUpdatePath(const std::string& relativePath) override;
    std::string GetPatchPath(const std::string& relativePath) override;
    std::string GetBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetTestServerBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetWritablePath(const std::string& relativePath) override;

    void InitSDK() override;
    bool IsLogin() override;
    void Login(int type) override;
    void Logout() override;
    void ChangeAccount() override;
    void Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
             const std::string& extendInfo) override;
    std::string GetUserId() override;
    std::string GetToken() override;
    int GetSubPlatformId() override;
    void SdkCommand(int commandid, const std::string& commandparam) override;
    void SetGameInfoJson(const std::string& info) override;
    void DidBackKeyDown(bool did) override;
    void GenPhoto(int) override {}
    void UploadPhoto(const std::string&, const std::string&, const std::string&) override {}
};
