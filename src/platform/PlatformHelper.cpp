#include "platform/PlatformHelper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Application.h"

std::unique_ptr<PlatformHelper> PlatformHelper::s_instance;
PlatformHelper::Factory PlatformHelper::s_factory;

void PlatformHelper::SetFactory(Factory factory) { s_factory = std::move(factory); }

void PlatformHelper::InitPlatformHelper() {
    // The platform variants arrive with the bridge family; until then every
    // engine platform gets the base bridge.
    s_instance = s_factory ? s_factory() : std::make_unique<PlatformHelper>();
    s_instance->Init();
}

std::string PlatformHelper::NomalizePath(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

namespace {
std::string DataRoot() { return engine::Application::dataPath() + "/../../"; }
std::string PackageRoot() { return engine::Application::dataPath() + "/../../Orvane/resource/"; }
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

std::string PlatformHelper::GetPath(const std::string& r) { return DataRoot() + r; }
std::string PlatformHelper::GetTestServerPath(const std::string& r) { return DataRoot() + TestServerDir + r; }

std::string PlatformHelper::GetBundlePath(const std::string& r) {
    std::string u = GetUpdatePath(r);
    if (IsRegularFile(u)) return u;
    std::string p = GetPatchPath(r);
    if (IsRegularFile(p)) return p;
    return PackageRoot() + r;
}

std::string PlatformHelper::GetTestServerBundlePath(const std::string& r) {
    std::string u = GetTestServerUpdatePath(r);
    if (IsRegularFile(u)) return u;
    std::string p = GetTestServerPatchPath(r);
    if (IsRegularFile(p)) return p;
    return PackageRoot() + TestServerDir + r;
}

std::string PlatformHelper::GetUpdatePath(const std::string& r) { return GetPath(UpdateDir + r); }
std::string PlatformHelper::GetTestServerUpdatePath(const std::string& r) { return GetTestServerPath(UpdateDir + r); }
std::string PlatformHelper::GetPatchPath(const std::string& r) { return GetPath(PatchDir + r); }
std::string PlatformHelper::GetTestServerPatchPath(const std::string& r) { return GetTestServerPath(PatchDir + r); }
std::string PlatformHelper::GetStreamAssetsPath(const std::string&) {
    return engine::Application::streamingAssetsPath() + "/";
}
std::string PlatformHelper::GetBundlePathWithoutWWW(const std::string& r) { return GetPath(r); }
std::string PlatformHelper::GetTestServerBundlePathWithoutWWW(const std::string& r) { return GetTestServerPath(r); }
std::string PlatformHelper::GetWritablePath(const std::string& r) { return PackageRoot() + r; }
bool PlatformHelper::IsDebugBuild() { return engine::Application::isDebugBuild(); }
