// The scripted camera modes that move the rig camera itself: the nonlinear flight out and back,
// the free camera's eased glide and its screen transition, and which camera the world is seen
// through in the pub. Frames step the engine with an exact dt, then the camera step.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "core/OVInternalConfig.h"
#include "engine/animation/Animation.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/BuiltinObjects.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/ScriptTree.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Mode = OVCameraManager::ECameraMode;
using ovtest::ScriptTree;

// Runs the scripted camera modes frame by frame and compares the camera's path with numbers worked
// out by hand. The fixture builds a camera rig and a small Lua script whose callbacks append to a
// list; tests start a mode on the camera manager, step frames and then read the pose, the mode
// number and that list. The manager, the pub and the configuration are singletons shared by the
// tests, so set-up and tear-down put back what the modes depend on.
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

class CameraModes : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        main = GameObject::Create("MainCamera");
        main->SetTag("MainCamera");
        camera = main->AddComponent<engine::Camera>();
        main->AddComponent<engine::Animation>()->playAutomatically = false;
        GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        attach = GameObject::Create("CameraAttachPoint");
        OVActorMain::Instance().ActorObject = GameObject::Create("player");
        Cam().ResetForTests();
        Cam().Init();
        // The stub stands in for the game's Lua side. Each callback leaves one entry, and type_of
        // adds whether the progress value was a whole number or a fraction.
        tree.WriteScript("ovgameclient.lua", R"(
OVGameClient = { init = function() end }
calls = {}
OVCameraManager = {
  onCameraNonlinearCallback = function(id, p) calls[#calls + 1] = "nl " .. id .. " " .. tostring(p) .. " " .. math.type_of(p) end,
  onFreeCamFinish = function() calls[#calls + 1] = "finish" end,
}
math.type_of = function(v) if v == math.floor(v) then return "whole" end return "fraction" end
)");
        ScriptTree::StartHost();
        // No progress report unless a test asks for one.
        OVInternalConfig::Instance().CameraNonlinearCallbackTime = 2;
        Frame(0.1f);
    }
    // The singletons drop their references to the scene objects as part of the same tear-down that
    // resets the engine.
    void TearDown() override {
        OVActorMain::Instance().ActorObject = nullptr;
        OVPub::Instance().InPub = false;
        OVPub::Instance().PubCamera = nullptr;
        engine::BuiltinObjects::Clear();
        Cam().ResetForTests();
        engine::Engine::Instance().Reset();
    }
    static void Frame(float dt) {
        // The camera step comes second so that it uses the dt the engine has just set.
        engine::Engine::Instance().Step(dt);
        Cam().Update();
    }
    // Joins the list inside Lua and reads it back as one string, so a single comparison checks the
    // number, order and arguments of the callbacks. It is empty when none came.
    static std::string Calls() {
        ScriptTree::Run("joined = table.concat(calls, ',')");
        return ScriptTree::Global("joined");
    }
    static void ClearCalls() { ScriptTree::Run("calls = {}"); }
    Vector3 CamPos() const { return main->GetTransform()->position(); }
    // A flight to the pose for a point, Back to the beginning, no depth of field.
    void Fly(const Vector3& to, float speed, float highRate, float attenuation, float minSpeed) {
        // The current distance, zoom, angles and height are passed back in, so only the point
        // changes and the camera shifts by the same offset as the point. The 4 is the id that
        // returns in the callback.
        Cam().BeginNonlinear(4, to, Cam().Distance, Cam().Zoom, Cam().Yaw, Cam().Pitch, Cam().Height, speed, 90,
                             highRate, attenuation, 0.9f, minSpeed, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    ScriptTree tree;
    GameObject* main = nullptr;
    GameObject* attach = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(CameraModes, AFlightToWhereTheCameraIsArrivesAtOnce) {
    Fly(attach->GetTransform()->position(), 5, 0.9f, 0.9f, 0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 8);
    Frame(0.1f);
    EXPECT_EQ(Calls(), "nl 4 1 whole");
    Frame(0.1f);
    EXPECT_EQ(Calls(), "nl 4 1 whole") << "arrival is reported once";
}

TEST_F(CameraModes, ConstantSpeedOverTheFastShareThenLinearDecay) {
    OVInternalConfig::Instance().CameraNonlinearCallbackTime = 0.5f;
    const Vector3 start = CamPos();
    auto travelled = [&] { return Vector3::Distance(CamPos(), start); };
    // 20 units at 2 per second in frames of 0.5 s: one unit a frame up to 90 percent.
    Fly(attach->GetTransform()->position() + Vector3{20, 0, 0}, 2, 0.9f, 0.5f, 0.5f);
    Frame(0.5f);
    EXPECT_NEAR(travelled(), 1.0f, 1e-3f);
    // With the frame before, 17 frames of one unit each.
    for (int i = 0; i < 16; ++i) Frame(0.5f);
    EXPECT_NEAR(travelled(), 17.0f, 1e-3f);
    Frame(0.5f);
    // 90 percent of 20 units is 18, and the phase stops a thousandth beyond it.
    EXPECT_NEAR(travelled(), 18.001f, 1e-3f) << "the fast phase ends just past its threshold";
    Frame(0.5f);
    EXPECT_NEAR(travelled(), 19.001f, 1e-3f) << "the decay starts at full speed";
    Frame(0.5f);
    // The speed falls from 2 to 2 - 0.5 x 0.5 = 1.75 per second, which makes 0.875 units in this
    // frame.
    EXPECT_NEAR(travelled(), 19.001f + 1.75f * 0.5f, 1e-3f) << "0.5 per second less after 0.5 s";
    EXPECT_EQ(Cam().GetCameraMode(), 8);
    // About 0.124 units are left, less than this frame's step, so the flight arrives.
    Frame(0.5f);
    const std::string calls = Calls();
    // The report comes at 11 of 20 units, 0.55, the first frame clearly past the 0.5 threshold;
    // the extra digits are those of a float printed as a double.
    EXPECT_EQ(calls, "nl 4 0.55000001192093 fraction,nl 4 1 whole") << "progress once, as a float, then arrival";
}

TEST_F(CameraModes, TheSlowPhaseNeverGoesBelowTheMinimumAndArrives) {
    const Vector3 start = CamPos();
    // The fast half covers 1 of the 2 units. The attenuation of 100 would take 10 off the speed in
    // one 0.1 s frame, so the minimum of 0.5 applies at once.
    Fly(attach->GetTransform()->position() + Vector3{0, 0, 2}, 2, 0.5f, 100, 0.5f);
    for (int i = 0; i < 7; ++i) Frame(0.1f);  // past the threshold and decelerating
    const float before = Vector3::Distance(CamPos(), start);
    Frame(0.1f);
    EXPECT_NEAR(Vector3::Distance(CamPos(), start) - before, 0.05f, 1e-3f) << "the floor speed";
    // Less than 1 unit is left at 0.05 a frame, so 40 frames are ample.
    for (int i = 0; i < 40; ++i) Frame(0.1f);
    EXPECT_EQ(Calls(), "nl 4 1 whole");
}

TEST_F(CameraModes, GoingBackReturnsToTheRememberedMode) {
    const Vector3 start = CamPos();
    // Fixed is mode 2, the number expected after the way back.
    Cam().SetCameraMode(Mode::Fixed);
    // At speed 100 a frame of 0.1 s could cover 10 units, so 3 units take few frames.
    Fly(attach->GetTransform()->position() + Vector3{3, 0, 0}, 100, 0.9f, 0.9f, 50);
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_GT(Vector3::Distance(CamPos(), start), 2.9f);
    Cam().GoBackNonlinear(100, 0.9f, 0.9f, 50);
    for (int i = 0; i < 5 && Cam().GetCameraMode() == 8; ++i) Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 2) << "back to the beginning brings the old mode back";
    EXPECT_LT(Vector3::Distance(CamPos(), start), 1e-3f);
}

TEST_F(CameraModes, FreeCamTakesTheShortWayAndEases) {
    Cam().PlayFreeCam({0, 0, 0}, 5, 0, 30, 350, {10, 0, 0}, 5, 0, 30, 10, false, 1, 1, 0, 0, true);
    Frame(0.5f);
    const float f = OVCameraManager::FreeCamLerpFactor(1, 0.5f);
    // Mode 1 at half time gives 1 - 0.5 x 0.5 = 0.75. The yaw then gains 15 of its 20 degrees and
    // stands at 5, not at the 95 or so of the long way round.
    EXPECT_FLOAT_EQ(f, 0.75f);
    EXPECT_NEAR(Cam().Yaw, 350 + 20 * f - 360, 1e-3f) << "20 degrees through 0";
    EXPECT_NEAR(attach->GetTransform()->position().x, 10 * f, 1e-3f);
    // 1.1 s in all is past the move's 1 s.
    Frame(0.6f);
    EXPECT_EQ(Calls(), "finish");
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "ends in Follow";
}

TEST_F(CameraModes, FreeCamLerpModes) {
    // Mode 1 starts fast and slows down, giving 0.4375 for 0.25. Mode 2 is symmetric about the
    // middle: 0.125 and 0.875 add up to 1. Modes 0 and 7 return the factor unchanged.
    struct Case {
        int mode;
        float f, want;
    } cases[] = {{1, 0.25f, 1 - 0.75f * 0.75f},
                 {2, 0.25f, 0.125f},
                 {2, 0.75f, 0.875f},
                 {3, 0.25f, 0.5f},
                 {0, 0.25f, 0.25f},
                 {7, 0.4f, 0.4f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OVCameraManager::FreeCamLerpFactor(c.mode, c.f), c.want) << c.mode << " " << c.f;
}

TEST_F(CameraModes, WithoutEndModeTheFinishRepeatsEveryFrame) {
    // The last argument is false here, so nothing takes the camera out of mode 10 and the finish
    // is reported again in each frame past the 0.2 s.
    Cam().PlayFreeCam({}, 5, 0, 30, 0, {}, 5, 0, 30, 0, false, 0.2f, 0, 0, 0, false);
    Frame(0.3f);
    Frame(0.1f);
    EXPECT_EQ(Calls(), "finish,finish");
    EXPECT_EQ(Cam().GetCameraMode(), 10);
}

TEST_F(CameraModes, AMoveOfNoTimeEndsAtItsEndValues) {
    // With a duration of 0 there is no share of the way to compute; the end values must be met
    // exactly, not nearly.
    Cam().PlayFreeCam({}, 5, 0, 30, 0, {1, 2, 3}, 9, 0, 40, 90, false, 0, 0, 0, 0, true);
    Frame(0.1f);
    EXPECT_EQ(Cam().Distance, 9);
    EXPECT_EQ(Cam().Yaw, 90);
    EXPECT_EQ(Calls(), "finish");
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

// The material of the transition object the free camera made, or null.
std::shared_ptr<engine::Material> TransitionMaterial() {
    // Null at either step, no object or no renderer under it, gives a null result, so tests can
    // ask before or after the transition exists.
    GameObject* go = GameObject::Find("freecam");
    engine::MeshRenderer* renderer = go ? go->GetComponentInChildren<engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->sharedMaterial() : nullptr;
}

TEST_F(CameraModes, RemixTwoFadesThroughBlackAndStartsHalfway) {
    engine::BuiltinObjects::RegisterFreeCam();
    Cam().PlayFreeCam({}, 5, 0, 30, 0, {10, 0, 0}, 5, 0, 30, 0, false, 1, 0, 2, 1, true);
    // Holding the pointer keeps the material alive, so its alpha can still be read after the
    // transition has ended.
    auto material = TransitionMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->renderTextures.at("_MainTex"), camera->targetTexture);
    EXPECT_EQ(camera->targetTexture != nullptr, true) << "the live view renders into a texture";
    EXPECT_EQ(material->colors.at("_SubColor"), (engine::Material::Vector4{0, 0, 0, 1}));
    EXPECT_EQ(material->floats.at("_UseColor"), 1);
    Frame(0.25f);
    // Over a remix time of 1 s the alpha falls from 1 to 0 in the first half and rises again in
    // the second: 0.5 at 0.25 s and 0.5 at 0.75 s.
    EXPECT_NEAR(material->floats.at("_Alpha"), 0.5f, 1e-3f);
    EXPECT_NEAR(attach->GetTransform()->position().x, 0, 1e-3f) << "not moving in the first half";
    Frame(0.5f);
    EXPECT_NEAR(material->floats.at("_Alpha"), 0.5f, 1e-3f) << "rising again";
    Frame(0.5f);
    EXPECT_EQ(material->floats.at("_Alpha"), 1);
    EXPECT_EQ(camera->targetTexture, nullptr) << "the transition is released";
    // The temporary texture is given back as well as taken off the camera.
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), 0);
    EXPECT_GT(attach->GetTransform()->position().x, 0) << "the move started halfway";
}

TEST_F(CameraModes, ARemixOfNoTimeEndsTheTransitionAtOnce) {
    engine::BuiltinObjects::RegisterFreeCam();
    Cam().PlayFreeCam({}, 5, 0, 30, 0, {}, 5, 0, 30, 0, false, 1, 0, 3, 0, true);
    // The remix time is 0, yet the object is there until the first frame deals with it.
    ASSERT_NE(TransitionMaterial(), nullptr);
    EXPECT_EQ(TransitionMaterial()->colors.at("_SubColor"), (engine::Material::Vector4{1, 1, 1, 1}));
    Frame(0.1f);
    EXPECT_EQ(camera->targetTexture, nullptr);
    // Together with the frame before, this runs past the move's 1 s.
    Frame(1.1f);
    EXPECT_EQ(GameObject::Find("freecam"), nullptr) << "the transition object is gone";
    EXPECT_EQ(Calls(), "finish");
}

TEST_F(CameraModes, ARemixAboveThreeNeverMoves) {
    Cam().PlayFreeCam({}, 5, 0, 30, 0, {10, 0, 0}, 5, 0, 30, 0, false, 0.1f, 0, 4, 0.2f, true);
    // These 0.5 s exceed both the move's 0.1 s and the remix's 0.2 s, so the missing finish is not
    // a matter of time.
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 10);
    EXPECT_EQ(Calls(), "");
}

