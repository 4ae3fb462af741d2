/*
 * Builds the iOS paths from folders that Init derives from the engine, so Init must run before a
 * path is asked for. Lookups test the update copy first and end at the packaged data, which is
 * returned without a check.
 */
#include "platform/PlatformIOS.h"

#include "engine/core/Application.h"

std::string PlatformIOS::ParentFolder(const std::string& path) {
    std::string p = path;
    while (!p.empty() && p.back() == '/') p.pop_back();
    // "/app/Documents/" is trimmed to "/app/Documents" and cut at index 4, giving "/app". A folder
    // directly under the root gives "".
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    p.resize(slash);
    return p;
}

void PlatformIOS::Init() {
    m_DataDir = engine::Application::dataPath();
    m_WriteDir = engine::Application::persistentDataPath();
    // The caches lie beside the persistent-data folder ("<app>/Documents" -> "<app>/Library/Caches").
    // Taken by folder, not by a count of characters, so that a differently named or slash-ended
    // persistent folder still lands beside it.
    m_UpdateDir = ParentFolder(m_WriteDir) + "/Library/Caches";
    m_PatchDir = m_UpdateDir + "/patchfiles";
}

// Only the relative part is lower-cased; the folder prefix keeps its case.
std::string PlatformIOS::GetDataPath(const std::string& r) const { return m_DataDir + "/resource/" + NomalizePath(r); }

std::string PlatformIOS::GetTestServerDataPath(const std::string& r) const {
    return m_DataDir + "/resource/" + TestServerDir + NomalizePath(r);
}

std::string PlatformIOS::GetUpdatePath(const std::string& r) { return m_UpdateDir + "/resource/" + NomalizePath(r); }

std::string PlatformIOS::GetTestServerUpdatePath(const std::string& r) {
    return m_UpdateDir + "/resource/" + TestServerDir + NomalizePath(r);
}

std::string PlatformIOS::GetPatchPath(const std::string& r) { return m_PatchDir + "/resource/" + NomalizePath(r); }

std::string PlatformIOS::GetPath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    return GetDataPath(r);
}

std::string PlatformIOS::GetTestServerPath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    // The only name for which a packaged test-server copy is considered. It is compared before
    // normalizing, so another spelling such as "GameConfig/LocalInfo.xml" goes straight to
    // GetPath.
    if (r == "gameconfig/localinfo.xml") {
        std::string packaged = GetTestServerDataPath(r);
        if (IsFile(packaged)) return packaged;
    }
    return GetPath(r);
}

std::string PlatformIOS::GetBundlePath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetDataPath(r);
}

// Unlike GetBundlePath it tries no patch copy, and it ends at the ordinary packaged file.
std::string PlatformIOS::GetTestServerBundlePath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    return GetDataPath(r);
}

std::string PlatformIOS::GetWritablePath(const std::string& r) { return m_WriteDir + "/" + NomalizePath(r); }
