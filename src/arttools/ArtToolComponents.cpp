/*
 * Binds the art tools' type names to tables of their fields, through which JSON is read into a
 * component and written back from it. RegisterArtToolComponentTypes is the entry point and runs
 * the two local functions as well as the classes' own static registrations. Plain fields are bound
 * by member pointer; object references and the list of pack configs go through pairs of lambdas,
 * because writing a reference needs the owning component and the list needs a loop.
 */
#include "arttools/ArtToolComponents.h"

#include "arttools/AnimatorTester.h"
#include "arttools/AutoMergeMesh.h"
#include "arttools/DyeSkinColor.h"
#include "arttools/GameCamera.h"
#include "arttools/LightMapExporter.h"
#include "arttools/ScreenShotCamera.h"
#include "arttools/TPCameraController.h"
#include "arttools/TerrainMeshExporter.h"
#include "engine/ui/FieldJson.h"

void LightMapExporter::RegisterComponentType() {
    engine::fieldjson::FieldTable<LightMapExporter>()
        .Enabled()
        .Member("mode", &LightMapExporter::mode)
        .Register("LightMapExporter");
}

namespace {

void RegisterAnimatorTester() {
    engine::fieldjson::FieldTable<AnimatorTester>()
        .Enabled()
        .Member("playstate", &AnimatorTester::playstate)
        .Custom(
            [](AnimatorTester& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // Data without "animator" leaves the reference as it was, and
                // AnimatorTester::Start then falls back to the object's own animator.
                if (auto* v = engine::fieldjson::Get(f, "animator")) c.animator.FromJson(*v);
            },
            [](const AnimatorTester& c, nlohmann::json& j) { j["animator"] = c.animator.ToJson(c); })
        .Member("bPlay", &AnimatorTester::bPlay)
        .Register("AnimatorTester");
}

// "PackConfigs": [{"PackObject": path, "Scale": 1}, ...].
void RegisterAutoMergeMesh() {
    engine::fieldjson::FieldTable<AutoMergeMesh>()
        .Enabled()
        .Custom(
            [](AutoMergeMesh& c, const nlohmann::json& f, const engine::ComponentContext&) {
                auto* v = engine::fieldjson::Get(f, "PackConfigs");
                // A missing or wrongly shaped list leaves the component's present configs alone.
                if (!v || !v->is_array()) return;
                std::vector<AutoMergeConfig> configs;
                for (const nlohmann::json& e : *v) {
                    // One entry that is no object drops the whole list, not just that entry: the
                    // configs are gathered in a local vector and reach the component only after
                    // the loop.
                    if (!e.is_object()) return;
                    AutoMergeConfig config;
                    if (auto* p = engine::fieldjson::Get(e, "PackObject")) config.PackObject.FromJson(*p);
                    engine::fieldjson::Read(e, "Scale", config.Scale);
                    configs.push_back(std::move(config));
                }
                c.PackConfigs = std::move(configs);
            },
            [](const AutoMergeMesh& c, nlohmann::json& j) {
                // Made an array up front so that no configs are written as [] and not as null.
                nlohmann::json list = nlohmann::json::array();
                for (const AutoMergeConfig& config : c.PackConfigs)
                    list.push_back({{"PackObject", config.PackObject.ToJson(c)}, {"Scale", config.Scale}});
                j["PackConfigs"] = std::move(list);
            })
        .Register("AutoMergeMesh");
}

}  // namespace

void RegisterArtToolComponentTypes() {
    RegisterAnimatorTester();
    RegisterAutoMergeMesh();
    DyeSkinColor::RegisterComponentType();
    DyeSkinColorManager::RegisterComponentType();
    GameCamera::RegisterComponentType();
    LightMapExporter::RegisterComponentType();
    ScreenShotCamera::RegisterComponentType();
    TPCameraController::RegisterComponentType();
    TerrainMeshExporter::RegisterComponentType();
}
