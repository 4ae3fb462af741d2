/*
 * Reads three XML files and keeps what they say in the members of OVUpdateConfig. ParseLocalInfo
 * takes the addresses and the current version from the local info file and sets the paths the
 * downloads go to. ParseUpdateInfo reads its file from one of those paths, so it has to run after
 * ParseLocalInfo. ParseServerListInfo looks its file up itself and acts on the splash and review
 * switches in it. The latter two let a file through only when CheckFile finds the expected header.
 * Each parser logs the reason and returns false on failure, and members set before that point keep
 * their new values.
 */
#include "update/OVUpdateConfig.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <system_error>

#include "core/OVLogManager.h"
#include "engine/text/NumberParse.h"
#include "engine/text/TextUtil.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "ui/OVUILanguage.h"
#include "update/OVUserConfig.h"

namespace fs = std::filesystem;

namespace {

using RP = PlatformHelper::RuntimePlatform;

OVLogManager& Log() { return OVLogManager::Instance(); }

// Without a platform bridge the result is WindowsEditor, so IsDesktop holds and the desktop
// branches are taken.
RP Runtime() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge ? bridge->GetRuntimePlatform() : RP::WindowsEditor;
}

bool IsDesktop(RP p) { return p == RP::WindowsPlayer || p == RP::WindowsEditor || p == RP::WindowsRelease; }

// The error_code overload turns a failed query into false instead of an exception. An empty path
// is answered without touching the file system.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Replaces each occurrence in one pass from left to right. The search goes on behind the inserted
// text, so a replacement that itself contains the searched text is not replaced again, which would
// never end. The searched text must not be empty, because an empty one matches at every position
// and the loop would not finish.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// Loads the text as an element tree; false with `error` for text that is no XML.
bool LoadXml(pugi::xml_document& doc, const std::string& text, std::string& error) {
    // The text is passed as a C string, so parsing ends at the first null character. The nodes
    // belong to the document, which is why callers keep it alive for as long as they use a node
    // from it.
    const pugi::xml_parse_result result = doc.load_string(text.c_str(), pugi::parse_default);
    if (!result) {
        error = result.description();
        return false;
    }
    return true;
}

}  // namespace

// Applies to the whole text, path included, not just the host part. With no LAN test address set,
// the word is simply removed.
std::string OVUpdateConfig::ReplaceLocalhost(const std::string& url) const {
    return ReplaceAll(url, "localhost", m_strLanTestAddress);
}

// The user's choice wins over m_Platform, except that an empty choice and "0" both mean no choice.
// For example, a choice of "3" gives "local3"; a choice of "0" with m_Platform 2 gives "local2",
// and with m_Platform 0 plain "local".
std::string OVUpdateConfig::LocalInfoTag() const {
    const std::string chosen = OVUserConfig::Instance().GetLocalInfoPlatform();
    if (!chosen.empty() && chosen != "0") return "local" + chosen;
    return m_Platform == 0 ? "local" : "local" + std::to_string(m_Platform);
}

// On desktop a copy in the update folder is preferred if it exists. Other platforms go straight to
// the normal path lookup.
std::string OVUpdateConfig::LocalInfoPath() {
    if (IsDesktop(Runtime())) {
        const std::string update = OVArchiveManager::GetUpdatePath(LocalInfoFile);
        if (IsRegularFile(update)) return update;
    }
    return OVArchiveManager::GetPath(LocalInfoFile);
}

// True only if the file begins with ServerCfgHeader, compared without regard to ASCII case. A file
// that is too short or has another header is rejected without a log line, so the callers log the
// rejection themselves.
bool OVUpdateConfig::CheckFile(const std::string& path) {
    if (path.empty()) {
        Log().LogError("AssetsManager::CheckFile(), File Name Error");
        return false;
    }
    if (!IsRegularFile(path)) {
        Log().LogError("AssetsManager::CheckFile(), File does not existed! File: {0}", path);
        return false;
    }
    // The size query can still fail although the file was just found, for instance when it is
    // removed in between, so the error is checked separately.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        Log().LogError("AssetsManager::CheckFile(), Cant get fileinfo! File: {0}", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log().LogError("AssetsManager::CheckFile(), Cant open file with FileStream! File: {0}", path);
        return false;
    }
    const std::string header = ServerCfgHeader;
    // Rejects short files before the read, so a failed read below points to an I/O problem and not
    // to a short file. A file of exactly the header's length goes on to the comparison.
    if (size < header.size()) return false;
    std::string bytes(header.size(), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        Log().LogError("AssetsManager::CheckFile(), Cant read file with BinaryReader! File: {0}", path);
        return false;
    }
    // The header is ASCII, so only ASCII bytes can match it; any other byte (a byte-order mark
    // among them) fails the test.
    for (std::size_t i = 0; i < header.size(); ++i) {
        // The conversion to unsigned char matters: std::tolower has undefined behaviour for
        // negative values other than EOF, and a plain char can be negative from 0x80 upwards.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 || std::tolower(c) != std::tolower(static_cast<unsigned char>(header[i]))) return false;
    }
    return true;
}

