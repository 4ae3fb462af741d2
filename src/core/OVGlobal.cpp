/*
 * Colour texts, layers, angles and number lists are handled here without stored state, apart from
 * one effect hook that SetEffectBelongCheck replaces and the layer walk consults. SetToLayer
 * recurses through a hierarchy and uses the two file-local predicates to decide whether an object
 * is diverted to an effect layer. GetNumberFromString cuts its text with a small UTF-8 decoder, so
 * separators match as whole characters and not as bytes. Unusable input is answered in the result:
 * white, nullopt or a 0 in the list.
 */
#include "core/OVGlobal.h"

#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

#include "core/OVDefine.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/NumberParse.h"

namespace {

// A function-local static is built on first use, so a hook can be set even while other static
// objects are still being initialised.
OVGlobal::EffectBelongCheck& EffectBelongHook() {
    static OVGlobal::EffectBelongCheck s_hook;
    return s_hook;
}

// The tag is tested first. A hook that is set has the final word: when it answers false, the
// effect manager is not asked.
bool BelongsToEffect(engine::GameObject* go) {
    if (go->CompareTag(OVDefine::TagEffect)) return true;
    if (const auto& hook = EffectBelongHook()) return hook(go->GetTransform());
    return OVEffectManager::Instance().IsTransformBelongEffect(go->GetTransform());
}

// Unlike IsEffectUsedLayer this includes LayerEffect itself, which ends the effect test once
// SetToLayer has diverted a subtree.
bool KeepsEffectsOnLayer(std::int32_t layer) {
    return layer == OVDefine::LayerUI || layer == OVDefine::LayerUIModel || layer == OVDefine::LayerEffect ||
           layer == OVDefine::LayerHidden || layer == OVDefine::LayerEffectLight;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One code point of UTF-8 text starting at pos; the length of its sequence goes to len. A byte that
// does not start a well-formed sequence stands for itself (length 1), as a value past the last code
// point so that it matches only the same stray byte.
char32_t NextCodePoint(std::string_view text, std::size_t pos, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    len = 1;
    if (b0 < 0x80) return b0;
    // The lead byte gives the length: 0xC3 means 2, 0xE4 means 3. A continuation byte (0x80 to
    // 0xBF) gives 0, and a sequence cut off by the end of the text is also treated as a stray
    // byte.
    std::size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (need == 0 || pos + need > text.size()) return 0x110000u + b0;
    // The shift leaves only the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and (3
    // << 6) | 0x29 gives 0xE9.
    char32_t cp = b0 & (0x7F >> need);
    for (std::size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0x110000u + b0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Set only after each continuation byte has passed, so the failure returns leave len at 1 and
    // the scan resumes at the very next byte.
    len = need;
    return cp;
}

// White space as the class library's Split counts it when no separator is given.
bool IsClassLibraryWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The parts are views into text and must not outlive it. Empty parts are kept, so n separators
// give n + 1 parts: "1,,2" becomes "1", "" and "2".
std::vector<std::string_view> SplitAtAny(std::string_view text, std::string_view separator) {
    std::vector<char32_t> seps;
    for (std::size_t i = 0, len = 0; i < separator.size(); i += len) seps.push_back(NextCodePoint(separator, i, len));
    auto isSeparator = [&seps](char32_t c) {
        if (seps.empty()) return IsClassLibraryWhiteSpace(c);
        for (char32_t s : seps)
            if (s == c) return true;
        return false;
    };
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
        if (isSeparator(NextCodePoint(text, i, len))) {
            parts.push_back(text.substr(start, i - start));
            start = i + len;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

float OVGlobal::CrossVector2(const glm::vec2& lhs, const glm::vec2& rhs) { return lhs.x * rhs.y - lhs.y * rhs.x; }

std::optional<OVGlobal::Color> OVGlobal::ConvertRGBAToColor(std::string_view color) {
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (color.size() < 8) return white;
    std::size_t start = 0;
    if (color.starts_with("0x")) {
        // The prefix takes two of the characters counted above: "0xFF8000" passes the first length
        // test but holds only six digits, so it is white.
        if (color.size() < 10) return white;
        start = 2;
    }
    float channel[4];
    for (int i = 0; i < 4; ++i) {
        const int hi = HexDigit(color[start + 2 * i]);
        const int lo = HexDigit(color[start + 2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(channel[0], channel[1], channel[2], channel[3]);
}

bool OVGlobal::IsEffectUsedLayer(std::int32_t layer) {
    return layer == OVDefine::LayerUI || layer == OVDefine::LayerUIModel || layer == OVDefine::LayerHidden ||
           layer == OVDefine::LayerEffectLight;
}

void OVGlobal::SetToLayer(engine::GameObject* root, std::int32_t layer) {
    if (root == nullptr || !root->IsAlive()) return;
    // Overwriting layer before the recursion is what carries the whole subtree along. It is this
    // call's own copy, so siblings of an effect object still get the layer the caller asked for.
    if (!KeepsEffectsOnLayer(layer) && BelongsToEffect(root)) {
        layer = root->GetLayer() == OVDefine::LayerEffectLight ? OVDefine::LayerEffectLight : OVDefine::LayerEffect;
    }
    root->SetLayer(layer);
    engine::Transform* trans = root->GetTransform();
    // By index, re-reading the count: a check that touches the hierarchy must not leave a dangling
    // iterator behind.
    for (int i = 0; i < trans->childCount(); ++i) {
        if (engine::Transform* child = trans->GetChild(i)) SetToLayer(child->GetGameObject(), layer);
    }
}

void OVGlobal::SetEffectBelongCheck(EffectBelongCheck check) { EffectBelongHook() = std::move(check); }

bool OVGlobal::IsEqual(float a, float b) {
    // Infinity minus itself is NaN, so two equal infinities answer false, as does any NaN operand.
    const float epsilon = std::numeric_limits<float>::denorm_min();
    const float d = a - b;
    return d > -epsilon && d < epsilon;
}

float OVGlobal::GetNormalizedAngle(float angle) {
    // fmod keeps the sign of the angle: 725 gives 5, while -90 stays -90 and becomes 270 below. A
    // tiny negative remainder such as -1e-9 rounds to 360 itself in the addition.
    float r = std::fmod(angle, OVDefine::CycleAngle);
    if (r < 0.0f) r += OVDefine::CycleAngle;
    return r;
}

std::optional<std::vector<std::int32_t>> OVGlobal::GetNumberFromString(const std::string* str,
                                                                       std::string_view separator) {
    if (str == nullptr) return std::nullopt;
    return GetNumberFromString(std::string_view(*str), separator);
}

std::optional<std::vector<std::int32_t>> OVGlobal::GetNumberFromString(std::string_view str,
                                                                       std::string_view separator) {
    if (IsNullOrEmpty(str)) return std::nullopt;
    std::vector<std::int32_t> out;
    for (std::string_view part : SplitAtAny(str, separator)) {
        std::int32_t value = 0;
        if (!engine::NumberParse::TryParseInt32(part, value)) {
            // Makes the entry 0 whatever a failed parse left in value. The entry is still pushed,
            // so positions match the text: "1,x,3" gives 1, 0, 3.
            value = 0;
            OVLogManager::Instance().LogError("GetNumberFromString convert Error! {0} with spearator {1}",
                                              std::string(str), std::string(separator));
        }
        out.push_back(value);
    }
    return out;
}

bool OVGlobal::IsNullOrEmpty(const std::string* str) { return str == nullptr || IsNullOrEmpty(std::string_view(*str)); }

// The match is exact, so "Null" counts as ordinary text.
bool OVGlobal::IsNullOrEmpty(std::string_view str) { return str.empty() || str == "null" || str == "NULL"; }

bool OVGlobal::IsActorShaderName(std::string_view shaderName) {
    return shaderName == OVDefine::ActorShaderName || shaderName == OVDefine::ActorRoleShaderName;
}
