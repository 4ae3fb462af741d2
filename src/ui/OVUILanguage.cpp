/*
 * Chooses the language in force and maps resource paths to that language's copies. PreInit reads
 * the configuration and then calls Init, which weighs the saved choice, the device's language and
 * the configured priorities. The result, m_currentLanguage, steers GetMultipleBundlePath, while
 * GetMajorLanguageBundlePath takes a "multiple/" path back to its plain form. ChangeLanguage
 * stores the player's choice, which Init reads at the next launch.
 */
#include "ui/OVUILanguage.h"

#include <algorithm>
#include <concepts>
#include <pugixml.hpp>
#include <utility>

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "core/OVProjectConfig.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/text/NumberParse.h"
#include "engine/text/TextUtil.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "ui/OVUIAutoUpdate.h"

namespace {

// GetMultipleBundlePath leaves paths alone for this tag. It is fixed in code and separate from the
// majorlanguage attribute of the configuration.
constexpr const char* kMajorLanguageTag = "chs";
constexpr int kSetSDKSystemLanguageCommand = 102;  // HostSDKEnum.ESdkCommand.SetSDKSystemLanguage
constexpr int kLogEventCommand = 1008;             // HostSDKEnum.ESdkCommand.LogEvent

// Only the exact text "1" switches on: a missing attribute reads as empty text, and "true" counts
// as off.
bool IsOn(const pugi::xml_node& node, const char* attribute) {
    return std::string_view(node.attribute(attribute).as_string()) == "1";
}

bool Contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// The folder name may stand anywhere in the path, not just at its start.
bool IsLanguageResource(std::string_view path) {
    return Contains(path, "ui/") || Contains(path, "timeline/") || Contains(path, "effect/") ||
           Contains(path, "sprite/");
}

bool IsLanguageText(std::string_view path) {
    return path.ends_with(".text") || path.ends_with(".string") || path.ends_with("agreement.cfg");
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would not end properly.
    if (from.empty()) return text;
    // The search goes on behind the inserted text. This matters when the new text contains the old
    // one, as with "gameconfig/" replaced by "gameconfig/multiple/eng/": searching from the same
    // place would find it again forever.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

// The configuration text, resolved through the data-path override order.
std::string LoadConfigText(const char* relativePath) {
    return OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(relativePath));
}

}  // namespace

OVUILanguage& OVUILanguage::Instance() {
    static OVUILanguage s_instance;
    return s_instance;
}

// The configuration must be read first, because Init depends on its switches and lists. The
// language reported by the SDK goes before the platform's own, and without a bridge the language
// stays empty.
void OVUILanguage::PreInit() {
    InitLanguageConfig();
    std::string systemLanguage = OVGame::Instance().GetSDKSystemLanguage();
    if (systemLanguage.empty()) systemLanguage = (PlatformHelper::Instance() ? PlatformHelper::Instance()->GetSystemLanguage() : std::string());
    Init(systemLanguage);
}

void OVUILanguage::InitLanguageConfig() {
    // Cleared before anything can fail, so a second call does not append duplicates and a failed
    // one leaves no languages configured.
    m_sysLanguageList.clear();
    m_sysLanguageNameList.clear();
    m_languageMatchList.clear();
    m_majorlanguage.clear();

    const std::string text = LoadConfigText(LanguageConfigFile);
    if (text.empty()) {
        OVLogManager::Instance().LogError(
            "OVUILanguage InitLanguageConfig failed, string file doesn't exist or file is empty!");
        return;
    }
    pugi::xml_document doc;
    // A document that does not parse to its end is as broken as one with the wrong root: a cut
    // file would otherwise switch selection on from its surviving attributes.
    const bool parsed = static_cast<bool>(doc.load_string(text.c_str()));
    const pugi::xml_node root = doc.document_element();
    if (!parsed || !root || std::string_view(root.name()) != "language") {
        OVLogManager::Instance().LogError("OVUILanguage InitLanguageConfig failed, string file error!");
        return;
    }

    m_bEnableLanguage = IsOn(root, "enable");
    // Multiple languages count only when language selection as a whole is on.
    m_bEnableMultipleLanguage = IsOn(root, "enablemultiplanguage") && m_bEnableLanguage;
    m_majorlanguage = root.attribute("majorlanguage").as_string();
    m_bEnableLuaEncrypt = IsOn(root, "enableLuaEncrypt");

    for (const pugi::xml_node& group : root.children("SysLanguage")) {
        for (const pugi::xml_node& entry : group.children("LanguageName")) {
            SysLanguage language;
            language.languageName = entry.attribute("name").as_string();
            const std::string priority = entry.attribute("priority").as_string();
            if (!engine::NumberParse::TryParseInt32(priority, language.priority)) {
                // A broken priority sorts the language with priority 0 instead of losing the file.
                language.priority = 0;
                OVLogManager::Instance().LogWarn("OVUILanguage InitLanguageConfig: language {0} has priority \"{1}\"",
                                                 language.languageName, priority);
            }
            // Names go into a list of their own, in file order, for IsConfiguredLanguage. The copy
            // is taken before the next line moves the entry away. The other list is sorted by
            // priority, and its front is the fallback in Init.
            m_sysLanguageNameList.push_back(language.languageName);
            m_sysLanguageList.push_back(std::move(language));
        }
        // Highest priority first; languages of equal priority keep their file order.
        std::stable_sort(m_sysLanguageList.begin(), m_sysLanguageList.end(),
                         [](const SysLanguage& a, const SysLanguage& b) { return a.priority > b.priority; });
    }

    for (const pugi::xml_node& group : root.children("LanguageMatch")) {
        for (const pugi::xml_node& entry : group.children("Match")) {
            LanguageMatch match;
            match.languageName = entry.attribute("name").as_string();
            // Each piece is compared whole with the device's language: "en;en-US" matches "en" and
            // "en-US" but not "en-GB".
            match.matchstrList = engine::TextUtil::Split(entry.attribute("matchstr").as_string(), ';');
            for (const pugi::xml_attribute& attribute : entry.attributes()) {
                const std::string name = attribute.name();
                // Attributes with "text" in their name are kept under their full name, which is
                // the key GetMultipleTextByType expects.
                if (Contains(name, "text")) match.multipleLanguageTextMap[name] = attribute.as_string();
            }
            m_languageMatchList.push_back(std::move(match));
        }
    }
}

