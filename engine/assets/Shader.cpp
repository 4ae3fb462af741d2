#include "engine/assets/Shader.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetStore.h"

namespace engine {

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (auto& a : AssetStore::All())
        if (a->GetName() == name)
            if (auto s = std::dynamic_pointer_cast<Shader>(a)) return s;
    return nullptr;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const ShaderProperty& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

bool Shader::HasPass(std::string_view name) const {
    return std::find(passes.begin(), passes.end(), name) != passes.end();
}

namespace {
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

const std::map<std::string, float, std::less<>>& Shader::GlobalFloats() { return Globals(); }

namespace {
std::map<std::string, std::array<float, 4>, std::less<>>& GlobalVectorMap() {
    static std::map<std::string, std::array<float, 4>, std::less<>> s_vectors;
    return s_vectors;
}
}  // namespace

void Shader::SetGlobalVector(std::string_view name, const std::array<float, 4>& value) {
    if (name.empty() || !std::all_of(value.begin(), value.end(), [](float v) { return std::isfinite(v); })) return;
    GlobalVectorMap().insert_or_assign(std::string(name), value);
}

std::array<float, 4> Shader::GetGlobalVector(std::string_view name) {
    const auto it = GlobalVectorMap().find(name);
    return it == GlobalVectorMap().end() ? std::array<float, 4>{0, 0, 0, 0} : it->second;
}

const std::map<std::string, std::array<float, 4>, std::less<>>& Shader::GlobalVectors() { return GlobalVectorMap(); }

void Shader::ClearGlobals() {
    Globals().clear();
    GlobalVectorMap().clear();
}

namespace {
constexpr const char* kTypeNames[] = {"Color", "Vector", "Float", "Range", "Texture"};
}

bool Shader::ParsePropertyType(std::string_view text, ShaderPropertyType& out) {
    for (int i = 0; i < 5; ++i) {
        if (text == kTypeNames[i]) {
            out = static_cast<ShaderPropertyType>(i);
            return true;
        }
    }
    return false;
}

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
