#pragma once
// Texture dependency bundles. "gameconfig/restotex.map" names, for each resource, the texture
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

class OVTextureManager {
public:
    static constexpr int CacheCount = 20;
    static constexpr float CacheTime = 5.0f;
    static constexpr float CheckCD = 1.0f;
    static constexpr const char* MapTextureFile = "gameconfig/restotex.map";

    struct OVTextureRef {
        engine::Ref<engine::AssetBundle> TextureRes;
        std::uint32_t Count = 0;
        float LastRefTime = 0;
        bool IsLoaded = false;
        bool IsRealRefed = false;
        bool IsLoadFailed = false;
        std::uint64_t LoadId = 0;  // the load that fills this record
    };

    static OVTextureManager& Instance();

    // Empties and reads the map; a missing file leaves it empty (no resource has dependencies).
    bool LoadMapTexture();
    // Parses map text (lines "resource:bundle;bundle"); what LoadMapTexture does with the file.
    void ParseMap(std::string_view text);

    void IncTextureRef(const std::string& resName);
    void LoadTextureByRes(const std::string& resName);
    void RemoveTextureByRes(const std::string& resName);
    // RemoveTextureByRes of the object's registered resource name.
    void DecTextureRef(const engine::Object* obj);
    bool IsTextureReady(const std::string& resName);
    bool IsTextureLoadFailed(const std::string& resName);

    void _LoadTexture(const std::string& name);
    void _RemoveTexture(const std::string& name);
    bool _IsTextureLoaded(const std::string& name);
    bool _IsTextureLoadFailed(const std::string& name);

    void Update();
    // Unloads (with their objects) and forgets every bundle whose count is 0, whatever its idle time.
    void Release();

    // For tests and diagnostics.
    const std::vector<std::string>* GetMapped(const std::string& resName) const;
    const OVTextureRef* GetRef(const std::string& name) const;
    std::size_t KnownCount() const { return m_RefTextures.size(); }

private:
    OVTextureManager() = default;
    engine::Routine _LoadTextureAsync(std::string name, std::uint64_t loadId);
    static float Now();

    std::map<std::string, std::vector<std::string>, std::less<>> m_mapTextures;
    std::map<std::string, OVTextureRef, std::less<>> m_RefTextures;
    std::vector<std::string> m_RemoveTexture;
    float m_LastCheckTime = 0;
    std::uint64_t m_LoadCounter = 0;
};
