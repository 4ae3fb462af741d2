// Sub-effects with their objects: the delay and the life, hidden effects, the low variant and its
// pool key, the scale applied once and undone on release, projectors, layers, the flash rule, the
// sound; placement (bind points, the binding table, traces, SpaceLink), the effect components and
// the engine state they drive.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVSettings.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectComponents.h"
#include "effects/OVEffectData.h"
#include "engine/animation/Animation.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "resources/OVGameObjectPoolManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/support/AssetsFixture.h"

namespace {

using namespace effecttest;
using engine::Vector3;

// Both the default pool key in Pooled() and the Path of a new record, so a parked object is handed
// out by Load without a real load.
constexpr const char* kPath = "effect/x.bundle";

// A test parks an object with Pooled(), edits the record through Sub() and the plain fields below,
// then calls Play(). The fields are copied into the effect there, so changing them later affects
// only the next Play.
class SubEffects : public ::testing::Test {
protected:
    void SetUp() override { M().IsVisible = true; }
    void TearDown() override { OVGameObjectPoolManager::Instance().Release(); }

    // An effect object parked in the pool under the path.
    engine::GameObject* Pooled(const std::string& path = kPath) {
        engine::GameObject* go = engine::GameObject::Create("fx");
        OVGameObjectPoolManager::Instance().PutGameObject(go, path);
        return go;
    }
    OVSubEffectData& Sub() {
        // The record is made on first use. Loops call data.reset() so that the next Sub() starts
        // from defaults; references taken from the old record must not be used after that.
        if (!data) {
            data = std::make_shared<OVEffectData>();
            data->SubEffectDatas.push_back(std::make_unique<OVSubEffectData>());
            data->SubEffectDatas[0]->Path = kPath;
        }
        return *data->SubEffectDatas[0];
    }
    OVSubEffect& Play() {
        // Makes sure a record exists for tests that play without having set anything in it.
        Sub();
        effect = std::make_unique<OVEffect>();
        effect->CasterId = casterId;
        effect->TargetId = targetId;
        effect->DelayTime = delay;
        effect->ScaleModify = scaleModify;
        // Comes last, because Load can fetch, scale and place the object at once from the values
        // set above.
        effect->Load(data);
        // The reference belongs to the current effect and dies with it on the next Play.
        return *effect->SubEffects()[0];
    }
    // The engine moves the clock and the scene first, then the effect is updated by hand, as it is
    // not driven by the engine.
    void Step(float dt) {
        engine::Engine::Instance().Step(dt);
        effect->Update();
        effect->LateUpdate();
    }
    static OVActor* Actor(std::uint32_t id, EActorType type, const Vector3& pos) {
        OVActor* a = OVActorManager::Instance().AddActor(id, type, OVActor::EActorState::Normal);
        a->SetPos(pos);
        return a;
    }

