// Particle systems, trails, projectors and sound sources as state: play and stop with children,
// simulation to a time, their bundle readers; the forward setter and Rotate of transforms.

#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace {

using engine::Vector3;

TEST(ParticleState, PlayAndStopReachChildrenOnlyWhenAsked) {
    auto* root = engine::GameObject::Create("fx");
    auto* a = root->AddComponent<engine::ParticleSystem>();
    auto* child = engine::GameObject::Create("c", root);
    child->SetActive(false);
    auto* b = child->AddComponent<engine::ParticleSystem>();
    a->Play(false);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    a->Play(true);
    EXPECT_TRUE(b->isPlaying());  // inactive children count
    a->Stop(true);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
}

TEST(ParticleState, SimulateRestartsOrAddsAndStopsAtTheDurationOfOneShots) {
    auto* ps = engine::GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
    ps->looping = false;
    ps->duration = 1;
    ps->Simulate(0.4f, false, true);
    EXPECT_FLOAT_EQ(ps->time, 0.4f);
    ps->Simulate(0.4f, false, false);
    EXPECT_FLOAT_EQ(ps->time, 0.8f);
    ps->Simulate(0.4f, false, false);
    EXPECT_FLOAT_EQ(ps->time, 1);
    ps->Simulate(0.25f, false, true);
    EXPECT_FLOAT_EQ(ps->time, 0.25f);
}

TEST(ParticleState, BundleReadersSetTheFields) {
    engine::RegisterParticleComponentTypes();
    engine::RegisterAudioSourceComponentType();
    auto* go = engine::GameObject::Create("fx");
    auto* ps = static_cast<engine::ParticleSystem*>(engine::ComponentRegistry::Add(
        *go, "ParticleSystem", {{"looping", false}, {"startSize", 3}, {"playOnAwake", false}}, {}));
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->looping);
    EXPECT_FLOAT_EQ(ps->startSize, 3);
    EXPECT_FALSE(ps->isPlaying());
    auto* tr = static_cast<engine::TrailRenderer*>(
        engine::ComponentRegistry::Add(*go, "TrailRenderer", {{"startWidth", 0.5}, {"endWidth", 0.25}}, {}));
    EXPECT_FLOAT_EQ(tr->endWidth, 0.25f);
    auto* pr = static_cast<engine::Projector*>(
        engine::ComponentRegistry::Add(*go, "Projector", {{"orthographic", true}, {"orthographicSize", 2}}, {}));
    EXPECT_TRUE(pr->orthographic);
    EXPECT_FLOAT_EQ(pr->orthographicSize, 2);
    auto* src = static_cast<engine::AudioSource*>(
        engine::ComponentRegistry::Add(*go, "AudioSource", {{"clip", "boom"}, {"playOnAwake", true}}, {}));
    EXPECT_EQ(src->clip, "boom");
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
}

TEST(TransformTurns, ForwardSetterAndRotateAboutOwnUp) {
    auto* t = engine::GameObject::Create("t")->GetTransform();
    t->SetForward({1, 0, 0});
    EXPECT_NEAR(t->forward().x, 1, 1e-5);
    t->SetForward({0, 0, 0});  // no direction: unchanged
    EXPECT_NEAR(t->forward().x, 1, 1e-5);
    t->Rotate(Vector3::up(), 90, engine::Transform::Space::Self);
    EXPECT_NEAR(t->forward().z, -1, 1e-5);
}

}  // namespace
