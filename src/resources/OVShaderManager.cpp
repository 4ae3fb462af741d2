/*
 * Gives the dependency-bundle manager its shader limits, map file and log texts, and builds the
 * single instance on first use. The dump only reads the base's records.
 */
#include "resources/OVShaderManager.h"

#include "core/OVLogManager.h"

OVShaderManager::OVShaderManager()
    : OVDependBundleManager({CacheCount, CacheTime, MapShaderFile, "LoadMapShader error line: ", "_LoadShaderAsync Load File: {0}"}) {}

OVShaderManager& OVShaderManager::Instance() {
    static OVShaderManager s_instance;
    return s_instance;
}

void OVShaderManager::DumpRefShaders() {
    OVLogManager& log = OVLogManager::Instance();
    log.LogInfo("Dump current reference shaders !");
    for (auto& [name, rec] : Refs()) {
        // Res can be null, and the line then shows "null" as the bundle.
        const std::string bundle = rec.Res ? rec.Res->GetName() : std::string("null");
        log.LogInfo("Shader: {0}, Bundle: {1}, Count: {2}, LastRefTime: {3}, IsLoaded: {4}, IsRealRefed: {5}, IsLoadFailed: {6}",
                    name, bundle, rec.Count, rec.LastRefTime, rec.IsLoaded, rec.IsRealRefed, rec.IsLoadFailed);
    }
}
