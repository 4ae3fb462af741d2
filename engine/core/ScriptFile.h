#pragma once
// Shared reading of the player's JSON script files (the native-side script, the input script):
// one way to open a file, parse it with a readable error and refuse keys a section does not know,
// so every script file reports its faults the same way.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace engine::scriptfile {

// `key` in double quotes, as error texts name keys.
std::string Quoted(const std::string& key);

// False, with "<where>: unknown key \"k\"" in `error`, when `object` holds a key not in `allowed`.
bool CheckKeys(const nlohmann::json& object, const std::set<std::string>& allowed, const std::string& where,
               std::string& error);

// The message of an exception of the JSON library without its "[json.exception...] " prefix.
std::string Reason(const nlohmann::json::exception& e);

// The parsed document when `text` is a JSON object; otherwise nothing, with "invalid JSON: ..."
// (the library's message without its exception prefix, for any exception it raises: a syntax
// error, a number beyond a double) or "the script must be a JSON object".
std::optional<nlohmann::json> ParseObject(const std::string& text, std::string& error);

// Reads `path` whole and hands its text to `load`. A file that cannot be opened gives
// "cannot open <kind> \"<path>\""; a refusal of `load`, or an exception of the JSON library
// raised by it, gives "<path>: <its reason>".
bool LoadFile(const std::string& path, const std::string& kind,
              const std::function<bool(const std::string& text, std::string* error)>& load, std::string* error);

}  // namespace engine::scriptfile
