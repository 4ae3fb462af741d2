#pragma once
// The bridge of the Windows player. The data root and the writable folder are
// the same folder two levels above the engine's data path; the packaged
// bundles lie one level above it in "resource". The publisher id comes from the
// internal configuration, so a desktop build can play any publisher.

#include <string>

#include "platform/PlatformHelper.h"

class PlatformWindows : public PlatformHelper {
public:
    static constexpr const char* UpdateDir = "autoupdate/";

    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::WindowsPlayer; }
    std::string GetPath(const std::string& relativePath) override;
    std::string GetTestServerPath(const std::string& relativePath) override;
    std::string GetBundlePath(const std::string& relativePath) override;
    std::string GetTestServerBundlePath(const std::string& relativePath) override;
    std::string GetBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetTestServerBundlePathWithoutWWW(const std::string& relativePath) override;
    std::string GetWritablePath(const std::string& relativePath) override;
    int GetPlatformId() override;
};
