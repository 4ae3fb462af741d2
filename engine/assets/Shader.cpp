/*
 * Answers lookups of shaders, their declared properties and passes, and keeps the global shader
 * values. The globals live in three separate maps for floats, colours and vectors, shared by the
 * whole program and not tied to any Shader object. Setters filter out bad input before storing, so
 * the getters and the map views only ever see named, finite values. ClearGlobals empties all three
 * maps together.
 */
#include "engine/assets/Shader.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetStore.h"

namespace engine {

// An asset of another kind with the same name does not end the search: the cast fails and the loop
// moves on.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (auto& a : AssetStore::All())
        if (a->GetName() == name)
            if (auto s = std::dynamic_pointer_cast<Shader>(a)) return s;
    return nullptr;
}

// The pointer leads into the properties vector, so changing that vector can invalidate it. With
// duplicate names the first one wins.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const ShaderProperty& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

bool Shader::HasPass(std::string_view name) const {
    return std::find(passes.begin(), passes.end(), name) != passes.end();
}

namespace {
// Created on first use. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, float, std::less<>>& Globals() {
    static std::map<std::string, float, std::less<>> s_globals;
    return s_globals;
}
}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) {
    if (name.empty() || !std::isfinite(value)) return;
    Globals().insert_or_assign(std::string(name), value);
}

float Shader::GetGlobalFloat(std::string_view name) {
    const auto it = Globals().find(name);
    return it == Globals().end() ? 0.0f : it->second;
}

// Gives the live map, not a copy: later sets and ClearGlobals show through the reference.
const std::map<std::string, float, std::less<>>& Shader::GlobalFloats() { return Globals(); }

namespace {
using Vector4Map = std::map<std::string, Shader::Vector4, std::less<>>;
Vector4Map& GlobalColorMap() {
    static Vector4Map s_colors;
    return s_colors;
}
Vector4Map& GlobalVectorMap() {
    static Vector4Map s_vectors;
    return s_vectors;
}
// One bad channel refuses the whole value: after {1, NaN, 0, 1} the name keeps what it held
// before.
void SetIn(Vector4Map& map, std::string_view name, const Shader::Vector4& value) {
    if (name.empty()) return;
    for (float c : value)
        if (!std::isfinite(c)) return;
    map.insert_or_assign(std::string(name), value);
}
Shader::Vector4 GetIn(const Vector4Map& map, std::string_view name) {
    const auto it = map.find(name);
    return it == map.end() ? Shader::Vector4{0, 0, 0, 0} : it->second;
}
}  // namespace

void Shader::SetGlobalColor(std::string_view name, const Vector4& value) { SetIn(GlobalColorMap(), name, value); }
Shader::Vector4 Shader::GetGlobalColor(std::string_view name) { return GetIn(GlobalColorMap(), name); }
const std::map<std::string, Shader::Vector4, std::less<>>& Shader::GlobalColors() { return GlobalColorMap(); }
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) { SetIn(GlobalVectorMap(), name, value); }
Shader::Vector4 Shader::GetGlobalVector(std::string_view name) { return GetIn(GlobalVectorMap(), name); }
const std::map<std::string, Shader::Vector4, std::less<>>& Shader::GlobalVectors() { return GlobalVectorMap(); }

void Shader::ClearGlobals() {
    Globals().clear();
    GlobalColorMap().clear();
    GlobalVectorMap().clear();
}

namespace {
// Indexed by the value of ShaderPropertyType, so the order must follow the enum ("Range" at index
// 3 is Range = 3). A new type also needs the bound of 5 raised in both functions below.
constexpr const char* kTypeNames[] = {"Color", "Vector", "Float", "Range", "Texture"};
}

// The match is exact, including case; out is left unchanged when nothing matches.
bool Shader::ParsePropertyType(std::string_view text, ShaderPropertyType& out) {
    for (int i = 0; i < 5; ++i) {
        if (text == kTypeNames[i]) {
            out = static_cast<ShaderPropertyType>(i);
            return true;
        }
    }
    return false;
}

// A value outside the enum's range is named "Float", so the result is never null.
const char* Shader::PropertyTypeName(ShaderPropertyType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < 5 ? kTypeNames[i] : "Float";
}

std::shared_ptr<Asset> Shader::CloneAsset() const {
    auto copy = std::make_shared<Shader>(GetName());
    copy->properties = properties;
    copy->passes = passes;
    copy->renderQueue = renderQueue;
    return copy;
}

}  // namespace engine
