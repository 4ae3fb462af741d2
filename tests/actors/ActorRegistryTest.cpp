// The actor registry: kinds and pools, removal into pools, the local player's singleton,
// selection marks, the passes (and removals made from inside them, light actors' too), the
// floor-loaded event and the pre-floor terrain answers.

#include <gtest/gtest.h>

#include <set>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVEventManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "scene/OVSceneManager.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

// The registry is a singleton and the tests check exact counts, such as 30 idle monsters after 31
// removals. Those hold only when a test begins with no actors and empty pools.
OVActorManager& M() { return OVActorManager::Instance(); }

TEST(ActorRegistry, KindsComeFromTheirSourceAndKnownIdsComeBackUnchanged) {
    struct Case {
        int type;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true},  {5, true},  {6, true},
                 {7, false}, {8, false}, {9, true}, {10, true}, {11, false}, {-1, false}, {100, false}};
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        // The id goes up for refused kinds too, so kinds 0 to 10 sit at 101 plus their number: 101
        // is the local player and 103 the monster looked up below.
        OVActor* a = M().AddActor(++id, static_cast<EActorType>(c.type), OVActor::EActorState::Normal);
        EXPECT_EQ(a != nullptr, c.made) << c.type;
        EXPECT_EQ(M().FindActor(id) != nullptr, c.made) << c.type;
        if (!a) continue;
        EXPECT_EQ(static_cast<int>(a->Type), c.type);
        EXPECT_EQ(a->Id, id);
        EXPECT_TRUE(a->NeedLoadModel());  // armed for its next update
    }
    OVActor* monster = M().FindActor(103);
    ASSERT_NE(monster, nullptr);
    monster->ModelFile = "actor/x.bundle";
    // For a known id the stored actor comes back, and the NPC kind and Dead state are ignored. A
    // new id, such as the pet's below, does take the state it is given.
    EXPECT_EQ(M().AddActor(103, EActorType::NPC, OVActor::EActorState::Dead), monster);
    EXPECT_TRUE(monster->IsMonster());
    EXPECT_FALSE(monster->Dead);
    EXPECT_EQ(monster->ModelFile, "actor/x.bundle");
    EXPECT_EQ(M().FindActor(101), &OVActorMain::Instance());
    EXPECT_EQ(M().GetMainActor(), &OVActorMain::Instance());
    EXPECT_TRUE(M().AddActor(500, EActorType::Pet, OVActor::EActorState::Dead)->Dead);
}

TEST(ActorRegistry, ThirtyOneMonstersGoBackThirtyPooledAndComeBackThirtyReused) {
    std::set<OVActor*> first;
    for (std::uint32_t id = 1; id <= 31; ++id)
        first.insert(M().AddActor(id, EActorType::Monster, OVActor::EActorState::Normal));
    ASSERT_EQ(first.size(), 31u);
    // The monsters' pool holds 30, so the 31st removal finds it full and that actor is not kept.
    // Adding 31 again therefore takes 30 from the pool, makes one new object and leaves the pool
    // empty.
    for (std::uint32_t id = 1; id <= 31; ++id) M().RemoveActor(id);
    EXPECT_EQ(M().Count(), 0);
    EXPECT_EQ(M().IdleCount(EActorType::Monster), 30);
    int reused = 0, fresh = 0;
    for (std::uint32_t id = 100; id < 131; ++id) {
        OVActor* a = M().AddActor(id, EActorType::Monster, OVActor::EActorState::Normal);
        // A pooled actor was reset: id 0 until registered again, model released.
        (first.count(a) ? reused : fresh)++;
    }
    EXPECT_EQ(reused, 30);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(M().IdleCount(EActorType::Monster), 0);
    M().RemoveActor(999);  // unknown: nothing
    EXPECT_EQ(M().Count(), 31);
}

TEST(ActorRegistry, PooledActorIsResetAndReleasedOneIsDone) {
    OVActor* a = M().AddActor(7, EActorType::Partner, OVActor::EActorState::Normal);
    a->ModelFile = "actor/p.bundle";
    a->OwnerId = 3;
    // The pointer stays readable after this, because an actor that finds room in its pool is reset
    // there and not deleted.
    M().RemoveActor(7);
    EXPECT_EQ(a->Id, 0u);  // waits in its pool
    EXPECT_EQ(a->OwnerId, 0u);
    EXPECT_TRUE(a->ModelFile.empty());
    EXPECT_TRUE(a->ModelReleased());
}