// With several languages enabled, a saved choice wins, then the match for the device's language,
// then the highest priority. For example, with nothing saved, a device reporting "en-US" and a
// configured entry "eng" matching "en;en-US", the proposal is "eng" and m_bFirstInitLanguage
// becomes true.
void OVUILanguage::Init(const std::string& systemLanguage) {
    m_systemLanuage = systemLanguage;
    if (!m_bEnableLanguage) {
        m_strLanguage.clear();
        m_currentLanguage.clear();
        return;
    }

    if (m_bEnableMultipleLanguage) {
        bool matched = false;
        // Every entry is looked at: when several match, the last one in the file wins. A device that
        // reports no language matches nothing (not the empty piece a trailing ";" leaves).
        if (!m_systemLanuage.empty()) {
            for (const LanguageMatch& match : m_languageMatchList) {
                // A match entry counts only if its language is also listed under SysLanguage.
                if (!IsConfiguredLanguage(match.languageName)) continue;
                if (std::find(match.matchstrList.begin(), match.matchstrList.end(), m_systemLanuage) !=
                    match.matchstrList.end()) {
                    m_strFirstLanguage = match.languageName;
                    matched = true;
                }
            }
        }
        m_strLanguage = engine::PlayerPrefs::GetString(LanguagePrefKey);
        // A saved language that is no longer configured is ignored, and the player counts as
        // choosing for the first time.
        if (!m_strLanguage.empty() && IsConfiguredLanguage(m_strLanguage)) {
            m_currentLanguage = m_strLanguage;
            m_bFirstInitLanguage = false;
            return;
        }
        m_bFirstInitLanguage = true;
        if (!matched) m_strFirstLanguage = m_sysLanguageList.empty() ? "" : m_sysLanguageList.front().languageName;
    } else {
        // With a single language the device's language and the saved choice play no part.
        m_strFirstLanguage = m_majorlanguage;
    }

    if (m_strFirstLanguage.empty()) {
        // Nothing to propose: no language is in force and no path is mapped.
        m_strLanguage.clear();
        m_currentLanguage.clear();
        OVLogManager::Instance().LogError(
            "Can not find languagename match the systemlanuage, Please Check LanuageName.cfg");
        return;
    }
    // The proposal is in force at once but is not stored here; ChangeLanguage writes it to the
    // preferences.
    m_strLanguage = m_strFirstLanguage;
    m_currentLanguage = m_strFirstLanguage;
}

// Fills the bundle list from its own configuration file. A missing or broken file leaves the list
// empty without a log entry.
void OVUILanguage::InitMultipleLanguageResConfig() {
    m_multipleLanguageBundleList.clear();
    const std::string text = LoadConfigText(MultipleLanguageResConfigFile);
    if (text.empty()) return;
    pugi::xml_document doc;
    const bool parsed = static_cast<bool>(doc.load_string(text.c_str()));
    const pugi::xml_node root = doc.document_element();
    if (!parsed || !root || std::string_view(root.name()) != "language") return;
    for (const pugi::xml_node& group : root.children("MultipleLanguageResources")) {
        for (const pugi::xml_node& bundle : group.children("Bundle")) {
            m_multipleLanguageBundleList.push_back(bundle.attribute("path").as_string());
        }
    }
}

bool OVUILanguage::IsConfiguredLanguage(const std::string& languageName) const {
    return std::find(m_sysLanguageNameList.begin(), m_sysLanguageNameList.end(), languageName) !=
           m_sysLanguageNameList.end();
}

