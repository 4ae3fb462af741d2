/*
 * Keeps one table for the whole process, from a name to a prefab template. Register fills or
 * empties an entry, and Find hands out the stored pointer itself, so all callers share one
 * template. RegisterFreeCam builds a shader, a material and a one-node tree in memory, then files
 * the tree through the same Register.
 */
#include "engine/render/BuiltinObjects.h"

#include <map>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"

namespace engine {

namespace {
// The transparent std::less<> lets Find search with a string_view without building a string first.
std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Table() {
    static std::map<std::string, std::shared_ptr<Prefab>, std::less<>> s;
    return s;
}
}  // namespace

void BuiltinObjects::Register(const std::string& name, std::shared_ptr<Prefab> object) {
    if (object)
        Table().insert_or_assign(name, std::move(object));
    else
        Table().erase(name);
}

std::shared_ptr<Prefab> BuiltinObjects::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second;
}

// Names come out sorted, since the map keeps its keys in order.
std::vector<std::string> BuiltinObjects::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

void BuiltinObjects::Clear() { Table().clear(); }

void BuiltinObjects::RegisterFreeCam() {
    auto shader = std::make_shared<Shader>("Custom/FreeCam");
    shader->properties.push_back({"_MainTex", ShaderPropertyType::Texture, {0, 0, 0, 0}, "white"});
    shader->properties.push_back({"_SubTex", ShaderPropertyType::Texture, {0, 0, 0, 0}, "black"});
    shader->properties.push_back({"_SubColor", ShaderPropertyType::Color, {0, 0, 0, 1}, ""});
    shader->properties.push_back({"_UseColor", ShaderPropertyType::Float, {0, 0, 0, 0}, ""});
    shader->properties.push_back({"_Alpha", ShaderPropertyType::Range, {1, 0, 0, 0}, ""});
    shader->passes = {"FORWARD"};
    auto material = std::make_shared<Material>("freecam");
    material->shaderName = shader->GetName();
    material->shader = shader;
    PrefabNode node;
    node.name = "freecam";
    // The reference repeats the name given to the material above, so the two must change together.
    node.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "freecam"}}}}}});
    // The material and shader live as long as the process; copies share the material, so the
    // transition sets its values on the shared one.
    static std::shared_ptr<Material> s_material;
    static std::shared_ptr<Shader> s_shader;
    // A second call replaces both held pointers; Clear empties the table but leaves these alone.
    s_material = material;
    s_shader = shader;
    AssetStore::Add(material);
    AssetStore::Add(shader);
    Register("freecam/freecam", std::make_shared<Prefab>("freecam/freecam", node));
}

}  // namespace engine
