/*
 * Answers each query by loading the settings file again, cutting it into (key, value) pairs in
 * file order and scanning them for one key. Without a readable file there are no pairs, and the
 * queries fall through to their defaults. They treat repeated keys differently: one matching line
 * is enough for the test-server flag, while the other two let a later line win.
 */
#include "update/OVUserConfig.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/text/NumberParse.h"
#include "engine/text/TextUtil.h"
#include "resources/OVArchiveManager.h"

namespace {

// (key, value) of every line that has both, in file order.
std::vector<std::pair<std::string, std::string>> ReadSettings() {
    std::vector<std::pair<std::string, std::string>> settings;
    const std::string path = OVArchiveManager::GetWritablePath(OVUserConfig::Path_UserConfig);
    if (path.empty()) return settings;
    const std::optional<OVArchiveManager::Bytes> bytes = OVArchiveManager::LoadFile(path);
    if (!bytes) return settings;
    const std::string raw(bytes->begin(), bytes->end());
    // A byte order mark left in place would become part of the first key, and that line would
    // match no query.
    const std::string_view text = engine::TextUtil::StripUtf8Bom(raw);
    for (const std::string& line : engine::TextUtil::SplitLines(text)) {
        // Two blanks in a row make field 2 empty, so such a pair is kept with an empty value.
        std::vector<std::string> fields = engine::TextUtil::SplitBlanks(line);
        if (fields.size() < 2) continue;
        settings.emplace_back(std::move(fields[0]), std::move(fields[1]));
    }
    return settings;
}

std::string WithoutQuotes(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c != '"') out += c;
    }
    return out;
}

}  // namespace

OVUserConfig& OVUserConfig::Instance() {
    static OVUserConfig s_instance;
    return s_instance;
}

bool OVUserConfig::IsTestServer() {
    for (const auto& [key, value] : ReadSettings()) {
        if (key == Key_LastServer && value == "\"1\"") return true;
    }
    return false;
}

std::string OVUserConfig::GetLocalInfoPlatform() {
    std::string result;
    for (const auto& [key, value] : ReadSettings()) {
        // An empty value does not displace an earlier one, but a bare pair of quotes does and
        // gives the empty text.
        if (key == Key_LocalInfoPlatform && !value.empty()) result = WithoutQuotes(value);
    }
    return result;
}

int OVUserConfig::GetConfigScreenResolutionIndex() {
    std::optional<std::string> last;
    for (const auto& [key, value] : ReadSettings()) {
        // Unlike the platform query, this one lets an empty value replace an earlier number.
        if (key == Key_ConfigScreenResolutionIndex) last = value;
    }
    if (!last) return 0;
    std::int32_t index = 0;
    return engine::NumberParse::TryParseInt32(WithoutQuotes(*last), index) ? index : 0;
}
