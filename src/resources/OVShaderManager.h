#pragma once
// Shader dependency bundles, the twin of the texture bundles (OVTextureManager). The asset loader
// also holds one reference for a resource while that resource's own bundle loads.
//
// Shader dependency bundles. "gameconfig/restoshader.map" names, for each resource, the shader
// bundles it needs; the manager loads those bundles on demand, counts references to each, and
// unloads one some time after its last reference went away. The asset loader waits for a
// resource's bundles before loading it; the object-name registry takes and drops one reference
// per live instance.
//
// The first request of a bundle only loads it; only later requests count. A bundle that failed
// stays known as failed (every resource mapped to it then fails) until the release check
// removes it. The release check runs at most once per CheckCD of game time, only while at least
// CacheCount bundles are known, and unloads bundles referenced once and idle (count 0, no
// reference or readiness test) for more than CacheTime. Map names compare exactly as written.
// Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Object;
}

class OVShaderManager {
public:
    static constexpr int CacheCount = 10;
    static constexpr float CacheTime = 60.0f;
    static constexpr float CheckCD = 1.0f;
    static constexpr const char* MapShaderFile = "gameconfig/restoshader.map";

    struct OVShaderRef {
        engine::Ref<engine::AssetBundle> ShaderRes;
        std::uint32_t Count = 0;
        float LastRefTime = 0;
        bool IsLoaded = false;
        bool IsRealRefed = false;
        bool IsLoadFailed = false;
        std::uint64_t LoadId = 0;  // the load that fills this record
    };

    static OVShaderManager& Instance();

    // Empties and reads the map; a missing file leaves it empty (no resource has dependencies).
    bool LoadMapShader();
    // Parses map text (lines "resource:bundle;bundle"); what LoadMapShader does with the file.
    void ParseMap(std::string_view text);

    void IncShaderRef(const std::string& resName);
    void LoadShaderByRes(const std::string& resName);
    void RemoveShaderByRes(const std::string& resName);
    // RemoveShaderByRes of the object's registered resource name.
    void DecShaderRef(const engine::Object* obj);
    bool IsShaderReady(const std::string& resName);
    bool IsShaderLoadFailed(const std::string& resName);

    void _LoadShader(const std::string& name);
    void _RemoveShader(const std::string& name);
    bool _IsShaderLoaded(const std::string& name);
    bool _IsShaderLoadFailed(const std::string& name);

    void Update();
    // Logs every known shader bundle with its count, time and flags.
    void DumpRefShaders();
    // Unloads (with their objects) and forgets every bundle whose count is 0, whatever its idle time.
    void Release();

    // For tests and diagnostics.
    const std::vector<std::string>* GetMapped(const std::string& resName) const;
    const OVShaderRef* GetRef(const std::string& name) const;
    std::size_t KnownCount() const { return m_RefShaders.size(); }

private:
    OVShaderManager() = default;
    engine::Routine _LoadShaderAsync(std::string name, std::uint64_t loadId);
    static float Now();

    std::map<std::string, std::vector<std::string>, std::less<>> m_mapShaders;
    std::map<std::string, OVShaderRef, std::less<>> m_RefShaders;
    std::vector<std::string> m_RemoveShader;
    float m_LastCheckTime = 0;
    std::uint64_t m_LoadCounter = 0;
};
