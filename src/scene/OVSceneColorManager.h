#pragma once
// One weather colour ("_WeatherColor") on every material of the loaded scene, set at once or
// faded over time, and on extra material sets registered by id.
//
// At the end of every scene load (OVSceneManager) `OnSceneLoaded` takes the own material
// instance of each active renderer under every root of the active scene and gives them the
// default colour of the scene's OVSceneColorConfig (white without one; with several, the one
// under the last root in the scene's root order). `ChangeColor` sets a colour at once (duration
// 0) or starts a fade from the colour the last fade or set ended on; the scene manager's frame
// step runs the fade (`Update`), which ends exactly on the target. Materials whose renderers are
// gone are skipped, never kept alive.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

// Linear blend of every channel, t clamped to 0..1.
engine::Color LerpSceneColor(const engine::Color& a, const engine::Color& b, float t);

class OVSceneColorManager {
public:
    static constexpr const char* EnvColorName = "_WeatherColor";

    static OVSceneColorManager& Instance();

    void OnSceneLoaded();
    // The fade's frame step, from OVSceneManager::Update.
    void Update();
    // A negative (or not finite) duration is ignored; 0 sets the colour at once.
    void ChangeColor(const engine::Color& c, float duration);
    void SetMaterialColor(const engine::Color& c);
    // The materials of every renderer under the model and its mount (either may be null; with
    // both null nothing is kept), given the current colour, kept under the id in place of an
    // earlier list of that id.
    void AddCollection(std::uint32_t id, const engine::GameObject* obj, const engine::GameObject* mountObj);
    void RemoveCollection(std::uint32_t id) { m_CollectionMaterials.erase(id); }
    void Reset();

    const engine::Color& CurColor() const { return m_curColor; }
    bool IsFading() const { return m_changeDuration > 0; }
    std::size_t SceneMaterialCount() const { return m_SceneMaterials.size(); }

private:
    using MaterialList = std::vector<std::weak_ptr<engine::Material>>;
    static void Apply(const MaterialList& list, const engine::Material::Vector4& c);

    MaterialList m_SceneMaterials;
    std::map<std::uint32_t, MaterialList> m_CollectionMaterials;
    engine::Color m_oldColor = engine::Color::White();
    engine::Color m_newColor = engine::Color::White();
    engine::Color m_curColor = engine::Color::White();
    float m_changeDuration = 0;
    float m_changeTime = 0;
};

// The scene's default weather colour, taken by OVSceneColorManager at the end of the load.
class OVSceneColorConfig final : public engine::Behaviour {
public:
    engine::Color DefaultColor = engine::Color::White();

    // For the scene's authors: the default colour at once, and the scene's materials taken again.
    void ApplyColor();
    void GenerateAllColorMaterial();

    static void RegisterComponentType();
};
