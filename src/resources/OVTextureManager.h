#pragma once
// Texture dependency bundles, named by "gameconfig/restotex.map".
// The bundles' bookkeeping is the dependency-bundle manager's; this kind keeps its own
// map file, limits and log texts, and the names its callers use.

#include <string>
#include <string_view>
#include <vector>

#include "resources/OVDependBundleManager.h"

class OVTextureManager : public OVDependBundleManager {
public:
    static constexpr int CacheCount = 20;
    static constexpr float CacheTime = 5.0f;
    static constexpr const char* MapTextureFile = "gameconfig/restotex.map";
    using OVTextureRef = OVDependRef;

    static OVTextureManager& Instance();

    bool LoadMapTexture() { return LoadMap(); }
    void IncTextureRef(const std::string& resName) { IncRef(resName); }
    void LoadTextureByRes(const std::string& resName) { IncRef(resName); }
    void RemoveTextureByRes(const std::string& resName) { RemoveByRes(resName); }
    void DecTextureRef(const engine::Object* obj) { DecRef(obj); }
    bool IsTextureReady(const std::string& resName) { return IsReady(resName); }
    bool IsTextureLoadFailed(const std::string& resName) { return IsLoadFailed(resName); }
    void _LoadTexture(const std::string& name) { LoadBundle(name); }
    void _RemoveTexture(const std::string& name) { RemoveBundle(name); }
    bool _IsTextureLoaded(const std::string& name) { return IsBundleLoaded(name); }
    bool _IsTextureLoadFailed(const std::string& name) { return IsBundleLoadFailed(name); }

private:
    OVTextureManager();
};