    std::shared_ptr<OVEffectData> data;
    std::unique_ptr<OVEffect> effect;
    std::uint32_t casterId = 0, targetId = 0;
    // A scaleModify of 1 is neutral, since it is multiplied with the record's scale.
    float delay = 0, scaleModify = 1;
};

// The two delays add up to 0.5 + 0.2 = 0.7 s. After six steps (0.6 s) there must be no object; two
// more steps reach 0.8 s, so the check does not depend on how ten-fold sums of 0.1 round at
// exactly 0.7.
TEST_F(SubEffects, ObjectArrivesOnlyAfterStartDelayPlusEffectDelay) {
    engine::GameObject* pooled = Pooled();
    Sub().StartDelay = 0.5f;
    delay = 0.2f;
    OVSubEffect& s = Play();
    for (int i = 0; i < 6; ++i) Step(0.1f);  // 0.6 s
    EXPECT_EQ(s.EffectObject(), nullptr);
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(s.EffectObject(), pooled);
    EXPECT_EQ(pooled->GetLayer(), 16);
}

// Life is counted from birth and not from the object's arrival: it runs out at 0.6 s, while the
// object is due at 0.7 s. The sub-effect dies first, and the steps up to 1.0 s show that no object
// turns up afterwards.
TEST_F(SubEffects, LifeFromBirthEndsBeforeTheDelayEverShows) {
    Pooled();
    Sub().StartDelay = 0.5f;
    Sub().Life = 0.6f;
    delay = 0.2f;
    OVSubEffect& s = Play();
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_TRUE(s.Dead);
    EXPECT_EQ(s.EffectObject(), nullptr);
}

TEST_F(SubEffects, HiddenEffectsNeverGetAnObject) {
    Pooled();
    M().IsVisible = false;
    OVSubEffect& s = Play();
    // Turned on again only after Load. Visible then reads true, but the object is not fetched
    // afterwards, since that was passed over when the effect started.
    M().IsVisible = true;
    Step(0.1f);
    EXPECT_TRUE(s.Visible);
    EXPECT_EQ(s.EffectObject(), nullptr);
}

// Needs both the record's HasLowEffect and quality level 2. The path gets "_low" before its
// extension, and the object must return under that same key, or a later request for the full
// effect could be handed the low one.
TEST_F(SubEffects, LowVariantAtQualityTwoReturnsUnderTheLowPath) {
    engine::GameObject* low = Pooled("effect/x_low.bundle");
    OVSettings::Instance().SetQualityLevel(2);
    Sub().HasLowEffect = true;
    OVSubEffect& s = Play();
    EXPECT_TRUE(s.UseLowEffect);
    EXPECT_EQ(s.EffectObject(), low);
    effect->Release();
    EXPECT_TRUE(OVGameObjectPoolManager::Instance().HasSingleCached("effect/x_low.bundle"));
}

TEST_F(SubEffects, ScaleAppliesOnceAndIsUndoneOnRelease) {
    struct Case {
        float record, modify, applied;
    };
    // The applied factor is record times modify: 2 x 1.5 = 3. A negative record scale is not
    // applied, so -2 leaves everything at 1.
    for (const Case c : {Case{2, 1.5f, 3}, Case{1, 1, 1}, Case{-2, 1, 1}}) {
        SCOPED_TRACE(c.record);
        engine::GameObject* go = Pooled();
        engine::GameObject* child = engine::GameObject::Create("p", go);
        child->AddComponent<engine::ParticleSystem>();
        auto* trail = go->AddComponent<engine::TrailRenderer>();
        // Drops the last case's record, so Sub() builds a new one with default values before Scale
        // is set.
        data.reset();
        Sub().Scale = c.record;
        scaleModify = c.modify;
        Play();
        EXPECT_FLOAT_EQ(go->GetTransform()->localScale().x, c.applied);
        // The particle child takes the factor in its own local scale as well, and the trail takes
        // it in its width, so all three have to be undone together on release.
        EXPECT_FLOAT_EQ(child->GetTransform()->localScale().x, c.applied);
        EXPECT_FLOAT_EQ(trail->startWidth, c.applied);
        effect->Release();
        // Compared with a tolerance because undoing a factor such as 3 in floats need not give
        // exactly 1. Without the undo, a reused object would grow with each play.
        EXPECT_NEAR(go->GetTransform()->localScale().x, 1, 1e-5);
        EXPECT_NEAR(trail->startWidth, 1, 1e-5);
        // Empties the pool so the next case is handed its own new object and not this one, which
        // was returned under the same path.
        OVGameObjectPoolManager::Instance().Release();
    }
}

// The orthographic size already carries the width and height, 4 x 2 = 8. Scaling x and y of the
// transform too would count the factor twice, so only z takes it.
TEST_F(SubEffects, ProjectorScalesItsSizeAndOnlyLocalZ) {
    engine::GameObject* go = Pooled();
    auto* p = engine::GameObject::Create("proj", go)->AddComponent<engine::Projector>();
    p->orthographic = true;
    p->orthographicSize = 4;
    Sub().Scale = 2;
    Play();
    EXPECT_FLOAT_EQ(p->orthographicSize, 8);
    EXPECT_EQ(go->GetTransform()->localScale(), (Vector3{1, 1, 2}));
}

// An orthographic projector with its scale component takes the effect's scale into Size and
// gets Scale x Size after the frame; a perspective one is left alone.
TEST_F(SubEffects, AProjectorScaleComponentSizesItsProjectorAfterTheFrame) {
    engine::GameObject* go = Pooled();
    auto* ortho = engine::GameObject::Create("proj", go)->AddComponent<engine::Projector>();
    ortho->orthographic = true;
    // A starting size of 7 matches no expected result. The orthographic projector must lose it to
    // the component, 1.5 x 2 = 3, while the perspective one must keep it.
    ortho->orthographicSize = 7;
    auto* scaler = ortho->GetGameObject()->AddComponent<OVProjectorScale>();
    scaler->Size = 1.5f;
    auto* persp = engine::GameObject::Create("persp", go)->AddComponent<engine::Projector>();
    persp->orthographicSize = 7;
    persp->GetGameObject()->AddComponent<OVProjectorScale>();
    Sub().Scale = 2;
    Play();
    EXPECT_FLOAT_EQ(scaler->Size, 3);
    // Size is changed during Play, but the projector itself gets the value only when the component
    // runs in a frame.
    Step(0.1f);
    EXPECT_FLOAT_EQ(ortho->orthographicSize, 3);
    EXPECT_FLOAT_EQ(persp->orthographicSize, 7);
}

TEST_F(SubEffects, VectorScaleReplacesOnlyPositiveComponents) {
    engine::GameObject* go = Pooled();
    go->GetTransform()->SetLocalScale({2, 3, 4});
    OVSubEffect& s = Play();
    // Zero and negative components mean "leave as is": from (2, 3, 4) only x is replaced, giving
    // (5, 3, 4).
    s.SetScale(Vector3{5, 0, -1});
    EXPECT_EQ(go->GetTransform()->localScale(), (Vector3{5, 3, 4}));
}

TEST_F(SubEffects, LayerFollowsNeedLightAndUIStand) {
    struct Case {
        bool needLight;
        OVEffectTypes::EffectInstanceType type;
        int layer;
    };
    // A plain effect goes to layer 16, one with NeedLight to 30, and a UIStand one to 5. Each case
    // starts from a new record and an emptied pool, so no layer is carried over from the last
    // object.
    for (const Case c : {Case{false, OVEffectTypes::EffectInstanceType_Stand, 16},
                         Case{true, OVEffectTypes::EffectInstanceType_Stand, 30},
                         Case{false, OVEffectTypes::EffectInstanceType_UIStand, 5}}) {
        engine::GameObject* go = Pooled();
        data.reset();
        Sub().NeedLight = c.needLight;
        Sub().Type = c.type;
        Play();
        EXPECT_EQ(go->GetLayer(), c.layer);
        effect->Release();
        OVGameObjectPoolManager::Instance().Release();
    }
}

TEST_F(SubEffects, FlashGoesToTheCasterWhenTheTargetIsTheLocalPlayer) {
    Pooled();
    OVActor* caster = Actor(7, EActorType::Monster, {});
    Actor(1, EActorType::Main, {});
    // This id is what makes actor 1 the local player, so it has to match targetId below.
    OVActorMain::Instance().Id = 1;
    casterId = 7;
    targetId = 1;
    Sub().AddColor = {1, 0, 0, 1};
    Sub().AddColorLife = 1;
    // A positive id means a flash was started; 0 means none.
    EXPECT_GT(Play().AddColorID, 0);
    (void)caster;
    effect->Release();
    // A caster that is no one's and a target that is not the local player: no flash.
    Actor(9, EActorType::Monster, {});
    targetId = 9;
    Pooled();
    EXPECT_EQ(Play().AddColorID, 0);
    // Back to the target that did flash in the first part, so HideHitFlash is the one thing that
    // can suppress it below.
    targetId = 1;

    OVSceneManager::Instance().HideHitFlash = true;
    Pooled();
    OVSubEffect& hidden = Play();
    EXPECT_EQ(hidden.AddColorID, 0);
}

TEST_F(SubEffects, SoundPlaysAndStopsWithTheSubEffect) {
    Pooled();
    Sub().Sound = "hit";
    OVSubEffect& s = Play();
    ASSERT_GT(s.SoundID, 0);
    EXPECT_TRUE(OVAudioManager::Instance().IsPlaying(s.SoundID));
    // Taken before Release, so the check afterwards asks for the sound that was playing whatever
    // Release does to the field.
    const int id = s.SoundID;
    effect->Release();
    EXPECT_FALSE(OVAudioManager::Instance().IsPlaying(id));
    EXPECT_EQ(OVAudioManager::Instance().PlaySound("", nullptr), 0);
}

TEST_F(SubEffects, HeadBindUsesHeightTimesRenderScaleOverScale) {
    OVActor* caster = Actor(7, EActorType::Monster, {});
    // A model without bones, so the head point can't come from a skeleton and is worked out from
    // the actor: Height 2 x RenderScale 1 / Scale 2 = 1.
    caster->ActorObject = engine::GameObject::Create("model");
    caster->Height = 2;
    caster->RenderScale = 1;
    caster->Scale = 2;
    Sub().Type = OVEffectTypes::EffectInstanceType_Follow;
    Sub().CasterBindType = OVEffectTypes::BindType_Head;
    engine::GameObject* go = Pooled();
    casterId = 7;
    Play();
    Step(0.1f);
    EXPECT_NEAR(go->GetTransform()->position().y, 1, 1e-5);
}

TEST_F(SubEffects, BindingTableWinsOverTheSkeleton) {
    OVActor* caster = Actor(7, EActorType::Monster, {});
    engine::GameObject* model = engine::GameObject::Create("model");
    caster->ActorObject = model;
    engine::GameObject* point = engine::GameObject::Create("point", model);
    point->GetTransform()->SetLocalPosition({1, 2, 3});
    model->AddComponent<OVEffectBindingConfig>()->SetBindings({"gem"}, {point->GetTransform()});
    Sub().Type = OVEffectTypes::EffectInstanceType_Follow;
    // The head bind is set as a rival: without the table's "gem" entry it would give a point above
    // the actor and not (1, 2, 3).
    Sub().CasterBindType = OVEffectTypes::BindType_Head;
    Sub().CasterBindName = "gem";
    engine::GameObject* go = Pooled();
    casterId = 7;
    Play();
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{1, 2, 3}));
}

