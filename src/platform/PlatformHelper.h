#pragma once
// The one object through which the client reaches what differs between
// platforms: folders, the native shell's permission to boot, publisher ids,
// SDK commands and analytics. The base class is the platform without a native
// side; the variants override parts of it.

#include <functional>
#include <memory>
#include <string>

class PlatformHelper {
public:
    enum class RuntimePlatform : int {
        WindowsPlayer = 1,
        WindowsEditor = 2,
        IPhonePlayer = 3,
        Android = 4,
        WindowsRelease = 5,
    };

    static constexpr const char* UpdateDir = "autoupdate/";
    static constexpr const char* PatchDir = "patchfiles/";
    static constexpr const char* TestServerDir = "testserver/";
    static constexpr int GCLOUD_VOICE_SUCC = 0;

    virtual ~PlatformHelper() = default;

    // Chooses the variant by the engine's platform, stores it and calls its Init.
    static void InitPlatformHelper();
    static PlatformHelper* Instance() { return s_instance.get(); }

    // Tests and the player can choose the bridge object themselves; while a
    // factory is set, InitPlatformHelper uses it instead of the platform choice.
    using Factory = std::function<std::unique_ptr<PlatformHelper>()>;
    static void SetFactory(Factory factory);

    // Replaces "\" by "/" and lower-cases the whole text.
    static std::string NomalizePath(const std::string& path);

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
    virtual void InitSDK() {}
    virtual int GetPlatformId() { return 0; }
    virtual void EnterHost() {}
    virtual void OnTalkingDataEvent(const std::string& eventName) { (void)eventName; }
    virtual void SdkCommand(int commandid, const std::string& commandparam) {
        (void)commandid;
        (void)commandparam;
    }
    virtual void CompleteLoadRes() {}

private:
    static std::unique_ptr<PlatformHelper> s_instance;
    static Factory s_factory;
};
