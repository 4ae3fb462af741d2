/*
 * Turns relative data names into full paths and reads files from them. The path methods share one
 * course: without a platform bridge, or when Admit refuses the name, they answer an empty string;
 * otherwise the bridge builds the path, for most of them after the language mapping and a choice
 * between normal and test server roots. LoadFile and LoadXMLString take such finished paths, not
 * relative names, and tell files inside an Android package from ordinary ones by their prefix. No
 * state is kept here: the bridge, the language and the test server flag are read anew on each
 * call.
 */
#include "resources/OVArchiveManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/text/TextUtil.h"
#include "platform/PathGuard.h"
#include "platform/PlatformHelper.h"
#include "ui/OVUILanguage.h"

namespace {

constexpr const char* kAndroidAssetPrefix = "jar:file://";

bool IsRegularFile(const std::string& path) {
    // The path methods answer a refused name with an empty string, which ends here as "no such
    // file".
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Read at each call, so a change of the flag affects the next path that is built.
bool UseTestServer() { return OVGame::Instance().UseTestServer; }

bool IsDesktop(PlatformHelper::RuntimePlatform platform) {
    using RP = PlatformHelper::RuntimePlatform;
    return platform == RP::WindowsPlayer || platform == RP::WindowsEditor || platform == RP::WindowsRelease;
}

// A relative name is joined to a root only when it cannot leave it. Back-slashes count as
// separators here: the data is authored on desktops, where they are one.
bool Admit(const std::string& relativePath) {
    // An empty name cannot leave the root and is let through; the bridge then gets an empty
    // relative path.
    if (relativePath.empty()) return true;
    // Only the copy has its separators changed. For the check "a\..\b" reads as "a/../b", while
    // the caller goes on with the name as it was written.
    std::string probe = relativePath;
    std::replace(probe.begin(), probe.end(), '\\', '/');
    const std::string reason = PathGuard::Explain(probe);
    if (reason.empty()) return true;
    OVLogManager::Instance().LogError("OVArchiveManager refused path \"{0}\": {1}", relativePath, reason);
    return false;
}

// Desktops keep one data tree per language; the phones carry the language copies in the same tree
// and their callers map the few paths that have them.
std::string LanguageVariant(PlatformHelper& bridge, const std::string& relativePath) {
    if (!IsDesktop(bridge.GetRuntimePlatform())) return relativePath;
    return OVUILanguage::Instance().GetMultipleBundlePath(relativePath);
}

}  // namespace

OVArchiveManager& OVArchiveManager::Instance() {
    static OVArchiveManager s_instance;
    return s_instance;
}

std::string OVArchiveManager::GetPath(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    const std::string path = LanguageVariant(*bridge, relativePath);
    const PlatformHelper::RuntimePlatform platform = bridge->GetRuntimePlatform();
    if (platform != PlatformHelper::RuntimePlatform::WindowsPlayer &&
        platform != PlatformHelper::RuntimePlatform::WindowsEditor) {
        // An update copy wins over a patch copy, and both win over the base file. The Windows
        // player and editor pass over this search, whereas WindowsRelease takes part in it
        // although it also counts as a desktop.
        std::string update = GetUpdatePath(path);
        if (IsRegularFile(update)) return update;
        std::string patch = GetPatchPath(path);
        if (IsRegularFile(patch)) return patch;
    }
    // The last choice is returned without a test, so a path from here does not prove that the file
    // exists.
    return UseTestServer() ? bridge->GetTestServerPath(path) : bridge->GetPath(path);
}

std::string OVArchiveManager::GetUpdatePath(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    const std::string path = LanguageVariant(*bridge, relativePath);
    // Gives the place where an update copy would be, whether or not there is one; GetPath does the
    // test itself.
    return UseTestServer() ? bridge->GetTestServerUpdatePath(path) : bridge->GetUpdatePath(path);
}

std::string OVArchiveManager::GetPatchPath(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    const std::string path = LanguageVariant(*bridge, relativePath);
    return UseTestServer() ? bridge->GetTestServerPatchPath(path) : bridge->GetPatchPath(path);
}

std::string OVArchiveManager::GetBundlePath(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    const std::string path = LanguageVariant(*bridge, relativePath);
    if (UseTestServer()) {
        // A test server bundle is used only when its file is there; otherwise the normal bundle
        // path is the answer. Update and patch roots are not searched by this method.
        std::string testServer = bridge->GetTestServerBundlePath(path);
        if (IsRegularFile(testServer)) return testServer;
    }
    return bridge->GetBundlePath(path);
}

std::string OVArchiveManager::GetBundlePathWithoutWWW(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    // The test server flag plays no part here, so with it set this path can name another file than
    // GetBundlePath does.
    return bridge->GetBundlePathWithoutWWW(LanguageVariant(*bridge, relativePath));
}

std::string OVArchiveManager::GetWritablePath(const std::string& relativePath) {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr || !Admit(relativePath)) return "";
    // The name goes to the bridge without the language mapping, so a writable file has the same
    // path in each language.
    return bridge->GetWritablePath(relativePath);
}

bool OVArchiveManager::IsAndroidAssetFile(const std::string& filePath) {
    return !filePath.empty() && filePath.starts_with(kAndroidAssetPrefix);
}

std::optional<OVArchiveManager::Bytes> OVArchiveManager::LoadFile(const std::string& filePath) {
    if (IsAndroidAssetFile(filePath)) {
        PlatformHelper* bridge = PlatformHelper::Instance();
        if (bridge == nullptr) return std::nullopt;
        try {
            return bridge->LoadFileByNativeApi(filePath);
        } catch (const std::exception& ex) {
            // A read error is an answer of none here, as for a file that is not there.
            OVLogManager::Instance().LogError("OVArchiveManager.LoadFile native load failed, File: {0}, Error: {1}",
                                              filePath, ex.what());
            return std::nullopt;
        }
    }
    // A missing file is answered quietly, while a file that is there but cannot be opened is
    // logged below. The test also keeps directories out, which some platforms let a stream open.
    if (!IsRegularFile(filePath)) return std::nullopt;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        OVLogManager::Instance().LogError("OVArchiveManager.LoadFile open file failed, File: {0}", filePath);
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty buffer, which differs from the nullopt of a failed read.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        OVLogManager::Instance().LogError("OVArchiveManager.LoadFile read file failed, File: {0}", filePath);
        return std::nullopt;
    }
    return bytes;
}

std::string OVArchiveManager::LoadXMLString(const std::string& filePath) {
    // Both branches read and decode in the same way; the difference is that a failed read from the
    // package is logged here as well.
    if (IsAndroidAssetFile(filePath)) {
        std::optional<Bytes> bytes = LoadFile(filePath);
        if (!bytes) {
            OVLogManager::Instance().LogError(
                "OVArchiveManager.LoadXMLString load xml file failed, buf is null, File: {0}", filePath);
            return "";
        }
        return engine::TextUtil::DecodeText(*bytes);
    }
    std::optional<Bytes> bytes = LoadFile(filePath);
    // A failed read becomes an empty string, so callers that need the reason must use LoadFile.
    if (!bytes) return "";
    return engine::TextUtil::DecodeText(*bytes);
}
