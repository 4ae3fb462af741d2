#pragma once
// The level's pruning at low graphic levels and its weather look, put into a scene by its
// designers.
//
// At creation, only while the scene manager's graphic level is Level_Low: the direct children of
// EffectParent and SkinnedMeshParent are deactivated, and each direct child of WaterParent
// (WaterFallParent) has its first mesh renderer (inactive ones included) given WaterMatLow
// (WaterFallMatLow), or without one the diffuse shader on its shared material.
//
// On its first frame it listens for WeatherChange on the deferred event queue, records the
// scene's own fog (colour, start, end) and PlayerLight's colour (white without a light), and
// applies the scene manager's weather at once (the weather None leaves fog and light as they
// are and writes 1, 1, 1 to "_WeatherColorR/G/B"). Each later announcement blends the weather
// colour globals, the fog colour and the light's colour over the change's duration (the fog
// distances move at once), or applies the weather (or, for None, the scene's own values) at
// once when the duration is not positive. The listener is removed when the component goes.

#include <memory>

#include "core/EventHandler.h"
#include "engine/assets/Material.h"
#include "engine/core/Delegate.h"
#include "engine/render/Color.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"

class OVSceneObjectOptimize final : public engine::Behaviour {
public:
    static constexpr const char* WeatherColorR = "_WeatherColorR";
    static constexpr const char* WeatherColorG = "_WeatherColorG";
    static constexpr const char* WeatherColorB = "_WeatherColorB";

    // Set in the scene (each optional).
    engine::ObjectPathRef<engine::Transform> WaterParent;
    engine::ObjectPathRef<engine::Transform> WaterFallParent;
    engine::ObjectPathRef<engine::Transform> EffectParent;
    engine::ObjectPathRef<engine::Transform> SkinnedMeshParent;
    std::shared_ptr<engine::Material> WaterMatLow;
    std::shared_ptr<engine::Material> WaterFallMatLow;
    engine::ObjectPathRef<engine::Light> PlayerLight;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnNewEvent(const EventData& data);

    const engine::Color& CurSceneColor() const { return m_curSceneColor; }
    bool IsChanging() const { return m_fCurChangingTime >= 0 && m_fCurChangingTime <= m_fColorChangingDuration; }
    bool IsListening() const { return m_Listening; }

    static void RegisterComponentType();

private:
    void Prune(engine::Transform* parent, const std::shared_ptr<engine::Material>& low) const;
    engine::Light* Light() const { return PlayerLight.Get(*this); }
    engine::Color LightColor() const;
    void SetGlobals(const engine::Color& c) const;
    // The weather at once: colours, globals, fog and light.
    void ApplyWeather();
    void Unsubscribe();

    engine::Color m_curSceneColor = engine::Color::White();
    engine::Color m_oldSceneColor = engine::Color::White();
    engine::Color m_oldFogColor = engine::Color::White();
    engine::Color m_oldPlayerLightColor = engine::Color::White();
    float m_fColorChangingDuration = 3.2f;
    float m_fCurChangingTime = -1;
    engine::Color m_origFogColor = engine::Color::White();
    float m_origFogStart = 0;
    float m_origFogEnd = 0;
    engine::Color m_origPlayerLightColor = engine::Color::White();

    engine::Delegate<void(const EventData&)> m_Listener;
    bool m_Listening = false;
};
