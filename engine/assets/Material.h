#pragma once
// A material: a shader (by name, and the shader object when one is loaded), and named float,
// colour, vector and texture properties.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture.h"

namespace engine {

class Material final : public Asset {
public:
    using Vector4 = std::array<float, 4>;

    explicit Material(std::string name = {}) : Asset(std::move(name)) {}

    std::string shaderName;
    std::shared_ptr<Shader> shader;  // null when no shader of that name was at hand
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vector4, std::less<>> colors;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;

    // The "_MainTex" texture, or null.
    std::shared_ptr<Texture> mainTexture() const;
    bool HasProperty(std::string_view name) const;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

}  // namespace engine
