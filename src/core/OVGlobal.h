#pragma once
// Small helpers many subsystems share: 2D cross product, colour texts, layers of whole
// hierarchies (effects keep theirs), float comparison, angle normalisation, number lists from
// texts, and the actor-shader test. Everything is static.
//
// Vectors and colours are glm values until the engine's math layer has its own types: a colour
// is (r, g, b, a) in 0..1.

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class OVGlobal {
public:
    using Color = glm::vec4;

    // lhs.x * rhs.y - lhs.y * rhs.x.
    static float CrossVector2(const glm::vec2& lhs, const glm::vec2& rhs);

    // "RRGGBBAA" or "0xRRGGBBAA" (hexadecimal, either case; anything after the eighth digit is
    // ignored). A text too short for its form is white; a pair that is not hexadecimal is an
    // error to the caller, answered as nullopt.
    static std::optional<Color> ConvertRGBAToColor(std::string_view color);

    // True for the layers an effect may be shown on outside the effect layer: UI, UI model,
    // hidden and effect light.
    static bool IsEffectUsedLayer(std::int32_t layer);

    // Sets the layer of root and of everything below it. Unless the layer is one of UI, UI model,
    // effect, hidden or effect light, an effect object (tag "Effect", or one the effect manager
    // reports as belonging to an effect) and its whole subtree go to the effect layer instead
    // (the effect-light layer when the effect object is already on it). A null root does nothing.
    static void SetToLayer(engine::GameObject* root, std::int32_t layer);

    // Asks whether a transform belongs to a live effect. Wired to the effect manager's
    // IsTransformBelongEffect when it offers one; a hook set here takes precedence.
    using EffectBelongCheck = std::function<bool(engine::Transform*)>;
    static void SetEffectBelongCheck(EffectBelongCheck check);

    // True only when a - b lies strictly between minus and plus the smallest positive float, so
    // in practice only for equal values.
    static bool IsEqual(float a, float b);

    // The remainder of angle / 360, plus 360 when negative.
    static float GetNormalizedAngle(float angle);

    // Splits the text at every character of separator (at white space when separator is empty,
    // as the class library's Split does) and reads each part as a signed 32-bit decimal number;
    // a part that does not read becomes 0 and logs "GetNumberFromString convert Error! {0} with
    // spearator {1}". Null, empty, "null" and "NULL" give nullopt.
    static std::optional<std::vector<std::int32_t>> GetNumberFromString(const std::string* str,
                                                                        std::string_view separator);
    static std::optional<std::vector<std::int32_t>> GetNumberFromString(std::string_view str,
                                                                        std::string_view separator);

    // True for an absent text, "", "null" and "NULL".
    static bool IsNullOrEmpty(const std::string* str);
    static bool IsNullOrEmpty(std::string_view str);

    // False for an absent shader; true when its name is exactly one of the two actor dye shaders.
    template <class Shader>
    static bool IsActorShader(const Shader* shader) {
        return shader != nullptr && IsActorShaderName(shader->GetName());
    }
    static bool IsActorShaderName(std::string_view shaderName);
};