// Works in two passes. The first reads the single entries and finds the highest numbered server;
// the second builds the numbered list. The version may stand anywhere among the elements, so
// addresses containing it are put together only after the first pass. Whenever this returns false,
// m_MultiCdnLocalInfoList is empty.
bool OVUpdateConfig::ParseLocalInfo() {
    // Clearing first lets the function be called again: the update info address is extended in
    // place at the end, and list entries are appended.
    m_MultiCdnLocalInfoList.clear();
    m_strUpdateInfoUrl.clear();
    m_strServerListUrl.clear();
    m_strAnnouncementUrl.clear();
    m_iCurVersion = 0;
    m_bBigVersion = false;
    // The download targets do not depend on which addresses the file lists.
    m_strServerListPath = OVArchiveManager::GetUpdatePath(std::string("gameconfig/") + ServerListFile);
    m_strServerListTempPath = OVArchiveManager::GetUpdatePath(std::string("gameconfig/") + ServerListTempFile);
    m_strAnnouncementPath = OVArchiveManager::GetUpdatePath(std::string("gameconfig/") + AnnouncementFile);
    m_strAnnouncementTempPath = OVArchiveManager::GetUpdatePath(std::string("gameconfig/") + AnnouncementTempFile);
    m_strUpdateInfoPath = OVArchiveManager::GetUpdatePath(UpdateInfoFile);

    const std::string text = OVArchiveManager::LoadXMLString(LocalInfoPath());
    if (text.empty()) {
        Log().LogError("ParseLocalInfo Failed! LocalInfoFile doesn't exist or file is empty!");
        return false;
    }
    pugi::xml_document doc;
    std::string xmlError;
    if (!LoadXml(doc, text, xmlError)) {
        Log().LogError("ParseLocalInfo Failed! LocalInfoFile is no XML: {0}", xmlError);
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        Log().LogError("ParseLocalInfo Failed! LoadInfoFile Has no node!");
        return false;
    }
    const std::string tag = LocalInfoTag();
    const pugi::xml_node local = root.child(tag.c_str());
    if (!local) {
        Log().LogError("ParseLocalInfo Failed! Can not find platform in localinfo.xml. Platform: {0}", m_Platform);
        return false;
    }

    // The underscore keeps "UpdateInfoURL1", the single address, out of the numbered set.
    const std::string numberedPrefix = "UpdateInfoURL_";
    // Held in 64 bits so that the counting loop below can step past the largest 32-bit number
    // without overflowing.
    std::int64_t highest = 0;
    for (const pugi::xml_node child : local.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        const std::string value = child.text().get();
        if (name == "UpdateInfoURL1") {
            // Only the base address for now; the version and file name are appended once all
            // elements are read.
            m_strUpdateInfoUrl = ReplaceLocalhost(value);
        } else if (name == "ServerlistURL") {
            m_strServerListUrl = ReplaceLocalhost(value + "/" + ServerListFile);
            Log().LogInfo("ServerListUrl: {0}", m_strServerListUrl);
        } else if (name == "AnnouncementURL") {
            m_strAnnouncementUrl = ReplaceLocalhost(value + "/" + AnnouncementFile);
            Log().LogInfo("AnnouncementUrl: {0}", m_strAnnouncementUrl);
        } else if (name == "version") {
            if (!engine::NumberParse::TryParseInt32(value, m_iCurVersion)) {
                Log().LogError("ParseLocalInfo Failed! version is not a number: {0}", value);
                return false;
            }
            Log().LogInfo("CurVersion: {0}", m_iCurVersion);
        } else if (name == "IsBigVersion") {
            std::int32_t big = 0;
            if (!engine::NumberParse::TryParseInt32(value, big)) {
                Log().LogError("ParseLocalInfo Failed! IsBigVersion is not a number: {0}", value);
                return false;
            }
            // Any positive number counts as true, zero and negative numbers as false.
            m_bBigVersion = big > 0;
            Log().LogInfo("IsBigVersion: {0}", m_bBigVersion);
        } else if (name.starts_with(numberedPrefix)) {
            std::int32_t n = 0;
            // A suffix that is no number counts as 0 and so cannot raise the highest number. Only
            // UpdateInfoURL_ names are counted: with UpdateInfoURL_1, UpdateInfoURL_2 and a lone
            // ServerlistURL_3, the walk ends at 2.
            if (!engine::NumberParse::TryParseInt32(name.substr(numberedPrefix.size()), n)) n = 0;
            if (n > highest) highest = n;
        }
    }

    // Numbered servers, in number order. Each must have all three addresses, so the walk stops at
    // the first incomplete one (a gap or a huge number allocates nothing past it).
    auto numbered = [&local](const std::string& prefix, std::int64_t n) {
        // pugixml answers a missing child with a null node whose text is empty, so a missing
        // element and an empty one look the same here.
        return std::string(local.child((prefix + std::to_string(n)).c_str()).text().get());
    };
    const std::string version = std::to_string(m_iCurVersion);
    for (std::int64_t n = 1; n <= highest; ++n) {
        MultiCdnLocalInfo info;
        const std::string updateInfo = numbered("UpdateInfoURL_", n);
        const std::string serverList = numbered("ServerlistURL_", n);
        const std::string announcement = numbered("AnnouncementURL_", n);
        // Each address is extended only if it was given. Otherwise the added slash and file name
        // would make a missing address look filled in, and the completeness test below would pass
        // it.
        if (!updateInfo.empty())
            info.strUpdateInfoUrl = ReplaceLocalhost(updateInfo) + "/" + version + "/" + UpdateInfoFile;
        if (!serverList.empty()) info.strServerListUrl = ReplaceLocalhost(serverList + "/" + ServerListFile);
        if (!announcement.empty()) info.strAnnouncementUrl = ReplaceLocalhost(announcement + "/" + AnnouncementFile);
        Log().LogInfo("UpdateInfoURL_{0}: {1}", n, info.strUpdateInfoUrl);
        Log().LogInfo("ServerlistURL_{0}: {1}", n, info.strServerListUrl);
        Log().LogInfo("AnnouncementUrl_{0}: {1}", n, info.strAnnouncementUrl);
        if (info.strServerListUrl.empty() || info.strAnnouncementUrl.empty() || info.strUpdateInfoUrl.empty()) {
            Log().LogError(
                "ParseLocalInfo Failed! Have Empty Info ServerListUrl: {0} AnnouncementUrl: {1} UpdateInfoUrl: {2}",
                info.strServerListUrl, info.strAnnouncementUrl, info.strUpdateInfoUrl);
            // All or nothing: with servers 1 and 3 listed but not 2, server 1 is already in the
            // list when the walk fails at 2, and it is dropped again.
            m_MultiCdnLocalInfoList.clear();
            return false;
        }
        m_MultiCdnLocalInfoList.push_back(std::move(info));
    }

    // With version 12 the base address gains "/12/" and the file name. If the file has no version
    // element, the number in the path is 0.
    m_strUpdateInfoUrl += "/" + version + "/" + UpdateInfoFile;
    Log().LogInfo("UpdateInfoUrl: {0}", m_strUpdateInfoUrl);
    return true;
}

