// The full actor: model arrival (born, dead or idle), the model set-up (collider radius, rigid
// body, stride, attack timings, shadow), reset and reuse with the script handle, Init twice, the
// dead flag and state, and the map-cell check.

#include <gtest/gtest.h>

#include <cfloat>

#include "actors/OVActorMain.h"
#include "actors/OVActorNPC.h"
#include "actors/OVAnimationConfig.h"
#include "actors/OVStateBase.h"
#include "effects/OVEffectManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "script/OVLuaHandleTable.h"
#include "tests/actors/ActorModels.h"
#include "tests/support/FakeFloor.h"

namespace {

using P = OVActorAnimation::AnimationPriority;
using S = OVStateBase;

// Each test starts with the model "hero" already written, so a test writes only the variants it
// needs. Fields that arrival reads are set between AddActor and Load; Arrive is the short way for
// actors that need no such preparation.
class FullActor : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("hero");
    }
    OVActorManager& M() { return OVActorManager::Instance(); }
};

// Death on arrival has two stages. The flag Dead and the clip are in place as soon as the model is
// there, while IsDead() follows the state and turns true only when an Update has dispatched the
// queued event.
TEST_F(FullActor, AddedDeadPlaysDeadClampedAndIsDeadOnlyOnceTheEventRan) {
    OVActor* a = Arrive(7, EActorType::Monster, "hero", OVActor::EActorState::Dead);
    ASSERT_TRUE(a && a->ActorObject);
    engine::AnimationState* dead = a->ActorAnimation->GetState("dead");
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE(a->ActorAnimation->AnimationComp()->IsPlaying("dead"));
    EXPECT_EQ(dead->layer, static_cast<int>(P::Highest));
    EXPECT_EQ(dead->wrapMode, engine::WrapMode::ClampForever);
    EXPECT_TRUE(a->Dead);
    EXPECT_FALSE(a->IsDead());  // the forced Dead event waits in the queue
    EXPECT_EQ(a->ActorEvents()->Events().size(), 1u);
    EXPECT_FALSE(a->PushDeadEvent(0, 0, "", false));  // already dead, not forced: nothing queued
    EXPECT_EQ(a->ActorEvents()->Events().size(), 1u);
    a->Update();
    EXPECT_TRUE(a->IsDead());
    // Running past the end is what shows the clamping: a clip that simply stopped at 1 s would no
    // longer count as playing, while this one holds its last pose.
    for (int i = 0; i < 12; ++i) Frame();  // 1.2 s of a 1 s clip
    EXPECT_TRUE(a->ActorAnimation->AnimationComp()->IsPlaying("dead"));
    EXPECT_GE(dead->normalizedTime(), 1.0f);
}

// The actor is added as Dead and also asks for a birth. The birth takes the place of the whole
// dead branch, so neither the dead clip nor a dead event may appear.
TEST_F(FullActor, NeedBornWinsOverDeadAndIsTakenOnce) {
    OVActor* a = M().AddActor(8, EActorType::Monster, OVActor::EActorState::Dead);
    // This has to be set before the load, because the arrival of the model reads the flag and
    // clears it.
    a->NeedBorn = true;
    a->ModelFile = "actor/hero.bundle";
    Load(a);
    EXPECT_FALSE(a->NeedBorn);
    EXPECT_TRUE(a->IsState(S::EStateType_Born));
    EXPECT_FALSE(a->ActorAnimation->AnimationComp()->IsPlaying("dead"));
    EXPECT_EQ(a->ActorEvents()->Events().size(), 0u);
}

