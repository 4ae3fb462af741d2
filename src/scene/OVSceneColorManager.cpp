/*
 * Keeps weak lists of the materials of the loaded scene and of registered object sets, and writes
 * one shared colour to them. SetMaterialColor reaches both kinds of list and records the colour,
 * so that AddCollection can bring a later set into line. A fade consists of a start colour, a
 * target colour and a duration that doubles as its running flag; it advances only when Update is
 * called.
 */
#include "scene/OVSceneColorManager.h"

#include <algorithm>
#include <cmath>

#include "core/OVGlobal.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/FieldJson.h"

namespace {
const bool s_registered = (OVSceneColorConfig::RegisterComponentType(), true);

engine::Material::Vector4 V4(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// Appends without clearing, so one list can collect several roots; a null root or a renderer
// without a material adds nothing.
void Gather(const engine::GameObject* root, bool includeInactive,
            std::vector<std::weak_ptr<engine::Material>>& out) {
    if (!root) return;
    for (engine::Renderer* r : root->GetComponentsInChildren<engine::Renderer>(includeInactive))
        if (std::shared_ptr<engine::Material> m = r->material()) out.push_back(m);
}
}  // namespace

engine::Color LerpSceneColor(const engine::Color& a, const engine::Color& b, float t) {
    // With 1 and 0.2 in a channel, t = 0.25 gives 1 + (0.2 - 1) * 0.25 = 0.8; t = 3 counts as 1.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

OVSceneColorManager& OVSceneColorManager::Instance() {
    static OVSceneColorManager s_instance;
    return s_instance;
}

void OVSceneColorManager::OnSceneLoaded() {
    m_SceneMaterials.clear();
    m_oldColor = engine::Color::White();
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root || !root->IsAlive()) continue;
        Gather(root, false, m_SceneMaterials);
        if (const auto* config = root->GetComponentInChildren<OVSceneColorConfig>(false))
            m_oldColor = config->DefaultColor;
    }
    // Set after the loop, so the one chosen colour reaches the materials of all roots, and the
    // registered collections too.
    SetMaterialColor(m_oldColor);
}

void OVSceneColorManager::Apply(const MaterialList& list, const engine::Material::Vector4& c) {
    for (const auto& weak : list)
        if (std::shared_ptr<engine::Material> m = weak.lock()) m->SetColor(EnvColorName, c);
}

void OVSceneColorManager::SetMaterialColor(const engine::Color& c) {
    m_curColor = c;
    const engine::Material::Vector4 v = V4(c);
    Apply(m_SceneMaterials, v);
    for (const auto& [id, list] : m_CollectionMaterials) Apply(list, v);
}

void OVSceneColorManager::ChangeColor(const engine::Color& c, float duration) {
    // The negated comparison also turns away NaN, which fails every ordering test.
    if (!(duration >= 0) || !std::isfinite(duration)) return;
    if (OVGlobal::IsEqual(duration, 0)) {
        SetMaterialColor(c);
        // A fade still running is not stopped here; with both its ends equal to c, its remaining
        // steps keep writing c.
        m_oldColor = m_newColor = c;
        return;
    }
    m_newColor = c;
    m_changeTime = 0;
    m_changeDuration = duration;
}

void OVSceneColorManager::Update() {
    if (!(m_changeDuration > 0)) return;
    m_changeTime += engine::Time::deltaTime();
    // Half a second into a fade of 2 seconds, the blend factor is 0.25.
    if (m_changeTime < m_changeDuration) {
        SetMaterialColor(LerpSceneColor(m_oldColor, m_newColor, std::min(1.0f, m_changeTime / m_changeDuration)));
        return;
    }
    m_changeDuration = m_changeTime = 0;
    m_oldColor = m_newColor;
    SetMaterialColor(m_newColor);
}

void OVSceneColorManager::AddCollection(std::uint32_t id, const engine::GameObject* obj,
                                        const engine::GameObject* mountObj) {
    if (!obj && !mountObj) return;
    MaterialList list;
    Gather(obj, true, list);
    Gather(mountObj, true, list);
    Apply(list, V4(m_curColor));
    // Replaces the whole list of this id; with both objects null the early return leaves the
    // earlier list in place.
    m_CollectionMaterials[id] = std::move(list);
}

void OVSceneColorManager::Reset() {
    m_SceneMaterials.clear();
    m_CollectionMaterials.clear();
}

void OVSceneColorConfig::ApplyColor() { OVSceneColorManager::Instance().ChangeColor(DefaultColor, 0); }

void OVSceneColorConfig::GenerateAllColorMaterial() { OVSceneColorManager::Instance().OnSceneLoaded(); }

void OVSceneColorConfig::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVSceneColorConfig>()
        .Enabled()
        .Member("DefaultColor", &OVSceneColorConfig::DefaultColor)
        .Register("OVSceneColorConfig");
}
