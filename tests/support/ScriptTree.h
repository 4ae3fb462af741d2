#pragma once
// A temporary game tree for the Lua host: engine paths under a fresh folder, a
// platform bridge whose runtime platform the test chooses, the file log installed
// so that log lines can be read back, and helpers to write scripts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"

namespace ovtest {

// The folders of an installed client in a fresh tree: the engine's data path "bin/data" (so the
// data root is the tree itself), "streamingassets", "persistent" and "gameconfig/lua".
void LayOutClientFolders(const TempDir& dir);

struct ScriptBridgeConfig {
    ScriptBridgeConfig(PlatformHelper::RuntimePlatform r = PlatformHelper::RuntimePlatform::WindowsEditor, int id = 0,
                       std::optional<bool> a = std::nullopt)
        : runtime(r), platformId(id), arch64(a) {}
    PlatformHelper::RuntimePlatform runtime;
    int platformId;
    // What the bridge says of the processor; unset: 64-bit except on the iPhone.
    std::optional<bool> arch64;
};

class ScriptTree {
public:
    explicit ScriptTree(PlatformHelper::RuntimePlatform runtime = PlatformHelper::RuntimePlatform::WindowsEditor,
                        int platformId = 0, std::optional<bool> arch64 = std::nullopt);
    ~ScriptTree();

    // Writes a file under the packaged game data ("gameconfig/lua/x.lua").
    void Write(const std::string& relative, const std::string& content) const { dir.WriteFile(relative, content); }
    // Writes gameconfig/lua/<name> (a start script "ovgameclient.lua", a module "a/b.lua").
    void WriteScript(const std::string& name, const std::string& content) const {
        Write("gameconfig/lua/" + name, content);
    }
    // Switches script encryption in gameconfig/language.cfg and rereads it.
    void SetEncryption(bool on) const;

    // Log lines as "LEVEL: message", oldest first.
    std::vector<std::string> LogLines() const;
    // The log lines that contain the text.
    std::vector<std::string> LogLinesWith(const std::string& text) const;

    // Init and Start of the host (throws what they throw).
    static void StartHost();
    // Runs Lua source on the host's state and returns the value of the global `name` as text
    // ("nil" when absent); raises nothing.
    static std::string Global(const std::string& name);
    static void Run(const std::string& source);
    // Runs the chunk under pcall; a Lua error fails the calling test with the chunk.
    static void RunChecked(const std::string& source);
    // The value of a Lua expression as tostring gives it (run through RunChecked).
    static std::string Eval(const std::string& expression);
    // Lua source defining pack(...) -> "n:v1,v2,..." with every value as tostring gives it.
    static constexpr const char* PackFunction = R"(
function pack(...)
    local n = select('#', ...)
    local t = {}
    for i = 1, n do t[i] = tostring((select(i, ...))) end
    return n .. ':' .. table.concat(t, ',')
end
)";

    std::string Root() const { return dir.Path(); }

    ScriptBridgeConfig config;
    TempDir dir;
};

}  // namespace ovtest