// Requires the header and a root element named "table". Elements with other names are skipped, and
// a review flag whose element is absent is left as it was.
bool OVUpdateConfig::ParseServerListInfo() {
    const std::string path = OVArchiveManager::GetPath(std::string("gameconfig/") + ServerListFile);
    if (!CheckFile(path)) {
        Log().LogError("ParseServerListInfo failded! File: {0}", path);
        return false;
    }
    const std::string text = OVArchiveManager::LoadXMLString(path);
    if (text.empty()) {
        Log().LogError("ParseServerListInfo Failed! servercfg doesn't exist or file is empty!");
        return false;
    }
    pugi::xml_document doc;
    std::string xmlError;
    // Broken XML and a document without a root both end up as a null node, so the single test
    // below covers them.
    const pugi::xml_node root = LoadXml(doc, text, xmlError) ? doc.document_element() : pugi::xml_node();
    if (!root || std::string(root.name()) != "table") {
        Log().LogError("ParseServerListInfo Failed! servercfg Has no node!");
        return false;
    }
    const RP platform = Runtime();
    // On any other platform this is null, and splashskip elements have no effect.
    const char* splashAttribute = platform == RP::IPhonePlayer ? "ioswork"
                                  : platform == RP::Android    ? "androidwork"
                                  : IsDesktop(platform)        ? "winwork"
                                                               : nullptr;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        if (name == "splashskip") {
            // A missing attribute reads as an empty string and therefore counts as off. The
            // callback runs right here inside the loop, before any elements further down, such as
            // the review flags, have been read.
            if (splashAttribute && std::string(child.attribute(splashAttribute).value()) == "1" && onStopSplash) {
                onStopSplash();
            }
        } else if (name == "iosreview") {
            SetIOSReview(std::string(child.attribute("value").value()) == "1");
        } else if (name == "androidreview") {
            SetAndroidReview(std::string(child.attribute("value").value()) == "1");
        }
    }
    return true;
}

