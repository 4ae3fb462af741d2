// The camera rig: its pose against hand-computed values, culling, the mode switch, Follow with
// its viewport rule, limits, tweens, timed transforms, the rectangle blend and collision,
// CommonFollow, the user's input, and the scripted modes. Frames step the engine with an exact
// dt and then run the camera step, as the main loop does.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "core/OVDefine.h"
#include "core/OVInternalConfig.h"
#include "core/OVLog.h"
#include "core/OVLogManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "scene/OVSceneManager.h"
#include "tests/support/CaptureLog.h"

using engine::GameObject;
using engine::Vector3;
using Mode = OVCameraManager::ECameraMode;

namespace {

OVCameraManager& Cam() { return OVCameraManager::Instance(); }

// The checks are non-fatal, so a wrong vector reports each axis that is off. The failure is
// located in this helper, so the failing test's name tells which pose was being compared.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Builds the smallest scene the rig needs and hands each test a freshly initialised camera
// manager. The managers are process-wide singletons, so they are reset both before and after a
// test; otherwise one test's mode, limits or yaw would reach the next.
class CameraRig : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        engine::Physics::ResetForTests();
        engine::RenderSettings::ResetForTests();
        main = GameObject::Create("MainCamera");
        main->SetTag("MainCamera");
        camera = main->AddComponent<engine::Camera>();
        anim = main->AddComponent<engine::Animation>();
        anim->playAutomatically = false;
        ui = GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        attach = GameObject::Create("CameraAttachPoint");
        ears = attach->AddComponent<engine::AudioListener>();
        model = GameObject::Create("player");
        // The player model is what Follow trails; a null mount means not riding. Both are set
        // before Init, so the first pose already has a target at the origin.
        OVActorMain::Instance().ActorObject = model;
        OVActorMain::Instance().ActorMountObject = nullptr;
        // Init must come after the objects above exist, because it looks the cameras up by name.
        // It also leaves RefreshCamInstant set, which is why many tests first run one frame to use
        // up that snap before they measure smooth motion.
        Cam().ResetForTests();
        Cam().Init();
    }
    // The actor singleton lets go of the model before the engine reset destroys the scene, so no
    // pointer to a dead object is left behind for the next test.
    void TearDown() override {
        OVActorMain::Instance().ActorObject = nullptr;
        OVActorMain::Instance().ActorMountObject = nullptr;
        Cam().ResetForTests();
        engine::Physics::ResetForTests();
        engine::Engine::Instance().Reset();
    }
    // A test moves the player or sets a parameter first and then calls this, so the change is seen
    // by the Update of the same frame. Static, because it touches only singletons.
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        Cam().Update();
    }
    Vector3 CamPos() const { return main->GetTransform()->position(); }
    Vector3 AttachPos() const { return attach->GetTransform()->position(); }
    // Registers an empty clip and returns the shared pointer, so a test can still add curves to
    // the clip after it has been added to the component.
    std::shared_ptr<engine::AnimationClip> Clip(const char* name, float length) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->SetName(name);
        clip->length = length;
        anim->AddClip(clip, name);
        return clip;
    }

    // These pointers only observe: the scene owns the objects, and the reset in TearDown ends
    // their lives.
    GameObject* main = nullptr;
    engine::Camera* camera = nullptr;
    engine::Animation* anim = nullptr;
    engine::Camera* ui = nullptr;
    GameObject* attach = nullptr;
    engine::AudioListener* ears = nullptr;
    GameObject* model = nullptr;
};

TEST_F(CameraRig, DefaultPoseMatchesTheHandComputedOne) {
    // Yaw 45 then pitch 45: forward (0.5, -0.7071, 0.5); back 5 gives (-2.5, 3.5355, -2.5).
    // Looking at (0, 0.4, 0): forward (0.52903, -0.66352, 0.52903); back 2 along it.
    ExpectNear(CamPos(), {-3.55806f, 4.86257f, -3.55806f});
    ExpectNear(main->GetTransform()->forward(), {0.52903f, -0.66352f, 0.52903f}, 1e-4f);
    EXPECT_EQ(main->GetTransform()->parent(), attach->GetTransform());
    EXPECT_EQ(camera->fieldOfView, 45);
    EXPECT_EQ(camera->farClipPlane, 200);
    EXPECT_FALSE(camera->useOcclusionCulling);
    for (int layer : {10, 11, 16, 22}) EXPECT_TRUE(camera->Culls(layer)) << layer;
    // Tilt asin(0.66352) = 41.5686 degrees: 5 x cos = 3.74081 on top of the stored distance.
    EXPECT_NEAR(camera->layerCullDistances[10], 23.7408f, 1e-3f);
    EXPECT_NEAR(camera->layerCullDistances[11], 43.7408f, 1e-3f);
    EXPECT_NEAR(camera->layerCullDistances[16], 23.7408f, 1e-3f);
    EXPECT_EQ(camera->layerCullDistances[0], 0) << "a layer stored at 0 uses the far plane";
    EXPECT_EQ(Cam().audioListener(), ears);
    // Modes are read back as numbers: Follow, the mode after Init, is 1.
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_TRUE(Cam().RefreshCamInstant);
}

