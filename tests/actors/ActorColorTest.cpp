// The actor's colour mechanisms on a model built in code: the tint stack, the rim flash, the
// material overrides with their prior values, and the outline pass. Frames are stepped with an
// exact dt so the game time is known.

#include <gtest/gtest.h>

#include "actors/OVActorNPC.h"
#include "core/OVInternalConfig.h"
#include "core/OVSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "resources/OVAssetsManager.h"

namespace {

using Color = OVActorBase::Color;
// Opaque black is what the tests expect in _AddColor once no tint is left, so it stands for
// "untinted" here.
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Each property gets a zero default. Every shader built here has both the "Base" and the "Always"
// pass, whatever its name, so the outline test can tell shaders apart by name alone.
std::shared_ptr<engine::Shader> MakeShader(const std::string& name,
                                           std::vector<std::pair<std::string, engine::ShaderPropertyType>> props) {
    auto s = std::make_shared<engine::Shader>(name);
    for (auto& [n, t] : props) s->properties.push_back({n, t, {0, 0, 0, 0}, ""});
    s->passes = {"Base", "Always"};
    return s;
}

std::shared_ptr<engine::Material> MakeMaterial(const std::shared_ptr<engine::Shader>& shader) {
    auto m = std::make_shared<engine::Material>("m");
    m->SetShader(shader);
    return m;
}

// One skinned renderer carries two materials of the same actor shader, so a test can check that a
// change reaches both slots and not just the first. The actor is wired by hand through its public
// fields, and the tests call its update steps themselves.
class ActorColor : public ::testing::Test {
protected:
    using T = engine::ShaderPropertyType;
    void SetUp() override {
        actorShader = MakeShader("Custom/Actor/Kestrin_DyeColor", {{"_AddColor", T::Color},
                                                                   {"_RimColor", T::Color},
                                                                   {"_RimPower", T::Float},
                                                                   {"_RimIntensity", T::Float},
                                                                   {"_RimShadowCoef", T::Float},
                                                                   {"_Gloss", T::Float}});
        plainShader = MakeShader("Custom/Diffuse", {{"_AddColor", T::Color}});
        model = engine::GameObject::Create("model");
        smr = model->AddComponent<engine::SkinnedMeshRenderer>();
        a = MakeMaterial(actorShader);
        b = MakeMaterial(actorShader);
        smr->SetSharedMaterials({a, b});
        actor.ActorObject = model;
        actor.SkinnedMeshRenderer = smr;
        Frame();  // game time past 0
    }
    // The model handle is dropped first, so Release runs on an actor that no longer holds a model.
    void TearDown() override {
        actor.ActorObject.Reset();
        actor.Release();
    }
    void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    // Reads the first material only; a test that cares about the second slot asks b itself.
    Color Add() const { return a->GetColor("_AddColor"); }

    std::shared_ptr<engine::Shader> actorShader, plainShader;
    engine::GameObject* model = nullptr;
    engine::SkinnedMeshRenderer* smr = nullptr;
    std::shared_ptr<engine::Material> a, b;
    // Declared last, so it is destroyed first, while the fixture still holds the shaders and
    // materials.
    OVActorNPC actor;
};

// Compares channel by channel, alpha included, and prints the index of the channel that differs.
void ExpectColor(const Color& got, const Color& want, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], tolerance) << i;
}

