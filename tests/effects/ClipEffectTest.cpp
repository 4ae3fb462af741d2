// Clip-bound effects (OVAnimationEffect) and the face grid of OVFaceEmotion.

#include <gtest/gtest.h>

#include "actors/OVAnimationEffect.h"
#include "actors/OVFaceEmotion.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

// A bare model with three clips bound to one effect template. Members initialise in declaration
// order, so root must stay above anim and fx, which are added to it.
struct ClipModel {
    engine::GameObject* root = engine::GameObject::Create("model");
    engine::Animation* anim = root->AddComponent<engine::Animation>();
    OVAnimationEffect* fx = root->AddComponent<OVAnimationEffect>();
    engine::GameObject* templ = engine::GameObject::Create("spark");

    ClipModel() {
        engine::RegisterParticleComponentTypes();  // so that copies carry their particle systems
        // Kept from starting by itself, so a playing particle system proves that StartAnimation
        // played it.
        templ->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        for (const char* n : {"attack", "cast", "third"}) {
            auto clip = std::make_shared<engine::AnimationClip>(n);
            clip->length = 1;
            anim->AddClip(clip, n);
        }
        engine::GameObject* mount = engine::GameObject::Create("mount", root);
        // The root stays at the origin, so this local offset is also the world position (0, 2, 0)
        // the first test expects.
        mount->GetTransform()->SetLocalPosition({0, 2, 0});
        fx->ActionNames = {"attack", "cast", "third"};
        // All three slots share one template, so effects of different clips can only be told apart
        // by their slot index.
        fx->Effects = {templ, templ, templ};
        fx->MountPoints = {mount->GetTransform(), mount->GetTransform()};  // two mount points only
    }
};

TEST(ClipEffects, StartTwiceMakesOneInstanceAtTheMountAndPlaysIt) {
    ClipModel m;
    m.fx->StartAnimation("attack");
    engine::GameObject* first = m.fx->PlayingEffect(0);
    ASSERT_NE(first, nullptr);
    // A second start while the effect lives must keep the same object, not stack another one on
    // the mount.
    m.fx->StartAnimation("attack");
    EXPECT_EQ(m.fx->PlayingEffect(0), first);
    EXPECT_EQ(first->GetTransform()->position(), (engine::Vector3{0, 2, 0}));
    EXPECT_EQ(first->GetTransform()->rotation(), engine::Quaternion::identity());
    EXPECT_TRUE(first->GetComponent<engine::ParticleSystem>()->isPlaying());
    // "third" is index 2 and MountPoints has two entries, so the start is dropped without reading
    // past the list.
    m.fx->StartAnimation("third");  // no mount point
    EXPECT_EQ(m.fx->PlayingEffect(2), nullptr);
}

TEST(ClipEffects, UpdateStopsClipsThatNoLongerPlayExceptTheUpperAction) {
    ClipModel m;
    m.fx->StartAnimation("attack");
    m.fx->StartAnimation("cast");
    // Neither clip was ever played on the Animation, so both count as stopped. The argument names
    // the upper action, which is spared: "attack" ends and "cast" stays.
    m.fx->UpdateAnimation("cast");
    EXPECT_EQ(m.fx->PlayingEffect(0), nullptr);
    EXPECT_NE(m.fx->PlayingEffect(1), nullptr);
}

TEST(ClipEffects, SceneObjectsDriveThemselves) {
    ClipModel m;
    // With InScene set, the component follows its Animation during the engine step. The test never
    // calls StartAnimation or UpdateAnimation itself.
    m.fx->InScene = true;
    m.anim->Play("attack");
    // A step of 0.1 s is well inside the 1 s clip, so "attack" still plays when the component
    // looks.
    engine::Engine::Instance().Step(0.1f);
    EXPECT_NE(m.fx->PlayingEffect(0), nullptr);
    m.anim->Stop();
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(m.fx->PlayingEffect(0), nullptr);
}

TEST(FaceEmotion, GridOfFourByTwoNamesAndTilesEveryEntry) {
    engine::GameObject* face = engine::GameObject::Create("face");
    auto* emo = face->AddComponent<OVFaceEmotion>();
    // Custom entries are switched off before the grid is sized, so the entries come from the row
    // and column counts.
    emo->SetUseCustom(false);
    emo->SetRow(4);
    emo->SetCol(2);
    ASSERT_EQ(emo->Infos().size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(emo->Infos()[k]->Name, "Emotion" + std::to_string(k));
    // Row divides x and Col divides y. Entry 5 is at x = 5 % 4 = 1 and y = 5 / 4 = 1, which gives
    // offsets 1/4 and 1/2, and each tile measures 1/4 by 1/2.
    const OVEmotionInfo* five = emo->Infos()[5].Get();
    EXPECT_FLOAT_EQ(five->OffsetX, 0.25f);
    EXPECT_FLOAT_EQ(five->OffsetY, 0.5f);
    EXPECT_FLOAT_EQ(five->TileX, 0.25f);
    EXPECT_FLOAT_EQ(five->TileY, 0.5f);
    // Shrinking destroys the entries past the grid at once.
    emo->SetCol(1);
    EXPECT_EQ(face->GetComponents<OVEmotionInfo>().size(), 4u);
}

TEST(FaceEmotion, FirstEntryOfANameWinsAndUnknownKeepsTheShownOne) {
    engine::GameObject* face = engine::GameObject::Create("face");
    // ChangeEmotion shows an entry by setting the texture scale of the renderer's material, so the
    // face needs one.
    face->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>("m"));
    auto* a = face->AddComponent<OVEmotionInfo>();
    a->Name = "smile";
    a->TileX = 0.5f;
    auto* b = face->AddComponent<OVEmotionInfo>();
    b->Name = "smile";
    // The differing TileX tells which of the two "smile" entries was used.
    b->TileX = 0.25f;
    auto* emo = face->AddComponent<OVFaceEmotion>();
    // Called once the renderer and both entries are on the object, so that it finds them.
    emo->InitInGame();
    ASSERT_TRUE(emo->ChangeEmotion("smile"));
    EXPECT_FLOAT_EQ(emo->GetMaterial()->mainTextureScale().x, 0.5f);
    EXPECT_FALSE(emo->ChangeEmotion("cry"));
    EXPECT_EQ(emo->CurEmotion(), "smile");
}

}  // namespace