// The fixture's camera was created first, so getting the second one shows that a later match
// replaces an earlier one. Init has to run again because that is where the lookup happens.
TEST_F(CameraRig, TheLastCameraOfANameWinsAndDisabledOnesCount) {
    auto* second = GameObject::Create("MainCamera")->AddComponent<engine::Camera>();
    second->SetEnabled(false);
    Cam().ResetForTests();
    Cam().Init();
    EXPECT_EQ(Cam().mainCamera(), second);
}

TEST_F(CameraRig, CullDistancesAreStoredAppliedAndCleared) {
    // A stored 0 is applied as a plain 0, without the tilt extra; otherwise the layer would be cut
    // off at 3.74 instead of using the far plane. Layer 3 below shows the other case: 7 + 3.7408.
    Cam().SetCullDistance(10, 0);
    EXPECT_EQ(camera->layerCullDistances[10], 0);
    Cam().SetCullDistance(3, 7);
    EXPECT_NEAR(camera->layerCullDistances[3], 10.7408f, 1e-3f);
    // Layers run from 0 to 31. An index just outside either end is ignored and reads back as 0, so
    // the 9 must not reappear.
    for (int bad : {-1, 32}) {
        Cam().SetCullDistance(bad, 9);
        EXPECT_EQ(Cam().StoredCullDistance(bad), 0) << bad;
    }
    // A tween clears them; an instant refresh ends the tween but keeps them cleared.
    Cam().SetDistanceTween(8, 1);
    EXPECT_EQ(camera->layerCullDistances[11], 0);
    Frame(0.1f);  // RefreshCamInstant is still set from Init
    EXPECT_FALSE(Cam().IsDistanceTweening());
    EXPECT_EQ(Cam().Distance, 8);
    EXPECT_EQ(camera->layerCullDistances[11], 0);
    // The stored distances survive the tween; only the applied ones were zeroed. A refresh applies
    // them again, so layer 11 is back above its stored 40.
    Cam().RefreshCamera();
    EXPECT_GT(camera->layerCullDistances[11], 40);
}

TEST_F(CameraRig, SettingTheCurrentModeChangesNothing) {
    // The camera is moved away by hand, so any re-posing by the call would show as a changed
    // position.
    main->GetTransform()->SetPosition({9, 9, 9});
    Cam().SetCameraMode(Mode::Follow);
    ExpectNear(CamPos(), {9, 9, 9});
    // Entering Follow poses the rig and puts the attach point on the mount while riding.
    auto* mount = GameObject::Create("mount");
    mount->GetTransform()->SetPosition({3, 0, 4});
    OVActorMain::Instance().ActorMountObject = mount;
    // The detour through Fixed is needed: the rig is already in Follow, and setting the same mode
    // again would do nothing.
    Cam().SetCameraMode(Mode::Fixed);
    Cam().SetCameraMode(Mode::Follow);
    ExpectNear(AttachPos(), {3, 0, 4});
}

// The fraction closed per frame is 4 x dt, capped at 0.4. At 1/60 s that is 4/60; at 0.2 s it
// would be 0.8, so the cap applies and the attach point moves 0.04 of the 0.1 gap. The gap is kept
// small so that the viewport rule for far players stays out of it.
TEST_F(CameraRig, FollowClosesAFractionOfTheGapNearTheCentre) {
    Frame(1 / 60.0f);  // the instant refresh
    ExpectNear(AttachPos(), {0, 0, 0});
    struct Case {
        float dt;
        float fraction;
    };
    for (const Case& c : {Case{1 / 60.0f, 4 / 60.0f}, Case{0.2f, 0.4f}}) {
        // Each case starts from the origin again, since the case before it left the attach point
        // part of the way along.
        attach->GetTransform()->SetPosition({0, 0, 0});
        model->GetTransform()->SetPosition({0.1f, 0, 0});
        Frame(c.dt);
        EXPECT_NEAR(AttachPos().x, 0.1f * c.fraction, 1e-5f) << c.dt;
    }
}

TEST_F(CameraRig, AFarPlayerDragsTheAttachPointAlong) {
    Frame(1 / 60.0f);
    model->GetTransform()->SetPosition({4, 0, -4});  // across the view, far off centre
    // Both points are projected before the frame runs, while the camera still has its old pose.
    // The assertion after it is a precondition: without more than 0.4 of viewport offset the test
    // would only exercise the smooth rule.
    const Vector3 vf = camera->WorldToViewportPoint({4, 0, -4}), va = camera->WorldToViewportPoint({0, 0, 0});
    ASSERT_GT(std::hypot(vf.x - va.x, vf.y - va.y), 0.4f);
    // The gap is about 5.66. After one frame at most 0.8 of it, about 4.53, may remain, whereas
    // the smooth rule alone would have closed only about 0.38.
    const float m = Vector3::Distance({4, 0, -4}, {});
    Frame(1 / 60.0f);
    EXPECT_LE(Vector3::Distance(AttachPos(), {4, 0, -4}), 0.8f * m + 1e-4f);
    EXPECT_GT(AttachPos().magnitude(), m * 4 / 60.0f) << "more than the smooth fraction";

    // With a follow rect the viewport rule is not used and the point is clamped inside it.
    attach->GetTransform()->SetPosition({0, 0, 0});
    // Rectangles are given as min x, min z, max x, max z: first the outer area in which the limit
    // applies, then the area the attach point is held in. The player at (4, 0, -4) clamps to (1,
    // 0, -1), and 0.1 s closes 0.4 of the way there.
    Cam().startLimitFollow({-10, -10, 10, 10}, {-1, -1, 1, 1});
    attach->GetTransform()->SetPosition({0, 0, 0});
    Frame(0.1f);
    const Vector3 limited{1, 0, -1};
    ExpectNear(AttachPos(), limited * 0.4f);
}

