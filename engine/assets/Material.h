#pragma once
// A material: a shader (by name, and the shader object when one is loaded), and named float,
// colour, vector and texture properties. A getter answers the value set on the material, else
// the shader's declared default, else zero (no texture). Textures carry a scale and an offset
// per property ("_MainTex" is the main texture); passes can be switched off by name.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture.h"
#include "engine/render/Vector2.h"

namespace engine {

class RenderTexture;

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
    std::map<std::string, Vector2, std::less<>> textureScales;
    std::map<std::string, Vector2, std::less<>> textureOffsets;
    std::set<std::string, std::less<>> disabledPasses;

    // The "_MainTex" texture, or null.
    std::shared_ptr<Texture> mainTexture() const;
    // With a shader object: whether the shader declares the property. Without one (only its
    // name is known), whether the material sets it.
    bool HasProperty(std::string_view name) const;

    float GetFloat(std::string_view name) const;
    Vector4 GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetFloat(std::string_view name, float v) { floats.insert_or_assign(std::string(name), v); }
    void SetColor(std::string_view name, const Vector4& v) { colors.insert_or_assign(std::string(name), v); }
    void SetVector(std::string_view name, const Vector4& v) { vectors.insert_or_assign(std::string(name), v); }
    // Integer properties are kept as floats, as shaders read them (the dump shows them there).
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
    // Swaps the shader (its object and name); every value set on the material stays.
    void SetShader(std::shared_ptr<Shader> s) {
        shaderName = s ? s->GetName() : std::string();
        shader = std::move(s);
    }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        textures.insert_or_assign(std::string(name), std::move(t));
    }

    // Render textures bound to texture properties (the live view of a camera, say); binding one
    // drops an ordinary texture of that property.
    std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> renderTextures;
    void SetTexture(std::string_view name, std::shared_ptr<RenderTexture> t) {
        textures.erase(std::string(name));
        renderTextures.insert_or_assign(std::string(name), std::move(t));
    }

    // (1, 1) and (0, 0) until set.
    Vector2 GetTextureScale(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureScale(std::string_view name, const Vector2& v) { textureScales.insert_or_assign(std::string(name), v); }
    void SetTextureOffset(std::string_view name, const Vector2& v) {
        textureOffsets.insert_or_assign(std::string(name), v);
    }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureScale(const Vector2& v) { SetTextureScale("_MainTex", v); }
    void SetMainTextureOffset(const Vector2& v) { SetTextureOffset("_MainTex", v); }

    // The queue the material draws in: its own when set (0 or more), else its shader's, else the
    // opaque geometry queue (bundles: "renderQueue"; -1 is "from the shader").
    int renderQueue() const;
    void SetRenderQueue(int queue) { m_RenderQueue = queue < 0 ? -1 : queue; }

    // Passes are on unless switched off by name.
    void SetShaderPassEnabled(std::string_view pass, bool enabled);
    bool GetShaderPassEnabled(std::string_view pass) const { return !disabledPasses.contains(pass); }

protected:
    std::shared_ptr<Asset> CloneAsset() const override;

private:
    int m_RenderQueue = -1;
    const ShaderProperty* Declared(std::string_view name) const { return shader ? shader->FindProperty(name) : nullptr; }
};

}  // namespace engine
