#pragma once
// Shader dependency bundles, named by "gameconfig/restoshader.map". The asset loader also holds
// one reference for a resource while that resource's own bundle loads.
// The bundles' bookkeeping is the dependency-bundle manager's; this kind keeps its own
// map file, limits and log texts, and the names its callers use.

#include <string>
#include <string_view>
#include <vector>

#include "resources/OVDependBundleManager.h"

class OVShaderManager : public OVDependBundleManager {
public:
    static constexpr int CacheCount = 10;
    static constexpr float CacheTime = 60.0f;
    static constexpr const char* MapShaderFile = "gameconfig/restoshader.map";
    using OVShaderRef = OVDependRef;

    static OVShaderManager& Instance();

    bool LoadMapShader() { return LoadMap(); }
    void IncShaderRef(const std::string& resName) { IncRef(resName); }
    void LoadShaderByRes(const std::string& resName) { IncRef(resName); }
    void RemoveShaderByRes(const std::string& resName) { RemoveByRes(resName); }
    void DecShaderRef(const engine::Object* obj) { DecRef(obj); }
    bool IsShaderReady(const std::string& resName) { return IsReady(resName); }
    bool IsShaderLoadFailed(const std::string& resName) { return IsLoadFailed(resName); }
    void _LoadShader(const std::string& name) { LoadBundle(name); }
    void _RemoveShader(const std::string& name) { RemoveBundle(name); }
    bool _IsShaderLoaded(const std::string& name) { return IsBundleLoaded(name); }
    bool _IsShaderLoadFailed(const std::string& name) { return IsBundleLoadFailed(name); }
    // Logs every known shader bundle with its count, time and flags.
    void DumpRefShaders();

private:
    OVShaderManager();
};
