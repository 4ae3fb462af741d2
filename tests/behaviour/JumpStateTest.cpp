// The jump state: the take-off kind by roll chance, the arc and its landing as the scripts hear
// it, target jumps that never overshoot, the probe that holds a jump at walls, map edges and
// high ground, the hover, landings on channels, and the ladder that catches a falling actor.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVEventClimb.h"
#include "behaviour/OVStateClimb.h"
#include "behaviour/OVStateJump.h"
#include "core/OVDefine.h"
#include "core/OVEventManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "scene/OVSceneManager.h"
#include "tests/behaviour/PlacedObjects.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using S = OVStateBase;
using D = OVVoxelDefine;
using engine::Vector3;
using ovtest::FakeFloor;
using ovtest::ScriptTree;

// SetUp defines this effect in the configuration, and Live counts its running copies to see
// whether a landing raised dust.
constexpr std::int32_t kLandEffect = 10152;

class Jumps : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // Fractions are cut to two decimals so that the expected texts do not depend on rounding.
        // Whole numbers keep their plain form.
        tree.WriteScript("ovgameclient.lua", R"(
            OVGameClient = { init = function() end }
            calls = {}
            local function rec(tag, ...)
              local t = {}
              for i = 1, select('#', ...) do
                local v = select(i, ...)
                if type(v) == 'number' and v ~= math.floor(v) then v = string.format('%.2f', v) end
                t[#t + 1] = tostring(v)
              end
              calls[#calls + 1] = tag .. '(' .. table.concat(t, ',') .. ')'
            end
            OVActorMain = {
              onJumpEvent = function(...) rec('jump', ...) end,
              onDropToBottom = function(...) rec('drop', ...) end,
              dangerourAreaChange = function(...) rec('danger', ...) end,
              onStartClimb = function(...) rec('climbStart', ...) end,
              onEndClimb = function(...) rec('climbEnd', ...) end,
            }
        )");
        ScriptTree::StartHost();
        tree.Write("gameconfig/oveffect.cfg",
                   "<r><Effect><ID>" + std::to_string(kLandEffect) + "</ID><Life>5</Life></Effect></r>");
        ASSERT_TRUE(OVEffectManager::Instance().LoadFromXml(tree.dir.Join("gameconfig/oveffect.cfg")));
        OVActorManager::Instance().Init();
        // Starts empty. Install hands this pointer to the floor, so a test that replaces the
        // object must do so before it calls Install.
        objects = std::make_shared<ovtest::PlacedObjects>();
    }
    void TearDown() override {
        OVActorManager::Instance().Release();
        FakeFloor::Remove();
    }

    // A floor of 20 x 20 units at height 0, walkable, with the placed objects.
    std::shared_ptr<FakeFloor> MakeFloor() { return std::make_shared<FakeFloor>(40, 40, 0.0f, 1); }
    // The floor is installed first, then given its objects, and last the pending events are run so
    // that the scene is ready before the first jump.
    void Install(const std::shared_ptr<FakeFloor>& f) {
        FakeFloor::Install(f);
        f->floor->SetObjects(objects);
        OVEventManager::Instance().DoEventUpdate();
    }

    OVActor* Add(std::uint32_t id, EActorType type, Vector3 pos) {
        OVActor* a = OVActorManager::Instance().AddActor(id, type, OVActor::EActorState::Normal);
        a->SetPos(pos);
        a->ColliderRadius = 0.4f;
        a->MoveSpeed = 2;
        return a;
    }
    // A target makes it a target jump, otherwise the jump follows dir. With the default zero dir
    // it goes straight up and down.
    static void Push(OVActor* a, float speed, std::int32_t roll, std::optional<Vector3> target = std::nullopt,
                     Vector3 dir = {}, bool net = false) {
        auto* e = OVActorEventManager::poolJump.NewEvent();
        e->DirMode = !target;
        if (target) e->TargetPos = *target;
        e->Dir = dir;
        e->StartSpeed = speed;
        e->RandomRoll = roll;
        e->NetJump = net;
        a->PushEvent(e);
    }
    static void Step(OVActor* a, float dt) {
        engine::Engine::Instance().Step(dt);
        a->Update();
    }
    // Steps until the jump ends (at most 10 s); the time it took.
    static float Land(OVActor* a, float dt) {
        // The limit of 10 s keeps a jump that does not land from hanging the test.
        float t = 0;
        while (a->IsJumping() && t < 10) {
            Step(a, dt);
            t += dt;
        }
        return t;
    }
    static OVStateJump& Jump(OVActor* a) { return *a->ActorStates()->Get<OVStateJump>(S::EStateType_Jump); }
    static std::string Calls() {
        ScriptTree::Run("s = table.concat(calls, ' ') calls = {}");
        return ScriptTree::Global("s");
    }
    // Looks through the effect ids 1 to 999, so it does not see an effect with a higher id.
    static int Live(std::int32_t configId) {
        int n = 0;
        for (std::int32_t i = 1; i < 1000; ++i)
            if (const OVEffect* e = OVEffectManager::Instance().GetEffect(i);
                e && e->EffectData() && e->EffectData()->Id == configId)
                ++n;
        return n;
    }

    ScriptTree tree;
    std::shared_ptr<ovtest::PlacedObjects> objects;
};