TEST_F(CameraRig, TheFollowRectClampsOnlyStrictlyInsideTheMaxRect) {
    Cam().startLimitFollow({0, 0, 10, 10}, {2, 2, 3, 3});
    for (const auto& [player, expected] : std::vector<std::pair<Vector3, Vector3>>{
             {{5, 0, 5}, {3, 0, 3}},
             {{10, 0, 5}, {10, 0, 5}},  // on the max rect's edge: not inside
             {{-1, 0, 5}, {-1, 0, 5}},
         }) {
        model->GetTransform()->SetPosition(player);
        // An instant refresh puts the attach point on its target in one frame, so the clamped
        // position can be compared directly instead of a fraction of the way to it.
        Cam().RefreshCamInstant = true;
        Frame(0.1f);
        ExpectNear(AttachPos(), expected);
    }
}

TEST_F(CameraRig, ADistanceTweenOfNoTimeEndsAtOnce) {
    // Uses up the instant refresh left by Init; otherwise that would end the tween and the zero
    // duration would not be what is tested.
    Frame(0.1f);
    Cam().SetDistanceTween(3, 0);
    Frame(0.1f);
    EXPECT_FALSE(Cam().IsDistanceTweening());
    // The position is copied first because ApplyPose moves the camera itself. The explicit pose at
    // distance 3 then serves as the reference value.
    const Vector3 at = CamPos();
    Cam().ApplyPose({}, 45, 45, 3, 0.4f, 2);
    ExpectNear(at, CamPos());
}

TEST_F(CameraRig, DistanceTweenIsHalfWayAtHalfItsTime) {
    Frame(0.1f);
    Cam().SetDistanceTween(8, 1);
    // Two quarter-second frames make half of the 1 s tween: 5 + (8 - 5) / 2 = 6.5. The check at
    // the middle does not tell a linear tween from one eased symmetrically.
    Frame(0.25f);
    Frame(0.25f);
    const Vector3 at = CamPos();
    Cam().ApplyPose({}, 45, 45, 6.5f, 0.4f, 2);
    ExpectNear(at, CamPos());
}

TEST_F(CameraRig, UserInputFollowsItsLimits) {
    struct Case {
        const char* what;
        float zoom, distance, delta;
        float zoomAfter, distanceAfter;
    };
    // DoMove spends its delta on Zoom first. When Zoom would leave its limits, it is clamped and
    // the whole delta, not just the excess, goes to Distance: 3.5 + 1 stops at 4 and Distance goes
    // from 5 to 6, not 5.5. Distance is then clamped to its own limits, so 5.5 + 1 also gives 6.
    Cam().ZoomMin = 0, Cam().ZoomMax = 4, Cam().DistanceMin = 2, Cam().DistanceMax = 6;
    for (const Case& c : {
             Case{"within the zoom limits", 2, 5, 1, 3, 5},
             Case{"past the zoom maximum", 3.5f, 5, 1, 4, 6},
             Case{"past it, distance limited", 3.5f, 5.5f, 1, 4, 6},
             Case{"below the zoom minimum", 0.5f, 5, -1, 0, 4},
         }) {
        Cam().Zoom = c.zoom;
        Cam().Distance = c.distance;
        Cam().DoMove(c.delta);
        EXPECT_EQ(Cam().Zoom, c.zoomAfter) << c.what;
        EXPECT_EQ(Cam().Distance, c.distanceAfter) << c.what;
    }
    Cam().DoZoom(100);
    EXPECT_EQ(Cam().Zoom, 100) << "DoZoom has no limits";
    Cam().DoYaw(400);
    EXPECT_EQ(Cam().Yaw, 445) << "DoYaw does not wrap";
    OVInternalConfig::Instance().CameraMinPitch = 10;
    OVInternalConfig::Instance().CameraMaxPitch = 60;
    // Pitch is clamped on each call: 45 + 30 = 75 becomes 60, then 60 - 100 = -40 becomes 10.
    Cam().DoPitch(30);
    EXPECT_EQ(Cam().Pitch, 60);
    Cam().DoPitch(-100);
    EXPECT_EQ(Cam().Pitch, 10);

    // A timed transform forbids input until the parameters are reset; outside Follow too.
    Cam().SetTargetParam(7, 50, 0, 30, 1, 1, 0, 100, 0, 100, 1);
    Cam().DoYaw(5);
    EXPECT_EQ(Cam().Yaw, 445);
    // Resetting the parameters lifts the block but leaves Yaw at 445. The next refusal therefore
    // comes from the Fixed mode alone, and the last call gives 445 + 5 = 450.
    Cam().ResetCameraParam();
    Cam().SetCameraMode(Mode::Fixed);
    Cam().DoYaw(5);
    EXPECT_EQ(Cam().Yaw, 445);
    Cam().SetCameraMode(Mode::Follow);
    Cam().DoYaw(5);
    EXPECT_EQ(Cam().Yaw, 450);
}

