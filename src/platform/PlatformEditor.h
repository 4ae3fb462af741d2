#pragma once
// The bridge of the editor: the desktop layout with the packaged bundles under
// "Orvane/resource" two levels above the engine's data path, the publisher id
// from the internal configuration, and no photos.

#include <string>

#include "platform/PlatformHelper.h"

class PlatformEditor : public PlatformHelper {
public:
    static constexpr const char* UpdateDir = "autoupdate/";

    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::WindowsEditor; }
    std::string GetPath(const std::string& relativePath) override;
    std::string GetTestServerPath(const std::string& relativePath) override;
    std::string GetBundlePath(const std::string& relativePath) override;
    std::string GetTestServerBundlePath(const std::string& relativePath) override;
    std::string GetTestServerUpdatePath(const std::string& relativePath) override;
    std::string GetBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetTestServerBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetWritablePath(const std::string& relativePath) override;
    int GetPlatformId() override;
    void GenPhoto(int) override {}
    void UploadPhoto(const std::string&, const std::string&, const std::string&) override {}
};