// The rows go through the choice of the idle clip in order: a given IdleAnim, the model's
// "u_idle", or the clip that the Idle type stands for. Whatever is chosen loops on the lowest
// layer, whereas the dead clip plays on the highest.
TEST_F(FullActor, TheIdleClipAtArrival) {
    WriteActorModel("plain", {.clips = {"idle", "stand"}});
    struct Case {
        EActorType type;
        const char* model;
        const char* idleAnim;
        const char* playing;
    };
    const Case cases[] = {
        {EActorType::NPC, "hero", "", "u_idle"},           // "u_idle" on the model, played directly
        {EActorType::NPC, "hero", "run", "run"},           // IdleAnim on the model
        {EActorType::NPC, "plain", "", "idle"},            // no "u_idle": the Idle type, plain table
        {EActorType::Monster, "plain", "stand", "stand"},  // a monster's Idle type is its IdleAnim
    };
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.idleAnim);
        OVActor* a = M().AddActor(++id, c.type, OVActor::EActorState::Normal);
        a->IdleAnim = c.idleAnim;
        a->ModelFile = std::string("actor/") + c.model + ".bundle";
        Load(a);
        engine::Animation* anim = a->ActorAnimation->AnimationComp();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(anim->IsPlaying(c.playing));
        EXPECT_EQ(anim->GetState(c.playing)->layer, static_cast<int>(P::Lowest));
        EXPECT_EQ(anim->GetState(c.playing)->wrapMode, engine::WrapMode::Loop);
    }
}

TEST_F(FullActor, ModelSetUpColliderRadiusRigidBodyStrideAndAttackTimings) {
    // This model has no stride of its own, so its actor shows the default stride and the effect of
    // Scale on it.
    WriteActorModel("box",
                    {.collider = {{"type", "BoxCollider"}, {"fields", {{"size", {1.2, 3, 0.8}}}}}, .stride = false});
    WriteActorModel("bare", {.collider = nullptr, .attacks = false});
    WriteActorModel("flat", {.collider = {{"type", "CapsuleCollider"}, {"fields", {{"radius", 0}}}}});
    OVActor* a = Arrive(30, EActorType::NPC, "hero");
    EXPECT_FLOAT_EQ(a->ColliderRadius, 0.4f);
    engine::Rigidbody* rb = a->rigidbody();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb, a->ActorObject->GetComponent<engine::Rigidbody>());
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    // The value is 16 + 32 + 64, one bit for each rotation axis; no position bit is set.
    EXPECT_EQ(rb->constraints, 112);  // rotation frozen on all three axes
    // The stride comes from the model. With the scale left alone, MoveStep is the same number.
    EXPECT_FLOAT_EQ(a->ConfigMoveStep(), 1.5f);
    EXPECT_FLOAT_EQ(a->MoveStep, 1.5f);
    EXPECT_NEAR(a->ActorAnimation->GetHitPoint("attack"), 0.5001f, 1e-6f);
    EXPECT_FLOAT_EQ(a->ActorAnimation->GetHitPoint("kick"), 0);
    ASSERT_NE(a->ActorAnimation->GetAnimationInfo("smash"), nullptr);
    EXPECT_NEAR(a->ActorAnimation->GetAnimationInfo("smash")->HitPoint(), 0.20004f, 1e-6f);
    // 15 frames of a clip the model lacks: no length to divide by.
    EXPECT_FLOAT_EQ(a->ActorAnimation->GetStartAttackNormalizedTime("attack"), 0);
    EXPECT_TRUE(a->ActorCarryPoint);

    // A box: half the larger of x and z; scale 2 doubles the default stride.
    OVActor* b = M().AddActor(31, EActorType::NPC, OVActor::EActorState::Normal);
    // The scale must be known before the model arrives, since MoveStep is worked out from it then:
    // 2 * 2 = 4.
    b->Scale = 2;
    b->ModelFile = "actor/box.bundle";
    Load(b);
    // The larger of 1.2 and 0.8 is halved to 0.6. The height of 3 plays no part, and neither does
    // the scale, which would have made it 1.2.
    EXPECT_FLOAT_EQ(b->ColliderRadius, 0.6f);
    EXPECT_FLOAT_EQ(b->MoveStep, 4);
    // Neither: the previous value stays; a fresh actor's 0 is an error.
    b->ModelFile = "actor/bare.bundle";
    // InitModel arms the load again for an actor that already has a model, so the same actor goes
    // from "box" to "bare" and brings its old radius of 0.6 along.
    b->InitModel();
    Load(b);
    EXPECT_FLOAT_EQ(b->ColliderRadius, 0.6f);
    // This check must stay ahead of the "flat" model, whose own message contains the same text and
    // would make it fail.
    EXPECT_FALSE(Logged("ColliderRadius error"));
    // A capsule of radius 0 on a fresh actor leaves the radius at 0, which is the case that gets
    // reported. The actor above had 0.6 to fall back on.
    OVActor* c = Arrive(32, EActorType::NPC, "flat");
    EXPECT_FLOAT_EQ(c->ColliderRadius, 0);
    EXPECT_TRUE(Logged("Model actor/flat.bundle ColliderRadius error!"));
}

