/*
 * Trims a scene for the lowest graphic level once, then drives the weather tint, fog and one light
 * for as long as the component lives. Start records the scene's own look before weather overwrites
 * it and subscribes to announcements. OnNewEvent either settles the new look at once or stores the
 * present one as the start of a blend, which Update then carries towards the scene manager's
 * targets. A negative m_fCurChangingTime means that no blend runs. The shader globals, render
 * settings and light are scene-wide state, so other writers to them compete with this component.
 */
#include "scene/OVSceneObjectOptimize.h"

#include <algorithm>

#include "core/OVEventManager.h"
#include "engine/assets/Shader.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVSceneColorManager.h"
#include "scene/OVSceneManager.h"

namespace {
// The call returns void, so the comma expression supplies the true that initialises this constant.
// It exists to run the registration during static initialisation.
const bool s_registered = (OVSceneObjectOptimize::RegisterComponentType(), true);

using Ref = engine::ObjectPathRef<engine::Transform> OVSceneObjectOptimize::*;

bool IsNone(EWeatherType t) { return t == EWeatherType::None; }
}  // namespace

// The graphic level is read here once: raising or lowering it later neither restores nor prunes
// objects.
void OVSceneObjectOptimize::Awake() {
    if (OVSceneManager::Instance().SceneGaphicsLevel != OVSceneManager::ESceneGraphicLevel::Level_Low) return;
    for (engine::Transform* parent : {EffectParent.Get(*this), SkinnedMeshParent.Get(*this)}) {
        if (!parent) continue;
        for (int i = 0; i < parent->childCount(); ++i)
            if (engine::GameObject* child = parent->GetChild(i)->GetGameObject()) child->SetActive(false);
    }
    Prune(WaterParent.Get(*this), WaterMatLow);
    Prune(WaterFallParent.Get(*this), WaterFallMatLow);
}

// Hands out the shared material instead of a per-renderer copy. In the fallback branch the shader
// is changed on the material itself, so other renderers using that material change with it.
void OVSceneObjectOptimize::Prune(engine::Transform* parent, const std::shared_ptr<engine::Material>& low) const {
    if (!parent) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* child = parent->GetChild(i)->GetGameObject();
        engine::MeshRenderer* mesh = child ? child->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
        if (!mesh) continue;
        if (low) {
            mesh->SetSharedMaterial(low);
        } else if (std::shared_ptr<engine::Material> shared = mesh->sharedMaterial()) {
            // Before the shader bundle fills the slot there is no diffuse shader to give.
            if (const auto& diffuse = OVAssetsManager::Instance().ShaderDiffuse) shared->SetShader(diffuse);
        }
    }
}

// White keeps the recorded and blended colours defined without a light; code that writes the
// colour tests Light() again.
engine::Color OVSceneObjectOptimize::LightColor() const {
    const engine::Light* light = Light();
    return light ? light->color : engine::Color::White();
}

void OVSceneObjectOptimize::SetGlobals(const engine::Color& c) const {
    engine::Shader::SetGlobalFloat(WeatherColorR, c.r);
    engine::Shader::SetGlobalFloat(WeatherColorG, c.g);
    engine::Shader::SetGlobalFloat(WeatherColorB, c.b);
}

// Leaves m_fCurChangingTime alone, so a caller that may interrupt a blend has to stop it first, as
// OnNewEvent does.
void OVSceneObjectOptimize::ApplyWeather() {
    const OVSceneManager& scenes = OVSceneManager::Instance();
    m_curSceneColor = m_oldSceneColor = scenes.WeatherSceneColor;
    m_oldFogColor = scenes.WeatherFogColor;
    m_oldPlayerLightColor = LightColor();
    SetGlobals(scenes.WeatherSceneColor);
    engine::RenderSettings::SetFogColor(scenes.WeatherFogColor);
    engine::RenderSettings::SetFogStartDistance(scenes.WeatherFogStartDist);
    engine::RenderSettings::SetFogEndDistance(scenes.WeatherFogEndDist);
    if (engine::Light* light = Light()) light->color = scenes.PlayerLightColor;
}

void OVSceneObjectOptimize::Start() {
    if (!m_Listening) {
        // The delegate is kept in a member because Unsubscribe needs it for the removal. It
        // captures this, so it must be gone from the event before the component is.
        m_Listener = engine::Delegate<void(const EventData&)>([this](const EventData& e) { OnNewEvent(e); });
        OVEventManager::Instance().onEvent += m_Listener;
        m_Listening = true;
    }
    // These reads must come before ApplyWeather, which overwrites the same settings. Otherwise a
    // later immediate change to None would bring back weather values instead of the scene's own.
    m_origFogColor = engine::RenderSettings::fogColor();
    m_origFogStart = engine::RenderSettings::fogStartDistance();
    m_origFogEnd = engine::RenderSettings::fogEndDistance();
    m_origPlayerLightColor = LightColor();
    if (IsNone(OVSceneManager::Instance().CurWeatherType())) {
        m_curSceneColor = m_oldSceneColor = engine::Color::White();
        m_oldFogColor = m_origFogColor;
        m_oldPlayerLightColor = m_origPlayerLightColor;
        SetGlobals(engine::Color::White());
        return;
    }
    ApplyWeather();
}