TEST_F(Jumps, TheTakeOffKindFollowsTheRollChanceOnlyAtTheStandardSpeed) {
    Install(MakeFloor());
    struct Case {
        const char* name;
        float speed;
        std::int32_t roll;
        bool hugging;
        std::int32_t kind;
    } cases[] = {
        {"standard speed, roll 100", 6, 100, false, 2},
        {"standard speed, roll 0", 6, 0, false, 1},
        {"standard speed, roll 100, hugging", 6, 100, true, 1},
        {"another speed, roll 100", 5, 100, false, 0},
        {"speed 0, roll 100", 0, 100, false, 0},
    };
    OVActor* a = Add(1, EActorType::Main, {5, 0, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any id other than 0 counts as hugging, and that rules out the roll even at a chance of
        // 100.
        a->HuggingActorID = c.hugging ? 9 : 0;
        // Whatever the draw: 20 seeds.
        for (std::int32_t seed = 1; seed <= 20; ++seed) {
            // Chances of 0 and 100 must give the same kind for every draw, and another speed than
            // 6 gives kind 0 without regard to the chance.
            engine::Random::InitState(seed);
            Push(a, c.speed, c.roll);
            a->Update();
            ASSERT_TRUE(a->IsJumping());
            EXPECT_EQ(Jump(a).JumpKind(), c.kind);
            EXPECT_EQ(Calls(), "jump(true," + std::to_string(c.kind) + ")");
            // Ends the jump in the air. Whatever the scripts hear of that is dropped by the
            // Calls() after it, so the next round starts with an empty list.
            a->StopJump();
            Calls();
        }
    }
}

TEST_F(Jumps, AStandardJumpLandsAfterItsArcAndTellsTheFallHeight) {
    Install(MakeFloor());
    OVActor* a = Add(1, EActorType::Main, {5, 0, 5});
    Push(a, 6, 100, std::nullopt, {}, true);
    a->Update();
    EXPECT_EQ(Calls(), "jump(true,2)");
    float top = 0;
    float t = 0;
    while (a->IsJumping() && t < 5) {
        Step(a, 1.0f / 60);
        t += 1.0f / 60;
        // Pos is sampled once per frame, so the highest sample can lie slightly under the true
        // top. The tolerance below allows for it.
        top = std::max(top, a->Pos().y);
    }
    // Up and down again at 6 units per second against 9.8: 2 x 6 / 9.8 s, 6^2 / (2 x 9.8) high.
    EXPECT_NEAR(t, 2 * 6 / 9.8f, 1.0f / 60);
    // About 1.22 s of flight and a top of 1.84.
    EXPECT_NEAR(top, 36 / 19.6f, 0.05f);
    EXPECT_EQ(a->Pos(), (Vector3{5, 0, 5}));
    // Start and landing are both at height 0, so the fall height in the last place is 0.
    EXPECT_EQ(Calls(), "jump(false,0,0) danger(false)");
    EXPECT_EQ(Live(kLandEffect), 1);

    // Off a ledge 1 high (the ground ends at z = 10) the fall height is 1.
    auto f = MakeFloor();
    // 40 cells span 20 units, so a cell is 0.5 wide and the 20 raised rows end at z = 10.
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 20; ++z) f->SetCell(x, z, 1, 1);
    Install(f);
    // The actor starts at the height of the ledge but 0.2 past its edge, so nothing holds it up.
    // The small speed of 0.2 is not the standard one and gives kind 0.
    a->SetPos({5, 1, 10.2f});
    Push(a, 0.2f, 0, std::nullopt, {0, 0, 1});
    a->Update();
    EXPECT_EQ(Calls(), "jump(true,0)");
    Land(a, 1.0f / 60);
    EXPECT_GT(a->Pos().z, 10.2f);
    EXPECT_FLOAT_EQ(a->Pos().y, 0);
    EXPECT_EQ(Calls(), "jump(false,0,1) danger(false)");
}