// A dye colour can be set before there is any material. It is stored on the actor and written when
// the model arrives, but only to a material whose shader takes dyes; the other material must not
// even gain the entry.
TEST_F(FullActor, DyeColoursAreWrittenAgainOnlyForADyeShader) {
    WriteActorModel("dyed", {.dyeShader = true});
    WriteActorModel("plainskin", {.dyeShader = false});
    for (const char* model : {"dyed", "plainskin"}) {
        SCOPED_TRACE(model);
        OVActor* a = M().AddActor(model[0] == 'd' ? 90 : 91, EActorType::NPC, OVActor::EActorState::Normal);
        // The colour number counts from 1: number 2 is the material property "_DyeColor2" and
        // index 1 of DyeColors().
        a->ChangeDyeColor(2, {0.5f, 0.25f, 1, 1});  // before the model: kept for it
        a->ModelFile = std::string("actor/") + model + ".bundle";
        Load(a);
        ASSERT_EQ(a->MeshMaterials.size(), 1u);
        const bool dye = model[0] == 'd';
        EXPECT_EQ(a->MeshMaterials[0]->colors.contains("_DyeColor2"), dye);
        if (dye) {
            // Component 1 is green, the only one given as 0.25, so a mix-up of the components
            // would show.
            EXPECT_FLOAT_EQ(a->MeshMaterials[0]->GetColor("_DyeColor2")[1], 0.25f);
        }
    }
}

// Shielding removes the model, the mount and the shadow. Lifting it arms a load of the model by
// itself, without a call of InitModel; the mount is not brought back and has to be set again by
// whoever owns it.
TEST_F(FullActor, ShieldingDropsModelAndMountAndUnshieldingReloadsOnlyTheModel) {
    OVActor* a = Arrive(95, EActorType::Player, "hero");
    a->ActorMountObject = engine::GameObject::Create("mount");
    a->SetShield(true);
    Frame();  // destruction finishes at the end of the frame
    EXPECT_FALSE(a->ActorObject);
    EXPECT_FALSE(a->ActorMountObject);
    EXPECT_FALSE(a->ShadowObject());
    // A request made during the shield is dropped and not remembered. The load seen below is armed
    // by SetShield(false).
    a->InitModel();
    EXPECT_FALSE(a->NeedLoadModel());  // shielded: nothing armed
    a->SetShield(false);
    EXPECT_TRUE(a->NeedLoadModel());
    Load(a);
    EXPECT_TRUE(a->ActorObject);
    EXPECT_FALSE(a->ActorMountObject);
}

// The first row is the one that gets a shadow. Each later row changes a single condition, so each
// of them alone is shown to be enough to refuse it: the Main type, the cutscene main flag, or the
// missing permission.
TEST_F(FullActor, BlobShadowsOnlyWhereAllowed) {
    struct Case {
        EActorType type;
        bool csMain;
        bool permitted;
        bool shadow;
    };
    const Case cases[] = {{EActorType::NPC, false, true, true},
                          {EActorType::Main, false, true, false},
                          {EActorType::NPC, true, true, false},
                          {EActorType::NPC, false, false, false}};
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        OVActor* a = M().AddActor(++id, c.type, OVActor::EActorState::Normal);
        a->IsCSMainActor = c.csMain;
        a->SetCanShowShadow(c.permitted);
        a->ModelFile = "actor/hero.bundle";
        Load(a);
        EXPECT_EQ(a->ShadowObject() != nullptr, c.shadow) << id;
        if (a->ShadowObject()) {
            // The shadow must share the actor's layer, or the two could be shown and hidden
            // separately.
            EXPECT_EQ(a->ShadowObject()->GetLayer(), a->GetLayer());
        }
    }
}

