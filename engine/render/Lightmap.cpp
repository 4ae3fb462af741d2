/*
 * Holds the scene's lightmap settings as static state, which Reset returns to its starting values
 * and ToJson describes by texture names, without pixels.
 */
#include "engine/render/Lightmap.h"

namespace engine {

std::vector<LightmapData> LightmapSettings::lightmaps;
LightmapsMode LightmapSettings::lightmapsMode = LightmapsMode::NonDirectional;
std::shared_ptr<LightProbes> LightmapSettings::lightProbes;

void LightmapSettings::Reset() {
    lightmaps.clear();
    lightmapsMode = LightmapsMode::NonDirectional;
    lightProbes.reset();
}

namespace {
// A missing texture becomes JSON null, which keeps it apart from one whose name is empty.
nlohmann::json NameOf(const std::shared_ptr<Texture>& t) {
    return t ? nlohmann::json(t->GetName()) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json LightmapSettings::ToJson() {
    nlohmann::json list = nlohmann::json::array();
    // Entries keep their order, so a position in the output is the lightmap's index.
    for (const LightmapData& d : lightmaps)
        list.push_back({{"color", NameOf(d.lightmapColor)}, {"dir", NameOf(d.lightmapDir)}});
    return {{"lightmaps", std::move(list)},
            {"mode", static_cast<int>(lightmapsMode)},
            {"lightProbes", lightProbes ? nlohmann::json(lightProbes->GetName()) : nlohmann::json(nullptr)}};
}

}  // namespace engine