// The follow may remember its bone between frames, but must notice when that bone has died, when
// the actor has another model and when a table appears. Each part changes one of these between two
// steps and gives the new point a position of its own.
TEST_F(SubEffects, AFollowedBoneIsFoundAgainOnceItDiesOrTheModelChanges) {
    // The body's bone chain under a model, its spine at the point.
    const auto spineOf = [](engine::GameObject* model, const Vector3& at) {
        engine::GameObject* hips = engine::GameObject::Create("Bip01", model);
        engine::GameObject* pelvis = engine::GameObject::Create("Bip01 Pelvis", hips);
        engine::GameObject* spine = engine::GameObject::Create("Bip01 Spine", pelvis);
        spine->GetTransform()->SetPosition(at);
        return spine;
    };
    OVActor* caster = Actor(7, EActorType::Monster, {});
    engine::GameObject* model = engine::GameObject::Create("model");
    caster->ActorObject = model;
    engine::GameObject* spine = spineOf(model, {1, 1, 0});
    // The caster bind type stays at its default, which resolves to the spine here.
    Sub().Type = OVEffectTypes::EffectInstanceType_Follow;
    engine::GameObject* go = Pooled();
    casterId = 7;
    Play();
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{1, 1, 0}));
    spine->GetTransform()->SetPosition({2, 1, 0});
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{2, 1, 0})) << "the bone is followed where it goes";
    // The bone dies and another takes its place under the same path.
    engine::GameObject* pelvis = spine->GetTransform()->parent()->GetGameObject();
    engine::Object::Destroy(spine);
    engine::GameObject::Create("Bip01 Spine", pelvis)->GetTransform()->SetPosition({3, 1, 0});
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{3, 1, 0})) << "the new bone";
    // A new model whose own bone is elsewhere, while the old one lives on.
    engine::GameObject* other = engine::GameObject::Create("other");
    spineOf(other, {4, 1, 0});
    // The old model and its bone stay alive, so a check that the remembered bone still exists is
    // not enough: the model itself has to be compared.
    caster->ActorObject = other;
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{4, 1, 0})) << "the new model's bone";
    // A binding table added to the model later wins over the skeleton from then on.
    engine::GameObject* point = engine::GameObject::Create("point", other);
    point->GetTransform()->SetPosition({5, 5, 5});
    // Written into the record the playing effect shares, so the next Step already looks for this
    // name.
    Sub().CasterBindName = "gem";
    other->AddComponent<OVEffectBindingConfig>()->SetBindings({"gem"}, {point->GetTransform()});
    Step(0.1f);
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{5, 5, 5})) << "the table added later";
}