TEST_F(Jumps, ATargetJumpNeverOvershoots) {
    Install(MakeFloor());
    OVActor* a = Add(2, EActorType::NPC, {1, 0, 1});
    a->MoveSpeed = 50;  // 5 units in the first 0.1 s step, with 1 to go
    Push(a, 6, 0, Vector3{2, 0, 1});
    a->Update();
    for (int i = 0; i < 20 && a->IsJumping(); ++i) {
        Step(a, 0.1f);
        // The target is reached in the first step, and x must then stay there while the rest of
        // the arc, about 1.2 s, runs on in place.
        EXPECT_FLOAT_EQ(a->Pos().x, 2);
        EXPECT_FLOAT_EQ(a->Pos().z, 1);
    }
    EXPECT_FALSE(a->IsJumping());
}

// The start at x = 5 lies in cell column 10, so the changed column 11 begins 0.5 ahead. The arc's
// top is about 1.84: ground at 1 can be passed over, ground at 3 cannot.
TEST_F(Jumps, WallsMapEdgesAndHighGroundHoldAJumpWhileOpenGroundLetsItOn) {
    struct Case {
        const char* name;
        float startX;
        float dirX;
        int cellX;  // the cell column ahead that is changed, -1 for none
        float height;
        std::int32_t mask;
        bool floor;
        bool moves;
    } cases[] = {
        {"open ground", 5, 1, -1, 0, 1, true, true},
        {"a wall cell ahead", 5, 1, 11, 0, 1 | D::VOXEL_MASK_WALL, true, false},
        {"the map edge ahead", 0.3f, -1, -1, 0, 1, true, false},
        {"ground 3 higher ahead", 5, 1, 11, 3, 1, true, false},
        {"ground 1 higher ahead (reached at the arc's top)", 5, 1, 11, 1, 1, true, true},
        {"no floor", 5, 1, -1, 0, 1, false, false},
    };
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The floor of the case before must go, or the case without a floor would still find one.
        FakeFloor::Remove();
        if (c.floor) {
            auto f = MakeFloor();
            if (c.cellX >= 0)
                for (int z = 0; z < 40; ++z) f->SetCell(c.cellX, z, c.height, c.mask);
            Install(f);
        }
        OVActor* a = Add(id++, EActorType::NPC, {c.startX, 0, 5.25f});
        Push(a, 6, 0, std::nullopt, {c.dirX, 0, 0});
        a->Update();
        float highest = 0;
        // 30 steps of 0.05 s are 1.5 s, more than the 1.22 s that a jump at speed 6 takes on level
        // ground.
        for (int i = 0; i < 30 && a->IsJumping(); ++i) {
            Step(a, 0.05f);
            highest = std::max(highest, a->Pos().y);
            if (!c.moves) {
                // Checked after every step, because a held jump must not creep forward and come
                // back.
                EXPECT_FLOAT_EQ(a->Pos().x, c.startX);
            }
        }
        EXPECT_FALSE(a->IsJumping());
        EXPECT_EQ(a->Pos().x != c.startX, c.moves);
        if (!c.floor) {
            // Without a floor the jump lands once it falls below its start height, at no height.
            EXPECT_FLOAT_EQ(a->Pos().y, OVSceneManager::NoHeight);
            // Having no floor holds back the sideways movement but not the rise.
            EXPECT_GT(highest, 1);
        }
    }
}