TEST_F(ActorColor, TwoTintsInOneFrameTheLaterIsPaintedAndRemovingItShowsTheFirstAtOnce) {
    // Ids count up from 1, which leaves 0 free to mean "no tint", as the later tests expect from a
    // refused tint and from an empty stack.
    const std::int32_t first = actor.SetAddColor(kRed, 0, 0);
    const std::int32_t second = actor.SetAddColor(kGreen, 0, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The tints have a duration of 0, and both are still on the stack after this 0.1 s step: such
    // a tint lasts until it is cleared by id.
    Frame();
    actor.UpdateAddColor();
    ExpectColor(Add(), kGreen);
    ExpectColor(b->GetColor("_AddColor"), kGreen);
    actor.ClearAddColor(second);
    // No frame is stepped in between. With a fade-in of 0, red is back at full strength at the
    // same game time.
    actor.UpdateAddColor();
    ExpectColor(Add(), kRed);
    actor.ClearAddColor(99);  // unknown: nothing
    EXPECT_EQ(actor.AddColorInfos.size(), 1u);
}

TEST_F(ActorColor, ATimedTintFadesInStaysAndIsRemovedWithoutARepaint) {
    // Lasts 2 s with a 0.5 s fade-in. At age 0.25 s the strength is 0.25 / 0.5 = 0.5, and it
    // scales alpha as well as red.
    actor.SetAddColor(kRed, 2.0f, 0.5f);
    Frame(0.25f);
    actor.UpdateAddColor();
    ExpectColor(Add(), {0.5f, 0, 0, 0.5f});  // half way from (0, 0, 0, 0)
    Frame(0.5f);                             // past the fade-in in one step: the full tint is painted once
    actor.UpdateAddColor();
    ExpectColor(Add(), kRed);
    a->SetColor("_AddColor", kGreen);  // a repaint would overwrite this
    // Age 1.25 s: past the fade-in and short of the 2 s end, so the green planted above must
    // survive.
    Frame(0.5f);
    actor.UpdateAddColor();
    ExpectColor(Add(), kGreen);  // full strength already on: nothing painted
    Frame(1.0f);                 // age 2.25 s
    actor.UpdateAddColor();
    EXPECT_TRUE(actor.AddColorInfos.empty());
    ExpectColor(Add(), kGreen);  // removed, yet still chosen for this step: no repaint
    // The expired tint left the stack in the previous update; only this one finds the stack empty
    // and paints black.
    actor.UpdateAddColor();
    ExpectColor(Add(), kBlack);
    EXPECT_EQ(actor.CurColorInfo().ID, 0);
}

TEST_F(ActorColor, ClearingAnEmptyStackStillPaintsBlackAndADeadActorTakesNoTint) {
    a->SetColor("_AddColor", kRed);
    // Clearing without an id paints by itself; no UpdateAddColor follows before the check.
    actor.ClearAddColor();
    ExpectColor(Add(), kBlack);
    // The death is pushed as an event, and the actor is checked for being dead only after the
    // Update that follows.
    ASSERT_TRUE(actor.PushDeadEvent(0, 0, "", true));
    actor.Update();
    ASSERT_TRUE(actor.IsDead());
    EXPECT_EQ(actor.SetAddColor(kRed, 1, 0), 0);
    actor.StartRimColorFlash(kRed, 1, 1, 1, 1);
    EXPECT_FALSE(actor.FlashingRimColor());
    EXPECT_TRUE(actor.AddColorInfos.empty());
}

TEST_F(ActorColor, AThreeKeyframeFlashSamplesItsKeysAndRestoresTheRimValues) {
    auto& cfg = OVInternalConfig::Instance();
    // Each array holds one weight per keyframe: 0 keeps the material's prior value, 1 gives the
    // flash's value. The config instance is shared between tests, so the count is set before
    // InitRimColor here and in the next test.
    cfg.RimColorCount = 3;
    cfg.RimColorColor = {0, 1, 0.5f};
    cfg.RimColorPower = {0, 1, 0};
    cfg.RimColorIntensity = {1, 0, 1};
    cfg.RimColorShadowCoef = {0, 0, 1};
    // These prior values must be on the material before the flash starts, because they are both
    // the zero end of the blend and what is restored afterwards.
    a->SetColor("_RimColor", {0, 0, 1, 1});
    a->SetFloat("_RimPower", 2);
    a->SetFloat("_RimIntensity", 3);
    a->SetFloat("_RimShadowCoef", 4);
    actor.InitRimColor();
    actor.StartRimColorFlash(kRed, 10, 20, 30, 1.0f);
    actor._UpdateRimColor();  // age 0: keyframe 0
    ExpectColor(a->GetColor("_RimColor"), {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(a->GetFloat("_RimIntensity"), 20);
    // Half of the 1 s flash is the middle of three keys. Colour and power weigh 1, giving red and
    // 10, while intensity weighs 0 and falls back to its prior 3.
    Frame(0.5f);  // keyframe 1
    actor._UpdateRimColor();
    ExpectColor(a->GetColor("_RimColor"), kRed);
    EXPECT_FLOAT_EQ(a->GetFloat("_RimPower"), 10);
    EXPECT_FLOAT_EQ(a->GetFloat("_RimIntensity"), 3);
    Frame(0.499f);  // just before the end: keyframe 2
    actor._UpdateRimColor();
    // A colour weight of 0.5 mixes prior blue and red equally, and a shadow weight of 1 gives 30.
    // The tolerances allow for sampling 0.001 s before the end.
    ExpectColor(a->GetColor("_RimColor"), {0.5f, 0, 0.5f, 1}, 0.01f);
    EXPECT_NEAR(a->GetFloat("_RimShadowCoef"), 30, 0.1);
    // Age 1.009 s is past the 1 s duration, so this update ends the flash and puts the prior
    // values back.
    Frame(0.01f);
    actor._UpdateRimColor();
    EXPECT_FALSE(actor.FlashingRimColor());
    ExpectColor(a->GetColor("_RimColor"), {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(a->GetFloat("_RimPower"), 2);
    EXPECT_FLOAT_EQ(a->GetFloat("_RimShadowCoef"), 4);
}

TEST_F(ActorColor, WithoutKeyframesAFlashWeighsNothing) {
    OVInternalConfig::Instance().RimColorCount = 0;
    a->SetFloat("_RimPower", 2);
    actor.InitRimColor();
    actor.StartRimColorFlash(kRed, 10, 20, 30, 1.0f);
    Frame(0.5f);
    actor._UpdateRimColor();
    EXPECT_FLOAT_EQ(a->GetFloat("_RimPower"), 2);
    // Having no keyframes does not end the flash early: at 0.5 s of 1 s it is still running, just
    // without effect.
    EXPECT_TRUE(actor.FlashingRimColor());
}

TEST_F(ActorColor, AnOverrideSetTwiceRestoresTheValueFromBeforeTheFirst) {
    a->SetFloat("_Gloss", 0.25f);
    actor.SetMaterialFloat("_Gloss", 0.5f);
    // The second set must not record 0.5 as the prior value, or the clear below would restore that
    // instead of 0.25.
    actor.SetMaterialFloat("_Gloss", 0.75f);
    EXPECT_FLOAT_EQ(a->GetFloat("_Gloss"), 0.75f);
    float v = 0;
    EXPECT_TRUE(actor.GetMaterialFloat("_Gloss", v));
    EXPECT_FLOAT_EQ(v, 0.75f);
    actor.ClearMaterialFloat("_Gloss");
    EXPECT_FLOAT_EQ(a->GetFloat("_Gloss"), 0.25f);
    EXPECT_FALSE(actor.GetMaterialFloat("_Gloss", v));
    // A failed lookup still writes its output: v held 0.75 and is now 0.
    EXPECT_FLOAT_EQ(v, 0);
    Color c;
    EXPECT_FALSE(actor.GetMaterialColor("", c));
    ExpectColor(c, kBlack);
}

TEST_F(ActorColor, ARendererWhoseFirstMaterialLacksThePropertyRestoresTheSecond) {
    auto plain = MakeMaterial(MakeShader("Custom/Other", {}));
    smr->SetSharedMaterials({plain, b});
    b->SetFloat("_Gloss", 0.25f);
    actor.SetMaterialFloat("_Gloss", 0.5f);
    EXPECT_FLOAT_EQ(b->GetFloat("_Gloss"), 0.5f);
    // The override must not add the property to a material whose shader does not declare it.
    EXPECT_FALSE(plain->floats.contains("_Gloss"));
    actor.ClearMaterialFloat("_Gloss");
    EXPECT_FLOAT_EQ(b->GetFloat("_Gloss"), 0.25f);
}

TEST_F(ActorColor, OverridesOutliveANewModelWhoseOwnValuesBecomeThePriorOnes) {
    // "_RimColor": the refresh paints "_AddColor" black before the overrides come back, so an
    // override of the add colour would remember black.
    actor.SetMaterialColor("_RimColor", kRed);
    auto fresh = MakeMaterial(actorShader);
    fresh->SetColor("_RimColor", kGreen);
    // The renderer drops from two materials to one, so the values remembered for the old slots
    // cannot serve the new model.
    smr->SetSharedMaterials({fresh});
    // The refresh takes green as the new prior value and then applies the red override again.
    actor.RefreshAvatarObject();
    ExpectColor(fresh->GetColor("_RimColor"), kRed);
    actor.ClearMaterialProperty();
    ExpectColor(fresh->GetColor("_RimColor"), kGreen);
    EXPECT_TRUE(actor.MaterialColor().empty());
}

TEST_F(ActorColor, TheOutlineSwitchReachesActorShadersOnly) {
    auto plain = MakeMaterial(plainShader);
    // The prop hangs under the model. Its shader has an "Always" pass too, so that pass stays
    // enabled because of the shader's name, not for want of a pass.
    auto* other = engine::GameObject::Create("prop", model)->AddComponent<engine::MeshRenderer>();
    other->SetSharedMaterials({plain});
    OVSettings::Instance().RenderActorOutline = false;
    actor.SetRenderActorOutline();
    EXPECT_FALSE(a->GetShaderPassEnabled("Always"));
    EXPECT_FALSE(b->GetShaderPassEnabled("Always"));
    EXPECT_TRUE(plain->GetShaderPassEnabled("Always"));
    OVSettings::Instance().RenderActorOutline = true;
    actor.SetRenderActorOutline();
    EXPECT_TRUE(a->GetShaderPassEnabled("Always"));
}

TEST_F(ActorColor, ActorShaderMaterialsTakeTheActorShaderAndKeepTheirValues) {
    auto role = MakeShader("Custom/Actor/Kestrin_DyeColor_Role", {{"_AddColor", T::Color}});
    auto fromBundle = MakeMaterial(role);
    fromBundle->SetFloat("_Gloss", 0.3f);
    auto plain = MakeMaterial(plainShader);
    auto* prop = engine::GameObject::Create("prop", model)->AddComponent<engine::MeshRenderer>();
    prop->SetSharedMaterials({fromBundle, plain});
    // Same name as the fixture's actor shader but a different object, so the pointer comparisons
    // below prove that the materials were really switched.
    auto actorShaderSlot = std::make_shared<engine::Shader>("Custom/Actor/Kestrin_DyeColor");
    OVAssetsManager::Instance().ActorShader = actorShaderSlot;
    actor.SetActorShader();
    EXPECT_EQ(fromBundle->shader, actorShaderSlot);
    EXPECT_FLOAT_EQ(fromBundle->GetFloat("_Gloss"), 0.3f);
    EXPECT_EQ(plain->shader, plainShader);
    EXPECT_EQ(a->shader, actorShaderSlot);
    // The assets manager is shared, so the slot is emptied, which also sets up the case below.
    OVAssetsManager::Instance().ActorShader.reset();
    // Without the shader bundle's actor shader the materials keep theirs.
    auto again = MakeMaterial(role);
    prop->SetSharedMaterials({again});
    actor.SetActorShader();
    EXPECT_EQ(again->shader, role);
}

// Stands outside the fixture because SetUp steps a frame, which would move the clock past 0.
TEST(ActorColorPlain, ATintPushedAtGameTimeZeroIsPainted) {
    engine::Engine::Instance();
    if (engine::Time::time() != 0) GTEST_SKIP() << "the clock has moved already";
    OVActorNPC actor;
    auto* model = engine::GameObject::Create("model");
    auto* smr = model->AddComponent<engine::SkinnedMeshRenderer>();
    auto m = std::make_shared<engine::Material>("m");
    smr->SetSharedMaterials({m});
    // The material list is filled by hand, since this actor gets no ActorObject.
    actor.MeshMaterials = {m};
    actor.SkinnedMeshRenderer = smr;
    actor.SetAddColor(kRed, 0, 0);
    // No frame is stepped, so the tint starts and is painted at time 0; a start time of 0 has to
    // count as a real one.
    actor.UpdateAddColor();
    ExpectColor(m->GetColor("_AddColor"), kRed);
    actor.Release();
}

}  // namespace