// Removing an actor returns it to the pool, and the next actor of the type is the same object. The
// test fixes which fields survive that trip, so a caller who reuses actors must overwrite the kept
// ones. The script handle also stays valid throughout.
TEST_F(FullActor, ResetAndReuseKeepTheHandleAndWhatThePoolCarries) {
    OVActor* a = Arrive(50, EActorType::Monster, "hero");
    const std::intptr_t handle = a->GetLuaIntPtr();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(a->GetLuaIntPtr(), handle);
    a->NeedBorn = true;
    a->BornAnim = "rise";
    a->IdleAnim = "stand";
    a->CanShowSelect = false;
    a->NameHeight = 0.3f;
    a->HitHeight = 0.2f;
    a->HP = 77;
    a->SetLastSafeVoxelPos({3, 0, 4});
    a->HuggingActorID = 9;
    a->ChangeDyeColor(2, {1, 0, 0, 1});
    // No Update follows, so the event is still queued when the actor is removed and the reset has
    // something to clear.
    a->PushDeadEvent(0, 0, "", false);
    OVEffectManager::Instance();
    // The second round removes the actor that the first one added as 51. It shows that the kept
    // values outlast repeated resets and not just one.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        M().RemoveActor(cycle == 0 ? 50 : 51);
        EXPECT_EQ(a->Id, 0u);
        EXPECT_FALSE(a->ActorObject);
        EXPECT_FALSE(a->ShadowObject());
        OVActor* again = M().AddActor(51, EActorType::Monster, OVActor::EActorState::Normal);
        // The checks after the loop read through a, so they say something about reuse only if the
        // pool handed back this very object.
        ASSERT_EQ(again, a);  // back from the pool
        EXPECT_EQ(a->GetLuaIntPtr(), handle);
        EXPECT_TRUE(OVLuaHandleTable::Instance().Contains(static_cast<std::int32_t>(handle)));
    }
    // Kept: the birth, idle, permissions, heights, stored values and the last safe position.
    EXPECT_TRUE(a->NeedBorn);
    EXPECT_EQ(a->BornAnim, "rise");
    EXPECT_EQ(a->IdleAnim, "stand");
    EXPECT_FALSE(a->CanShowSelect);
    EXPECT_FLOAT_EQ(a->NameHeight, 0.3f);
    EXPECT_FLOAT_EQ(a->HitHeight, 0.2f);
    EXPECT_EQ(a->HP, 77);
    EXPECT_EQ(a->LastSafeVoxelPos(), (engine::Vector3{3, 0, 4}));
    // Cleared: the life flag, the hug, the dye colours, the queue.
    EXPECT_FALSE(a->Dead);
    EXPECT_EQ(a->HuggingActorID, 0u);
    // Index 1 is the slot that ChangeDyeColor(2, ...) filled with alpha 1.
    EXPECT_EQ(a->DyeColors()[1].a, 0);
    EXPECT_EQ(a->ActorEvents()->Events().size(), 0u);
    // Release frees the handle.
    M().Release();
    OVActorNPC gone;
    const std::intptr_t h = gone.GetLuaIntPtr();
    gone.Release();
    EXPECT_FALSE(OVLuaHandleTable::Instance().Contains(static_cast<std::int32_t>(h)));
    EXPECT_EQ(gone.GetLuaIntPtr() != h, true);  // numbers are never reused
    // The check above asked for a handle again after the release, so the actor is released once
    // more.
    gone.Release();
}

