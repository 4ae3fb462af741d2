// The full actor's looks: opacity with its shader swaps and fades, layers, the silhouette colour,
// the hit fly, timed scaling and hit points.

#include <gtest/gtest.h>

#include "actors/OVActorMonster.h"
#include "engine/core/Time.h"
#include "tests/actors/ActorModels.h"

namespace {

// Fixture for the looks of a loaded actor. The shader swaps take their shaders from the shared
// assets manager, so SetUp puts three named ones there and TearDown clears them before the base
// fixture goes. Ghost loads an actor with a dye-shader material, and Step advances it one frame at
// a time.
class Presentation : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("ghost", {.clips = {"idle"}, .dyeShader = true});
        WriteActorModel("plain", {.clips = {"idle"}});
        auto& assets = OVAssetsManager::Instance();
        assets.ActorShader = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor");
        assets.ActorTransparentShader = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor_Transparent");
        assets.ShaderSilhouette = std::make_shared<engine::Shader>("Custom/Silhouette");
    }
    void TearDown() override {
        auto& assets = OVAssetsManager::Instance();
        assets.ActorShader.reset();
        assets.ActorTransparentShader.reset();
        assets.ShaderSilhouette.reset();
        ActorFixture::TearDown();
    }
    OVActor* Ghost(std::uint32_t id, EActorType type = EActorType::NPC) {
        OVActor* a = OVActorManager::Instance().AddActor(id, type, OVActor::EActorState::Normal);
        a->ModelFile = "actor/ghost.bundle";
        Load(a);
        return a;
    }
    // The clock moves first, so the actor's Update already works with the new time.
    void Step(OVActor* a, float dt = 0.1f) {
        Frame(dt);
        a->Update();
    }
};

TEST_F(Presentation, TransparencyAtOnceSwapsToTheTransparentActorShaderAndBack) {
    OVActor* a = Ghost(1);
    ASSERT_EQ(a->MeshMaterials.size(), 1u);
    // The swap changes this material in place, so the one reference shows the shader name before
    // and after.
    auto& m = *a->MeshMaterials[0];
    a->SetTransparency(0.5f, 0);
    EXPECT_EQ(m.shaderName, "Custom/Actor/Kestrin_DyeColor_Transparent");
    EXPECT_FLOAT_EQ(m.GetFloat("_AlphaVal"), 0.5f);
    a->SetTransparency(1, 0);
    EXPECT_EQ(m.shaderName, "Custom/Actor/Kestrin_DyeColor");
}

// Fades from 1 to 0 over 2 s. The call itself applies the start value, and each Update then sets
// the blend for the time gone by: after 1 s the alpha is 1 - 1 / 2 = 0.5.
TEST_F(Presentation, ATimedFadeReappliesTheStartAndBlendsLinearly) {
    OVActor* a = Ghost(2);
    auto& m = *a->MeshMaterials[0];
    a->SetTransparency(0, 2);
    EXPECT_EQ(m.shaderName, "Custom/Actor/Kestrin_DyeColor");  // the start value 1, opaque
    // The field holds the target from the start; the value of the moment is found only in the
    // material.
    EXPECT_FLOAT_EQ(a->Transparency, 0);
    const float start = engine::Time::time();
    Step(a);
    EXPECT_EQ(m.shaderName, "Custom/Actor/Kestrin_DyeColor_Transparent");
    while (engine::Time::time() - start < 0.95f) Step(a);
    EXPECT_NEAR(m.GetFloat("_AlphaVal"), 1 - (engine::Time::time() - start) / 2, 1e-4f);
    while (engine::Time::time() - start < 2.05f) Step(a);
    EXPECT_FLOAT_EQ(m.GetFloat("_AlphaVal"), 0);
}

TEST_F(Presentation, LayersForHiddenActorsTheirShadowAndTheCutsceneMainActor) {
    OVActor* a = Ghost(3, EActorType::Monster);
    ASSERT_TRUE(a->ShadowObject());
    // The flag alone changes nothing on screen: RefreshLayer moves model and shadow to the hidden
    // layer, and UpdateShadow separately switches the shadow object off.
    a->IsHidden = true;
    a->RefreshLayer();
    EXPECT_EQ(a->ActorObject->GetLayer(), 18);
    EXPECT_EQ(a->ShadowObject()->GetLayer(), 18);
    a->UpdateShadow();
    EXPECT_FALSE(a->ShadowObject()->ActiveSelf());
    a->IsHidden = false;
    a->UpdateShadow();
    EXPECT_TRUE(a->ShadowObject()->ActiveSelf());
    a->IsCSMainActor = true;
    a->RefreshLayer();
    EXPECT_EQ(a->ActorObject->GetLayer(), 22);  // a monster, but the cutscene's main actor
}

