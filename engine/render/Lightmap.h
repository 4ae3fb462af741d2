#pragma once
// Baked light maps as state: the scene-wide list of light-map records (a colour texture and a
// directional texture each), the mode they were baked in and the light probes. Renderers pick a
// record by their lightmapIndex (engine/render/Renderer.h). Nothing is lit.

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"

namespace engine {

struct LightmapData {
    std::shared_ptr<Texture> lightmapColor;
    std::shared_ptr<Texture> lightmapDir;
};

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

// The probes a scene was baked with; only their identity matters here.
class LightProbes final : public Asset {
public:
    explicit LightProbes(std::string name = {}) : Asset(std::move(name)) {}

protected:
    std::shared_ptr<Asset> CloneAsset() const override { return std::make_shared<LightProbes>(GetName()); }
};

class LightmapSettings {
public:
    static std::vector<LightmapData> lightmaps;
    static LightmapsMode lightmapsMode;
    static std::shared_ptr<LightProbes> lightProbes;

    // Back to no light maps, non-directional, no probes (a fresh engine).
    static void Reset();
    // {"lightmaps": [{"color": name|null, "dir": name|null}...], "mode": 0|1, "lightProbes": name|null}
    static nlohmann::json ToJson();
};

}  // namespace engine