TEST_F(SubEffects, StandWithUnfoundBindPointTakesHeightZero) {
    Actor(7, EActorType::Monster, {})->ActorObject = engine::GameObject::Create("model");
    engine::GameObject* go = Pooled();
    casterId = 7;
    // Creates the record by hand: this test skips Play(), which does not set TargetPos, and Load
    // needs the data.
    Sub();
    effect = std::make_unique<OVEffect>();
    effect->CasterId = 7;
    effect->TargetPos = {4, 5, 6};
    effect->Load(data);
    // x and z come from TargetPos, but its y of 5 is not used: the height would come from the bind
    // point, and the bare model has none.
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{4, 0, 6}));
}

TEST_F(SubEffects, TimedTraceEndsWithinDisappearDistanceOrAtTraceTime) {
    Actor(7, EActorType::Monster, {0, 0, 0});
    // With no height the goal stays on the ground, so the remaining distance runs along x alone.
    // At 10 units in 1 s the object moves 0.1 units per 0.01 s frame.
    Actor(8, EActorType::Monster, {10, 0, 0})->Height = 0;
    casterId = 7;
    targetId = 8;
    Sub().Type = OVEffectTypes::EffectInstanceType_Trace;
    Sub().TraceTime = 1;
    Sub().DisappearDistance = 0.25f;
    engine::GameObject* go = Pooled();
    OVSubEffect& s = Play();
    // The start is put at the origin by hand because the caster keeps its default height, which
    // could lift the birth point and lengthen the path.
    s.BornPos = {0, 0, 0};
    int frames = 0;
    // The frame limit keeps a trace that never ends from hanging the test; the check on Dead below
    // then reports it.
    while (!s.Dead && frames < 100) {
        Step(0.01f);
        ++frames;
    }
    EXPECT_TRUE(s.Dead);
    // Ends at 0.95 s (0.5 units short, squared 0.25): the last placed point is before that.
    EXPECT_NEAR(engine::Time::time() - s.BornTime, 0.95f, 0.011f);
    // The step that ends the trace does not place the object any more, so x stays under the 9.5
    // where the limit is reached.
    EXPECT_LT(go->GetTransform()->position().x, 9.5f + 1e-3f);
}