TEST(ActorRegistry, TheLocalPlayerUnderANewIdIsSteppedOnce) {
    OVActorMain& main = OVActorMain::Instance();
    EXPECT_EQ(M().AddActor(5, EActorType::Main, OVActor::EActorState::Normal), &main);
    M().SelectActor(5, true);
    // The local player is a single object. A new id first removes it under the old one, which also
    // drops the selection of id 5; left under both ids, it would be stepped twice in a pass.
    EXPECT_EQ(M().AddActor(6, EActorType::Main, OVActor::EActorState::Normal), &main);
    EXPECT_EQ(M().FindActor(5), nullptr);  // the old id went first
    EXPECT_EQ(M().SelectActorId, 0u);
    EXPECT_EQ(main.Id, 6u);
    EXPECT_EQ(M().Count(), 1);
    // One update per pass: one event pushed is dispatched once.
    auto* hug = OVActorEventManager::poolHug.NewEvent();
    main.PushEvent(hug);
    M().Update();
    EXPECT_EQ(main.ActorStates()->GetState(OVStateBase::EStateType_Hug)->StartRuns(), 1);
    // The object outlives its registration: GetMainActor gives null until the next AddActor, which
    // returns the same address.
    M().RemoveActor(6);
    EXPECT_EQ(M().GetMainActor(), nullptr);
    EXPECT_EQ(M().AddActor(8, EActorType::Main, OVActor::EActorState::Normal), &main);
    EXPECT_EQ(M().GetMainActor(), &main);
}

TEST(ActorRegistry, SelectionMarks) {
    std::vector<std::pair<int, std::uint32_t>> plays;
    int next = 1;
    // The hook records the config and caster of each play and hands out 1, 2, 3 as effect ids. A
    // selection that plays nothing therefore shows as a missing entry in plays.
    OVEffectManager::Instance().SetPlayHookForTests([&](std::int32_t cfg, std::uint32_t caster) {
        plays.emplace_back(cfg, caster);
        return next++;
    });
    auto* player = M().AddActor(1, EActorType::Player, OVActor::EActorState::Normal);
    auto* monster = static_cast<OVActorMonster*>(M().AddActor(2, EActorType::Monster, OVActor::EActorState::Normal));
    auto* npc = M().AddActor(3, EActorType::NPC, OVActor::EActorState::Normal);
    (void)player;
    M().SelectActor(1, true);
    M().SelectActor(1, false);  // the selected id: nothing
    M().SelectActor(42, false);  // unknown: the old selection stays
    EXPECT_EQ(M().SelectActorId, 1u);
    M().SelectActor(3, false);
    monster->MonsterType = OVActorMonster::EMonsterType_NormalMonster;
    M().SelectActor(2, true);  // MonsterType > 0: the boss mark even for a friend
    // The selection below still moves to actor 3, but without a mark: nothing is played, the
    // effect id becomes -1 and plays stays at three entries.
    npc->CanShowSelect = false;
    M().SelectActor(3, true);
    EXPECT_EQ(M().SelectEffectId, -1);
    EXPECT_EQ(M().SelectActorId, 3u);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0], (std::pair<int, std::uint32_t>{10013, 1}));
    EXPECT_EQ(plays[1], (std::pair<int, std::uint32_t>{10002, 3}));
    EXPECT_EQ(plays[2], (std::pair<int, std::uint32_t>{10216, 2}));
    M().RemoveActor(3);
    EXPECT_EQ(M().SelectActorId, 0u);
    // The hook captures plays and next by reference, so it must be gone before they leave scope.
    // With no hook set, the play below is refused.
    OVEffectManager::Instance().SetPlayHookForTests({});
    // Refused plays leave the mark id at -1.
    M().SelectActor(1, true);
    EXPECT_EQ(M().SelectEffectId, -1);
}

// Frames as the main loop runs them: the engine's step, then the full and the light actors.
void Frame(float dt = 0.1f) {
    engine::Engine::Instance().Step(dt);
    M().Update();
    OVActorLightManager::Instance().Update();
}

