#pragma once
// The ground tests' fixture: a fresh engine, a Lua host whose script callbacks record what they
// were told, the actor registry, floors from the floor-map writer with placed objects (channels,
// ladders) answered from rectangles, and frames of an exact dt.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/render/BuiltinObjects.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"
#include "voxel/OVSerialData.h"
#include "voxel/OVVoxelObject.h"

namespace ovtest {

// Placed objects by design type over world rectangles [x0, x1) x [z0, z1), first added first.
class RectObjects final : public OVVoxelFloorMap::Objects {
public:
    struct Entry {
        std::int32_t designType;
        std::shared_ptr<OVVoxelObject> obj;
        float x0, z0, x1, z1;
    };
    void Add(std::int32_t designType, std::shared_ptr<OVVoxelObject> obj, float x0, float z0, float x1, float z1) {
        entries.push_back({designType, std::move(obj), x0, z0, x1, z1});
    }
    void Clear() { entries.clear(); }
    std::optional<std::int32_t> GetChannelDesignID(float x, float z) const override {
        auto obj = GetVoxelByDesignType(x, z, 3);
        return obj ? std::optional<std::int32_t>(obj->DesignID()) : std::nullopt;
    }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>&) const override {}
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float z, std::int32_t designType) const override {
        for (const Entry& e : entries)
            if (e.designType == designType && x >= e.x0 && x < e.x1 && z >= e.z0 && z < e.z1) return e.obj;
        return nullptr;
    }
    std::vector<Entry> entries;
};

class GroundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
local function rec(s) calls[#calls + 1] = s end
OVActorHandler = { onActorMoveEnd = function(kind, id) rec("end " .. kind .. " " .. id .. " @" .. frame) end }
OVVoxelManager = {
    onChannelClosed = function(id, code) rec("channel " .. id .. " " .. code) end,
    onFallOut = function(id) rec("fallout " .. id) end,
}
OVSkillManager = { castSkill = function(a, s, z, t) rec("cast " .. a .. " " .. s .. " " .. z .. " " .. t) end }
frame = 0
)");
        ScriptTree::StartHost();
        engine::PrefabNode plane;
        plane.name = "shadow_plane";
        engine::BuiltinObjects::Register("shadow_plane", std::make_shared<engine::Prefab>("shadow_plane", plane));
        OVActorManager::Instance().Init();
    }
    void TearDown() override {
        OVActorManager::Instance().Release();
        FakeFloor::Remove();
        engine::BuiltinObjects::Clear();
        engine::Engine::Instance().Reset();
    }

    static OVActor* Add(std::uint32_t id, EActorType type) {
        return OVActorManager::Instance().AddActor(id, type, OVActor::EActorState::Normal);
    }
    // A floor of cellsX x cellsZ half-unit cells, made current with the placed objects.
    std::shared_ptr<FakeFloor> Floor(int cellsX, int cellsZ, float height, std::int32_t mask = 1) {
        auto f = std::make_shared<FakeFloor>(cellsX, cellsZ, height, mask);
        Reinstall(f);
        return f;
    }
    // Makes the floor current again after cells changed (a fresh map from the writer's bytes).
    void Reinstall(const std::shared_ptr<FakeFloor>& f) {
        FakeFloor::Install(f);
        f->floor->SetObjects(objects);
    }
    static std::shared_ptr<OVVoxelObject> MakeObject(std::int32_t designID, std::int32_t channelFunction) {
        auto obj = std::make_shared<OVVoxelObject>();
        obj->serialData = std::make_shared<OVSerialData>();
        obj->SetDesignID(designID);
        obj->SetChannelFunction(channelFunction);
        return obj;
    }
    // One frame: the engine steps by dt, then the frame counter the scripts log with.
    static void Tick(float dt) {
        engine::Engine::Instance().Step(dt);
        ++s_frame;
        ScriptTree::Run("frame = " + std::to_string(s_frame));
    }
    static void Step(float dt, OVActor* a) {
        Tick(dt);
        a->Update();
    }
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }

    ScriptTree tree;
    std::shared_ptr<RectObjects> objects = std::make_shared<RectObjects>();
    static inline int s_frame = 0;
};

}  // namespace ovtest
