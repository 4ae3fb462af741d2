#pragma once
// A shader, known by its name ("Custom/Diffuse"); nothing is compiled in a headless engine.

#include "engine/assets/Asset.h"

namespace engine {

class Shader final : public Asset {
public:
    explicit Shader(std::string name = {}) : Asset(std::move(name)) {}

    // The loaded shader of that name (the first found among live assets), or null.
    static std::shared_ptr<Shader> Find(std::string_view name);

protected:
    std::shared_ptr<Asset> CloneAsset() const override { return std::make_shared<Shader>(GetName()); }
};

}  // namespace engine