// Both actors are first given values that differ from the defaults, then one is initialised once
// and the other twice. Testing both against the same constants shows that Init sets values
// outright and adds nothing up.
TEST_F(FullActor, InitTwiceGivesTheSameState) {
    OVActorNPC once;
    OVActorNPC twice;
    for (OVActor* a : {static_cast<OVActor*>(&once), static_cast<OVActor*>(&twice)}) {
        a->MoveSpeed = 9;
        a->IsHidden = true;
        a->NeedBorn = true;
        a->Transparency = 0.2f;
        a->SetPos({5, 5, 5});
    }
    once.Init();
    twice.Init();
    twice.Init();
    for (OVActor* a : {static_cast<OVActor*>(&once), static_cast<OVActor*>(&twice)}) {
        EXPECT_EQ(a->Id, 0u);
        EXPECT_FLOAT_EQ(a->MoveSpeed, 1.5f);
        EXPECT_FLOAT_EQ(a->MoveStep, 2);
        EXPECT_FALSE(a->IsHidden);
        // Init clears the birth request, unlike the way through the pool in the test above, which
        // keeps it.
        EXPECT_FALSE(a->NeedBorn);
        EXPECT_FLOAT_EQ(a->Transparency, 1);
        EXPECT_EQ(a->Pos(), (engine::Vector3{0, 0, 0}));
        EXPECT_EQ(a->Dir(), (engine::Vector3{0, 0, 1}));
        EXPECT_FLOAT_EQ(a->HPLatestUpdateTime, -1000);
        EXPECT_TRUE(a->NeedLoadModel());
        EXPECT_TRUE(a->NeedUpdateY);
        ASSERT_NE(a->ActorAnimation, nullptr);
        // A second Init that added to the table instead of building it anew would leave more than
        // 7 names.
        EXPECT_EQ(a->ActorAnimation->AnimationNames().size(), 7u);
        EXPECT_EQ(a->ActorEvents()->Events().size(), 0u);
    }
    once.Release();
    twice.Release();
}

// The bundle itself loads, but its first object is a material, so there is nothing to instantiate.
// The actor then stays in the loading state.
TEST_F(FullActor, InstantiationThatYieldsNoObjectKeepsLoading) {
    engine::BundleWriter w("actor/flat.bundle");
    w.AddMaterial("skin", "Custom/Diffuse");  // the first object is no model
    Write(w, "actor/flat.bundle");
    OVActor* a = M().AddActor(60, EActorType::NPC, OVActor::EActorState::Normal);
    a->ModelFile = "actor/flat.bundle";
    a->Update();
    // The loop waits for the message because Loading never clears here. The limit of 50 frames
    // keeps a missing message from hanging the test.
    for (int i = 0; i < 50 && !Logged("Instantiate Model"); ++i) Frame();
    EXPECT_TRUE(Logged("Instantiate Model actor/flat.bundle failed!"));
    EXPECT_TRUE(a->Loading);
    EXPECT_FALSE(a->IsActorLoaded());
}

// Two grids are involved. The floor has half-unit cells, but the check does its work only when the
// whole-number part of x or z changes. The last voxel position follows every such change, while
// the last safe one follows only onto a cell whose mask is exactly 1.
TEST_F(FullActor, TheMapCellCheckTruncatesAndKeepsTheLastSafePosition) {
    auto floor = std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1);
    floor->SetCell(6, 2, 0, 1 | 8);   // x 3.0-3.5, z 1.0-1.5: a channel
    floor->SetCell(8, 2, 0, 1 | 64);  // water: not exactly 1
    // The cells are set before this call, since the installed map is built from the floor as it
    // stands at that moment.
    ovtest::FakeFloor::Install(floor);
    OVActor* a = Arrive(70, EActorType::NPC, "hero");
    struct Case {
        engine::Vector3 pos;
        engine::Vector3 lastVoxel;
        engine::Vector3 lastSafe;
        int channels;
    };
    // One actor goes through the rows in order, so every expectation builds on the rows before it
    // and they cannot be reordered. For example, x 3.2 lies in floor cell 6 and z 1.2 in cell 2,
    // the channel; x 4.2 lies in cell 8, the water, where the channel count stays at 1.
    const Case cases[] = {
        {{0.9f, 0, 0.5f}, {0, 0, 0}, {0, 0, 0}, 0},              // the same whole-number cell as 0: nothing
        {{1.2f, 0, 1.2f}, {1.2f, 0, 1.2f}, {1.2f, 0, 1.2f}, 0},  // a new cell, mask 1: safe
        {{1.9f, 0, 1.9f}, {1.2f, 0, 1.2f}, {1.2f, 0, 1.2f}, 0},  // still cell (1, 1)
        {{3.2f, 0, 1.2f}, {3.2f, 0, 1.2f}, {1.2f, 0, 1.2f}, 1},  // channel bit
        {{4.2f, 0, 1.2f}, {4.2f, 0, 1.2f}, {1.2f, 0, 1.2f}, 1},  // water: neither
    };
    for (const Case& c : cases) {
        a->SetPos(c.pos);
        a->CheckVoxelPos();
        EXPECT_EQ(a->LastVoxelPos(), c.lastVoxel) << c.pos.x;
        EXPECT_EQ(a->LastSafeVoxelPos(), c.lastSafe) << c.pos.x;
        EXPECT_EQ(a->CheckChannelCount(), c.channels) << c.pos.x;
    }
    // -0.9 truncates to 0 as 0.9 does.
    a->SetPos({0.5f, 0, 0.5f});
    // Coming back from cell (4, 1) to (0, 0) is a change, so 0.5 is recorded here. The next step
    // must then leave it alone; rounding down would turn -0.9 into cell -1 and record a new
    // position.
    a->CheckVoxelPos();
    a->SetPos({-0.9f, 0, 0.5f});
    a->CheckVoxelPos();
    EXPECT_EQ(a->LastVoxelPos(), (engine::Vector3{0.5f, 0, 0.5f}));
    ovtest::FakeFloor::Remove();
}

