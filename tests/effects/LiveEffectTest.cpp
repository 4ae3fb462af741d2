// Live effects: the alive rule in its order (the record's Life cap, a live sub-effect, the
// shake's Life), the camera shake started once after its delay (hit effects only on the local
// player), its origin, and the least sub-effect's life counted from birth.

#include <gtest/gtest.h>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraShakeManager.h"
#include "engine/core/Time.h"
#include "tests/effects/EffectTestSupport.h"

namespace {

using namespace effecttest;

std::string ShakeXml(float delay, float life) {
    return "<CameraShake><Type>Normal</Type><StartDelay>" + std::to_string(delay) + "</StartDelay><Life>" +
           std::to_string(life) + "</Life></CameraShake>";
}

class LiveEffects : public ::testing::Test {
protected:
    void SetUp() override {
        M().MaxSkillEffectCount = 100;
        LoadXml(tree, Effect(1, 3, Instance(0)) + Effect(2, 0, Instance(2)) + Effect(3, 0, ShakeXml(0.25f, 1.5f)) +
                          Effect(4, 0, ShakeXml(1, 1)) + Effect(5, 0, Instance(0) + ShakeXml(0, 5)) +
                          Effect(6, 0, Instance(1) + Instance(0.5f)));
    }
    // Frames of dt until the effect has left the table; the game time of the update that
    // found it dead.
    static float TimeOfDeath(int id, float dt, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            Frame(dt);
            const OVEffect* e = M().GetEffect(id);
            if (e && e->Dead) return engine::Time::time();
        }
        return -1;
    }
    static const OVCameraShakeData* Shake() { return OVCameraShakeManager::Instance().ActiveShake(); }
    ovtest::ScriptTree tree;
};

TEST_F(LiveEffects, RecordLifeCapsAnEffectWhoseSubEffectStillLives) {
    const int id = M().PlayEffect(1, 0, 0);
    EXPECT_FLOAT_EQ(TimeOfDeath(id, 0.25f), 3.25f);  // strictly past 3 s
    EXPECT_FALSE(M().GetEffect(id)->SubEffects()[0]->Dead);
    Frame(0.25f);
    EXPECT_EQ(M().GetEffect(id), nullptr);
}

TEST_F(LiveEffects, WithoutARecordLifeTheEffectLivesAsLongAsASubEffect) {
    const int id = M().PlayEffect(2, 0, 0);
    EXPECT_FALSE(M().IsLoopEffect(id));
    // The sub-effect dies in the update at 2 s (counted from birth, at least its Life); the
    // effect finds that in its next update.
    EXPECT_FLOAT_EQ(TimeOfDeath(id, 0.25f), 2.25f);
    const int two = M().PlayEffect(6, 0, 0);
    const float born = engine::Time::time();
    EXPECT_FLOAT_EQ(TimeOfDeath(two, 0.25f) - born, 1.25f);
}

TEST_F(LiveEffects, ShakeStartsOnceAfterItsDelayAndKeepsTheEffectAlive) {
    const int id = M().PlayEffect(3, 0, 0);
    Frame(0.125f);
    EXPECT_EQ(Shake(), nullptr);
    Frame(0.125f);  // 0.25 s: not yet, the delay must be exceeded
    EXPECT_EQ(Shake(), nullptr);
    Frame(0.125f);
    ASSERT_NE(Shake(), nullptr);
    EXPECT_EQ(Shake(), M().GetEffectData(3)->CameraShakeData.get());
    EXPECT_TRUE(M().GetEffect(id)->Shaked());
    // Alive while the shake's Life has not been reached: dead in the update at 1.5 s.
    EXPECT_FLOAT_EQ(TimeOfDeath(id, 0.125f), 1.5f);
}

TEST_F(LiveEffects, AShakeDelayedPastItsLifeNeverStarts) {
    const int id = M().PlayEffect(4, 0, 0);
    EXPECT_GT(TimeOfDeath(id, 0.25f), 0);
    EXPECT_EQ(Shake(), nullptr);
}

