// The character-creation camera: taking the view and the sound from the rig and handing them
// back, its clips, and the script rows that go through its Instance.

#include <gtest/gtest.h>

#include <memory>

#include "camera/OVCameraManager.h"
#include "camera/OVCreateRole.h"
#include "core/OVDefine.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "scene/OVPostProcessManager.h"
#include "scene/OVSceneManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Checks how the creation camera and the normal camera rig hand the view and the sound to each
// other. The fixture builds both sides: a rig camera with a separate listener object, and one
// object holding the creation camera, its animation, its listener and the role component.
// EnterScene switches the rig off, StartCreate and Finish bracket the creation itself, and Finish
// gives back the view. The static calls and the script rows go through OVCreateRole::Instance,
// which becomes null once the object is destroyed.
class CreateRole : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        rigCamera = engine::GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
        rigEars = engine::GameObject::Create("CameraAttachPoint")->AddComponent<engine::AudioListener>();
        OVCameraManager::Instance().ResetForTests();
        // The rig's objects are created before Init, so they are there when the manager starts.
        OVCameraManager::Instance().Init();
        auto* go = engine::GameObject::Create("CreateCamera");
        camera = go->AddComponent<engine::Camera>();
        anim = go->AddComponent<engine::Animation>();
        ears = go->AddComponent<engine::AudioListener>();
        // The listener starts disabled, so the test can see that entering the scene is what
        // enables it.
        ears->SetEnabled(false);
        // Added last, when the camera, the animation and the listener are already on the same
        // object.
        role = go->AddComponent<OVCreateRole>();
    }
    void TearDown() override { OVCameraManager::Instance().ResetForTests(); }

    engine::Camera* rigCamera = nullptr;
    engine::AudioListener* rigEars = nullptr;
    engine::Camera* camera = nullptr;
    engine::Animation* anim = nullptr;
    engine::AudioListener* ears = nullptr;
    OVCreateRole* role = nullptr;
};

TEST_F(CreateRole, EnterSceneTakesOverAndFinishKeepsTheSoundInTheScene) {
    ASSERT_EQ(OVCreateRole::Instance(), role);
    // Remembered before entering, because the mask is compared with its earlier value and not with
    // a fixed number.
    const int mask = camera->cullingMask;
    role->EnterScene();
    EXPECT_TRUE(role->IsInCreateScene());
    EXPECT_EQ(camera->cullingMask, mask) << "entering leaves the mask";
    EXPECT_FALSE(anim->playAutomatically);
    EXPECT_TRUE(ears->IsEnabled());
    EXPECT_FALSE(rigCamera->IsEnabled());
    EXPECT_FALSE(rigEars->IsEnabled());

    OVCreateRole::StartCreate();
    EXPECT_TRUE(role->IsRunning());
    EXPECT_FALSE(camera->Culls(OVDefine::LayerHidden)) << "creation hides layer 18";
    // Finish ends the creation and enables the rig's camera again, but the role is still in the
    // creation scene, so the rig's listener stays off.
    OVCreateRole::Finish();
    EXPECT_FALSE(role->IsRunning());
    EXPECT_TRUE(rigCamera->IsEnabled());
    EXPECT_FALSE(rigEars->IsEnabled()) << "inside the creation scene the listener stays here";
}

TEST_F(CreateRole, ClipsCrossFadeWithTheirStateSet) {
    role->EnterScene();
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->SetName("intro");
    clip->length = 2;
    anim->AddClip(clip, "intro");
    // An unknown clip name is ignored: nothing starts to play.
    role->PlayCameraAnimation("missing", 1, 2);
    EXPECT_FALSE(anim->isPlaying());
    // The second argument becomes the layer of the clip's animation state and the third its wrap
    // mode, where 2 stands for Loop.
    role->PlayCameraAnimation("intro", 3, 2);
    EXPECT_TRUE(role->IsPlayingCameraAnimation("intro"));
    EXPECT_EQ(anim->GetState("intro")->layer, 3);
    EXPECT_EQ(anim->GetState("intro")->wrapMode, engine::WrapMode::Loop);
    role->StopCameraAnimation();
    EXPECT_FALSE(role->IsPlayingCameraAnimation("intro"));
}

TEST_F(CreateRole, AfterTheSceneGoesTheRowsDoNothing) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
    ScriptTree::StartHost();
    role->EnterScene();
    // Destroyed at once, not at the end of a frame, so Instance is already null on the next line.
    engine::GameObject::DestroyImmediate(role->GetGameObject());
    EXPECT_EQ(OVCreateRole::Instance(), nullptr);
    // The query row returns no value at all when there is no instance. select('#') tells this from
    // a returned nil, which would count as 1.
    ScriptTree::Run(
        "CS_CRStart() CS_CRFinish() CS_CRStopCameraAnimation() n = select('#', CS_CRIsPlayingCameraAnimation('x'))");
    EXPECT_EQ(ScriptTree::Global("n"), "0");
    EXPECT_FALSE(rigCamera->IsEnabled()) << "no instance: Finish did nothing";
}

// Entering the login or creation scene (the camera manager's end of a scene load) and the
// scripts' start of creation each hand the creation camera to post-processing.
TEST_F(CreateRole, TheCreationCameraGetsPostProcessingOnEveryTakeOver) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
    ScriptTree::StartHost();
    // With HDR switched off, a camera handed to post-processing loses it.
    OVPostProcessManager& post = OVPostProcessManager::Instance();
    post.SetHDROpen(false);
    for (auto state : {OVSceneManager::ESceneState::Login, OVSceneManager::ESceneState::Create}) {
        // Set again in each round, since the round before has cleared it and the second state
        // would otherwise pass without doing anything.
        camera->allowHDR = true;
        OVSceneManager::Instance().CurSceneState = state;
        // Called directly in place of a real scene load. The scene state set just above decides
        // that the creation camera takes over.
        OVCameraManager::Instance().OnSceneLoadFinish();
        EXPECT_FALSE(camera->allowHDR) << static_cast<int>(state);
    }
    // Set once more, so that the loss seen below comes from the script row and not from the loop.
    camera->allowHDR = true;
    ScriptTree::Run("CS_CRStart()");
    EXPECT_TRUE(role->IsRunning());
    EXPECT_FALSE(camera->allowHDR);
    // HDR and the scene state belong to singletons, so both are put back for later tests.
    post.SetHDROpen(true);
    OVSceneManager::Instance().CurSceneState = OVSceneManager::ESceneState::None;
}

}  // namespace
