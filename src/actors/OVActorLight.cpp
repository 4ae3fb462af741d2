// The light actor's script handle, its channel check, its screen position and the operations it
// keeps only so that scripts can drive light and full actors alike: recorded rim flashes and material
// overrides (no material is touched), hugs without clips, voxel objects held up through the floor.

#include "actors/OVActorLight.h"

#include "engine/render/Camera.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

std::intptr_t OVActorLight::GetLuaIntPtr() {
    if (m_luaHandle == 0) {
        // The registry or the pool owns the actor; the handle is freed by its destructor, so it
        // never names a gone actor.
        std::shared_ptr<OVActorLight> self(std::shared_ptr<void>(), this);
        m_luaHandle = OVLuaHandleTable::Instance().Add(self);
    }
    return m_luaHandle;
}

void OVActorLight::ReleaseLuaHandle() {
    if (m_luaHandle != 0) OVLuaHandleTable::Instance().Remove(m_luaHandle);
    m_luaHandle = 0;
}

void OVActorLight::CheckChannel() {
    const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    const OVVoxelFloorMap::Objects* objects = floor ? floor->objects() : nullptr;
    if (!objects) return;
    const std::optional<std::int32_t> channel = objects->GetChannelDesignID(m_Pos.x, m_Pos.z);
    if (!channel) return;
    // A design id the floor has no record of counts as open.
    const auto state = floor->m_channelStates.find(*channel);
    if (state == floor->m_channelStates.end() || state->second) return;
    const std::int32_t function = objects->GetChannelFunction(m_Pos.x, m_Pos.z);
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVVoxelManager.onChannelClosed", Id, function);
}

bool OVActorLight::RaiseObject(std::int32_t id) {
    if (!OVSceneManager::Instance().IsFloorLoaded()) return false;
    const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    if (!floor || !floor->RaiseObject(id)) return false;
    RaisedObject = id;
    return true;
}

bool OVActorLight::PutDownObject(float x, float z) {
    if (RaisedObject == 0 || !OVSceneManager::Instance().IsFloorLoaded()) return false;
    const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
    if (!floor || !floor->PutDownObject(RaisedObject, x, z)) return false;
    RaisedObject = 0;
    return true;
}

void OVActorLight::StopHug() {
    HuggingActorID = HuggedByActorID = 0;
    RefreshLayer();
}

void OVActorLight::SetFlashRimColor(const Vector4& color, float power, float intensity, float shadowCoef,
                                    float duration, float startTime, bool flashing) {
    m_FlashRimColor = color;
    m_FlashRimColorPower = power;
    m_FlashRimColorIntensity = intensity;
    m_FlashRimColorShadowCoef = shadowCoef;
    m_FlashRimColorDuration = duration;
    m_FlashRimColorStartTime = startTime;
    m_FlashingRimColor = flashing;
}

void OVActorLight::SetMaterialColor(const std::string& name, const Vector4& color) {
    if (!name.empty()) m_MaterialColor[name] = color;
}

void OVActorLight::SetMaterialFloat(const std::string& name, float value) {
    if (!name.empty()) m_MaterialFloat[name] = value;
}

void OVActorLight::SetMaterialVector(const std::string& name, const Vector4& value) {
    if (!name.empty()) m_MaterialVector[name] = value;
}

void OVActorLight::ClearMaterialProperty() {
    m_MaterialColor.clear();
    m_MaterialFloat.clear();
    m_MaterialVector.clear();
}

bool OVActorLight::GetMaterialColor(const std::string& name, Vector4& color) const {
    const auto it = m_MaterialColor.find(name);
    color = it == m_MaterialColor.end() ? BlackColor : it->second;
    return it != m_MaterialColor.end();
}

bool OVActorLight::GetMaterialFloat(const std::string& name, float& value) const {
    const auto it = m_MaterialFloat.find(name);
    value = it == m_MaterialFloat.end() ? 0.0f : it->second;
    return it != m_MaterialFloat.end();
}

bool OVActorLight::GetMaterialVector(const std::string& name, Vector4& value) const {
    const auto it = m_MaterialVector.find(name);
    value = it == m_MaterialVector.end() ? Vector4{} : it->second;
    return it != m_MaterialVector.end();
}

engine::Vector3 OVActorLight::GetModelScreenPos() const {
    engine::Camera* camera = OVWorld::Camera().mainCamera();
    return camera ? camera->WorldToScreenPoint(m_Pos) : engine::Vector3{};
}
