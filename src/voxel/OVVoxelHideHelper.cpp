/*
 * Ties the component's JSON form to its type name: reading leaves HideNodes as it was when the key
 * is absent, while writing puts the key even for an empty list.
 */
#include "voxel/OVVoxelHideHelper.h"

#include "engine/ui/FieldJson.h"

void RegisterVoxelHideHelperType() {
    using engine::ObjectPathRef;
    using engine::fieldjson::FieldTable;
    FieldTable<OVVoxelHideHelper>()
        .Enabled()
        .Custom(
            [](OVVoxelHideHelper& c, const nlohmann::json& f, const engine::ComponentContext&) {
                if (auto it = f.find("HideNodes"); it != f.end())
                    c.HideNodes = ObjectPathRef<engine::Transform>::FromJsonList(*it);
            },
            [](const OVVoxelHideHelper& c, nlohmann::json& j) {
                j["HideNodes"] = ObjectPathRef<engine::Transform>::ToJsonList(c.HideNodes, c);
            })
        .Register("OVVoxelHideHelper");
}