TEST_F(Jumps, AHoverFreezesTheArcBaseAndTheFallGoesOnWithTheSpeedGathered) {
    Install(MakeFloor());
    OVActor* a = Add(3, EActorType::NPC, {5, 0, 5});
    a->PushJumpHover(2);  // not jumping: nothing
    Push(a, 6, 0);
    a->Update();
    for (int i = 0; i < 3; ++i) Step(a, 0.1f);
    // 0.3 s into the jump the actor is at about 6 · 0.3 - 4.9 · 0.09 = 1.36. The hover takes this
    // height as the new base of the arc and sets the vertical speed to 0.
    a->PushJumpHover(3);
    OVStateJump& j = Jump(a);
    EXPECT_TRUE(j.IsHover());
    EXPECT_FLOAT_EQ(j.VerticalSpeed(), 0);
    const float base = j.StartY();
    ASSERT_GT(base, 1);
    // 2.9 s of hover: the base stays, no landing although the arc from it sinks below the ground.
    for (int i = 0; i < 29; ++i) {
        Step(a, 0.1f);
        EXPECT_FLOAT_EQ(j.StartY(), base);
        ASSERT_TRUE(a->IsJumping()) << i;
    }
    // From the base, 2.9 s of falling lead to about 1.36 - 4.9 · 8.41 = -39.9, far below the
    // ground, and still the hover allows no landing.
    EXPECT_LT(a->Pos().y, 0);
    EXPECT_NEAR(j.VerticalSpeed(), -29 * 0.98f, 1e-3);  // gathered during the hover
    Step(a, 0.1f);
    Step(a, 0.1f);  // hover over: lands from the speed gathered
    EXPECT_FALSE(a->IsJumping());
    // The landing puts the actor back on the ground, however deep it had sunk.
    EXPECT_FLOAT_EQ(a->Pos().y, 0);
}

TEST_F(Jumps, LandingOnAChannelCellDropsThroughItInsteadOfRaisingDust) {
    struct Case {
        const char* name;
        bool object;
        std::string calls;
        int dust;
    } cases[] = {
        {"channel cell with its object", true, "jump(false,0,0) danger(false) drop(77)", 0},
        {"channel cell without an object", false, "jump(false,0,0) danger(false)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects = std::make_shared<ovtest::PlacedObjects>();
        // The object's square from 4 to 6 matches the channel cells 8 to 11, each 0.5 wide.
        if (c.object) objects->Add(4, 4, 6, 6, D::VoxelDesignType::CHANNEL, 77);
        auto f = MakeFloor();
        for (int x = 8; x < 12; ++x)
            for (int z = 8; z < 12; ++z) f->SetCell(x, z, 0, 1 | D::VOXEL_MASK_CHANNEL);
        Install(f);
        OVActor* a = Add(1, EActorType::Main, {5, 0, 5});
        // Dust from earlier landings may still be alive, so the difference is what counts.
        const int before = Live(kLandEffect);
        Push(a, 6, 0);
        a->Update();
        // Drops the call of the take-off, which is not the subject here.
        Calls();
        Land(a, 0.05f);
        // The drop is told after the landing and carries the object's id. Without an object there
        // is no drop, yet the channel mask alone already keeps the dust away.
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Live(kLandEffect) - before, c.dust);
        // The next case adds an actor with the same id.
        OVActorManager::Instance().RemoveActor(1);
    }
}