TEST_F(CameraRig, TimedTransformRunsOnRealTimeAndRecoversOnce) {
    Frame(0.1f);
    // The limits change immediately while the values blend over 1 s. Half-way, distance 5 to 9
    // gives 7, yaw 45 to 135 gives 90 and field of view 45 to 65 gives 55.
    Cam().SetTargetParam(9, 65, 135, 25, 1.4f, 4, 1, 20, 1, 8, 1);
    EXPECT_EQ(Cam().DistanceMax, 20) << "limits at once";
    Frame(0.5f);
    EXPECT_NEAR(Cam().Distance, 7, 1e-3f);
    EXPECT_NEAR(Cam().Yaw, 90, 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, 55, 1e-3f);
    // At 1.1 s in total the blend is past its end. The exact comparisons require it to land on the
    // targets without overshooting.
    Frame(0.6f);
    EXPECT_EQ(Cam().Distance, 9);
    EXPECT_EQ(Cam().Yaw, 135);
    EXPECT_FALSE(Cam().IsTransforming());

    // With a time of 0 the limits come back at once, but the values only in the next update.
    Cam().RecoverCamera(0);
    EXPECT_EQ(Cam().DistanceMax, 100);
    Frame(0.1f);
    EXPECT_EQ(Cam().Distance, 5);
    EXPECT_EQ(Cam().Yaw, 45);
    // Distance is changed by hand so that a second restore would be visible as 5. The first
    // recovery used up the saved values, so 3 stays.
    Cam().Distance = 3;
    Cam().RecoverCamera(0);
    Frame(0.1f);
    EXPECT_EQ(Cam().Distance, 3) << "a second recover does nothing";
}

TEST_F(CameraRig, RectangleBlendFollowsThePlayerAndRestoresOnLeaving) {
    Frame(0.1f);
    // The blend runs across x from 0 to 10, with distance 5 at one edge and 9 at the other. At x =
    // 5 the share is 0.5, so 5 + 0.5 x 4 = 7.
    Cam().SmoothCameraInRect(true, 5, 45, 45, 45, 0.4f, 2, 9, 45, 45, 45, 0.4f, 2, 1, 50, 0, 10, {0, -5, 10, 5}, 100);
    model->GetTransform()->SetPosition({5, 0, 0});
    Cam().RefreshCamInstant = true;
    Frame(0.1f);  // instant refresh: no blend this frame
    Frame(0.1f);
    EXPECT_NEAR(Cam().Distance, 7, 1e-4f) << "half-way across the rectangle";
    // x = 20 is beyond the far edge, where a blend held at its end would give 9. Getting 5 shows
    // that the distance saved on entry was restored.
    model->GetTransform()->SetPosition({20, 0, 0});
    Cam().RefreshCamInstant = true;
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_NEAR(Cam().Distance, 5, 1e-4f) << "back to the saved distance";
    EXPECT_EQ(Cam().DistanceMax, 50) << "the limits it set stay";
}

TEST_F(CameraRig, ARectangleOfNoWidthBlendsFromItsEdge) {
    Frame(0.1f);
    // Both x edges are 3, so the share across the width would be 0 / 0. It is taken as 0, which
    // gives the first set of values and distance 5.
    Cam().SmoothCameraInRect(true, 5, 45, 45, 45, 0.4f, 2, 9, 45, 45, 45, 0.4f, 2, 0, 100, 0, 100, {3, -5, 3, 5}, 100);
    model->GetTransform()->SetPosition({3, 0, 0});
    Cam().RefreshCamInstant = true;
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Cam().Distance, 5) << "on the edge: s = 0, no division by zero";
}

TEST_F(CameraRig, CollisionPutsTheCameraHalfAUnitInFrontOfTheWall) {
    Cam().Use3DCamera = true;
    Frame(0.1f);
    const Vector3 origin{0, 1, 0};
    // The unobstructed position is recorded before the wall exists. It fixes the line to test and
    // is also the place the camera must return to.
    const Vector3 free = CamPos();
    // A wall of layer 8 across the line from 1 above the player to the camera.
    auto* wall = GameObject::Create("wall");
    wall->SetLayer(OVDefine::LayerVoxelStatic);
    wall->GetTransform()->SetPosition(Vector3::Lerp(origin, free, 0.5f));
    wall->AddComponent<engine::BoxCollider>()->size = {20, 20, 0.2f};
    // LookAt depends on the wall's position, so it comes after the move. It turns the thin 0.2
    // side towards the camera, which makes the wall square to the line of sight.
    wall->GetTransform()->LookAt(free);
    engine::RaycastHit hit;
    const Vector3 dir = (free - origin).normalized();
    // The test casts its own ray to find the near face of the wall, so the expected position does
    // not depend on the rig's own result.
    ASSERT_TRUE(engine::Physics::Raycast(origin, dir, &hit));
    Frame(0.1f);
    ExpectNear(CamPos(), hit.point - dir * 0.5f);
    EXPECT_TRUE(Cam().ObstacleInHand());
    // The instant refresh stays requested while the view is blocked, and the next frame must still
    // land on the same point in front of the wall rather than alternate with the free pose.
    EXPECT_TRUE(Cam().RefreshCamInstant);
    Frame(0.1f);
    EXPECT_TRUE(Cam().ObstacleInHand()) << "still blocked";
    ExpectNear(CamPos(), hit.point - dir * 0.5f);
    // Another layer does not block; once clear the rig snaps back.
    wall->SetLayer(0);
    Frame(0.1f);
    EXPECT_FALSE(Cam().ObstacleInHand());
    EXPECT_TRUE(Cam().RefreshCamInstant);
    ExpectNear(CamPos(), free);
}