// A clear colour is ignored, both before a silhouette is set and after, so it cannot be used to
// take one off.
TEST_F(Presentation, AClearSilhouetteColourIsANoOp) {
    OVActor* a = Ghost(4);
    auto& m = *a->MeshMaterials[0];
    a->SetSpecialEffectColor(engine::Color::Clear());
    EXPECT_EQ(a->SpecialEffectType, 0);
    EXPECT_EQ(m.shaderName, "Custom/Actor/Kestrin_DyeColor");
    a->SetSpecialEffectColor({1, 0, 0, 1});
    EXPECT_EQ(a->SpecialEffectType, 1);
    EXPECT_EQ(m.shaderName, "Custom/Silhouette");
    EXPECT_FLOAT_EQ(m.GetColor("_RimColor")[0], 1);
    a->SetSpecialEffectColor(engine::Color::Clear());  // nothing removed
    EXPECT_EQ(m.shaderName, "Custom/Silhouette");
}

TEST_F(Presentation, HitFlyHeightsAndAQueuedRequestFliesWithTheDefault) {
    struct Case {
        float height;
        float peakAt, peak, landAt;
    };
    // A height of 5 peaks after 1 s and lands after 2 s. A height of 0 selects the default flight,
    // 1.5 high at 0.3 s and down at 0.6 s.
    const Case cases[] = {{5, 1, 5, 2}, {0, 0.3f, 1.5f, 0.6f}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        OVActor* a = Ghost(++id);
        a->HitFly(c.height);
        a->Update();  // starts now
        // Flight times count from the Update that started the flight. The small margin in the loop
        // below keeps rounding in the summed 0.05 s steps from adding a step past the peak.
        const float start = engine::Time::time();
        while (engine::Time::time() - start < c.peakAt - 1e-4f) Step(a, 0.05f);
        EXPECT_NEAR(a->HitFlyHeight(), c.peak, 1e-3f);
        // The flight height is added to the model only; the actor's own position stays on the
        // ground.
        EXPECT_NEAR(a->ActorObject->GetTransform()->position().y, a->Pos().y + c.peak, 1e-3f);
        a->HitFly(8);  // waits for the running one
        while (engine::Time::time() - start < c.landAt + 0.01f) Step(a, 0.05f);
        Step(a, 0.05f);
        // The waiting request started as the first ended, with the 0.6 s default.
        EXPECT_TRUE(a->IsHitFly());
        // Waiting 0.7 s is enough for the 0.6 s default, although the queued request asked for a
        // height of 8.
        const float second = engine::Time::time();
        while (engine::Time::time() - second < 0.7f) Step(a, 0.05f);
        EXPECT_FALSE(a->IsHitFly());
        EXPECT_FLOAT_EQ(a->HitFlyHeight(), 0);
    }
}

// Each change runs over several frames and starts from the scale reached before. A target of 0 is
// not a size but means "back to the actor's own Scale", here 1.
TEST_F(Presentation, TimedScaleOneToTwoToThreeAndBack) {
    OVActor* a = Ghost(20);
    auto scaleAfter = [&](float target) {
        a->SetUpdateScale(target);
        // Three steps of 0.1 s fall inside the blend, which gives the value in between; four more
        // take it past the end.
        for (int i = 0; i < 3; ++i) Step(a);
        const float mid = a->RenderScale;
        for (int i = 0; i < 4; ++i) Step(a);
        return mid;
    };
    const float mid1 = scaleAfter(2);
    EXPECT_GT(mid1, 1);
    EXPECT_LT(mid1, 2);
    EXPECT_FLOAT_EQ(a->RenderScale, 2);
    const float mid2 = scaleAfter(3);
    EXPECT_GT(mid2, 2);
    EXPECT_LT(mid2, 3);
    EXPECT_FLOAT_EQ(a->RenderScale, 3);
    EXPECT_FLOAT_EQ(a->ActorObject->GetTransform()->localScale().x, 3);
    const float mid3 = scaleAfter(0);
    EXPECT_GT(mid3, 1);
    EXPECT_LT(mid3, 3);
    EXPECT_FLOAT_EQ(a->RenderScale, 1);
    EXPECT_FLOAT_EQ(a->Scale, 1);
    EXPECT_EQ(a->ScaleState(), OVActor::EScaleState::None);
}

// The countdown loses the frame time on each running frame, and an effect is played only once it
// has dropped below zero.
TEST_F(Presentation, RunEffectCountdownStartsOneFrameLate) {
    OVActor* a = Ghost(30);
    a->SetRunEffectID(5);
    a->SetRunEffect(false);  // a frame not running
    a->SetRunEffect(true);
    EXPECT_NEAR(a->RunEffectCountdown(), -0.1f, 1e-6f);  // nothing played in the first frame
    Frame();
    a->SetRunEffect(true);
    // The interval is added to what was left: -0.1 + 0.4 - 0.1 = 0.2, so the overshoot is not
    // lost.
    EXPECT_NEAR(a->RunEffectCountdown(), 0.2f, 1e-6f);  // played, next in 0.4 s
    a->SetRunEffect(false);
    EXPECT_FLOAT_EQ(a->RunEffectCountdown(), 0);
}

}  // namespace
