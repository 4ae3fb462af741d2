// The camera rows of the scene script API, driven from Lua on a started host: registration at
// their positions, fields, the mode and shot rows, and the answers of the query rows.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "engine/animation/Animation.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "scriptapi/OVLuaScene.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Drives the camera manager through Lua snippets and checks the outcome either with a second
// snippet or directly on the C++ singleton. The fixture builds the cameras, the attach point and a
// player, then resets and initialises the manager, and starts the script host last. Eval brings a
// Lua value back as text through the global "result", which is why expected values are strings.
// Nothing in this scene updates the manager by itself, so modes that take time advance through
// Frame.
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

class CameraScriptApi : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        main = engine::GameObject::Create("MainCamera");
        main->AddComponent<engine::Camera>();
        main->AddComponent<engine::Animation>();
        engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("CameraAttachPoint");
        OVActorMain::Instance().ActorObject = engine::GameObject::Create("player");
        // The manager is a singleton and keeps its state from one test to the next, so it is reset
        // before Init. Both calls come after the camera objects are created, so that these exist
        // when Init runs.
        Cam().ResetForTests();
        Cam().Init();
        // A minimal entry script whose init does nothing. It is written before the host starts,
        // because the start comes on the next line.
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
    }
    // The two singletons outlive the test while the player object belongs to this test's scene, so
    // the reference to it is dropped here.
    void TearDown() override {
        OVActorMain::Instance().ActorObject = nullptr;
        Cam().ResetForTests();
    }
    // The expression is pasted behind "result = ", so a row with several return values is cut to
    // its first, and a row that returns nothing gives nil. CS_GetCamYaw() on a fresh camera comes
    // back as the text "45".
    static std::string Eval(const std::string& expression) {
        ScriptTree::Run("result = " + expression);
        return ScriptTree::Global("result");
    }
    // The engine steps first, so the camera manager updates on a scene that has already moved on
    // by dt.
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        Cam().Update();
    }
    ScriptTree tree;
    engine::GameObject* main = nullptr;
};

TEST_F(CameraScriptApi, EveryCameraRowIsAGlobalFunction) {
    const char* names[] = {
        "CS_RefreshCamera",
        "CS_BeginSmooth",
        "CS_BeginFullSmooth",
        "CS_BeginEasyFlyPos",
        "CS_SetCamDistance",
        "CS_GetCamDistance",
        "CS_SetCamDistanceMin",
        "CS_GetCamDistanceMin",
        "CS_SetCamDistanceMax",
        "CS_GetCamDistanceMax",
        "CS_SetCamFov",
        "CS_SetCamFar",
        "CS_SetCamHeight",
        "CS_GetCamHeight",
        "CS_GetCamYaw",
        "CS_SetCamYaw",
        "CS_GetCamPitch",
        "CS_SetCamPitch",
        "CS_SetCamZoom",
        "CS_SetCamZoomMin",
        "CS_SetCamZoomMax",
        "CS_GetCamZoom",
        "CS_GetCamZoomMin",
        "CS_GetCamZoomMax",
        "CS_SetCamSmooth",
        "CS_SetCamCullDistance",
        "CS_SetCamCommonFollow",
        "CS_RevertCamCommonFollow",
        "CS_SetOutsideViewDist",
        "CS_SetCamRefreshInstant",
        "CS_PlayCamAnim",
        "CS_StopCamAnim",
        "CS_ReleaseAllCamAnim",
        "CS_SetDistanceTween",
        "CS_SetFixedCamera",
        "CS_SetCameraHideModel",
        "CS_HideOtherActor",
        "CS_ResumeHideOtherActor",
        "CS_SetCameraMode",
        "CS_GetCameraMode",
        "CS_RotateYaw",
        "CS_BeginCloseUpShot",
        "CS_SetCameraFollowRect",
        "CS_StopLimitCameraFollow",
        "CS_BeginTwoPoint",
        "CS_RevertTwoPoint",
        "CS_BeginNonlinear",
        "CS_GoBackNonlinear",
        "CS_GetNonlinearMoveDistance",
        "CS_GetNonlinearBackMoveDistance",
        "CS_TransformCamera",
        "CS_SaveCameraParams",
        "CS_SetTransformCamDistance",
        "CS_SetTransformCamFar",
        "CS_SetTransformCamFov",
        "CS_SetTransformCamHeight",
        "CS_SetTransformCamPitch",
        "CS_SetTransformCamYaw",
        "CS_SetTransformCamZoom",
        "CS_RecoverCamera",
        "CS_StopSmoothCameraInRect",
        "CS_SmoothCameraInRect",
        "CS_TransformCameraTo",
        "CS_PlayFreeCam",
        "CS_GetCamTargetPos",
        "CS_ResetCamera",
        "CS_SetCameraDOF",
        "CS_SetUse3DCamera",
        "CS_GetUse3DCamera",
        "CS_SetRadiusBlur",
        "CS_SetRadiusBlurParam",
    };
    // Pins the length of the list itself, so a name dropped from the array by accident fails here
    // instead of going unchecked.
    EXPECT_EQ(std::size(names), 71u);
    // For a global that does not exist, Lua's type() answers "nil" and raises no error, so the
    // loop goes on and reports each missing row by its name.
    for (const char* name : names) EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
}