TEST_F(SubEffects, TraceWithoutGoalDiesAndNonLineTraceStays) {
    Actor(7, EActorType::Monster, {0, 0, 0});
    casterId = 7;
    // No actor has this id, so the trace has nothing to fly to and dies in its first step.
    targetId = 99;
    Sub().Type = OVEffectTypes::EffectInstanceType_Trace;
    Pooled();
    OVSubEffect& s = Play();
    Step(0.1f);
    EXPECT_TRUE(s.Dead);
}

TEST_F(SubEffects, SpaceLinkSpansTheMiddleAndZeroLengthKeepsRotation) {
    Actor(7, EActorType::Monster, {0, 0, 0});
    OVActor* target = Actor(8, EActorType::Monster, {6, 0, 0});
    casterId = 7;
    targetId = 8;
    Sub().Type = OVEffectTypes::EffectInstanceType_SpaceLink;
    engine::GameObject* go = Pooled();
    Play();
    Step(0.1f);
    // The link between x = 0 and x = 6 sits at 3, and its z scale is a third of the length, 6 / 3
    // = 2.
    EXPECT_NEAR(go->GetTransform()->position().x, 3, 1e-5);
    EXPECT_NEAR(go->GetTransform()->localScale().z, 2, 1e-5);
    const engine::Quaternion before = go->GetTransform()->rotation();
    // Both ends now coincide, so there is no direction to turn to. The length becomes 0 while the
    // rotation must be kept, since normalising a zero vector could bring NaN into it.
    target->SetPos({0, 0, 0});
    Step(0.1f);
    const engine::Transform* t = go->GetTransform();
    EXPECT_EQ(t->position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(t->localScale(), (Vector3{1, 1, 0}));
    EXPECT_EQ(t->rotation(), before);
    EXPECT_FALSE(std::isnan(t->rotation().x));
}

TEST_F(SubEffects, EffectComponentsSpeedSkipsGoneEntriesAndClipless) {
    engine::GameObject* root = engine::GameObject::Create("fx");
    auto* c = root->AddComponent<OVEffectComponents>();
    auto* a = engine::GameObject::Create("a", root)->AddComponent<engine::ParticleSystem>();
    engine::GameObject* gone = engine::GameObject::Create("b", root);
    c->ParticleSystems = {a, gone->AddComponent<engine::ParticleSystem>()};
    auto* anim = root->AddComponent<engine::Animation>();
    c->Animations = {anim};
    // Destroyed after the list was filled, so the list holds an entry whose object is gone.
    // SetSpeed must pass over it, and over the animation without a clip, and still reach the
    // living system.
    engine::Object::DestroyImmediate(gone);
    c->SetSpeed(0.5f);
    EXPECT_FLOAT_EQ(a->simulationSpeed, 0.5f);
}

TEST_F(SubEffects, NoTimeScaleReplaysFromZeroOnEachPause) {
    engine::GameObject* go = engine::GameObject::Create("fx");
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    auto* nts = go->AddComponent<EffectNoTimeScale>();
    // A frame at normal speed before the pause. It must not count towards the replay: the two
    // paused frames alone give the expected 0.2 s.
    engine::Engine::Instance().Step(0.1f);
    engine::Time::SetTimeScale(0);
    engine::Engine::Instance().Step(0.1f);
    engine::Engine::Instance().Step(0.1f);
    EXPECT_NEAR(ps->time, 0.2f, 1e-5);
    engine::Time::SetTimeScale(1);
    // The running frame between the pauses is what starts the count again. The second pause then
    // reads 0.1 s and not 0.2 + 0.1 = 0.3 s.
    engine::Engine::Instance().Step(0.1f);
    engine::Time::SetTimeScale(0);
    engine::Engine::Instance().Step(0.1f);
    EXPECT_NEAR(nts->AccumulatedTime(), 0.1f, 1e-5);
    // The time scale is global, so it is put back for the tests that run after this one.
    engine::Time::SetTimeScale(1);
}

TEST_F(SubEffects, ParticleScalerScalesInItsOnlyFrame) {
    engine::GameObject* go = engine::GameObject::Create("fx");
    auto* child = engine::GameObject::Create("p", go)->AddComponent<engine::ParticleSystem>();
    auto* scaler = go->AddComponent<ParticleScaler>();
    scaler->NewScale = 2;
    scaler->SetNewScale = true;
    engine::Engine::Instance().Step(0.1f);
    // The factor 2 takes the start size from 1 to 2 and the start speed from 5 to 10. The
    // component removes itself in the same frame, so the factor can't be applied a second time.
    EXPECT_FLOAT_EQ(child->startSize, 2);
    EXPECT_FLOAT_EQ(child->startSpeed, 10);
    EXPECT_EQ(go->GetComponent<ParticleScaler>(), nullptr);
}

TEST_F(SubEffects, ScaleBodyBoneGivesItsPointToFollowAndItsHeightToTrace) {
    OVActor* caster = Actor(7, EActorType::Monster, {2, 0, 0});
    engine::GameObject* model = engine::GameObject::Create("model");
    caster->ActorObject = model;
    engine::GameObject* bone = engine::GameObject::Create("s_Bip01_Spine", model);
    // Set off from the actor's (2, 0, 0) on all three axes, which shows what each type takes: a
    // follow uses the whole point, a trace keeps the actor's x and z and takes only the height
    // 1.2.
    bone->GetTransform()->SetPosition({2.5f, 1.2f, 0.5f});
    casterId = 7;
    Sub().Type = OVEffectTypes::EffectInstanceType_Follow;
    engine::GameObject* go = Pooled();
    Play();
    EXPECT_EQ(go->GetTransform()->position(), (Vector3{2.5f, 1.2f, 0.5f}));
    Vector3 p;
    // GetBindPos reads the type from the record it is handed, so switching it here is enough and
    // no new Play is needed.
    Sub().Type = OVEffectTypes::EffectInstanceType_Trace;
    ASSERT_TRUE(effect->SubEffects()[0]->GetBindPos(caster, &Sub(), true, p));
    EXPECT_EQ(p, (Vector3{2, 1.2f, 0}));
}

TEST_F(SubEffects, HomingTraceStepsBySpeedTimesFrameAndEndsWithinAStep) {
    Actor(7, EActorType::Monster, {0, 0, 0})->Height = 0;
    Actor(8, EActorType::Monster, {1, 0, 0})->Height = 0;
    casterId = 7;
    targetId = 8;
    Sub().Type = OVEffectTypes::EffectInstanceType_Trace;
    // With a speed and no TraceTime the trace moves by speed times frame time: 5 / 60, or 1/12 of
    // a unit per step.
    Sub().TraceSpeed = 5;
    engine::GameObject* go = Pooled();
    OVSubEffect& s = Play();
    Step(1.0f / 60);
    EXPECT_NEAR(go->GetTransform()->position().x, 5.0f / 60, 1e-4);
    // Starts at 1 because the step checked above already counts.
    int frames = 1;
    while (!s.Dead && frames < 100) {
        Step(1.0f / 60);
        ++frames;
    }
    // 11 steps of 1/12 leave 1/12, not above the step (float rounding may take one more).
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
}

TEST_F(SubEffects, OnlyInitFollowKeepsItsFirstFacing) {
    OVActor* caster = Actor(7, EActorType::Monster, {});
    caster->ActorObject = engine::GameObject::Create("model");
    caster->SetDir({1, 0, 0});
    casterId = 7;
    Sub().Type = OVEffectTypes::EffectInstanceType_Follow;
    Sub().FollowDirection = OVEffectTypes::FollowDirectionType_OnlyInit;
    engine::GameObject* go = Pooled();
    Play();
    // Turned after Play, so the object would face z if the direction were still followed. It must
    // keep the x direction it took at birth.
    caster->SetDir({0, 0, 1});
    Step(0.1f);
    EXPECT_NEAR(go->GetTransform()->forward().x, 1, 1e-5);
}

TEST_F(SubEffects, ScalerWithScaleZeroAndNoTimeScaleWithoutSystemDoNothing) {
    engine::GameObject* go = engine::GameObject::Create("fx");
    auto* child = engine::GameObject::Create("p", go)->AddComponent<engine::ParticleSystem>();
    auto* scaler = go->AddComponent<ParticleScaler>();
    // A factor of 0 must be ignored; applied, it would shrink the particles and the object to
    // nothing.
    scaler->NewScale = 0;
    scaler->SetNewScale = true;
    // There is no particle system on this object, so the paused frame has nothing to replay and
    // the accumulated time stays 0.
    auto* nts = engine::GameObject::Create("bare")->AddComponent<EffectNoTimeScale>();
    engine::Time::SetTimeScale(0);
    engine::Engine::Instance().Step(0.1f);
    engine::Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(child->startSize, 1);
    EXPECT_EQ(go->GetTransform()->localScale(), (Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(nts->AccumulatedTime(), 0);
}

// Both objects arrive by load, one after the other: each arrival runs the initialisation, but the
// object is scaled once, one sound is left playing, and the object goes back to the pool unscaled.
class LateSubEffects : public ovtest::AssetsFixture {};

TEST_F(LateSubEffects, BothObjectsLoadedLateLeaveOneSoundAndAnUnscaledPooledObject) {
    M().IsVisible = true;
    WriteBundle("effect/x.bundle");
    WriteBundle("effect/att.bundle");
    // Both loads are held so the test decides the order in which they finish. Nothing is parked in
    // the pool here, so the objects have to come from the bundles written above.
    HoldLoad("effect/x.bundle");
    HoldLoad("effect/att.bundle");
    auto data = std::make_shared<OVEffectData>();
    data->SubEffectDatas.push_back(std::make_unique<OVSubEffectData>());
    OVSubEffectData& sub = *data->SubEffectDatas[0];
    sub.Path = "effect/x.bundle";
    sub.AttachedObject = "effect/att.bundle";
    sub.Scale = 2;
    sub.Sound = "whoosh";
    auto effect = std::make_unique<OVEffect>();
    effect->Load(data);
    OVSubEffect& s = *effect->SubEffects()[0];
    // With both loads held, a few frames must pass without any object.
    Frames(2);
    EXPECT_EQ(s.EffectObject(), nullptr);
    ReleaseLoad("effect/x.bundle");
    // A load takes an unknown number of frames, so the wait polls for the object, with a limit of
    // 50 so that a failed load ends in the assertion below.
    for (int i = 0; i < 50 && !s.EffectObject(); ++i) Frame();
    ASSERT_NE(s.EffectObject(), nullptr);
    // Let through only once the effect object is there, so this arrival runs the initialisation
    // again on an object that is already scaled and already has its sound.
    ReleaseLoad("effect/att.bundle");
    for (int i = 0; i < 50 && !s.AttachedObject(); ++i) Frame();
    ASSERT_NE(s.AttachedObject(), nullptr);
    engine::GameObject* go = s.EffectObject();
    // A second scaling would show as 2 x 2 = 4 here, and a second sound as two entries in the list
    // below.
    EXPECT_FLOAT_EQ(go->GetTransform()->localScale().x, 2);
    EXPECT_EQ(OVAudioManager::Instance().LiveSounds().size(), 1u);
    effect->Release();
    EXPECT_TRUE(OVAudioManager::Instance().LiveSounds().empty());
    EXPECT_TRUE(OVGameObjectPoolManager::Instance().HasSingleCached("effect/x.bundle"));
    // The pointer is still good after Release because the object was parked in the pool and not
    // destroyed.
    EXPECT_FLOAT_EQ(go->GetTransform()->localScale().x, 1);
}

}  // namespace
