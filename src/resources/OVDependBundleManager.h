#pragma once
// Dependency bundles (textures, shaders). A map file names, for each resource, the bundles it
// needs; the manager loads those bundles on demand, counts references to each, and unloads one
// some time after its last reference went away. The asset loader waits for a resource's bundles
// before loading it; the object-name registry takes and drops one reference per live instance.
//
// The first request of a bundle only loads it; only later requests count. A bundle that failed
// stays known as failed (every resource mapped to it then fails) until the release check
// removes it. The release check runs at most once per CheckCD of game time, only while at least
// cacheCount bundles are known, and unloads bundles referenced once and idle (count 0, no
// reference or readiness test) for more than cacheTime. Map names compare exactly as written.
// Main thread only. OVTextureManager and OVShaderManager are the two kinds.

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

class OVDependBundleManager {
public:
    static constexpr float CheckCD = 1.0f;

    // What tells one kind of dependency bundle from the other.
    struct Settings {
        int cacheCount;             // the release check runs only while this many are known
        float cacheTime;            // seconds of game time a bundle stays idle before it goes
        const char* mapFile;        // "gameconfig/restotex.map"
        const char* mapErrorLine;   // prefix of the line logged for a map line without ':'
        const char* loadErrorLine;  // logged with the path when a bundle does not load
    };

    struct OVDependRef {
        engine::Ref<engine::AssetBundle> Res;
        std::uint32_t Count = 0;
        float LastRefTime = 0;
        bool IsLoaded = false;
        bool IsRealRefed = false;
        bool IsLoadFailed = false;
        std::uint64_t LoadId = 0;  // the load that fills this record
    };

    // Empties and reads the map; a missing file leaves it empty (no resource has dependencies).
    bool LoadMap();
    // Parses map text (lines "resource:bundle;bundle"); what LoadMap does with the file.
    void ParseMap(std::string_view text);

    void IncRef(const std::string& resName);
    void RemoveByRes(const std::string& resName);
    // RemoveByRes of the object's registered resource name.
    void DecRef(const engine::Object* obj);
    bool IsReady(const std::string& resName);
    bool IsLoadFailed(const std::string& resName);

    void LoadBundle(const std::string& name);
    void RemoveBundle(const std::string& name);
    bool IsBundleLoaded(const std::string& name);
    bool IsBundleLoadFailed(const std::string& name);

    void Update();
    // Unloads (with their objects) and forgets every bundle whose count is 0, whatever its idle time.
    void Release();

    // For tests and diagnostics.
    const std::vector<std::string>* GetMapped(const std::string& resName) const;
    const OVDependRef* GetRef(const std::string& name) const;
    std::size_t KnownCount() const { return m_Refs.size(); }

protected:
    explicit OVDependBundleManager(const Settings& settings) : m_Settings(settings) {}
    const std::map<std::string, OVDependRef, std::less<>>& Refs() const { return m_Refs; }

private:
    engine::Routine LoadBundleAsync(std::string name, std::uint64_t loadId);
    void UnloadListed();
    static float Now();

    Settings m_Settings;
    std::map<std::string, std::vector<std::string>, std::less<>> m_Map;
    std::map<std::string, OVDependRef, std::less<>> m_Refs;
    std::vector<std::string> m_Remove;
    float m_LastCheckTime = 0;
    std::uint64_t m_LoadCounter = 0;
};