TEST_F(CameraScriptApi, FieldsReadAndWriteThroughTheRows) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The cases share one host and one camera and run in order: the first five read the starting
    // values, later ones write. A new case that expects a default has to come before the case that
    // changes it.
    for (const Case& c : {
             // In the write cases the setter returns nothing, which counts as nil, so "or" goes on
             // to the getter: CS_SetCamYaw(30) gives nil and CS_GetCamYaw() then gives 30. The
             // select('#') case counts the four return values of the target row, and the case
             // after it sees just the first of them, true.
             Case{"CS_GetCamYaw()", "45"},
             Case{"CS_GetCamPitch()", "45"},
             Case{"CS_GetCamDistance()", "5"},
             Case{"CS_GetCamZoom()", "2"},
             Case{"CS_GetCamDistanceMax()", "100"},
             Case{"(CS_SetCamYaw(30) or CS_GetCamYaw())", "30"},
             Case{"(CS_SetCamZoomMax(7.5) or CS_GetCamZoomMax())", "7.5"},
             Case{"(CS_SetCamHeight(1.25) or CS_GetCamHeight())", "1.25"},
             Case{"CS_GetUse3DCamera()", "false"},
             Case{"(CS_SetUse3DCamera(true) or CS_GetUse3DCamera())", "true"},
             Case{"CS_GetCameraMode()", "1"},
             Case{"select('#', CS_GetCamTargetPos())", "4"},
             Case{"CS_GetCamTargetPos()", "true"},
         }) {
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }
}

TEST_F(CameraScriptApi, FovAppliesOnRefresh) {
    ScriptTree::Run("CS_SetCamFov(70)");
    // The script row stores the value but leaves the camera component alone, which still has 45
    // until the refresh copies the 70 over.
    EXPECT_EQ(Cam().mainCamera()->fieldOfView, 45);
    ScriptTree::Run("CS_RefreshCamera()");
    EXPECT_EQ(Cam().mainCamera()->fieldOfView, 70);
}

TEST_F(CameraScriptApi, DepthOfFieldTruncatesAndTheBackDistanceLogs) {
    // Fractions are chosen so that rounding would show: 2.9 and 35.5 would round up to 3 and 36,
    // while truncation gives 2 and 35.
    ScriptTree::Run("CS_SetCameraDOF(2.9, 35.5, 10.2)");
    EXPECT_EQ(Cam().Aperture, 2);
    EXPECT_EQ(Cam().FocalLength, 35);
    EXPECT_EQ(Cam().FocusDistance, 10);
    // Outside the nonlinear mode the row answers 0 and writes one log line. The row is called once
    // here, hence exactly one line below.
    EXPECT_EQ(Eval("CS_GetNonlinearBackMoveDistance()"), "0");
    EXPECT_EQ(tree.LogLinesWith("OVCameraManager.GetBackMoveDistance error: CameraMode is not Nonlinear!").size(), 1u);
}

TEST_F(CameraScriptApi, RotateYawSetsTheModeFirstAndEndsInFollow) {
    // The turn from 350 to 10 crosses the point where the angle wraps from 360 to 0.
    ScriptTree::Run("CS_SetCamYaw(350) CS_RotateYaw(10, 90)");
    // No frame has run yet: the call itself switches to mode 9 and stores the target.
    EXPECT_EQ(Cam().GetCameraMode(), 9);
    EXPECT_EQ(Cam().RotateYawTargetAngle, 10);
    // Stops as soon as the mode changes. The limit of 30 frames of 0.05 s, 1.5 s in all, keeps a
    // turn that does not end from hanging the test, and the check below then fails.
    for (int i = 0; i < 30 && Cam().GetCameraMode() == 9; ++i) Frame(0.05f);
    EXPECT_EQ(Eval("CS_GetCameraMode()"), "1");
}

