// A cutscene played over the world's camera rig and local player, through the script API and
// frames: the rig's ears while it plays, the cutscene camera's own listener, the shadow-projector
// copy that follows the local player, and the local player's clips stopped at its end.

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "scene/ShadowProjector.h"
#include "tests/camera/cutscene/CutSceneFixture.h"

namespace {

using ovtest::CutSceneTest;
using ovtest::ScriptTree;
using State = OVCutSceneManager::ETimelineState;
using json = nlohmann::json;

constexpr std::uint32_t kPlayerId = 77;

// The world around a cutscene: the rig (main, UI camera, the attach point's listener) and the
// local player standing at (4, 0, 7), on a 3-second cutscene with one camera group whose data
// names a shadow-projector template.
class WorldCutscene : public CutSceneTest {
protected:
    void SetUp() override {
        CutSceneTest::SetUp();
        RegisterShadowProjectorComponentType();
        engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        ears = engine::GameObject::Create("CameraAttachPoint")->AddComponent<engine::AudioListener>();
        OVCameraManager::Instance().ResetForTests();
        OVCameraManager::Instance().Init();
        OVActorManager::Instance().AddActor(kPlayerId, EActorType::Main, OVActor::EActorState::Normal);
        player = engine::GameObject::Create("player");
        player->GetTransform()->SetPosition({4, 0, 7});
        OVActorMain::Instance().ActorObject = player;
        WriteCutscene("t", {Group("Cam", {Track("Activation", "on", {ClipAt(0, 3)})})},
                      {Binding("Cam", EBindingObjectType::Camera, {{"ObjectPath", "cam1"}})},
                      {{"ShadowProjector", {{"$ref", "proj"}}}},
                      {{{"type", "prefab"},
                        {"name", "proj"},
                        {"root", {{"name", "proj"}, {"components", {{{"type", "ShadowProjector"}}}}}}}});
    }
    void TearDown() override {
        CutSceneTest::TearDown();
        OVActorMain::Instance().ActorObject = nullptr;
        OVActorManager::Instance().RemoveActor(kPlayerId);
        OVCameraManager::Instance().ResetForTests();
    }
    // The copy the cutscene made of the template.
    static engine::GameObject* ProjectorCopy() { return engine::GameObject::Find("proj(Clone)"); }

    engine::AudioListener* ears = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(WorldCutscene, TheRigsEarsAreOffWhileItPlaysAndTheCutsceneCameraHasItsOwnSwitchedOff) {
    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Binding));
    EXPECT_TRUE(ears->IsEnabled()) << "binding leaves the world's sound alone";
    engine::GameObject* rig = mgr().FindCamera("cam1");
    ASSERT_NE(rig, nullptr);
    auto* lensEars = rig->GetTransform()->Find("Camera")->GetGameObject()->GetComponent<engine::AudioListener>();
    ASSERT_NE(lensEars, nullptr);
    EXPECT_FALSE(lensEars->IsEnabled());

    ASSERT_TRUE(FramesUntil(State::Playing));
    EXPECT_FALSE(ears->IsEnabled());
    // A resume is no second play: the ears stay off, and nothing switches them back on.
    ScriptTree::Run("CS_PauseCutScene()");
    Frame();
    ScriptTree::Run("CS_ResumeCutScene()");
    Frames(3);
    EXPECT_FALSE(ears->IsEnabled());
    EXPECT_FALSE(lensEars->IsEnabled());

    ASSERT_TRUE(FramesUntil(State::Stopped));
    EXPECT_TRUE(ears->IsEnabled());
}

TEST_F(WorldCutscene, AnErrorResetGivesTheEarsBackToo) {
    ears->SetEnabled(false);
    WriteCutscene("bad", {Group("G")}, {Binding("G", EBindingObjectType::Effect)});
    ScriptTree::Run("CS_PlayCutScene('bad')");
    ASSERT_TRUE(FramesUntil(State::None));
    EXPECT_TRUE(ears->IsEnabled());
}

TEST_F(WorldCutscene, TheProjectorCopyFollowsTheLocalPlayerWhileItIsShown) {
    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Playing));
    Frames(2);
    engine::GameObject* copy = ProjectorCopy();
    ASSERT_NE(copy, nullptr);
    const engine::Ref<engine::GameObject> held(copy);
    EXPECT_EQ(copy->GetComponent<ShadowProjector>()->Target.Get(), player->GetTransform());
    EXPECT_NEAR((copy->GetTransform()->position() - engine::Vector3{4, 0, 7}).magnitude(), 0, 1e-4f);
    player->GetTransform()->SetPosition({-2, 1, 3});
    Frames(2);
    EXPECT_NEAR((copy->GetTransform()->position() - engine::Vector3{-2, 1, 3}).magnitude(), 0, 1e-4f);
    // A new model of the local player is taken up; a hidden one hides the shadow.
    engine::GameObject* remade = engine::GameObject::Create("player2");
    OVActorMain::Instance().ActorObject = remade;
    Frame();
    EXPECT_EQ(copy->GetComponent<ShadowProjector>()->Target.Get(), remade->GetTransform());
    remade->SetActive(false);
    Frame();
    EXPECT_FALSE(copy->ActiveSelf());
    remade->SetActive(true);
    Frame();
    EXPECT_TRUE(copy->ActiveSelf());

    ScriptTree::Run("CS_SkipCutScene()");
    Frame();
    EXPECT_EQ(held.Get(), nullptr) << "the stop destroys the copy";
}

TEST_F(WorldCutscene, TheStopEndsTheLocalPlayersClipsOnItsModelAndItsAvatarParts) {
    auto clip = std::make_shared<engine::AnimationClip>("swing");
    clip->length = 10;
    clip->wrapMode = engine::WrapMode::Loop;
    auto* body = player->AddComponent<engine::Animation>();
    body->AddClip(clip, "swing");
    engine::GameObject* sword = engine::GameObject::Create("sword", player);
    auto* blade = sword->AddComponent<engine::Animation>();
    blade->AddClip(clip, "swing");
    OVActorMain::Instance().ActorAnimation->SetPartAnimation(OVAvatar::OVAvatarPartType::Weapon, blade);
    body->Play("swing");
    blade->Play("swing");

    ScriptTree::Run("CS_PlayCutScene('t')");
    ASSERT_TRUE(FramesUntil(State::Playing));
    EXPECT_TRUE(blade->IsPlaying("swing")) << "playing the cutscene leaves them";
    ScriptTree::Run("CS_SkipCutScene()");
    EXPECT_FALSE(body->IsPlaying("swing"));
    EXPECT_FALSE(blade->IsPlaying("swing"));
}

}  // namespace
