#pragma once
// A platform bridge whose data and bundle paths all lie in one folder (a test's temporary tree),
// laid over any bridge: FolderRooted<PlatformHelper> answers everything else as the base bridge
// does, FolderRooted<RecordingBridge> also records. Header-only, so that the benchmarks, which
// are built without the test support library, use it too.

#include <memory>
#include <string>
#include <utility>

#include "platform/PlatformHelper.h"

namespace ovtest {

template <class Bridge>
class FolderRooted : public Bridge {
public:
    // The arguments after the folder go to the base bridge.
    template <class... Args>
    explicit FolderRooted(std::string root, Args&&... args)
        : Bridge(std::forward<Args>(args)...), m_Root(std::move(root)) {}

    std::string GetPath(const std::string& r) override { return m_Root + "/" + r; }
    std::string GetBundlePath(const std::string& r) override { return m_Root + "/" + r; }
    std::string GetBundlePathWithoutWWW(const std::string& r) override { return m_Root + "/" + r; }
    // A 64-bit device: the host takes its scripts from "gameconfig/lua/".
    bool IsCPUArch64() override { return true; }

private:
    std::string m_Root;
};

using FolderBridge = FolderRooted<PlatformHelper>;

// Installs a folder bridge rooted at `root` as the client's platform bridge.
inline void UseFolderBridge(const std::string& root) {
    PlatformHelper::SetFactory([root] { return std::make_unique<FolderBridge>(root); });
    PlatformHelper::InitPlatformHelper();
}

}  // namespace ovtest
