#pragma once
// A shader, known by its name ("Custom/Diffuse"); nothing is compiled in a headless engine. It
// declares its properties (name, type, default value) and its passes by name, which is what
// materials answer HasProperty and their defaults from.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4 };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    // Colour and vector defaults use all four; float and range the first; zero when not given.
    std::array<float, 4> defaultValue{0, 0, 0, 0};
    // The default texture's name for a texture property ("white", "black", ...; "" for none).
    std::string defaultTexture;
};

class Shader final : public Asset {
public:
    explicit Shader(std::string name = {}) : Asset(std::move(name)) {}

    // The loaded shader of that name (the first found among live assets), or null.
    static std::shared_ptr<Shader> Find(std::string_view name);

    std::vector<ShaderProperty> properties;
    std::vector<std::string> passes;
    // The queue materials of this shader draw in unless they set their own (bundles:
    // "renderQueue"; 2000 is the opaque geometry queue).
    static constexpr int DefaultRenderQueue = 2000;
    int renderQueue = DefaultRenderQueue;

    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }
    // The declared property, or null.
    const ShaderProperty* FindProperty(std::string_view name) const;
    int passCount() const { return static_cast<int>(passes.size()); }
    bool HasPass(std::string_view name) const;

    // Parses "Color", "Vector", "Float", "Range", "Texture"; false for anything else.
    static bool ParsePropertyType(std::string_view text, ShaderPropertyType& out);
    static const char* PropertyTypeName(ShaderPropertyType type);

    // Global float properties: one value per name for every shader that reads it (a material's
    // own value of the name does not change them). A name never set reads 0; non-finite values
    // are refused. Listed by name in `--scene-dump`.
    static void SetGlobalFloat(std::string_view name, float value);
    static float GetGlobalFloat(std::string_view name);
    static const std::map<std::string, float, std::less<>>& GlobalFloats();
    // Global colours and vectors, kept apart from the floats as a shader's property types are
    // (a name set as a colour is no float): four channels, a name never set reads zero,
    // values with a non-finite channel are refused. Also listed in `--scene-dump`.
    using Vector4 = std::array<float, 4>;
    static void SetGlobalColor(std::string_view name, const Vector4& value);
    static Vector4 GetGlobalColor(std::string_view name);
    static const std::map<std::string, Vector4, std::less<>>& GlobalColors();
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view name);
    static const std::map<std::string, Vector4, std::less<>>& GlobalVectors();
    // Forgets the global floats, colours and vectors.
    static void ClearGlobals();

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

}  // namespace engine
