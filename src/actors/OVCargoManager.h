#pragma once
// Carried objects: models an actor holds at its carry bone. Put down, one lies on the ground at
// the local player's x and z for its release delay and is then removed in the first step after.
// Ids count from 1. The main loop runs the step near the end of every frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/AssetTypes.h"

class OVCargo {
public:
    enum class State : std::int32_t { Carrying = 0, OnTheGround = 1 };

    OVCargo(const std::string& model, engine::Transform* parent, float releaseDelay);
    ~OVCargo();
    OVCargo(const OVCargo&) = delete;
    OVCargo& operator=(const OVCargo&) = delete;

    // Off the parent and onto the terrain at the local player's x and z.
    void PutDown();
    // Detaches a pending load and destroys the model.
    void Release();
    bool Expired(float now) const { return m_CurState == State::OnTheGround && now - m_CountDown >= m_ReleaseDelay; }
    State CurState() const { return m_CurState; }
    engine::GameObject* ModelObj() const { return m_ModelObj.Get(); }
    // Where it was put down (its model, when it comes later, lies there).
    engine::Vector3 GroundPos() const { return m_GroundPos; }
    // The model's arrival (the load's callback).
    void OnLoadModel(const AssetObject& obj, const std::string& name, AssetType assetType);

private:
    void Place();

    State m_CurState = State::Carrying;
    std::uint32_t m_LoadTaskID = 0;
    engine::Ref<engine::GameObject> m_ModelObj;
    engine::Ref<engine::Transform> m_Parent;
    float m_ReleaseDelay = 0;
    float m_CountDown = 0;
    engine::Vector3 m_GroundPos;
    LoadAction m_OnLoad;
};

class OVCargoManager {
public:
    static OVCargoManager& Instance();
    // Releases and removes every carried object whose delay on the ground has run out.
    void Update();

    std::int32_t Create(const std::string& model, engine::Transform* parent, float releaseDelay);
    void TryPutDown(std::int32_t id);
    void Release(std::int32_t id);
    void Release();
    OVCargo* Find(std::int32_t id) const;
    int Count() const { return static_cast<int>(m_Cargos.size()); }

private:
    std::map<std::int32_t, std::unique_ptr<OVCargo>> m_Cargos;
    std::int32_t m_IdCounter = 0;
};
