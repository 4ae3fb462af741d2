/*
 * Carries a renderer's light-map index and scale-offset across serialisation: the field table
 * reads and writes them for bundles, LoadSettings copies them to the renderer on the same object,
 * and SaveSettings copies them back.
 */
#include "scene/OVRendererLightmapSettings.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

namespace {
// Registers the type during static initialisation, without a call from elsewhere.
const bool s_registered = (OVRendererLightmapSettings::RegisterComponentType(), true);
}  // namespace

void OVRendererLightmapSettings::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVRendererLightmapSettings>()
        .Enabled()
        .Member("lightmapIndex", &OVRendererLightmapSettings::lightmapIndex)
        .Custom(
            [](OVRendererLightmapSettings& c, const nlohmann::json& f, const engine::ComponentContext&) {
                auto* v = engine::fieldjson::Get(f, "lightmapScaleOffset");
                // Anything but four numbers leaves the current scale-offset whole; three numbers,
                // for example, change nothing.
                if (!v || !v->is_array() || v->size() != 4) return;
                for (auto& e : *v)
                    if (!e.is_number()) return;
                for (std::size_t i = 0; i < 4; ++i) c.lightmapScaleOffset[i] = (*v)[i].get<float>();
            },
            [](const OVRendererLightmapSettings& c, nlohmann::json& j) {
                const auto& o = c.lightmapScaleOffset;
                j["lightmapScaleOffset"] = {o[0], o[1], o[2], o[3]};
            })
        .Register("OVRendererLightmapSettings");
}

// Overwrites the renderer's slot; without a renderer nothing happens.
void OVRendererLightmapSettings::LoadSettings() {
    if (auto* r = GetComponent<engine::Renderer>()) {
        r->lightmapIndex = lightmapIndex;
        r->lightmapScaleOffset = lightmapScaleOffset;
    }
}

// The reverse copy; without a renderer the stored values stay.
void OVRendererLightmapSettings::SaveSettings() {
    if (auto* r = GetComponent<engine::Renderer>()) {
        lightmapIndex = r->lightmapIndex;
        lightmapScaleOffset = r->lightmapScaleOffset;
    }
}

// Null and dead objects give false before any component is looked up.
bool OVRendererLightmapSettings::IsLightMapGo(const engine::GameObject* obj) {
    return obj && obj->IsAlive() && obj->GetComponent<engine::Renderer>() != nullptr;
}