// Requires the header and a root element named "update", then takes over the version and the
// patch's name, address and MD5.
bool OVUpdateConfig::ParseUpdateInfo() {
    if (!CheckFile(m_strUpdateInfoPath)) {
        Log().LogError("ParseUpdateInfo failded! Check update info file error! File: {0}", m_strUpdateInfoPath);
        return false;
    }
    const std::string text = OVArchiveManager::LoadXMLString(m_strUpdateInfoPath);
    if (text.empty()) {
        Log().LogError("ParseUpdateInfo Failed! LocalInfoFile doesn't exist or file is empty!");
        return false;
    }
    pugi::xml_document doc;
    std::string xmlError;
    const pugi::xml_node root = LoadXml(doc, text, xmlError) ? doc.document_element() : pugi::xml_node();
    if (!root || std::string(root.name()) != "update") {
        Log().LogError("ParseUpdateInfo Failed! LoadInfoFile Has no node!");
        return false;
    }
    // With languages enabled only the suffixed tags match, for example "PatchName_en" for language
    // "en"; the plain "PatchName" is then ignored and is no fallback. The version tag never
    // carries a suffix.
    const bool perLanguage = OVUILanguage::Instance().MultipleLanguageEnable() && Runtime() != RP::WindowsRelease;
    const std::string suffix = perLanguage ? "_" + OVUILanguage::Instance().GetLanguage() : "";
    const std::string nameTag = "PatchName" + suffix;
    const std::string urlTag = "PatchURL" + suffix;
    const std::string md5Tag = "MD5" + suffix;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        const std::string value = child.text().get();
        if (name == "version") {
            if (!engine::NumberParse::TryParseInt32(value, m_iUpdateVersion)) {
                Log().LogError("ParseUpdateInfo Failed! version is not a number: {0}", value);
                return false;
            }
            Log().LogInfo("Update Version: {0}", m_iUpdateVersion);
        } else if (name == nameTag) {
            m_strPatchFile = value;
            Log().LogInfo("Patch File: {0}", m_strPatchFile);
        } else if (name == urlTag) {
            m_strPatchUrl = ReplaceLocalhost(value);
            Log().LogInfo("PatchUrl: {0}", m_strPatchUrl);
        } else if (name == md5Tag) {
            m_strPatchMD5 = value;
            Log().LogInfo("PatchMD5: {0}", m_strPatchMD5);
        }
    }
    // The package name comes from the server: one that would leave the update folder is refused.
    m_strPatchFilePath = OVArchiveManager::GetUpdatePath(m_strPatchFile);
    // A refused name shows as an empty path for a name that is not empty. No patch name at all is
    // not an error here, so the function still succeeds.
    if (!m_strPatchFile.empty() && m_strPatchFilePath.empty()) {
        Log().LogError("ParseUpdateInfo Failed! Patch file name refused: {0}", m_strPatchFile);
        return false;
    }
    return true;
}
