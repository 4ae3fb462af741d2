/*
 * Keeps a key-value store of ints, floats and strings in memory and mirrors it to one JSON file.
 * Reads and writes go through Loaded(), which fills the single shared state from disk on first
 * use, so callers need no explicit load step. Changes stay in memory and only mark the state dirty
 * until Save or TrySave rewrites the whole file. Failures are not thrown from the load and save
 * checks but recorded as the last error and printed to stderr.
 */
#include "engine/core/PlayerPrefs.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"

namespace engine {

namespace {

using PrefValue = std::variant<int, float, std::string>;

struct PrefsState {
    bool loaded = false;
    bool loadedWithoutFile = false;  // loaded before a persistent-data path was set
    bool dirty = false;
    std::map<std::string, PrefValue> values;
    std::string lastError;
};

PrefsState& State() {
    static PrefsState s_state;
    return s_state;
}

void ReportError(PrefsState& state, std::string message) {
    state.lastError = std::move(message);
    std::cerr << state.lastError << '\n';
}

// Reads the file once. A missing file is an empty store; an unreadable or
// malformed one is reported and also starts empty.
void LoadFromFile(PrefsState& state) {
    // Set before reading, so a missing or broken file is not tried again on each access.
    state.loaded = true;
    state.dirty = false;
    state.values.clear();
    const std::string path = PlayerPrefs::FilePath();
    state.loadedWithoutFile = path.empty();
    if (path.empty()) return;

    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReportError(state, "PlayerPrefs: cannot read \"" + path + "\"");
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        ReportError(state, "PlayerPrefs: \"" + path + "\" is not valid JSON; starting empty");
        return;
    }
    if (!doc.is_object()) {
        ReportError(state, "PlayerPrefs: \"" + path + "\" does not hold a JSON object; starting empty");
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        // True for signed and unsigned numbers alike, and each needs its own range check:
        // 3000000000 parses as unsigned, exceeds 2147483647 and is skipped instead of wrapping to
        // a negative int.
        if (value.is_number_integer()) {
            // Integers outside the int range cannot have been written by this store.
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                  : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                        value.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (fits) state.values[key] = static_cast<int>(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            state.values[key] = static_cast<float>(value.get<double>());
        } else if (value.is_string()) {
            state.values[key] = value.get<std::string>();
        }
        // Any other kind of value is not a preference; it is skipped.
    }
}

// Gate for every access that needs the values; State() alone does not trigger a load.
PrefsState& Loaded() {
    PrefsState& state = State();
    if (!state.loaded) {
        LoadFromFile(state);
    } else if (state.loadedWithoutFile && !PlayerPrefs::FilePath().empty()) {
        // Used before the host set the persistent-data path: read the file now,
        // keeping what was set meanwhile, so that the next save does not drop
        // every preference stored on disk.
        auto early = std::move(state.values);
        // LoadFromFile clears both the values and the dirty flag, so both are set aside first.
        const bool earlyDirty = state.dirty;
        LoadFromFile(state);
        // Early values win over the file: with a=1, b=2 on disk and b=5 set early, the result is
        // a=1, b=5.
        for (auto& [key, value] : early) state.values[key] = std::move(value);
        state.dirty = earlyDirty;
    }
    return state;
}

// The stored type must match exactly, with no conversion: after SetInt("x", 3), GetFloat("x",
// 1.0f) returns 1.0f.
template <class T>
T Get(const std::string& key, const T& def) {
    const PrefsState& state = Loaded();
    const auto it = state.values.find(key);
    if (it == state.values.end()) return def;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return def;
}

// Replaces any earlier value under the key, even one of another type, and marks the state dirty
// even if nothing differs.
void Set(const std::string& key, PrefValue value) {
    PrefsState& state = Loaded();
    state.values[key] = std::move(value);
    state.dirty = true;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int def) { return Get<int>(key, def); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Get<std::string>(key, def);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& state = Loaded();
    // Deleting an absent key changes nothing, so it causes no file write.
    if (state.values.erase(key) != 0) state.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    PrefsState& state = Loaded();
    state.values.clear();
    state.dirty = true;
}

void PlayerPrefs::Save() { TrySave(nullptr); }

bool PlayerPrefs::TrySave(std::string* error) {
    PrefsState& state = Loaded();
    // Leaves the dirty flag set, so a later save tries again. The message is copied into the state
    // first and only then moved to the caller.
    const auto fail = [&](std::string message) {
        ReportError(state, message);
        if (error) *error = std::move(message);
        return false;
    };
    // With nothing to write, an earlier last error is left in place.
    if (!state.dirty) return true;
    const std::string path = FilePath();
    if (path.empty()) return fail("PlayerPrefs: the persistent data path is not set; nothing saved");

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : state.values) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, float>) {
                    // JSON has no NaN or infinity; such a value cannot be kept.
                    if (std::isfinite(v)) doc[key] = static_cast<double>(v);
                } else {
                    doc[key] = v;
                }
            },
            value);
    }
    // Bytes that are not UTF-8 become U+FFFD rather than aborting the save.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    const std::filesystem::path target(path);
    // The error code is not checked here; if the directory is missing, opening the temporary file
    // below fails and reports it.
    std::filesystem::create_directories(target.parent_path(), ec);
    // Written beside the target and then renamed over it, so a failed write leaves the previous
    // file untouched.
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("PlayerPrefs: cannot write \"" + temp.string() + "\"");
        out << text;
        // Pushes buffered bytes out now, so that a write error shows in the check below; the
        // enclosing block then closes the stream before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return fail("PlayerPrefs: cannot write \"" + temp.string() + "\"");
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // Built before the cleanup, because remove overwrites ec.
        std::string message = "PlayerPrefs: cannot replace \"" + path + "\": " + ec.message();
        std::filesystem::remove(temp, ec);
        return fail(std::move(message));
    }
    state.dirty = false;
    state.lastError.clear();
    return true;
}

const std::string& PlayerPrefs::LastError() { return State().lastError; }

std::string PlayerPrefs::FilePath() {
    const std::string& dir = Application::persistentDataPath();
    if (dir.empty()) return {};
    if (dir.back() == '/') return dir + FileName;
    return dir + "/" + FileName;
}

// Drops unsaved changes and the last error; the next access reads the file again.
void PlayerPrefs::ReloadForTests() { State() = PrefsState{}; }

}  // namespace engine