// Desktop and other platforms use different layouts. For language "eng", "ui/a.ui" becomes
// "dis_eng/resource_eng/ui/a.ui" on the desktop and "multiple/eng/ui/a.ui" elsewhere. A path that
// is neither a language resource nor a language text comes back unchanged.
std::string OVUILanguage::GetMultipleBundlePath(const std::string& path) const {
    if (path.empty() || m_currentLanguage.empty() || m_currentLanguage == kMajorLanguageTag) return path;
    const std::string& language = m_currentLanguage;

    PlatformHelper* bridge = PlatformHelper::Instance();
    // Without a bridge the platform is the base bridge's: the editor.
    const auto platform = bridge ? bridge->GetRuntimePlatform() : PlatformHelper::RuntimePlatform::WindowsEditor;
    if (platform == PlatformHelper::RuntimePlatform::WindowsPlayer ||
        platform == PlatformHelper::RuntimePlatform::WindowsEditor) {
        // Only logged: the mapping below does not use this value and goes on.
        if (OVProjectConfig::Instance().QeLocalizationPath().empty()) {
            OVLogManager::Instance().LogError("QeLocalizationPath is Empty");
        }
        // A path that was mapped before already holds "dis_" and must not get a second prefix.
        if (Contains(path, "dis_")) return path;
        const bool inConfig = Contains(path, "gameconfig/");
        if (!inConfig && IsLanguageResource(path)) return "dis_" + language + "/resource_" + language + "/" + path;
        // The desktop text copies follow "dis_<L>" directly, without a separator.
        if (inConfig && IsLanguageText(path)) {
            // For "eng", "gameconfig/a.text" becomes "dis_enggameconfig_eng/a.text".
            return "dis_" + language + ReplaceAll(path, "gameconfig/", "gameconfig_" + language + "/");
        }
        return path;
    }

    // The major language uses the plain paths, and a path with "multiple/" is already mapped.
    if (!m_bEnableMultipleLanguage || m_currentLanguage == m_majorlanguage || Contains(path, "multiple/")) {
        return path;
    }
    const bool inConfig = Contains(path, "gameconfig/");
    if (!inConfig && IsLanguageResource(path)) return "multiple/" + language + "/" + path;
    // For "eng", "gameconfig/a.text" becomes "gameconfig/multiple/eng/a.text", so the language
    // folder sits inside gameconfig here, unlike the resources above.
    if (inConfig && IsLanguageText(path))
        return ReplaceAll(path, "gameconfig/", "gameconfig/multiple/" + language + "/");
    return path;
}

// Undoes the "multiple/" layout only; "dis_" paths without that folder come back as they are.
// "multiple/eng/ui/a.ui" first becomes "eng/ui/a.ui", and removing the configured language's
// folder leaves "ui/a.ui".
std::string OVUILanguage::GetMajorLanguageBundlePath(const std::string& path) const {
    if (!m_bEnableMultipleLanguage || !Contains(path, "multiple/")) return path;
    std::string result = ReplaceAll(path, "multiple/", "");
    for (const SysLanguage& language : m_sysLanguageList) {
        // An unnamed language would remove every "/".
        if (language.languageName.empty()) continue;
        const std::string folder = language.languageName + "/";
        if (Contains(result, folder)) result = ReplaceAll(result, folder, "");
    }
    // Tested on the path as given; one outside these folders is returned with its "multiple/" part
    // intact.
    const bool languageResource = Contains(path, "sprite/") || Contains(path, "effect/") || Contains(path, "ui/") ||
                                  Contains(path, "timeline/") || Contains(path, "gameconfig/");
    return languageResource ? result : path;
}

// Ends the language check. With change false the language in force is confirmed and stored; with
// true m_strLanguage, which must already hold the choice, takes its place.
void OVUILanguage::ChangeLanguage(bool change) {
    if (change) m_currentLanguage = m_strLanguage;
    engine::PlayerPrefs::SetString(LanguagePrefKey, m_currentLanguage);
    // Saved before the quit further down, so that Init finds the choice at the next launch.
    engine::PlayerPrefs::Save();
    OVUIAutoUpdate::Instance().FinishCheckLanguage();
    m_bfinishCheckLanguage = true;
    if (m_HideDialogRoot) m_HideDialogRoot();
    if (!change) return;

    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge != nullptr) {
        bridge->SdkCommand(kSetSDKSystemLanguageCommand, m_currentLanguage);
        if (bridge->GetPlatformId() == 107) bridge->SdkCommand(kLogEventCommand, "varnu|selectlanguage");
    }
    // A first choice is used right away, without a restart. Clearing the flag sends any later
    // change in this session down the quit path.
    if (m_bFirstInitLanguage) {
        m_bFirstInitLanguage = false;
        if (bridge != nullptr) bridge->OnTalkingDataEvent("SelectLanguage");
        return;
    }
    // A change of an earlier choice takes effect at the next launch.
    if (bridge != nullptr) bridge->SetResetRes();
    engine::Application::Quit();
}

std::string OVUILanguage::GetMultipleTextByType(const std::string& languageName, const std::string& key) const {
    if (languageName.empty() || key.empty()) return "";
    // The first entry with the language's name decides: if it lacks the key the answer is empty,
    // even when a later entry of the same name has it.
    for (const LanguageMatch& match : m_languageMatchList) {
        if (match.languageName != languageName) continue;
        const auto it = match.multipleLanguageTextMap.find(key);
        return it == match.multipleLanguageTextMap.end() ? "" : it->second;
    }
    return "";
}
