#pragma once
// Voxel nodes on a real engine, timer manager, asset manager (bundles in a temporary tree) and
// event queue: frames run the asset manager's step and the game-logic timers as the main loop
// does, and events posted by the nodes are recorded. VoxelFixture also sends the nodes' effect
// plays to a recording fake; VoxelWorldFixture leaves them to the world's effect service.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/OVEventManager.h"
#include "core/OVTimerManager.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/AssetsFixture.h"
#include "tests/support/FakeEffectPlay.h"
#include "voxel/OVVoxelBase.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelMono.h"

namespace ovtest {

class VoxelTimerDriver : public engine::Behaviour {
public:
    void Update() override {
        OVEventManager::Instance().DoEventUpdate();
        OVTimerManager::Instance().DoUpdate(engine::Time::deltaTime());
    }
};

class VoxelWorldFixture : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        RegisterVoxelComponentTypes();
        OVTimerManager::Instance().Init();
        engine::GameObject::Create("timers")->AddComponent<VoxelTimerDriver>();
        engine::Delegate<void(const EventData&)> listener(
            [this](const EventData& e) { events.push_back(static_cast<int>(e.gameEventType)); });
        OVEventManager::Instance().onEvent += listener;
        m_Listener = listener;
    }
    void TearDown() override {
        OVEventManager::Instance().onEvent -= m_Listener;
        engine::TweenService::Instance().Clear();
        AssetsFixture::TearDown();
    }

    // A scene object with a voxel component of that class, under parent; `fill` writes its record.
    static engine::GameObject* Node(const std::string& name, engine::GameObject* parent, std::int32_t classType,
                                    const std::function<void(OVVoxelDataObject&)>& fill = {}) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        auto* mono = go->AddComponent<OVVoxelMono>();
        mono->serialData->classType = classType;
        if (fill) {
            OVVoxelDataObject view(mono->serialData);
            fill(view);
        }
        return go;
    }
    // A placed object covering cells [x, x + sx) x [y, y + sy).
    static engine::GameObject* Obj(const std::string& name, engine::GameObject* parent, int x, int y, int sx, int sy,
                                   const std::function<void(OVVoxelDataObject&)>& more = {}) {
        return Node(name, parent, OVVoxelDefine::OBJECT, [&](OVVoxelDataObject& d) {
            d.SetWorldX(x);
            d.SetWorldY(y);
            d.SetSizeX(sx);
            d.SetSizeY(sy);
            if (more) more(d);
        });
    }
    template <class T = OVVoxelBase>
    static std::shared_ptr<T> Wrap(engine::GameObject* go) {
        return std::dynamic_pointer_cast<T>(OVVoxelBase::CreateVoxelInstByMono(go->GetComponent<OVSerializableMono>()));
    }
    static std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length = 1.0f) {
        auto c = engine::AssetStore::Create<engine::AnimationClip>(name);
        c->length = length;
        return c;
    }
    // Frames of dt until `seconds` of game time have passed.
    void Run(float seconds, float dt = 0.25f) {
        const int n = static_cast<int>(seconds / dt + 0.5f);
        Frames(n, dt);
    }

    std::vector<int> events;

private:
    engine::Delegate<void(const EventData&)> m_Listener;
};

class VoxelFixture : public VoxelWorldFixture {
protected:
    FakeEffectPlay effects;
};

}  // namespace ovtest