TEST_F(LiveEffects, HitEffectsShakeOnlyWhenTheyHitTheLocalPlayer) {
    OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
    M().PlayHurtEffect(5, 0, 2, {});
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Shake(), nullptr);
    EXPECT_TRUE(M().GetEffect(1)->Shaked());  // dealt with: never again
    M().PlayHurtEffect(5, 0, 1, {});
    Frame(0.1f);
    EXPECT_NE(Shake(), nullptr);
}

TEST_F(LiveEffects, ShakeOriginIsTheCasterElseTheTargetPosition) {
    OVActor* caster = OVActorManager::Instance().AddActor(7, EActorType::Player, OVActor::EActorState::Normal);
    caster->SetPos({3, 0, 4});
    OVActorMain::Instance().SetPos({3, 0, 4});
    OVCameraShakeData& record = *M().GetEffectData(5)->CameraShakeData;
    record.Type = OVEffectTypes::CameraShakeType_Horizontal;
    record.MinRange = 1;
    record.MaxRange = 1;
    record.MinAmplitude = record.MaxAmplitude = 1;
    record.Frequency = 5;  // a twelfth of a turn per frame at the default step
    M().PlayEffect(5, 7, 0, {100, 0, 0}, false);
    Frame(0.1f);
    ASSERT_NE(Shake(), nullptr);
    Frame(0.1f);
    // The player stands at the caster: full strength.
    EXPECT_NE(OVCameraShakeManager::Instance().GetOffset().x, 0);
    // Caster gone: the target position is the origin, 100 units away.
    OVActorManager::Instance().RemoveActor(7);
    M().PlayEffect(5, 7, 0, {100, 0, 0}, false);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(OVCameraShakeManager::Instance().GetOffset(), engine::Vector3{});
    OVActorMain::Instance().SetPos({100, 0, 0.5f});
    Frame(0.1f);
    EXPECT_NE(OVCameraShakeManager::Instance().GetOffset().x, 0);
}

TEST_F(LiveEffects, ReleasedEffectsDropTheirRecordAndSubEffects) {
    OVEffect e;
    EXPECT_FALSE(e.Load(nullptr));
    e.Update();  // not loaded: nothing
    EXPECT_FALSE(e.Dead);
    const int id = M().PlayEffect(6, 0, 0);
    OVEffect* live = M().GetEffect(id);
    ASSERT_EQ(live->SubEffects().size(), 2u);
    EXPECT_TRUE(live->IsLoop() == false);
    live->Release();
    EXPECT_TRUE(live->SubEffects().empty());
    EXPECT_FALSE(live->IsLoop());
    Frame(0.1f);
    EXPECT_TRUE(live->Dead);
}

TEST_F(LiveEffects, HandedOnOperationsKeepTheirValues) {
    OVEffect* e = M().GetEffect(M().PlayEffect(6, 0, 0));
    e->SetScale(engine::Vector3{1, 2, 3});
    EXPECT_EQ(e->NewScale, (engine::Vector3{1, 2, 3}));
    e->SetUpdateScale(true);
    for (const auto& sub : e->SubEffects()) EXPECT_TRUE(sub->CanUpdateScale);
    M().SetEffectDir(1, {0, 0, 1});
    EXPECT_EQ(e->Dir, (engine::Vector3{0, 0, 1}));
    M().SetEffectOffsetPos(1, {1, 0, 0});
    EXPECT_TRUE(e->OffsetPosDirty);
    M().SetEffectTargetPos(1, {5, 5, 5});
    EXPECT_EQ(e->TargetPos, (engine::Vector3{5, 5, 5}));
    M().SetEffectPos(1, {6, 6, 6});
    EXPECT_EQ(e->TargetPos, (engine::Vector3{6, 6, 6}));
    // The least sub-effects own no objects: no transform belongs to an effect.
    EXPECT_FALSE(M().IsTransformBelongEffect(nullptr));
}

}  // namespace