// For a cutscene actor, Update still carries the position over to the game object but leaves the
// event queue untouched. The same single Update makes an ordinary actor dead in the first test.
TEST_F(FullActor, ACutsceneActorFollowsItsPositionButRunsNoStates) {
    OVActor* a = Arrive(80, EActorType::NPC, "hero");
    a->IsCSActor = true;
    a->PushDeadEvent(0, 0, "", false);
    a->SetPos({2, 0, 3});
    a->Update();
    EXPECT_EQ(a->ActorObject->GetTransform()->position(), (engine::Vector3{2, 0, 3}));
    EXPECT_EQ(a->ActorEvents()->Events().size(), 1u);  // not dispatched
    EXPECT_FALSE(a->IsDead());
}

}  // namespace

namespace {

TEST_F(FullActor, LayersNamePositionAndTerrainSnapping) {
    struct Case {
        EActorType type;
        bool hidden;
        bool csMain;
        int layer;
    };
    // The last row sets both flags and expects 18, so being hidden wins over the cutscene main
    // flag, which in turn wins over the type.
    const Case cases[] = {{EActorType::NPC, false, false, 10},     {EActorType::Monster, false, false, 11},
                          {EActorType::ActorUI, false, false, 12}, {EActorType::Main, false, false, 22},
                          {EActorType::NPC, false, true, 22},      {EActorType::Monster, true, true, 18}};
    for (const Case& c : cases) {
        // GetLayer works from the fields alone, so no model is loaded for these rows.
        OVActor a;
        a.Type = c.type;
        a.IsHidden = c.hidden;
        a.IsCSMainActor = c.csMain;
        EXPECT_EQ(a.GetLayer(), c.layer) << static_cast<int>(c.type);
        a.Release();
    }
    OVActor* m = Arrive(100, EActorType::Monster, "hero");
    m->IsHidden = true;
    // Changing the flag affects what GetLayer answers; this call brings the existing game object
    // and its shadow onto that layer.
    m->RefreshLayer();
    EXPECT_EQ(m->ActorObject->GetLayer(), 18);
    EXPECT_EQ(m->ShadowObject()->GetLayer(), 18);
    // (A monster holds the height of its last walkable cell, so the snapping is shown on an NPC.)
    m = Arrive(101, EActorType::NPC, "hero");
    m->NameHeight = 0.5f;
    m->SetPos({1, 2, 3});
    // The name stands above the model: position 2, plus the model's height, plus the actor's own
    // offset of 0.5.
    EXPECT_EQ(m->GetNamePos(), (engine::Vector3{1, 2 + m->Height + 0.5f, 3}));
    // No floor: the height stays; a floor: the actor stands on it.
    m->Update();
    EXPECT_FLOAT_EQ(m->Pos().y, 2);
    // The floor spans 10 by 10 units, so the actor at x 1, z 3 is over it.
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(20, 20, 0.75f, 1));
    m->Update();
    EXPECT_FLOAT_EQ(m->Pos().y, 0.75f);
    EXPECT_FLOAT_EQ(m->TerrainY(), 0.75f);
    // The snapped height must reach the game object in the same Update, not a frame later.
    EXPECT_FLOAT_EQ(m->ActorObject->GetTransform()->position().y, 0.75f);
    ovtest::FakeFloor::Remove();
}

}  // namespace
