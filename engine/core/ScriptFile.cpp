#include "engine/core/ScriptFile.h"

#include <fstream>
#include <sstream>

namespace engine::scriptfile {

using nlohmann::json;

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

bool CheckKeys(const json& object, const std::set<std::string>& allowed, const std::string& where,
               std::string& error) {
    for (const auto& item : object.items()) {
        if (!allowed.count(item.key())) {
            error = where + ": unknown key " + Quoted(item.key());
            return false;
        }
    }
    return true;
}

std::string Reason(const json::exception& e) {
    // The library's message carries a "[json.exception...] " prefix; keep the readable part.
    std::string what = e.what();
    const auto close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos) what = what.substr(close + 2);
    return what;
}

std::optional<json> ParseObject(const std::string& text, std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // Not only parse errors: a number beyond a double ("1e999") is the library's out_of_range.
        error = "invalid JSON: " + Reason(e);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the script must be a JSON object";
        return std::nullopt;
    }
    return doc;
}

bool LoadFile(const std::string& path, const std::string& kind,
              const std::function<bool(const std::string& text, std::string* error)>& load, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + kind + " \"" + path + "\"";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string message;
    bool loaded = false;
    try {
        loaded = load(buffer.str(), &message);
    } catch (const json::exception& e) {
        // A reader that walked into a value of the wrong kind refuses the file like any fault.
        message = Reason(e);
    }
    if (!loaded) {
        if (error) *error = path + ": " + message;
        return false;
    }
    return true;
}

}  // namespace engine::scriptfile
