#pragma once
// The baked light maps of an object template loaded at run time (the pub): the template's
// renderers get their light-map slots from their OVRendererLightmapSettings, and the light-map
// textures come from the template's own bundle, "actor/" + the template's name +
// "_Lightmap.bundle", loaded in a routine on the entry component. The textures are named
// "Lightmap-" + an index digit + "_comp_" + "light" (colour) or "dir" (directional) and fill
// eight light-map records, which the owner installs (GetLightmapData, mode).
//
// A bundle that cannot be loaded is logged and leaves the component loading until Release.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Lightmap.h"
#include "engine/scene/Component.h"

class OVLightMapExporter : public engine::Behaviour {
public:
    static constexpr int MaxLightMap = 8;
    static constexpr const char* DefaultLightmapNamePrefix = "Lightmap-";
    static constexpr const char* DefaultLightmapNameFormat = "Lightmap-0_comp_";
    static constexpr const char* DefaultLightmapTypeDirName = "dir";
    static constexpr const char* DefaultLightmapTypeLightName = "light";
    static constexpr const char* LightmapBundleSuffix = "_Lightmap.bundle";
    static constexpr const char* LightmapDir = "actor/";
    static constexpr const char* CloneString = "(Clone)";

    engine::LightmapsMode mode = engine::LightmapsMode::NonDirectional;

    // Release, the renderers' slots, then the bundle's load.
    void LoadSettings();
    // Stops the load, drops the records and unloads the bundle with its objects.
    void Release();
    bool IsLoading() const { return m_Loading; }
    std::vector<engine::LightmapData> GetLightmapData() const { return m_listLightMapData; }
    virtual void SaveSettings() {}
    // The bundle's name for the component's object: "(Clone)" left off the object's name.
    std::string BundleName() const;
    // The loaded objects into eight records.
    void OnLightmapLoaded(const std::vector<std::shared_ptr<engine::Asset>>& objects);

    void OnDestroy() override { Release(); }

    static void RegisterComponentType();

private:
    engine::Routine LoadRoutine(std::string name);

    engine::RoutineHandle m_LoadingCoroutine;
    engine::Ref<engine::Behaviour> m_LoadingHost;
    bool m_LoadingOnEngine = false;
    bool m_Loading = false;
    engine::Ref<engine::AssetBundle> m_LightmapBundle;
    std::shared_ptr<engine::AssetBundleCreateRequest> m_BundleRequest;
    std::vector<engine::LightmapData> m_listLightMapData;
};
