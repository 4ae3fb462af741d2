/*
 * Answers what a material's properties, render queue and passes are. Float, colour and vector
 * getters look in the material's own map, then at the default its shader declares, then fall back
 * to zeros. Textures, scales and offsets come from the material alone, with fixed answers when
 * unset.
 */
#include "engine/assets/Material.h"

namespace engine {

std::shared_ptr<Texture> Material::mainTexture() const { return GetTexture("_MainTex"); }

bool Material::HasProperty(std::string_view name) const {
    // With a shader, values set on the material do not count: a float stored under an undeclared
    // name gives false here, though GetFloat still returns it.
    if (shader) return shader->HasProperty(name);
    return floats.contains(name) || colors.contains(name) || vectors.contains(name) || textures.contains(name);
}

float Material::GetFloat(std::string_view name) const {
    if (auto it = floats.find(name); it != floats.end()) return it->second;
    const ShaderProperty* p = Declared(name);
    // A declared default is used only if its type fits; a range counts as a float, with its value
    // in the first element. Asking for a colour property as a float gives 0.
    return p && (p->type == ShaderPropertyType::Float || p->type == ShaderPropertyType::Range) ? p->defaultValue[0] : 0.0f;
}

Material::Vector4 Material::GetColor(std::string_view name) const {
    // Each kind has its own map, so a value stored with SetVector is not found here.
    if (auto it = colors.find(name); it != colors.end()) return it->second;
    const ShaderProperty* p = Declared(name);
    return p && p->type == ShaderPropertyType::Color ? p->defaultValue : Vector4{0, 0, 0, 0};
}

Material::Vector4 Material::GetVector(std::string_view name) const {
    if (auto it = vectors.find(name); it != vectors.end()) return it->second;
    const ShaderProperty* p = Declared(name);
    return p && p->type == ShaderPropertyType::Vector ? p->defaultValue : Vector4{0, 0, 0, 0};
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    // Only ordinary textures are searched; a render texture bound to the property sits in
    // renderTextures and is not seen here.
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

Vector2 Material::GetTextureScale(std::string_view name) const {
    auto it = textureScales.find(name);
    return it == textureScales.end() ? Vector2{1, 1} : it->second;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    auto it = textureOffsets.find(name);
    return it == textureOffsets.end() ? Vector2{0, 0} : it->second;
}

void Material::SetShaderPassEnabled(std::string_view pass, bool enabled) {
    if (enabled) {
        // Only switched-off names are stored, so enabling a pass that was never disabled changes
        // nothing.
        if (auto it = disabledPasses.find(pass); it != disabledPasses.end()) disabledPasses.erase(it);
    } else {
        disabledPasses.insert(std::string(pass));
    }
}

// The maps are copied, so setting a value on one material leaves the other alone, but the shader
// and texture objects they point to are shared.
std::shared_ptr<Asset> Material::CloneAsset() const {
    auto copy = std::make_shared<Material>(GetName());
    copy->shaderName = shaderName;
    copy->shader = shader;
    copy->floats = floats;
    copy->colors = colors;
    copy->vectors = vectors;
    copy->textures = textures;
    copy->textureScales = textureScales;
    copy->textureOffsets = textureOffsets;
    copy->disabledPasses = disabledPasses;
    copy->m_RenderQueue = m_RenderQueue;
    return copy;
}

int Material::renderQueue() const {
    // Zero is a queue of its own, so only a negative value defers to the shader: with -1 and a
    // shader queue of 3000 the answer is 3000.
    if (m_RenderQueue >= 0) return m_RenderQueue;
    return shader ? shader->renderQueue : Shader::DefaultRenderQueue;
}

}  // namespace engine
