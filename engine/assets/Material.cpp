#include "engine/assets/Material.h"

namespace engine {

std::shared_ptr<Texture> Material::mainTexture() const {
    auto it = textures.find("_MainTex");
    return it == textures.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view name) const {
    return floats.contains(name) || colors.contains(name) || vectors.contains(name) || textures.contains(name);
}

std::shared_ptr<Asset> Material::CloneAsset() const {
    auto copy = std::make_shared<Material>(GetName());
    copy->shaderName = shaderName;
    copy->shader = shader;
    copy->floats = floats;
    copy->colors = colors;
    copy->vectors = vectors;
    copy->textures = textures;
    return copy;
}

}  // namespace engine