TEST_F(Jumps, AnEnteredLadderCatchesAFallingActor) {
    // A ladder from a foot at (5.25, 0, 5.25) to a top at (5.25, 3, 7.25), over ladder cells.
    engine::OffMeshLink* link = objects->AddLadder(4, 4, 7, 9, {5.25f, 0, 5.25f}, {5.25f, 3, 7.25f});
    auto f = MakeFloor();
    for (int x = 8; x < 14; ++x)
        for (int z = 8; z < 18; ++z) f->SetCell(x, z, 0, 1 | D::VOXEL_MASK_LADDER);
    Install(f);
    OVActor* a = Add(4, EActorType::NPC, {5.25f, 2, 6.25f});
    Push(a, 0.2f, 0);
    a->Update();
    // After 0.05 s the vertical speed is 0.2 - 0.49 = -0.29, so the actor is falling.
    Step(a, 0.05f);  // falling from the first step on: caught there, 2 above the foot
    EXPECT_FALSE(a->IsJumping());
    // The catch ends the jump and queues a climb event, but does not start the climb itself.
    ASSERT_EQ(a->ActorEvents()->Events().size(), 1u);
    auto* e = dynamic_cast<OVEventClimb*>(a->ActorEvents()->Events()[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->offMeshLink.Get(), link);
    EXPECT_EQ(e->Dir, Vector3{});
    OVStateClimb& climb = *a->ActorStates()->Get<OVStateClimb>(S::EStateType_Climb);
    // This Update takes the event from the queue and starts the climb.
    a->Update();
    EXPECT_EQ(climb.StartRuns(), 1);
    EXPECT_EQ(climb.LadderEndPos, (Vector3{5.25f, 3, 7.25f}));
    // The direction from foot to top with the height left out: z goes from 5.25 to 7.25 and x
    // stays the same.
    EXPECT_EQ(climb.upDir, (Vector3{0, 0, 1}));
}

TEST_F(Jumps, ARisingActorIsHeldInFrontOfTheLadderUntilItFallsOntoIt) {
    objects->AddLadder(4, 4, 7, 9, {5.25f, 0, 5.25f}, {5.25f, 3, 7.25f});
    auto f = MakeFloor();
    for (int x = 8; x < 14; ++x)
        for (int z = 8; z < 18; ++z) f->SetCell(x, z, 0, 1 | D::VOXEL_MASK_LADDER);
    Install(f);
    // Toward the top, inside the ladder's square: held while rising, caught once falling.
    OVActor* a = Add(5, EActorType::NPC, {5.25f, 0, 5.5f});
    Push(a, 6, 0, std::nullopt, {0, 0, 1});
    a->Update();
    int rising = 0;
    // At speed 6 the actor rises for about 0.61 s, some 12 steps. The limit of 20 ends the loop if
    // it should keep rising.
    while (a->IsJumping() && Jump(a).VerticalSpeed() > 0 && rising < 20) {
        Step(a, 0.05f);
        // Asked again after the step, because that step may have turned the rise into a fall or
        // ended the jump on the ladder.
        if (a->IsJumping() && Jump(a).VerticalSpeed() > 0) {
            // The jump pushes toward greater z, so an unchanged z shows that the ladder holds it.
            EXPECT_FLOAT_EQ(a->Pos().z, 5.5f) << rising;
            ++rising;
        }
    }
    EXPECT_GT(rising, 5);
    // A few more steps in case the fall has begun but the catch has not happened yet.
    for (int i = 0; i < 5 && a->IsJumping(); ++i) Step(a, 0.05f);
    EXPECT_FALSE(a->IsJumping());
    ASSERT_EQ(a->ActorEvents()->Events().size(), 1u);
    EXPECT_NE(dynamic_cast<OVEventClimb*>(a->ActorEvents()->Events()[0]), nullptr);
}

}  // namespace
