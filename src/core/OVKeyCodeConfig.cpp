/*
 * Keeps the key remapping as a list of pairs in memory and mirrors it to a text file. Init fills
 * the list from the file, so stored bindings are visible to lookups only after it has run;
 * SetKeyCodeConfig changes the list first and then has WriteFile store the whole of it. Both keep
 * at most one pair per default key, which is why every search may stop at its first match.
 */
#include "core/OVKeyCodeConfig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/text/NumberParse.h"
#include "engine/text/TextUtil.h"
#include "resources/OVArchiveManager.h"

namespace fs = std::filesystem;

OVKeyCodeConfig& OVKeyCodeConfig::Instance() {
    static OVKeyCodeConfig s_instance;
    return s_instance;
}

void OVKeyCodeConfig::Init() {
    keyCodeDictionary.clear();
    const std::string path = OVArchiveManager::GetWritablePath(Path_KeyCodeConfig);
    if (path.empty()) return;
    const auto bytes = OVArchiveManager::LoadFile(path);
    if (!bytes || bytes->empty()) return;
    const std::string text = engine::TextUtil::DecodeText(std::span<const std::uint8_t>(*bytes));
    for (const std::string& line : engine::TextUtil::SplitLines(text)) {
        const auto parts = engine::TextUtil::SplitBlanks(line);
        if (parts.size() != 2) continue;
        std::int32_t from = 0;
        std::int32_t to = 0;
        if (!engine::NumberParse::TryParseInt32(parts[0], from) || !engine::NumberParse::TryParseInt32(parts[1], to)) {
            continue;
        }
        bool bound = false;
        // A default key seen before is overwritten in place and keeps its position: the lines "10
        // 20", "30 40", "10 50" load as 10 to 50, then 30 to 40.
        for (auto& binding : keyCodeDictionary) {
            if (binding.first == from) {
                binding.second = to;
                bound = true;
                break;
            }
        }
        if (!bound) keyCodeDictionary.emplace_back(from, to);
    }
}

// Follows one step only: with 10 bound to 20 and 20 bound to 30, code 10 gives 20, not 30.
std::int32_t OVKeyCodeConfig::GetKeyCodeSetting(std::int32_t code) const {
    for (const auto& binding : keyCodeDictionary) {
        if (binding.first == code) return binding.second;
    }
    return code;
}

void OVKeyCodeConfig::SetKeyCodeConfig(std::int32_t defaultcode, std::int32_t configcode) {
    bool bound = false;
    for (auto& binding : keyCodeDictionary) {
        if (binding.first != defaultcode) continue;
        if (binding.second == configcode) return;
        binding.second = configcode;
        bound = true;
        break;
    }
    if (!bound) keyCodeDictionary.emplace_back(defaultcode, configcode);
    WriteFile();
}

void OVKeyCodeConfig::ClearallKeyCodeSetting() {
    keyCodeDictionary.clear();
    const std::string path = OVArchiveManager::GetWritablePath(Path_KeyCodeConfig);
    if (path.empty()) return;
    std::error_code ec;
    fs::remove(path, ec);
}

bool OVKeyCodeConfig::WriteFile() const {
    const std::string path = OVArchiveManager::GetWritablePath(Path_KeyCodeConfig);
    if (path.empty()) return false;
    const std::string temp = path + ".tmp";
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    {
        // The inner scope closes the stream before the rename below. Binary mode keeps the written
        // line ends from being translated.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto& binding : keyCodeDictionary) {
            out << binding.first << ' ' << binding.second << "\r\n";
        }
        // Pushes buffered bytes out now, so that a failed write shows in the stream state before
        // the old file is replaced.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // Sets ec afresh, so an error left by create_directories does not count as a failed rename.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}
