#pragma once
// What a component's field reader gets besides its fields: the resolution of references to other
// assets. A reference field is written {"$ref": "name"} (a plain text counts as a name too); a
// copy made by Instantiate writes {"$ref": "name", "$id": instanceId}, which finds the very asset
// the original held. Names are looked up in the bundle the tree came from, then among the assets
// of every loaded bundle, then among all live assets.

#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {

class ComponentContext {
public:
    using Resolver = std::function<std::shared_ptr<Asset>(std::string_view name)>;

    ComponentContext() = default;
    explicit ComponentContext(Resolver resolver) : m_Resolver(std::move(resolver)) {}

    // Null when the value names nothing live.
    std::shared_ptr<Asset> Resolve(const nlohmann::json& value) const;
    template <class T>
    std::shared_ptr<T> Resolve(const nlohmann::json& value) const {
        return std::dynamic_pointer_cast<T>(Resolve(value));
    }

    // The reference field for an asset; null for none.
    static nlohmann::json RefOf(const std::shared_ptr<Asset>& asset);

private:
    Resolver m_Resolver;
};

}  // namespace engine
