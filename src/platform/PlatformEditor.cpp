/*
 * Maps relative names to files around the engine's data path for use in the editor. Names are
 * appended as given, without the normalizing step of the Android bridge, and the bundle lookups
 * test update and patch copies before falling back.
 */
#include "platform/PlatformEditor.h"

#include "core/OVInternalConfig.h"
#include "engine/core/Application.h"

namespace {
const std::string& D() { return engine::Application::dataPath(); }
}  // namespace

// The two ".." steps stay in the result: data path "/p/a/b" and "x.txt" give "/p/a/b/../../x.txt",
// which is "/p/x.txt".
std::string PlatformEditor::GetPath(const std::string& r) { return D() + "/../../" + r; }
std::string PlatformEditor::GetTestServerPath(const std::string& r) { return D() + "/../../" + TestServerDir + r; }
std::string PlatformEditor::GetTestServerUpdatePath(const std::string& r) {
    return D() + "/../../" + TestServerDir + UpdateDir + r;
}
std::string PlatformEditor::GetBundlePathWithoutWWW(const std::string& r) {
    return D() + "/../../Orvane/resource/" + r;
}
std::string PlatformEditor::GetTestServerBundlePathWithoutWWW(const std::string& r) {
    return D() + "/../../Orvane/resource/" + TestServerDir + r;
}
std::string PlatformEditor::GetWritablePath(const std::string& r) { return D() + "/../../" + r; }

std::string PlatformEditor::GetBundlePath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetBundlePathWithoutWWW(r);
}

// Same order as GetBundlePath, but each candidate comes from the test-server variant.
std::string PlatformEditor::GetTestServerBundlePath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetTestServerPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetTestServerBundlePathWithoutWWW(r);
}

// Read from the configuration on each call, so a changed value applies at once.
int PlatformEditor::GetPlatformId() { return OVInternalConfig::Instance().TestPlatformId; }