void OVSceneObjectOptimize::OnNewEvent(const EventData& data) {
    if (data.gameEventType != GameEventType::WeatherChange) return;
    const OVSceneManager& scenes = OVSceneManager::Instance();
    const float duration = scenes.WeatherChangeDuration();
    const bool none = IsNone(scenes.CurWeatherType());
    m_fColorChangingDuration = duration;
    // An immediate change parks the clock at -1, which also drops a blend still running from an
    // earlier announcement.
    m_fCurChangingTime = !none && duration > 0 ? 0.0f : -1.0f;
    if (duration > 0) {
        // The blend starts from what is shown now, so an announcement arriving halfway through
        // another blend continues without a jump. The scene colour comes from m_curSceneColor
        // because the globals are not read back.
        m_oldSceneColor = m_curSceneColor;
        m_oldFogColor = engine::RenderSettings::fogColor();
        m_oldPlayerLightColor = LightColor();
        engine::RenderSettings::SetFogStartDistance(scenes.WeatherFogStartDist);
        engine::RenderSettings::SetFogEndDistance(scenes.WeatherFogEndDist);
        return;
    }
    if (!none) {
        ApplyWeather();
        return;
    }
    // Current and old colour are set together, so the next blend starts from white.
    m_curSceneColor = m_oldSceneColor = engine::Color::White();
    m_oldFogColor = m_origFogColor;
    m_oldPlayerLightColor = m_origPlayerLightColor;
    SetGlobals(engine::Color::White());
    engine::RenderSettings::SetFogColor(m_origFogColor);
    engine::RenderSettings::SetFogStartDistance(m_origFogStart);
    engine::RenderSettings::SetFogEndDistance(m_origFogEnd);
    if (engine::Light* light = Light()) light->color = m_origPlayerLightColor;
}

void OVSceneObjectOptimize::Update() {
    // The test runs before the clock advances, so the frame that passes the end still executes.
    // With a duration of 3.2, a clock at 3.1 and a step of 0.2 give 3.3, t is capped at 1 and the
    // targets are met exactly; the next frame returns here.
    if (m_fCurChangingTime < 0 || m_fCurChangingTime > m_fColorChangingDuration) return;
    m_fCurChangingTime += engine::Time::deltaTime();
    const float t = std::min(1.0f, m_fCurChangingTime / m_fColorChangingDuration);
    // Targets are read anew each frame, so a change to them during a blend shows without a
    // restart.
    const OVSceneManager& scenes = OVSceneManager::Instance();
    m_curSceneColor = LerpSceneColor(m_oldSceneColor, scenes.WeatherSceneColor, t);
    SetGlobals(m_curSceneColor);
    if (engine::Light* light = Light())
        light->color = LerpSceneColor(m_oldPlayerLightColor, scenes.PlayerLightColor, t);
    engine::RenderSettings::SetFogColor(LerpSceneColor(m_oldFogColor, scenes.WeatherFogColor, t));
}

void OVSceneObjectOptimize::OnDestroy() { Unsubscribe(); }

void OVSceneObjectOptimize::Unsubscribe() {
    // Makes a second call harmless and covers a component destroyed before Start subscribed it.
    if (!m_Listening) return;
    OVEventManager::Instance().onEvent -= m_Listener;
    m_Listening = false;
}

void OVSceneObjectOptimize::RegisterComponentType() {
    // Builds the reader and writer for one Transform reference. Both capture by value because the
    // table keeps them after this helper returns; a key absent from the bundle leaves the member
    // untouched.
    auto path = [](std::string name, Ref member) {
        return std::pair{
            [name, member](OVSceneObjectOptimize& c, const nlohmann::json& f, const engine::ComponentContext&) {
                if (const nlohmann::json* v = engine::fieldjson::Get(f, name)) (c.*member).FromJson(*v);
            },
            [name, member](const OVSceneObjectOptimize& c, nlohmann::json& j) { j[name] = (c.*member).ToJson(c); }};
    };
    engine::fieldjson::FieldTable<OVSceneObjectOptimize> table;
    table.Enabled();
    // The first entry spells out its type so that the list's element type can be deduced; the bare
    // braces after it convert to that type.
    for (auto [name, member] : {std::pair<const char*, Ref>{"WaterParent", &OVSceneObjectOptimize::WaterParent},
                                {"WaterFallParent", &OVSceneObjectOptimize::WaterFallParent},
                                {"EffectParent", &OVSceneObjectOptimize::EffectParent},
                                {"SkinnedMeshParent", &OVSceneObjectOptimize::SkinnedMeshParent}}) {
        auto [read, write] = path(name, member);
        table.Custom(read, write);
    }
    table.AssetRefMember("WaterMatLow", &OVSceneObjectOptimize::WaterMatLow)
        .AssetRefMember("WaterFallMatLow", &OVSceneObjectOptimize::WaterFallMatLow)
        .Custom(
            [](OVSceneObjectOptimize& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // PlayerLight refers to a Light, which the Transform member pointer type of the
                // helper above cannot express, so it gets its own pair.
                if (const nlohmann::json* v = engine::fieldjson::Get(f, "PlayerLight")) c.PlayerLight.FromJson(*v);
            },
            [](const OVSceneObjectOptimize& c, nlohmann::json& j) { j["PlayerLight"] = c.PlayerLight.ToJson(c); })
        .Register("OVSceneObjectOptimize");
}