TEST_F(CameraModes, InThePubTheWorldIsSeenThroughThePubCamera) {
    engine::Camera* pub = GameObject::Create("PubCamera")->AddComponent<engine::Camera>();
    OVPub::Instance().InPub = true;
    EXPECT_EQ(Cam().mainCamera(), camera) << "a pub without a camera keeps the rig's";
    OVPub::Instance().PubCamera = pub;
    EXPECT_EQ(Cam().mainCamera(), pub);
    EXPECT_EQ(Cam().ActorMainCamera(), camera) << "the rig camera stays the rig's";
    // Leaving the pub is enough to switch back, even with the pub camera still set.
    OVPub::Instance().InPub = false;
    EXPECT_EQ(Cam().mainCamera(), camera);
}

TEST_F(CameraModes, TwoPointEndsBeyondItsMaxAndLooksAtTheSourceWithinItsMin) {
    OVActorManager& actors = OVActorManager::Instance();
    OVActor* source = actors.AddActor(501, EActorType::Monster, OVActor::EActorState::Normal);
    OVActor* target = actors.AddActor(502, EActorType::Monster, OVActor::EActorState::Normal);
    source->SetPos({0, 0, 0});
    target->SetPos({30, 0, 0});
    Cam().BeginTwoPoint(501, 502, {}, {}, 3, 4, 90, 1, 20, 0.1f);
    // The actors are 30 apart and the max is 20.
    Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 1) << "farther apart than the max: back to Follow";

    target->SetPos({0.5f, 0, 0});
    Cam().BeginTwoPoint(501, 502, {}, {}, 3, 4, 360, 1, 20, 0.1f);
    // Taken after the mode begins and before its first frame, so only that frame's movement is
    // measured.
    const Vector3 before = CamPos();
    const float angleBefore = engine::Quaternion::Angle(main->GetTransform()->rotation(),
                                                        engine::Quaternion::LookRotation(Vector3{0, 0, 0} - before));
    // Now 0.5 apart with a min of 1, the camera turns but does not move.
    Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 7);
    EXPECT_LT(Vector3::Distance(CamPos(), before), 1e-4f) << "within the min: the camera stays";
    const float angleAfter = engine::Quaternion::Angle(main->GetTransform()->rotation(),
                                                       engine::Quaternion::LookRotation(Vector3{0, 0, 0} - before));
    // A turn step of t x angle speed x angle / 360: a tenth of the angle at 360 degrees a second.
    EXPECT_NEAR(angleAfter, angleBefore * 0.9f, 0.05f) << "turning toward the source";
    // The fixture's tear-down does not remove actors, so the test takes out its own.
    actors.RemoveActor(501);
    actors.RemoveActor(502);
}

TEST_F(CameraModes, AFlightBegunDuringAnotherReturnsToNonlinear) {
    const Vector3 start = CamPos();
    Fly(attach->GetTransform()->position() + Vector3{3, 0, 0}, 100, 0.9f, 0.9f, 50);
    // This begins while the mode is already 8, so 8 is what gets remembered as the mode to return
    // to, and going back cannot lead to Follow.
    Fly(attach->GetTransform()->position() + Vector3{0, 0, 3}, 100, 0.9f, 0.9f, 50);
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    Cam().GoBackNonlinear(100, 0.9f, 0.9f, 50);
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(Cam().GetCameraMode(), 8) << "back at the return pose, still in Nonlinear";
    EXPECT_FALSE(Cam().CanMoveActor());
    EXPECT_LT(Vector3::Distance(CamPos(), start), 1e-3f);
}

}  // namespace