TEST_F(CameraRig, CommonFollowTrailsAnotherModelAndRevertsToThePlayer) {
    Frame(0.1f);
    Cam().RevertCommonFollow();
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "outside CommonFollow nothing";
    Cam().SetCommonFollow(12345);
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "an unknown actor changes nothing";

    OVActor* other = OVActorManager::Instance().AddActor(77, EActorType::NPC, OVActor::EActorState::Normal);
    ASSERT_NE(other, nullptr);
    auto* otherModel = GameObject::Create("npc");
    otherModel->GetTransform()->SetPosition({10, 0, 0});
    other->ActorObject = otherModel;
    // CommonFollow is mode 11. It trails the actor's model with the same capped fraction as
    // Follow, so the attach point needs several frames to arrive.
    Cam().SetCommonFollow(77);
    EXPECT_EQ(Cam().GetCameraMode(), 11);
    Frame(0.1f);
    ExpectNear(AttachPos(), {4, 0, 0});  // min(0.1 x 4, 0.4) of the gap
    Cam().RevertCommonFollow();
    int frames = 0;
    // Reverting does not switch the mode at once: the rig stays in CommonFollow while it glides to
    // the player and changes to Follow on arrival. The limit of 200 frames turns a glide that does
    // not end into a failure instead of a hang.
    while (Cam().GetCameraMode() == 11 && frames < 200) {
        Frame(0.1f);
        ++frames;
    }
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_LT(AttachPos().magnitude(), 0.01f) << "ends within 0.01 of the player";
    // The actor is detached from its model and then removed here, because the fixture does not
    // clear the actor manager and actor 77 would otherwise live on into later tests.
    other->ActorObject = nullptr;
    OVActorManager::Instance().RemoveAll();
}

TEST_F(CameraRig, IsCameraStoppedNeedsTwoRestingFollowUpdates) {
    // The first frame uses up the instant refresh; the two after it are the resting updates that
    // count.
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(Cam().IsCameraStopped());
    // Switching the camera off also restarts the count, so one resting frame is not enough and the
    // second one is.
    Cam().SetMainCameraEnabled(false);
    EXPECT_FALSE(camera->IsEnabled());
    EXPECT_FALSE(Cam().IsCameraStopped());
    Frame(0.1f);
    EXPECT_FALSE(Cam().IsCameraStopped());
    Frame(0.1f);
    EXPECT_TRUE(Cam().IsCameraStopped());
    Cam().SetCameraMode(Mode::Fixed);
    EXPECT_FALSE(Cam().IsCameraStopped()) << "only in Follow";
}

TEST_F(CameraRig, CameraClipPlaysInWatchAndReturnsToFollow) {
    Frame(0.1f);
    Clip("x", 1.0f);
    // Fog moves linearly over 10 s from the saved values to 30 and 110. After 0.5 s that is a
    // share of 0.05, so the start is 11 and the end 53.
    engine::RenderSettings::SetFogStartDistance(10);
    engine::RenderSettings::SetFogEndDistance(50);
    // Passing true detaches the camera from the attach point for the length of the clip; the last
    // check shows the parent put back on return.
    EXPECT_TRUE(Cam().PlayCamAnim("x", true));
    EXPECT_EQ(Cam().GetCameraMode(), 3);
    EXPECT_EQ(main->GetTransform()->parent(), nullptr) << "cleared parent";
    EXPECT_EQ(camera->fieldOfView, 60);
    Frame(0.5f);
    EXPECT_NEAR(engine::RenderSettings::fogStartDistance(), 10 + 20 * 0.05f, 1e-3f);
    EXPECT_NEAR(engine::RenderSettings::fogEndDistance(), 50 + 60 * 0.05f, 1e-3f);
    // 1.1 s in total is past the 1 s clip, so this update leaves mode 3 and restores the fog.
    Frame(0.6f);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_EQ(engine::RenderSettings::fogStartDistance(), 10) << "restored";
    EXPECT_EQ(engine::RenderSettings::fogEndDistance(), 50);
    EXPECT_EQ(main->GetTransform()->parent(), attach->GetTransform()) << "the rig pose again";
}

TEST_F(CameraRig, ACameraClipMovesTheCamera) {
    auto clip = Clip("pan", 1.0f);
    engine::ClipCurve curve;
    curve.property = engine::CurveProperty::PositionX;
    // Each key is time, value, incoming slope, outgoing slope. Slopes of 10 match the rise of 10
    // over 1 s, which makes the curve a straight line: 5 at 0.5 s and 7.5 at 0.75 s.
    curve.curve.keys = {{0, 0, 10, 10}, {1, 10, 10, 10}};
    clip->curves.push_back(curve);
    ASSERT_TRUE(Cam().PlayCamAnim("pan", true));
    Frame(0.5f);
    EXPECT_NEAR(main->GetTransform()->localPosition().x, 5, 1e-3f) << "the clip drives the camera, not the rig";
    Frame(0.25f);
    EXPECT_NEAR(main->GetTransform()->localPosition().x, 7.5f, 1e-3f);
}