TEST(ActorRegistry, ActorsRemovedDuringAPassAreNotStepped) {
    // Actor 1, a trap monster, dies; in the next frame's pass its dead state asks the scripts to
    // destroy it, and the script removes actor 2 (twice) and adds an NPC under id 2 at once.
    ovtest::ScriptTree tree;
    // This script runs inside actor 1's own step. It covers two cases in one go: an id removed
    // twice, and the same id taken again while the pass is still under way.
    tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
OVActorManager = { destroyActor = function(id) CS_RemoveActor(2) CS_RemoveActor(2) CS_AddActor(2, 3, 0) end }
)");
    ovtest::ScriptTree::StartHost();
    auto* trap = static_cast<OVActorMonster*>(M().AddActor(1, EActorType::Monster, OVActor::EActorState::Normal));
    trap->MonsterType = OVActorMonster::EMonsterType_Trap;
    OVActor* second = M().AddActor(2, EActorType::NPC, OVActor::EActorState::Normal);
    OVActor* third = M().AddActor(3, EActorType::NPC, OVActor::EActorState::Normal);
    ASSERT_TRUE(trap->PushDeadEvent(0, 0, "", false));
    Frame();  // the death starts
    // Pushed after the first frame, so both events are still waiting when the trap acts, which it
    // must do before actor 2's turn. The pointer is kept to see Work become false once the removed
    // actor's queue is dropped.
    auto* hug = OVActorEventManager::poolHug.NewEvent();
    second->PushEvent(hug);
    third->PushEvent(OVActorEventManager::poolHug.NewEvent());
    // With no NPC idle beforehand, the replacement can only be a new object or the removed one
    // handed out too early, and the later count of 1 is exact.
    ASSERT_EQ(M().IdleCount(EActorType::NPC), 0);
    Frame();  // the trap's step removes actor 2

    EXPECT_EQ(second->ActorStates()->GetState(OVStateBase::EStateType_Hug)->StartRuns(), 0) << "not stepped";
    EXPECT_FALSE(hug->Work) << "its queue went with it";
    EXPECT_EQ(third->ActorStates()->GetState(OVStateBase::EStateType_Hug)->StartRuns(), 1) << "the pass goes on";
    // Removal inside a pass has two halves: the id is freed at once, so the script can use it
    // again, while the object is reset and pooled only after the step. Until then AddActor can't
    // hand it out.
    OVActor* replacement = M().FindActor(2);
    ASSERT_NE(replacement, nullptr) << "the id was free at once";
    EXPECT_NE(replacement, second) << "the removed one was not handed out while the step ran";
    EXPECT_EQ(replacement->Id, 2u);
    EXPECT_EQ(replacement->ActorStates()->GetState(OVStateBase::EStateType_Idle)->StartRuns(), 0)
        << "added during the pass, not stepped in it";
    EXPECT_EQ(second->Id, 0u) << "reset into its pool after the step";
    EXPECT_EQ(M().IdleCount(EActorType::NPC), 1) << "given back once, though removed twice";
    Frame();
    EXPECT_EQ(replacement->ActorStates()->GetState(OVStateBase::EStateType_Idle)->StartRuns(), 1)
        << "stepped from the next pass on";
    M().RemoveAll();
}

TEST(ActorRegistry, LightActorsRemovedDuringTheirPassAreGivenBackAfterTheStep) {
    // NPC 1 arrives; its arrival callback removes NPC 2 (still walking), then itself, and adds a
    // light actor under id 1 again with an effect on it (102 stops with its caster).
    ovtest::ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
OVActorHandler = { onActorMoveEnd = function(kind, id)
    CS_RemoveActorLight(2)
    CS_RemoveActorLight(id)
    again = CS_AddActorLight(id, 3, 0)
    fresh = again:PlayEffect(102, 0, 1)
end }
)");
    effecttest::LoadXml(tree, effecttest::Effect(102, 5, "<StopByCaster>1</StopByCaster>"));
    ovtest::ScriptTree::StartHost();
    OVActorLightManager& lights = OVActorLightManager::Instance();
    constexpr std::int32_t NPC = 3;
    OVActorLight* first = lights.AddActor(1, NPC, 0);
    OVActorLight* second = lights.AddActor(2, NPC, 0);
    engine::GameObject* stand = engine::GameObject::Create("shadow_player");
    second->ActorObject = stand;
    first->MoveTo({0.05f, 0, 0});  // within reach: arrives in its first step
    second->SetPos({5, 0, 0});
    second->MoveTo({9, 0, 0});
    // Id 1 is already registered, so CS_AddActorLight returns the walking actor itself, and the
    // old effect has it as its caster.
    ovtest::ScriptTree::Run("CS_SetMaxSkillEffectCount(10) old = CS_AddActorLight(1, 3, 0):PlayEffect(102, 0, 1)");
    ASSERT_NE(ovtest::ScriptTree::Global("old"), "-1");
    ASSERT_EQ(lights.IdleCount(), 0);
    Frame();

    OVActorLight* replacement = lights.FindActor(1);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, first) << "the removed one was not handed out while its step ran";
    EXPECT_NE(replacement, second);
    EXPECT_EQ(lights.FindActor(2), nullptr);
    // Had actor 2 still been stepped after its removal, its object would have been moved back to
    // the walker's position near x 5.
    EXPECT_EQ(stand->GetTransform()->position(), OVActorLight::UnVisiblePos) << "not stepped, parked";
    EXPECT_EQ(lights.IdleCount(), 2) << "both given back after the step";
    EXPECT_EQ(first->Id, 0u);
    // Both effects have a caster with id 1. The old one has to stop at removal, before the new one
    // starts; stopping by id at the later reset would end the new one too. The 5 is the life
    // passed to Effect above.
    ovtest::ScriptTree::Run("lives = CS_GetEffectLife(old) .. ',' .. CS_GetEffectLife(fresh)");
    EXPECT_EQ(ovtest::ScriptTree::Global("lives"), "0,5")
        << "the removed actor's effect stopped; the new one's outlives the old one's reset";
    lights.RemoveAll();
}

