// The actor's animation driver and the clip-bound effects of a model read from a bundle: playing
// a clip makes the effect at the mount point of that actor's own model copy, and the driver's
// after-frame update ends it once the clip stops.

#include <gtest/gtest.h>

#include "actors/OVAnimationEffect.h"
#include "effects/OVEffectComponents.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/actors/ActorModels.h"

namespace {

using P = OVActorAnimation::AnimationPriority;

// Stages a model bundle with one clip-bound effect. Each test calls Arrive to build actors from
// it, so two actors share a bundle but get their own mount point, effect component and animation
// driver.
class ClipEffectHooks : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        // Component types are registered before any model is built, because the bundle names its
        // components by text.
        engine::RegisterParticleComponentTypes();
        RegisterEffectComponentTypes();
        engine::BundleWriter w("actor/caster.bundle");
        engine::PrefabNode root;
        root.name = "caster";
        root.components.push_back(
            {"Animation", {{"clips", {{{"$ref", "idle"}}, {{"$ref", "attack"}}}}, {"playAutomatically", false}}});
        // The three lists are parallel: index 0 ties the clip "attack" to the child "spark" and
        // the child "hand".
        root.components.push_back(
            {"OVAnimationEffect", {{"ActionNames", {"attack"}}, {"Effects", {"spark"}}, {"MountPoints", {"hand"}}}});
        engine::PrefabNode hand;
        hand.name = "hand";
        hand.position = {0, 1, 0};
        engine::PrefabNode spark;
        spark.name = "spark";
        // The template stays inactive under the root. What plays is a separate object under the
        // hand.
        spark.active = false;
        // With playOnAwake off, isPlaying can only become true through the clip's start.
        spark.components.push_back({"ParticleSystem", {{"playOnAwake", false}}});
        root.children = {hand, spark};
        w.AddPrefab("caster", root);
        w.AddAnimationClip("idle", 0.5f, engine::WrapMode::Loop);
        w.AddAnimationClip("attack", 1, engine::WrapMode::Once);
        Write(w, "actor/caster.bundle");
    }
};

TEST_F(ClipEffectHooks, AClipStartsItsEffectOnItsOwnModelAndTheDriverEndsIt) {
    OVActor* first = Arrive(1, EActorType::Monster, "caster");
    OVActor* second = Arrive(2, EActorType::Monster, "caster");
    ASSERT_TRUE(first && second && first->ActorObject && second->ActorObject);
    // Moved before the clip plays, so the position check below covers a model that has left its
    // starting place.
    second->ActorObject->GetTransform()->SetPosition({5, 0, 0});
    auto* fx = second->ActorObject->GetComponent<OVAnimationEffect>();
    ASSERT_NE(fx, nullptr);

    second->ActorAnimation->PlayAnimation("attack", P::Highest, engine::WrapMode::Once, false);
    engine::GameObject* live = fx->PlayingEffect(0);
    ASSERT_NE(live, nullptr);
    engine::Transform* hand = second->ActorObject->GetTransform()->Find("hand");
    EXPECT_EQ(live->GetTransform()->parent(), hand) << "this actor's own mount point";
    EXPECT_EQ(live->GetTransform()->position(), hand->position());
    EXPECT_TRUE(live->GetComponent<engine::ParticleSystem>()->isPlaying());
    // Nothing was played on the first actor, so a shared effect table would show up here.
    EXPECT_EQ(first->ActorObject->GetComponent<OVAnimationEffect>()->PlayingEffect(0), nullptr);

    for (int i = 0; i < 12; ++i) Frame();  // past the 1 s clip
    // Update sees that the Once clip has stopped. Until it runs, an ended clip alone is not
    // expected to remove the effect.
    second->ActorAnimation->Update();
    EXPECT_EQ(fx->PlayingEffect(0), nullptr) << "ended with its clip";
}

}  // namespace