TEST_F(CameraRig, FogRampsOnlyWhereTheSavedValueIsLower) {
    Clip("long", 100);
    engine::RenderSettings::SetFogStartDistance(40);
    engine::RenderSettings::SetFogEndDistance(50);
    Cam().PlayCamAnim("long", false);
    EXPECT_EQ(main->GetTransform()->parent(), attach->GetTransform()) << "kept under the attach point";
    // Twelve seconds outlast the 10 s fog ramp while the 100 s clip is still playing. The start is
    // saved at 40, already above its target of 30, so it is left alone; the end at 50 is lower
    // than 110 and climbs there.
    for (int i = 0; i < 12; ++i) Frame(1);
    EXPECT_EQ(engine::RenderSettings::fogStartDistance(), 40);
    EXPECT_NEAR(engine::RenderSettings::fogEndDistance(), 110, 1e-3f);
    Cam().FocusDistance = 1;
    Frame(1);
    EXPECT_TRUE(Cam().UseSpecialDofParam) << "special depth of field while a clip plays";
    Cam().StopCamAnim();
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(CameraRig, TheEditModeKeepsWatchAfterTheClip) {
    Clip("x", 0.2f);
    Cam().PlayCamAnim("x", true);
    Cam().SetIsEditMode(true);
    // The clip lasts 0.2 s, so both frames end after it has finished, yet edit mode holds mode 3.
    // Leaving edit mode returns to Follow by itself, without another frame.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(Cam().GetCameraMode(), 3);
    Cam().SetIsEditMode(false);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

TEST_F(CameraRig, NoAnimationComponentMeansNoClip) {
    // The fixture's anim pointer is dead from here on, so nothing may use it. The refused call
    // must also leave no clip load waiting.
    engine::GameObject::DestroyImmediate(anim);
    EXPECT_FALSE(Cam().PlayCamAnim("x", true));
    EXPECT_EQ(Cam().PendingCamAnimLoads(), 0u);
}

TEST_F(CameraRig, SmoothGlidesOnRealTimeWithoutWritingParameters) {
    Cam().BeginSmooth(10, 0, 0, 30, 90, 8, 1, false);
    EXPECT_EQ(Cam().GetCameraMode(), 4);
    // Half the way after 1 s fits a glide of 2 s; the further 1.1 s run past its end, where the
    // position holds at the target.
    Frame(1);
    ExpectNear(AttachPos(), {5, 0, 0});
    Frame(1.1f);
    ExpectNear(AttachPos(), {10, 0, 0});
    EXPECT_EQ(Cam().GetCameraMode(), 4) << "a glide that does not return holds";
    EXPECT_EQ(Cam().Yaw, 45);
    EXPECT_EQ(Cam().Distance, 5);
    // A glide started during a glide returns to Follow at its end, even without needRestore.
    Cam().BeginSmooth(0, 0, 10, 30, 90, 8, 1, false);
    Frame(2.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

TEST_F(CameraRig, FullSmoothWithoutGroundKeepsTheAttachHeight) {
    // The scene has no colliders, so no ground can be found below the target. Only x and z are
    // taken from the call, and the height of 3 is kept.
    attach->GetTransform()->SetPosition({0, 3, 0});
    Cam().BeginFullSmooth(4, 4, 30, 90, 8, 1, 50, 1, 0, 10, 0, 10, 0);
    EXPECT_EQ(Cam().DistanceMax, 10);
    Frame(0.1f);
    ExpectNear(AttachPos(), {4, 3, 4});  // a time of 0 ends at once
    EXPECT_EQ(camera->fieldOfView, 50);
    EXPECT_EQ(Cam().GetCameraMode(), 4);
}

TEST_F(CameraRig, FlyStepsGoStayAndReturn) {
    Frame(0.1f);
    Cam().BeginEasyFlyPos(6, 0, 0, 10, 1, 1, 2);
    EXPECT_EQ(Cam().GetCameraMode(), 5);
    // The flight takes 1 s, the stay 2 s and the way back 1 s. Steps of 0.25 add up without
    // rounding error, so each phase ends exactly on a frame.
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    ExpectNear(AttachPos(), {6, 0, 0});
    for (int i = 0; i < 8; ++i) Frame(0.25f);
    ExpectNear(AttachPos(), {6, 0, 0});
    Frame(0.5f);
    ExpectNear(AttachPos(), {3, 0, 0});  // half-way back
    EXPECT_EQ(Cam().GetCameraMode(), 5);
    Frame(0.6f);
    ExpectNear(AttachPos(), {0, 0, 0});
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "Follow in the update the last step completes";
}

TEST_F(CameraRig, FlyStepTimeCarriesIntoTheNextStep) {
    Cam().BeginEasyFlyPos(6, 0, 0, 10, 1, 1, 0.5f);
    Frame(1.75f);  // 1 to fly, 0.5 to stay, 0.25 into the way back
    // A quarter of the way back from 6 is 4.5. If each step dropped its leftover time, one long
    // frame would still show the arrival point.
    ExpectNear(AttachPos(), {4.5f, 0, 0});
}

TEST_F(CameraRig, CloseUpHoldsItsTimeAndNeedsAPositiveOne) {
    // A hold time of 0 is refused before the mode changes, so the rig stays in Follow.
    Cam().BeginCloseUpShot(2, 0, 10, 1, 0);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    Cam().BeginCloseUpShot(2, 0, 10, 1, 0.5f);
    EXPECT_EQ(Cam().GetCameraMode(), 6);
    EXPECT_EQ(Cam().Distance, 5);
    // The 0.5 s have run out by the second frame (0.3 + 0.3 = 0.6), yet the mode is still 6 there;
    // it takes the next update to return to Follow.
    Frame(0.3f);
    Frame(0.3f);
    EXPECT_EQ(Cam().GetCameraMode(), 6);
    Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

TEST_F(CameraRig, RotateYawTakesTheShortWay) {
    struct Case {
        float from, to;
        float afterQuarter;  // yaw after 0.1 s at 50 degrees per second
    };
    // Each turn is 20 degrees and 0.1 s covers 5 of them. From 350 to 10 the start is taken as
    // -10, so the yaw becomes -5; from 10 to 350 the target is -10, so it falls to 5.
    for (const Case& c : {Case{350, 10, -5}, Case{10, 350, 5}, Case{100, 80, 95}}) {
        Cam().SetCameraMode(Mode::Follow);
        Cam().Yaw = c.from;
        Cam().SetCameraMode(Mode::RotateYaw);
        Cam().RotateYawTargetAngle = c.to;
        Cam().AutoRotateRate = 50;
        Frame(0.1f);
        EXPECT_NEAR(Cam().Yaw, c.afterQuarter, 1e-3f) << c.from << " to " << c.to;
        // The remaining 15 degrees need about three more frames; the limit of 10 leaves room for
        // rounding and keeps a turn that does not end from looping forever.
        for (int i = 0; i < 10 && Cam().GetCameraMode() == 9; ++i) Frame(0.1f);
        EXPECT_EQ(Cam().GetCameraMode(), 1) << c.from << " to " << c.to;
    }
    Cam().SetCameraMode(Mode::RotateYaw);
    Cam().RotateYawTargetAngle = 200;
    Cam().AutoRotateRate = 0;
    for (int i = 0; i < 20; ++i) Frame(0.5f);
    EXPECT_EQ(Cam().GetCameraMode(), 9) << "rate 0 never ends";
}

TEST_F(CameraRig, FixedCameraStandsWhereItIsPut) {
    Cam().SetFixedCamera({1, 2, 3}, {10, 20, 0});
    // The frame is part of the test: Update in this mode must leave the camera where it was put
    // instead of applying the rig pose.
    Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 2);
    ExpectNear(CamPos(), {1, 2, 3});
    EXPECT_EQ(Cam().CameraDofParam, 0);
}

TEST_F(CameraRig, SceneLoadInGameDestroysOnlyStrayParentedCameras) {
    OVSceneManager::Instance().CurSceneState = OVSceneManager::ESceneState::Game;
    // A parented camera is the candidate for removal. The others are each spared for one reason:
    // no parent, a parent named ShadowProjector, a parent with the teahouse scene in its name, the
    // UI layer, or being the rig's own camera.
    auto* holder = GameObject::Create("holder");
    GameObject::Create("stray", holder)->AddComponent<engine::Camera>();
    GameObject::Create("rootcam")->AddComponent<engine::Camera>();
    GameObject::Create("shadow", GameObject::Create("ShadowProjector"))->AddComponent<engine::Camera>();
    GameObject::Create("tea", GameObject::Create("x_qe_scene_teahouse_01_y"))->AddComponent<engine::Camera>();
    auto* uiLayer = GameObject::Create("uicam", holder);
    uiLayer->SetLayer(OVDefine::LayerUI);
    uiLayer->AddComponent<engine::Camera>();
    camera->SetEnabled(false);
    const int renders = camera->renderCount();
    Cam().OnSceneLoadFinish();
    // The engine step lets destruction that waits for the end of the frame take place before the
    // names are looked up. It does not draw the disabled rig camera, so the render count rises by
    // just the one manual render.
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(GameObject::Find("stray"), nullptr);
    for (const char* kept : {"rootcam", "shadow", "tea", "uicam", "MainCamera"})
        EXPECT_NE(GameObject::Find(kept), nullptr) << kept;
    EXPECT_EQ(camera->renderCount(), renders + 1) << "a disabled rig camera renders once by hand";

    OVSceneManager::Instance().CurSceneState = OVSceneManager::ESceneState::Login;
    Cam().OnSceneLoadFinish();
    EXPECT_FALSE(main->ActiveSelf());
}

TEST_F(CameraRig, ScreenShotIsAnRgbTextureOfTheScreen) {
    // With nothing in view the picture is the background colour. RGB24 stores three bytes per
    // pixel, so the byte at index 2 is the blue of the first pixel and must be 255.
    camera->backgroundColor = {0, 0, 1, 1};
    const int temps = engine::RenderTexture::TemporaryActiveCount();
    std::shared_ptr<engine::Texture> shot = Cam().ScreenShot(false);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, engine::Screen::width());
    EXPECT_EQ(shot->height, engine::Screen::height());
    EXPECT_EQ(shot->format, "RGB24");
    ASSERT_GE(shot->pixels.size(), 3u);
    EXPECT_EQ(shot->pixels[2], 255);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), temps) << "the temporary is given back";
    EXPECT_EQ(engine::RenderTexture::active(), nullptr);
    EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST_F(CameraRig, HideModelAndOtherActorsEditTheMask) {
    Cam().SetCameraHideModel(true);
    for (int layer : {10, 11, 16}) EXPECT_FALSE(camera->Culls(layer)) << layer;
    Cam().SetCameraHideModel(false);
    for (int layer : {10, 11, 16}) EXPECT_TRUE(camera->Culls(layer)) << layer;
    const int mask = camera->cullingMask;
    Cam().HideOtherActor(4242);
    EXPECT_EQ(camera->cullingMask, mask) << "an unknown actor changes nothing";
    // With the mask emptied, resuming turns on layers 10, 11, 16 and 22 even though the actor is
    // unknown; hiding, in contrast, needs a known actor.
    camera->cullingMask = 0;
    Cam().ResumeHideOtherActor(4242);
    for (int layer : {10, 11, 16, 22}) EXPECT_TRUE(camera->Culls(layer)) << layer;
}

TEST_F(CameraRig, NonlinearBackDistanceOutsideItsMode) {
    EXPECT_EQ(Cam().GetNonlinearBackMoveDistance(), 0);
    EXPECT_TRUE(Cam().CanMoveActor());
    const Vector3 before = CamPos();
    // The arguments describe the pose the camera already has, so the distance is 0. The check
    // after it shows that measuring leaves the camera where it was.
    const float d = Cam().GetNonlinearMoveDistance({0, 0, 0}, 5, 2, 45, 45, 0.4f);
    EXPECT_NEAR(d, 0, 1e-3f) << "the pose it has";
    ExpectNear(CamPos(), before);
    Cam().BeginNonlinear(1, {10, 0, 0}, 5, 2, 45, 45, 0.4f, 1, 1, 0.9f, 0.9f, 0.9f, 0.1f, 0.1f, 1, 0, 0, 0, 0, 0, 1, 2,
                         3);
    EXPECT_EQ(Cam().GetCameraMode(), 8);
    EXPECT_FALSE(Cam().CanMoveActor());
    EXPECT_NEAR(Cam().GetNonlinearBackMoveDistance(), 0, 1e-3f) << "back to the beginning: where it is";
    EXPECT_EQ(Cam().Aperture, 2);
}

using ovtest::CaptureLog;

// Uses a plain TEST because the fixture would create the attach point. The log sink is added
// before Init, and then a refresh, an update and two mode changes each get a chance to report the
// missing object; exactly one line may result.
TEST(CameraRigMissing, AMissingAttachPointIsLoggedOnceAndPosesNothing) {
    engine::Engine::Instance().Reset();
    auto sink = std::make_shared<CaptureLog>();
    OVLogManager::Instance().AddLog(sink);
    auto* main = GameObject::Create("MainCamera");
    main->AddComponent<engine::Camera>();
    main->GetTransform()->SetPosition({1, 2, 3});
    OVActorMain::Instance().ActorObject = GameObject::Create("player");
    Cam().ResetForTests();
    Cam().Init();
    Cam().RefreshCamera();
    engine::Engine::Instance().Step(0.1f);
    Cam().Update();
    Cam().SetCameraMode(Mode::Fixed);
    Cam().SetCameraMode(Mode::Follow);
    ExpectNear(main->GetTransform()->position(), {1, 2, 3});
    int missing = 0;
    for (const std::string& line : sink->lines) missing += line.find("CameraAttachPoint") != std::string::npos;
    EXPECT_EQ(missing, 1);
    OVActorMain::Instance().ActorObject = nullptr;
    Cam().ResetForTests();
}

TEST_F(CameraRig, TwoPointWithoutItsActorsReturnsToFollowAndRevertGlidesBack) {
    Frame(0.1f);
    // Starting the shot does not check the actors, so mode 7 is entered; the next update finds
    // neither and falls back to Follow.
    Cam().BeginTwoPoint(501, 502, {0, 1, 0}, {0, 1, 0}, 3, 4, 90, 1, 20, 0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 7);
    Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "unknown actors end the shot";

    const Vector3 before = CamPos();
    Cam().BeginTwoPoint(501, 502, {}, {}, 3, 4, 90, 1, 20, 0.1f);
    // Reverting before any update starts the glide back first, so the missing actors no longer end
    // the shot. Moving the camera 2 units away gives it a distance to close, and one frame must
    // already shorten it.
    Cam().RevertTwoPoint();
    main->GetTransform()->SetPosition(before + Vector3{2, 0, 0});
    Frame(0.1f);
    EXPECT_LT(Vector3::Distance(CamPos(), before), 2.0f) << "gliding back to the remembered offset";
    for (int i = 0; i < 100 && Cam().GetCameraMode() == 7; ++i) Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 1);
    EXPECT_LT(Vector3::Distance(CamPos(), before), 0.5f);
}

}  // namespace
