// Camera clips that come from bundles: loaded once per name while pending, played when they
// arrive, and loads cancelled by StopCamAnim so a late arrival plays nothing.

#include <gtest/gtest.h>

#include "actors/OVActorMain.h"
#include "camera/OVCameraManager.h"
#include "engine/animation/Animation.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/support/AssetsFixture.h"

namespace {

// Checks how the camera manager handles an animation clip that first has to be loaded from a
// bundle. The fixture builds the camera rig and writes a bundle with a 0.5 s clip; PlayCamAnim
// then queues a load, and the frames let it arrive and start playing. The manager is a singleton,
// so it is reset around each test.
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

class CameraClipLoad : public ovtest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        auto* main = engine::GameObject::Create("MainCamera");
        main->AddComponent<engine::Camera>();
        anim = main->AddComponent<engine::Animation>();
        engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("CameraAttachPoint");
        OVActorMain::Instance().ActorObject = engine::GameObject::Create("player");
        Cam().ResetForTests();
        // Init follows the creation of the rig objects and the reset, so it starts with this
        // test's objects.
        Cam().Init();
        engine::BundleWriter w("animation/x.bundle");
        w.AddAnimationClip("x", 0.5f);
        Write(w, "animation/x.bundle");
    }
    void TearDown() override {
        Cam().ResetForTests();
        OVActorMain::Instance().ActorObject = nullptr;
        AssetsFixture::TearDown();
    }
    static void Frame() {
        // The engine steps first, so the camera update sees the loads and clip times of the same
        // frame.
        engine::Engine::Instance().Step(0.1f);
        Cam().Update();
    }
    engine::Animation* anim = nullptr;
};

TEST_F(CameraClipLoad, ALoadingClipIsRequestedOnceAndPlaysWhenItArrives) {
    EXPECT_TRUE(Cam().PlayCamAnim("x", true));
    EXPECT_TRUE(Cam().PlayCamAnim("x", true));
    EXPECT_EQ(Cam().PendingCamAnimLoads(), 1u) << "one load for the name";
    // The loop is bounded so that a load that never arrives fails the check below instead of
    // hanging.
    for (int i = 0; i < 5 && Cam().PendingCamAnimLoads() > 0; ++i) Frame();
    EXPECT_EQ(Cam().PendingCamAnimLoads(), 0u);
    ASSERT_NE(anim->GetClip("x"), nullptr);
    EXPECT_TRUE(anim->IsPlaying("x"));
    EXPECT_EQ(Cam().GetCameraMode(), 3);
    // Present on the camera now: a later call plays at once.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_TRUE(Cam().PlayCamAnim("x", false));
    EXPECT_EQ(Cam().GetCameraMode(), 3);
    Cam().ReleaseAllCamAnim();
    EXPECT_EQ(anim->GetClipCount(), 0);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

TEST_F(CameraClipLoad, StopCancelsAPendingLoad) {
    EXPECT_TRUE(Cam().PlayCamAnim("x", true));
    ASSERT_EQ(Cam().PendingCamAnimLoads(), 1u);
    Cam().StopCamAnim();
    EXPECT_EQ(Cam().PendingCamAnimLoads(), 0u);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(anim->GetClip("x"), nullptr) << "the cancelled load plays nothing";
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

}  // namespace