TEST(TerrainAnswers, BeforeAFloorNothingIsKnown) {
    OVSceneManager& s = OVSceneManager::Instance();
    EXPECT_FALSE(s.IsFloorLoaded());
    EXPECT_EQ(s.GetTerrainY(1, 1), -99999.0f);
    EXPECT_EQ(s.GetMapMaskByMapPos(1, 1), 0);
    EXPECT_FALSE(s.IsWalkablePosition(1, 1));
    EXPECT_TRUE(s.IsInsideMap(1, 1));  // without a terrain every point is inside
    // Starts away from zero so that the check below proves a failed lookup clears the result.
    engine::Vector3 pos{9, 9, 9};
    EXPECT_FALSE(M().GetActorPos(1234, pos));
    EXPECT_EQ(pos, engine::Vector3{});
}

TEST(TerrainAnswers, TheFakeFloorsEventStopsJumpsAndReplacesActors) {
    M().Init();
    OVActor* a = M().AddActor(1, EActorType::Player, OVActor::EActorState::Normal);
    OVActor* b = M().AddActor(2, EActorType::Monster, OVActor::EActorState::Normal);
    // Cells are 0.5 wide, so (1.2, 1.2) falls in cell (2, 2) at height 2 and (0.2, 0.7) in cell
    // (0, 1) at height 0.5. One actor starts above its floor and the other below, so the event
    // must move them both ways.
    a->SetPos({1.2f, 5, 1.2f});
    b->SetPos({0.2f, -3, 0.7f});
    a->ActorStates()->GetState(OVStateBase::EStateType_Jump)->Start();
    auto floor = std::make_shared<ovtest::FakeFloor>(4, 4, 2.0f, 1);
    // The mask 65 is 64 plus 1, and the cell still counts as walkable below.
    floor->SetCell(0, 1, 0.5f, 65);
    ovtest::FakeFloor::Install(floor);
    OVSceneManager& s = OVSceneManager::Instance();
    EXPECT_TRUE(s.IsFloorLoaded());
    EXPECT_FLOAT_EQ(s.GetTerrainY(0.2f, 0.7f), 0.5f);
    EXPECT_EQ(s.GetMapMaskByMapPos(0.2f, 0.7f), 65);
    EXPECT_TRUE(s.IsWalkablePosition(0.2f, 0.7f));
    EXPECT_EQ(s.GetTerrainY(10, 10), -99999.0f);  // outside the floor
    EXPECT_FALSE(s.IsInsideMap(-0.1f, 0));
    // Nothing moves until the event is delivered.
    EXPECT_FLOAT_EQ(a->Pos().y, 5);
    // Installing the floor changes the terrain answers at once, but the actors wait for this
    // delivery. The registry's Update is not run here, so the new heights and the stopped jump
    // come from the event.
    OVEventManager::Instance().DoEventUpdate();
    EXPECT_FLOAT_EQ(a->Pos().y, 2);
    EXPECT_FLOAT_EQ(b->Pos().y, 0.5f);
    EXPECT_FALSE(a->ActorStates()->IsWorking(OVStateBase::EStateType_Jump));
    // Other events change nothing.
    a->SetPos({1.2f, 7, 1.2f});
    OVEventManager::Instance().PostEvent(GameEventType::Scene_LoadFinish);
    OVEventManager::Instance().DoEventUpdate();
    EXPECT_FLOAT_EQ(a->Pos().y, 7);
    ovtest::FakeFloor::Remove();
}

}  // namespace
