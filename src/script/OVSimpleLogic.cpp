/*
 * Cuts semicolon-separated voice messages into arguments for two Lua functions, and turns folder
 * listings into names picked by index. Voice events come in through the listener that Init adds,
 * and OnEvent splits their text with Field and NumberField before it calls the script manager.
 * Both name queries check their input and build a folder below the data path. ListNames then
 * serves the list from the caller's map, or fills it from disk with Collect, and At checks the
 * index. A missing field, a missing folder or an index out of range gives an empty string.
 */
#include "script/OVSimpleLogic.h"

#include <algorithm>
#include <any>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/OVChineseConverter.h"
#include "core/OVEventManager.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "engine/text/NumberParse.h"
#include "platform/PathGuard.h"
#include "script/OVLuaScripteManager.h"

namespace fs = std::filesystem;

namespace {

// Field i of a ";"-separated text, "" when the text has fewer fields. With `rest` the field
// runs to the end of the text: the last field of a message is free text (recognised speech)
// and keeps any ";" it contains.
std::string Field(std::string_view text, std::size_t index, bool rest = false) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t sep = text.find(';', start);
        if (sep == std::string_view::npos) return "";
        start = sep + 1;
    }
    // In "v;3;id;a;b" field 1 is "3", and field 3 is "a" without `rest` but "a;b" with it.
    const std::size_t end = rest ? std::string_view::npos : text.find(';', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

int NumberField(std::string_view text, std::size_t index) {
    std::int32_t value = 0;
    // A missing or unreadable number becomes 0, so the scripts cannot tell it from a real 0.
    if (!engine::NumberParse::TryParseInt32(Field(text, index), value)) return 0;
    return value;
}

bool HasExtension(const fs::path& file, std::string_view extension) {
    const std::string ext = file.extension().string();
    return ext.size() == extension.size() && std::equal(ext.begin(), ext.end(), extension.begin(), [](char a, char b) {
               // Only A to Z is folded, which keeps the match independent of the process locale:
               // ".PREFAB" equals ".prefab".
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

// Every matching file under the folder: a folder's own files first, then its subfolders,
// each level in ordinal name order.
void Collect(const fs::path& folder, std::string_view extension, std::vector<std::string>& names) {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing; the loop ends there and
    // the names found so far stay in the list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(it->path());
        } else if (it->is_regular_file(typeError)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        if (!HasExtension(file, extension)) continue;
        const std::string name = file.filename().string();
        // Cut at the first dot, while the extension test looks at the last one: "a.b.prefab"
        // matches ".prefab" and is listed as "a".
        names.push_back(name.substr(0, name.find('.')));
    }
    for (const fs::path& sub : folders) Collect(sub, extension, names);
}

}  // namespace

// The part number from the scripts indexes this table, so the order is part of their interface:
// part 4 is the weapon folder.
const std::array<const char*, OVSimpleLogic::PartCount> OVSimpleLogic::PartPath = {
    "/Actor/player", "/Avatar/clouth", "/Avatar/face", "/Avatar/hair", "/Avatar/weapon", "/Avatar/wing", "/Avatar/facial",
};

bool OVSimpleLogic::ms_bIsVoiceChs2Cht = false;

OVSimpleLogic& OVSimpleLogic::Instance() {
    static OVSimpleLogic s_instance;
    return s_instance;
}

void OVSimpleLogic::Init() {
    // A second start of the client must not make every voice message arrive twice.
    if (m_Subscribed) return;
    m_Listener = [this](const EventData& eventData) { OnEvent(eventData); };
    OVEventManager::Instance().onEvent += m_Listener;
    m_Subscribed = true;
}

void OVSimpleLogic::OnEvent(const EventData& eventData) {
    if (eventData.gameEventType != GameEventType::Voice && eventData.gameEventType != GameEventType::VoiceVolume) {
        return;
    }
    // The pointer form of any_cast gives null for a payload of another type instead of throwing.
    // The scripts are then still called, with 0 and empty texts.
    const std::string* text = std::any_cast<std::string>(&eventData.paramPlainObj);
    const std::string message = text != nullptr ? *text : std::string();
    if (eventData.gameEventType == GameEventType::VoiceVolume) {
        OVLuaScripteManager::Instance().CallLuaFunction("OVGameManager.onVoiceVolume", NumberField(message, 1));
        return;
    }
    std::string recognised = Field(message, 3, true);
    // Only the last field is converted; field 2 reaches the scripts as it came.
    if (ms_bIsVoiceChs2Cht) recognised = OVChineseConverter::Chs2Cht(recognised);
    OVLuaScripteManager::Instance().CallLuaFunction("OVGameManager.onVoiceEvent", NumberField(message, 1),
                                                    Field(message, 2), recognised);
}

std::string OVSimpleLogic::At(const std::vector<std::string>& names, int index) {
    // Widened before the subtraction, because the smallest int minus 1 would overflow. Index 1
    // becomes position 0, and index 0 becomes -1 and is refused.
    const std::int64_t position = static_cast<std::int64_t>(index) - 1;
    if (position < 0 || position >= static_cast<std::int64_t>(names.size())) return "";
    return names[static_cast<std::size_t>(position)];
}

const std::vector<std::string>* OVSimpleLogic::ListNames(std::map<std::string, std::vector<std::string>>& cache,
                                                         const std::string& key, const std::string& folder,
                                                         const char* extension) {
    const auto known = cache.find(key);
    // An existing folder without matching files is cached as an empty list too, so files added to
    // it later are not seen.
    if (known != cache.end()) return &known->second;
    const fs::path path = engine::Application::dataPath() + folder;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return nullptr;
    std::vector<std::string> names;
    Collect(path, extension, names);
    // The pointer stays good after later insertions, because a std::map does not move its
    // elements.
    return &cache.emplace(key, std::move(names)).first->second;
}

std::string OVSimpleLogic::GetAvatarPartName(int part, int index) {
    if (part < 0 || part >= PartCount) return "";
    const std::string folder = PartPath[static_cast<std::size_t>(part)];
    const auto* names = ListNames(partNameDic, folder, folder, ObjectTemplateExtension);
    return names != nullptr ? At(*names, index) : "";
}

std::string OVSimpleLogic::GetPlayerAnimName(const std::string& playerName, int index) {
    // The name is joined to the data folder: one that could leave it is refused.
    if (!PathGuard::IsSafeRelativePath(playerName)) {
        OVLogManager::Instance().LogError("OVSimpleLogic.GetPlayerAnimName refused player name: {0}",
                                          PathGuard::Explain(playerName));
        return "";
    }
    const std::string folder = engine::Format(PlayerAnimPath, playerName);
    const auto* names = ListNames(playerAnimDic, playerName, folder, AnimationExtension);
    return names != nullptr ? At(*names, index) : "";
}
