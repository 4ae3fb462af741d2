/*
 * Turns a serialised reference into a live asset, and a live asset into such a reference. Resolve
 * tries the instance id first and then the name, and the first source that has a match ends the
 * search.
 */
#include "engine/assets/ComponentContext.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/JsonChecks.h"

namespace engine {

std::shared_ptr<Asset> ComponentContext::Resolve(const nlohmann::json& value) const {
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object()) {
        auto id = value.find("$id");
        // An id that does not fit an int, or that finds no asset, is not an error: the name under
        // "$ref" is tried next.
        if (id != value.end())
            if (auto n = jsonchecks::Integer<int>(*id))
                if (auto a = AssetStore::FindById(*n)) return a;
        auto ref = value.find("$ref");
        if (ref == value.end() || !ref->is_string()) return nullptr;
        name = ref->get<std::string>();
    } else {
        return nullptr;
    }
    if (name.empty()) return nullptr;
    if (m_Resolver)
        if (auto a = m_Resolver(name)) return a;
    for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles())
        if (auto a = bundle->FindLoadedAsset(name)) return a;
    return AssetStore::FindByName(name);
}

nlohmann::json ComponentContext::RefOf(const std::shared_ptr<Asset>& asset) {
    // A missing or destroyed asset becomes JSON null, which Resolve in turn answers with a null
    // pointer, as it is neither text nor object.
    if (!asset || !asset->IsAlive()) return nullptr;
    return {{"$ref", asset->GetName()}, {"$id", asset->GetInstanceID()}};
}

}  // namespace engine
