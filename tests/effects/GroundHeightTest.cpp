// The heights of what the scripts put on the ground: a loot drop's throw and landing points and
// a carried object put down by the local player lie at the terrain height the scene manager
// answers, which is -99999 ("no height") while no floor is loaded.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVCargoManager.h"
#include "effects/OVDropManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "scene/OVSceneManager.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::FakeFloor;
using ovtest::ScriptTree;

class GroundHeight : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        OVActorManager::Instance().Init();
    }
    void TearDown() override {
        OVDropManager::Instance().ClearDrop(false);
        OVCargoManager::Instance().Release();
        OVActorManager::Instance().Release();
        FakeFloor::Remove();
        engine::Engine::Instance().Reset();
    }
    static std::string Lua(const std::string& expression) {
        ScriptTree::Run("result = " + expression);
        return ScriptTree::Global("result");
    }
    ScriptTree tree;
};

TEST_F(GroundHeight, DropsAndPutDownCargoLieAtTheSceneManagersHeight) {
    const struct {
        const char* name;
        bool floor;
        float y;
    } cases[] = {
        {"a floor at height 2", true, 2},
        {"no floor", false, OVSceneManager::NoHeight},
    };
    Lua("CS_AddActor(1, 0, 0)");
    OVActorMain& p = OVActorMain::Instance();
    p.ActorObject = engine::GameObject::Create("player");
    p.SetPos({3, 7, 4});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.floor)
            FakeFloor::Install(std::make_shared<FakeFloor>(40, 40, 2.0f, 1));
        else
            FakeFloor::Remove();
        // Thrown from (1, 1) to land at (2, 1); a box of quality 1 that never loads.
        const std::int32_t id = std::stoi(
            Lua("CS_AddDrop(0, 2, 'icon', 1, 1, 1, 1, 2, 1, 0, 5, '', 0, 1, 0.5, 0, 'in', 'out', 'super', 'stay')"));
        const OVDrop* drop = OVDropManager::Instance().GetDrop(id);
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->CenterPos.y, c.y);
        EXPECT_EQ(drop->BirthPos, (engine::Vector3{2, c.y, 1}));
        EXPECT_EQ(drop->Pos().y, c.y) << "no model yet: the landing point";

        ScriptTree::Run("p = CS_AddActor(1, 0, 0) p:PickUp('cargo/box.bundle', 3)");
        const std::int32_t cargo = p.m_CurPickUpObj;
        ASSERT_NE(OVCargoManager::Instance().Find(cargo), nullptr);
        ScriptTree::Run("p:PutDown()");
        const OVCargo* down = OVCargoManager::Instance().Find(cargo);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->CurState(), OVCargo::State::OnTheGround);
        EXPECT_EQ(down->GroundPos(), (engine::Vector3{3, c.y, 4})) << "under the player, not at its height";
    }
}

}  // namespace