TEST_F(CameraScriptApi, ClipsPlayOnceTheirLengthAndCallBack) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->SetName("x");
    clip->length = 0.5f;
    // The clip is added to the main camera's Animation under the same name that the script row
    // passes.
    main->GetComponent<engine::Animation>()->AddClip(clip, "x");
    // The callback is looked up in a Lua table named OVCameraManager. It counts its calls, so both
    // a missing and a repeated one would show.
    ScriptTree::Run("finished = 0 OVCameraManager = { onAnimationFinish = function() finished = finished + 1 end }");
    EXPECT_EQ(Eval("CS_PlayCamAnim('x', true)"), "true");
    EXPECT_EQ(Eval("CS_GetCameraMode()"), "3");
    // Ten frames of 0.1 s make 1 s, twice the clip's 0.5 s, which leaves time for a second
    // callback if the clip were to repeat.
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(ScriptTree::Global("finished"), "1");
    EXPECT_EQ(Eval("CS_GetCameraMode()"), "1");
}

TEST_F(CameraScriptApi, RecoverWithoutASaveAndCullOfBadLayers) {
    // No parameters were saved in this test, so the recovery has nothing to go back to and the
    // distance must stay at 9.
    ScriptTree::Run("CS_SetCamDistance(9) CS_RecoverCamera(0)");
    Frame(0.1f);
    EXPECT_EQ(Cam().Distance, 9);
    // Layer 10 is in range and takes the value 0 silently. Layer 40 is out of range, so the single
    // log line counted below is its own.
    ScriptTree::Run("CS_SetCamCullDistance(10, 0) CS_SetCamCullDistance(40, 3)");
    EXPECT_EQ(Cam().mainCamera()->layerCullDistances[10], 0);
    EXPECT_EQ(tree.LogLinesWith("SetCullDistance").size(), 1u) << "a layer outside 0-31 is logged and ignored";
    // With 0 as the last argument the camera is in mode 1 right after the call, not in a shot.
    ScriptTree::Run("CS_BeginCloseUpShot(1, 2, 3, 4, 0)");
    EXPECT_EQ(Cam().GetCameraMode(), 1);
}

// Another actor shown alone loses the scene's projected shadow (it is the local player's); the
// local player shown alone keeps it; the resume brings it back whoever is named.
TEST_F(CameraScriptApi, ShowingAnotherActorAloneSwitchesTheSceneShadowOff) {
    engine::GameObject* shadow = engine::GameObject::Create("ShadowProjector");
    OVSceneManager::Instance().ShadowPro = shadow;
    OVActorManager& actors = OVActorManager::Instance();
    // Actor 500 is an NPC and 501 is of the Main type. The third id used below, 4242, is not
    // registered, and hiding the others for it leaves the shadow on.
    actors.AddActor(500, EActorType::NPC, OVActor::EActorState::Normal)->ActorObject =
        engine::GameObject::Create("npc");
    actors.AddActor(501, EActorType::Main, OVActor::EActorState::Normal)->ActorObject =
        engine::GameObject::Create("me");
    struct Case {
        int id;
        bool shadowWhileAlone;
    } cases[] = {{500, false}, {501, true}, {4242, true}};
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.id);
        ScriptTree::Run("CS_HideOtherActor(" + id + ")");
        EXPECT_EQ(shadow->ActiveSelf(), c.shadowWhileAlone) << c.id;
        // Switched off by hand so that the resume has work to do in every case. For 501 and 4242
        // the hide left the shadow on, and the check would otherwise pass without the resume doing
        // anything.
        shadow->SetActive(false);
        ScriptTree::Run("CS_ResumeHideOtherActor(" + id + ")");
        EXPECT_TRUE(shadow->ActiveSelf()) << c.id;
    }
    // The actors and the shadow reference sit in singletons, so they are taken out again for the
    // tests that follow.
    actors.RemoveActor(500);
    actors.RemoveActor(501);
    OVSceneManager::Instance().ShadowPro = nullptr;
}

}  // namespace
