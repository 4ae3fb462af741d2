/*
 * Places the Windows player's files relative to the engine's data path. The update and patch paths
 * are inherited and call back into GetPath and GetTestServerPath, so changing either of those
 * moves these folders as well.
 */
#include "platform/PlatformWindows.h"

#include "core/OVInternalConfig.h"
#include "engine/core/Application.h"

namespace {
const std::string& D() { return engine::Application::dataPath(); }
}  // namespace

std::string PlatformWindows::GetPath(const std::string& r) { return D() + "/../../" + r; }
std::string PlatformWindows::GetTestServerPath(const std::string& r) { return D() + "/../../" + TestServerDir + r; }
// One level up, not two: for data path "/g/bin/data", "a.ab" resolves to "/g/bin/resource/a.ab".
std::string PlatformWindows::GetBundlePathWithoutWWW(const std::string& r) { return D() + "/../resource/" + r; }
std::string PlatformWindows::GetTestServerBundlePathWithoutWWW(const std::string& r) {
    return D() + "/../resource/" + TestServerDir + r;
}
std::string PlatformWindows::GetWritablePath(const std::string& r) { return D() + "/../../" + r; }

// The packaged path at the end is not tested for existence.
std::string PlatformWindows::GetBundlePath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetBundlePathWithoutWWW(r);
}

std::string PlatformWindows::GetTestServerBundlePath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetTestServerPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetTestServerBundlePathWithoutWWW(r);
}

// Read from the configuration on each call, so a changed value takes effect at once.
int PlatformWindows::GetPlatformId() { return OVInternalConfig::Instance().TestPlatformId; }
