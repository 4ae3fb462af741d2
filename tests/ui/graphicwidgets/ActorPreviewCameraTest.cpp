// The camera-rendered actor preview on a dialog built by the test: creation without camera or
// raw image, the lent texture (full, half, background), the camera set-up with its depth slots
// and aspect crop, the fit of a loaded actor, dragging and auto-rotation, fog around the manual
// render, camera clips from bundles and the scene-camera hand-over.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorUI.h"
#include "engine/animation/Animation.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Material.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "resources/OVAssetsManager.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "core/OVDefine.h"
#include "ui/OVUIManager.h"
#include "ui/widgets/UIActor.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// A preview of that size with its camera (and, under it, the actor point, the effect point and
// the backdrop node).
engine::PrefabNode Preview(const std::string& name, engine::Vector2 size, nlohmann::json fields = nlohmann::json::object(),
                           bool clips = false) {
    // These paths start at the preview's own node and must match the children built under "camera"
    // below. They are written after the caller's fields, so a caller cannot replace them.
    fields["actorPoint"] = "camera/point";
    fields["effectPoint"] = "camera/fx";
    fields["sceneNode"] = "camera/scene";
    std::vector<engine::PrefabComponent> camera = {{"Camera", nlohmann::json::object()}};
    // Only a preview built with clips gets the Animation component. With automatic play off, a
    // clip seen playing was started by PlayCameraAnim.
    if (clips) camera.push_back({"Animation", {{"playAutomatically", false}}});
    // The actor point and the effect point hang under the camera, so their local positions are
    // measured from it. The tests look them up as "camera/point" and "camera/fx".
    engine::PrefabNode cam = MethodNode("camera", camera, {MethodNode("point"), MethodNode("fx"), MethodNode("scene")});
    // Only the first preview takes touches (they overlap in the middle of the screen).
    return SizedNode(name, size, {{"RawImage", {{"raycastTarget", name == "tall"}}}, {"UIActor", fields}}, {cam});
}

// Builds six widgets for every test: four previews rendered by hand, one using the scene camera,
// and one without any camera. Tests address them by node name, through the script helper N('...')
// or through Actor(), Cam() and Object().
class ActorPreviewCameraTest : public ovtest::UIMethodsTest {
protected:
    void SetUp() override {
        // The depth counter is static and outlives a test. Without the reset, slots taken by an
        // earlier test would shift the depths 0, 100 and 200 expected for "tall", "wide" and
        // "low".
        UIActor::ResetCameraSlotsForTests();
        UIMethodsTest::SetUp();
        WriteModel("actor/hero.bundle", "hero");
        WriteModel("scene/room.bundle", "room");
        // The bundle path and the clip name share the word "pan": scripts ask for the clip by
        // name, and the loaded clip is then looked up on the Animation component under that same
        // name.
        engine::BundleWriter clip("animation/pan.bundle");
        clip.AddAnimationClip("pan", 1, engine::WrapMode::Once);
        WriteBundle(clip, "animation/pan.bundle");
    }
    void TearDown() override {
        // The previews go before the base class tears down. A name that no longer resolves is
        // skipped, which the texture test needs because it destroys "tall" itself.
        for (const char* node : {"tall", "wide", "low", "bg", "scenecam", "nocam"})
            if (engine::GameObject* go = Object(node)) engine::Object::DestroyImmediate(go);
        UIMethodsTest::TearDown();
    }
    // Writes a bundle holding one bare root node of the given name. It has no mesh to measure,
    // which is why the fitting test sets the actor's height by hand.
    void WriteModel(const std::string& file, const std::string& name) {
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        w.AddPrefab(name, root);
        WriteBundle(w, file);
    }
    // The order counts: previews take their depth slots one after another, so moving "tall",
    // "wide" or "low" in this list changes the depths the slot test expects.
    std::vector<engine::PrefabNode> Nodes() const override {
        return {
            Preview("tall", {300, 600}),
            Preview("wide", {600, 300}),
            Preview("low", {300, 600}, {{"SelfGraphicLevel", 2}}),
            Preview("bg", {300, 600}, {{"isBackground", true}, {"SceneWidthLengthRatio", 2}}),
            // The backdrop node moves out from under the camera, which goes into the backdrop.
            Preview("scenecam", {300, 600}, {{"UseSceneCamera", true}, {"isNoAttachCamera", true}}, true),
            MethodNode("nocam", {{"RawImage", {{"raycastTarget", false}}}, {"UIActor", nlohmann::json::object()}}),
        };
    }
    // Gives null when the node has no UIActor left, as happens to "nocam" after it removes itself.
    UIActor* Actor(const std::string& path) const { return Component<UIActor>(path); }
    // Dereferences the preview without a check, so it must not be called for "nocam".
    engine::Camera* Cam(const std::string& path) const { return Actor(path)->camera(); }
    // Loading is asynchronous: the script call only asks for the model, and the actor object turns
    // up some frames later. A failed load prints the logged error lines with the assertion.
    void Load(const std::string& path) {
        Run("N('" + path + "'):SetActorModel('actor/hero.bundle')");
        // Stops at the first frame that has an actor, and gives up after 30 so that a failed load
        // ends in the assertion instead of hanging.
        for (int i = 0; i < 30 && !Actor(path)->ActorObject(); ++i) Frame();
        ASSERT_NE(Actor(path)->ActorObject(), nullptr) << ::testing::PrintToString(ErrorLines());
    }
    // Finds where the centre of a widget lies on screen, for feeding pointer events.
    engine::Vector2 ScreenPoint(const std::string& path) const {
        engine::Canvas* root = Component<engine::RawImage>(path)->canvas()->rootCanvas();
        // An overlay canvas is drawn straight to the screen, so the conversion takes no camera for
        // it; other modes need the root canvas's world camera.
        const engine::Camera* cam =
            root->renderMode == engine::RenderMode::ScreenSpaceOverlay ? nullptr : root->worldCamera();
        return engine::RectTransformUtility::WorldToScreenPoint(cam, Object(path)->GetTransform()->position());
    }
};

TEST_F(ActorPreviewCameraTest, APreviewWithoutCameraLogsAndRemovesItself) {
    EXPECT_TRUE(Logged("UIActor error no camera or rawimage"));
    // The preview removed only its own component during start-up; the node and its RawImage are
    // still there.
    EXPECT_EQ(Actor("nocam"), nullptr);
    EXPECT_NE(Component<engine::RawImage>("nocam"), nullptr) << "the rest of the widget stays";
    // With the component gone the script call still answers, and the scale it gives is 1.
    EXPECT_EQ(Eval("N('nocam'):GetActorScale()"), "1");
    Run("N('nocam'):SetActorModel('actor/hero.bundle') N('nocam'):SetAutoRotationSpeed(10)");
}

TEST_F(ActorPreviewCameraTest, StartedPreviewsTakeDepthSlotsAndCropToTheirAspect) {
    engine::Camera* tall = Cam("tall");
    ASSERT_NE(tall, nullptr);
    // 4096 is 1 << 12, so a single bit of the mask is set.
    EXPECT_EQ(tall->cullingMask, 4096);
    EXPECT_EQ(tall->clearFlags, engine::CameraClearFlags::SolidColor);
    // Alpha is zero as well, so the parts of the texture the actor does not cover stay
    // transparent.
    EXPECT_EQ(tall->backgroundColor, (engine::Color{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(tall->nearClipPlane, 1);
    EXPECT_FLOAT_EQ(tall->farClipPlane, 100);
    EXPECT_FALSE(tall->IsEnabled()) << "rendered by hand";
    EXPECT_TRUE(Cam("scenecam")->IsEnabled());
    // Slots are multiplied by the camera's own local z scale, so the expected depths are written
    // as slot times scale and hold at whatever scale the canvas gives.
    const float zScale = tall->GetTransform()->localScale().z;
    EXPECT_FLOAT_EQ(tall->GetTransform()->localPosition().z, 0);
    EXPECT_FLOAT_EQ(Cam("wide")->GetTransform()->localPosition().z, 100 * zScale);
    EXPECT_FLOAT_EQ(Cam("low")->GetTransform()->localPosition().z, 200 * zScale);

    // The crop keeps 300 / 600 = 0.5 of the texture's width and centres it: (1 - 0.5) / 2 = 0.25
    // on the left. The height is kept whole.
    EXPECT_EQ(Component<engine::RawImage>("tall")->uvRect(), (engine::Rect{0.25f, 0, 0.5f, 1}));
    EXPECT_EQ(Component<engine::RawImage>("wide")->uvRect(), (engine::Rect{0, 0, 1, 1}));
    EXPECT_FALSE(Component<engine::RawImage>("tall")->IsEnabled()) << "hidden until the actor loads";

    // The slots go on in hundreds and wrap past 9999: the preview after the one at 9900 gets 0.
    UIActor::m_cameraPosZ = 9900;
    auto* last = dynamic_cast<engine::GameObject*>(engine::Instantiate(Object("tall"), Object("tall")->GetTransform()->parent()));
    // The order of the two copies matters: the first takes 9900 and moves the counter past 9999,
    // so the second one wraps.
    auto* wrapped = dynamic_cast<engine::GameObject*>(engine::Instantiate(Object("tall"), Object("tall")->GetTransform()->parent()));
    ASSERT_TRUE(last && wrapped);
    // The copies have their slots only after this frame, so the depths are read behind it.
    Frame();
    EXPECT_FLOAT_EQ(last->GetComponent<UIActor>()->camera()->GetTransform()->localPosition().z, 9900 * zScale);
    EXPECT_FLOAT_EQ(wrapped->GetComponent<UIActor>()->camera()->GetTransform()->localPosition().z, 0);
    // The counter holds the next slot to hand out. Slot 0 has just been taken, which leaves 100.
    EXPECT_EQ(UIActor::m_cameraPosZ, 100);
    // TearDown destroys a fixed list of names that does not cover these copies, so they are
    // removed here.
    engine::Object::DestroyImmediate(last);
    engine::Object::DestroyImmediate(wrapped);
}

TEST_F(ActorPreviewCameraTest, TexturesAreLentFullOrHalfAndGoBackOnceOnDisable) {
    const int height = OVDefine::UIRenderTextureHeight;
    // Set before the preview is enabled again, because the check below expects the enabling to put
    // this material on the RawImage.
    OVUIManager::Instance().matNoAlpha = std::make_shared<engine::Material>("noalpha");
    Run("N('tall'):SetActive(false) N('tall'):SetActive(true)");
    auto full = Cam("tall")->targetTexture;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->height(), height);
    EXPECT_EQ(Component<engine::RawImage>("tall")->renderTexture(), full);
    EXPECT_EQ(Component<engine::RawImage>("tall")->material(), OVUIManager::Instance().matNoAlpha);
    EXPECT_EQ(Cam("low")->targetTexture->height(), height) << "level 2 is reached at the starting level";

    // Level 1 lies below the 2 that "low" was built with, so its next texture is a small one.
    Run("CS_SetUIActorGraphic(1)");
    EXPECT_EQ(UIActor::SystemGraphicLevel, EUIGraphicLevel::Level_Low);
    // Switching the node off and on makes it return its texture and borrow another at the new
    // level.
    Run("N('low'):SetActive(false) N('low'):SetActive(true)");
    ASSERT_NE(Cam("low")->targetTexture, nullptr);
    EXPECT_EQ(Cam("low")->targetTexture->height(), height / 2) << "a half-size texture below its level";
    EXPECT_EQ(Cam("tall")->targetTexture->height(), height);

    // Disabling returns the texture and clears both ends; destroying a disabled one returns
    // nothing more.
    Object("tall")->SetActive(false);
    // The camera and the RawImage both pointed at the lent texture. Both must let go, since a
    // returned temporary texture may be handed to someone else.
    EXPECT_EQ(Cam("tall")->targetTexture, nullptr);
    EXPECT_EQ(Component<engine::RawImage>("tall")->texture(), nullptr);
    EXPECT_FALSE(Component<engine::RawImage>("tall")->hasCustomMaterial());
    // Counted after the disable has returned the texture, so a second return during destruction
    // would show as a lower number.
    const int lent = engine::RenderTexture::TemporaryActiveCount();
    engine::Object::DestroyImmediate(Object("tall"));
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), lent);
    EXPECT_FALSE(Logged("given back already"));
}

TEST_F(ActorPreviewCameraTest, TheBackgroundCoversTheWindowsCanvasKeepingItsRatio) {
    engine::RectTransform* canvas = OVUIManager::Instance().GetCanvas(0)->GetComponent<engine::RectTransform>();
    const engine::Vector2 c = canvas->rect().size();
    // Ratio 2: as wide as the canvas would be too low, so as tall as the canvas.
    auto* bg = Component<engine::RectTransform>("bg");
    // The size covers the canvas in both directions. On 1920 x 1080, 1920 / 2 = 960 is below 1080,
    // so the height rules and gives 2160 x 1080. On 2400 x 1000, 1200 is enough, so the width
    // rules and gives 2400 x 1200.
    const float w = c.x / 2 < c.y ? c.y * 2 : c.x;
    const float h = c.x / 2 < c.y ? c.y : c.x / 2;
    EXPECT_EQ(bg->sizeDelta(), (engine::Vector2{w, h}));
    EXPECT_EQ(Component<engine::RawImage>("bg")->uvRect(), (engine::Rect{0, 0, 1, 1}));

    // The numbers on a 1000 x 800 canvas: ratio 2 gives 1600 x 800, ratio 1 gives 1000 x 1000.
    canvas->SetSizeDelta({1000, 800});
    // The size delta equals the rect's size only when the anchors coincide, and something else may
    // drive the canvas's size. The fixed numbers are checked only if the new size took effect.
    if (canvas->rect().size() == engine::Vector2{1000, 800}) {
        // The reset switch is picked up by the next frame, so each change is followed by one
        // Frame() before the result is read.
        Actor("bg")->ResetUIActor = true;
        Frame();
        EXPECT_EQ(bg->sizeDelta(), (engine::Vector2{1600, 800}));
        Actor("bg")->SceneWidthLengthRatio = 1;
        Actor("bg")->ResetUIActor = true;
        Frame();
        // At ratio 1 the width of 1000 gives a height of 1000, which already covers 800, so the
        // width rules.
        EXPECT_EQ(bg->sizeDelta(), (engine::Vector2{1000, 1000}));
        Actor("bg")->SceneWidthLengthRatio = 0;
        Actor("bg")->ResetUIActor = true;
        Frame();
        // The ratio divides the canvas width, so 0 cannot be used. The field itself is rewritten
        // to 1.
        EXPECT_FLOAT_EQ(Actor("bg")->SceneWidthLengthRatio, 1) << "0 is read as 1";
    }
}

TEST_F(ActorPreviewCameraTest, ALoadedActorIsShownAndFittedAndTheManualRenderTurnsFogOffAround) {
    // Fog is switched on first, so that "off during the render" and "on again afterwards" are two
    // different readings.
    engine::RenderSettings::SetFog(true);
    Load("tall");
    UIActor* a = Actor("tall");
    EXPECT_TRUE(Component<engine::RawImage>("tall")->IsEnabled());
    // A known height, fitted again by the reset switch.
    a->actor()->Height = 2;
    // The height was changed after the load had already fitted the actor, so the fit has to run
    // again. The switch clears itself once handled.
    a->ResetUIActor = true;
    Frame();
    EXPECT_FALSE(a->ResetUIActor);
    const engine::Vector3 p = Object("tall/camera/point")->GetTransform()->localPosition();
    EXPECT_FLOAT_EQ(p.x, 0);
    // The point goes down by half the height, 2 / 2 = 1, which brings the middle of the actor
    // level with the camera.
    EXPECT_FLOAT_EQ(p.y, -1);
    // In numbers: 1.7 / tan(30°) is about 2.944, less 1 gives about 1.944.
    EXPECT_NEAR(p.z, 1 * 1.7f / std::tan(30 * M_PI / 180) - 1, 1e-4);

    const int renders = Cam("tall")->renderCount();
    Frame();
    EXPECT_EQ(Cam("tall")->renderCount(), renders + 1);
    // Reads the fog state as it was during the camera's last render, which differs from the global
    // setting checked next.
    EXPECT_FALSE(Cam("tall")->lastRenderFog());
    EXPECT_TRUE(engine::RenderSettings::fog()) << "put back after the render";
    EXPECT_EQ(Cam("scenecam")->renderCount(), 0) << "a scene camera renders itself";
}

TEST_F(ActorPreviewCameraTest, ADragTurnsTheActorAgainstItAndPausesAutoRotation) {
    Load("tall");
    UIActor* a = Actor("tall");
    engine::Transform* t = a->ActorObject()->GetTransform();
    // A freshly loaded actor stands turned by 180 degrees; the angles below count from there.
    EXPECT_NEAR(t->localEulerAngles().y, 180, 1e-3);
    Run("N('tall'):SetAutoRotationSpeed(10)");
    EXPECT_TRUE(a->autoRotate && a->canRotate);
    Frame();
    EXPECT_NEAR(t->localEulerAngles().y, 181, 1e-3) << "10 degrees a second for 0.1 s";

    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The previews overlap here, but only "tall" was built as a raycast target, so the press
    // reaches it.
    const engine::Vector2 at = ScreenPoint("tall");
    events->PointerDown(at);
    const engine::PointerEventData* pointer = events->GetPointerData(0);
    ASSERT_NE(pointer, nullptr);
    // The drag target must be the preview itself; otherwise the move below would turn nothing. On
    // failure the message names the object that was hit.
    ASSERT_EQ(pointer->pointerDrag.Get(), Object("tall"))
        << (pointer->pointerCurrentRaycast.gameObject ? pointer->pointerCurrentRaycast.gameObject->GetName() : "none")
        << " at " << at.x << ", " << at.y;
    // A move of 30 to the right turns the actor back by 30 degrees: 181 - 30 = 151.
    events->PointerMove({at.x + 30, at.y});
    EXPECT_FALSE(a->canRotate) << "paused while dragging";
    EXPECT_NEAR(t->localEulerAngles().y, 151, 1e-3);
    // A frame with the pointer still down. Auto-rotation would have made it 152.
    Frame();
    EXPECT_NEAR(t->localEulerAngles().y, 151, 1e-3);
    events->PointerUp({at.x + 30, at.y});
    EXPECT_TRUE(a->canRotate);
}

TEST_F(ActorPreviewCameraTest, CameraClipsLoadOnceAndWaitForTheSceneCamera) {
    UIActor* a = Actor("scenecam");
    auto* clips = Cam("scenecam")->GetComponent<engine::Animation>();
    ASSERT_NE(clips, nullptr);
    Run("N('scenecam'):PlayCameraAnim('pan')");
    EXPECT_EQ(a->m_SceneCameraAnim, "pan") << "held until the scene camera is ready";
    // Task 0 means that no load was started: the name is only remembered.
    EXPECT_EQ(a->m_LoadCameraAnimTaskID, 0u);
    EXPECT_FALSE(engine::RenderSettings::fog()) << "fog off while a scene camera is enabled";

    Run("N('scenecam'):SetSceneModel('scene/room.bundle')");
    // The scene loads over several frames, and the ready flag is what releases the held clip name.
    for (int i = 0; i < 30 && !a->m_SceneCameraReady; ++i) Frame();
    ASSERT_TRUE(a->m_SceneCameraReady);
    EXPECT_EQ(Cam("scenecam")->GetTransform()->parent(), a->sceneObject()->GetTransform());
    EXPECT_EQ(Object("scenecam/scene"), a->sceneObject()->GetTransform()->parent()->GetGameObject())
        << "the backdrop node now sits beside where the camera was";
    // The held name has moved from the waiting field to the current one, and its load was started
    // on the way.
    EXPECT_TRUE(a->m_SceneCameraAnim.empty());
    EXPECT_EQ(a->m_CameraAnimName, "pan");
    const std::uint32_t task = a->m_LoadCameraAnimTaskID;
    // Asking again for the current name must leave the task id alone; a second load would have
    // given a new one.
    Run("N('scenecam'):PlayCameraAnim('pan')");
    EXPECT_EQ(a->m_LoadCameraAnimTaskID, task) << "not loaded twice under one name";
    for (int i = 0; i < 30 && !clips->GetClip("pan"); ++i) Frame();
    ASSERT_NE(clips->GetClip("pan"), nullptr);
    EXPECT_TRUE(clips->IsPlaying("pan"));
    // The clip was sampled as well as started, so the camera does not show its old pose first.
    EXPECT_GT(clips->sampleCount(), 0) << "the first frame shows at once";
}

TEST_F(ActorPreviewCameraTest, TheScriptsCameraOperationsReachThePrivateCamera) {
    engine::Camera* cam = Cam("tall");
    engine::Transform* t = cam->GetTransform();
    // Tables may be partial: the rotation gives only y. The field of view is cut, not rounded,
    // since 40.7 rounded would be 41.
    Run("N('tall'):SetCameraParam({x = 1, y = 2, z = 3}, {y = 90}, 40.7)");
    EXPECT_EQ(t->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_NEAR(t->localEulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40) << "whole degrees";
    // The near and far planes are optional trailing arguments; the call above left them out.
    Run("N('tall'):SetCameraParam({}, {}, 30, 0.5, 50)");
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.5f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 50);

    // The effect point's position counts in the camera's scale.
    const engine::Vector3 s = t->localScale();
    // Despite the method's name, the node checked below is the one given as effectPoint. Each
    // coordinate is multiplied by the camera's local scale, so x = 2 ends at 2 * s.x.
    Run("N('tall'):SetActorPointParam({x = 2, y = 4, z = 6}, {x = 10})");
    const engine::Vector3 p = Object("tall/camera/fx")->GetTransform()->localPosition();
    EXPECT_NEAR(p.x, 2 * s.x, 1e-4);
    EXPECT_NEAR(p.y, 4 * s.y, 1e-4);
    EXPECT_NEAR(p.z, 6 * s.z, 1e-4);
    EXPECT_NEAR(Object("tall/camera/fx")->GetTransform()->localEulerAngles().x, 10, 1e-3);

    Run("N('tall'):SetRaycastTarget(false)");
    EXPECT_FALSE(Component<engine::RawImage>("tall")->raycastTarget);
    Run("N('tall'):SetPostProcess(true, false, false)");
    EXPECT_TRUE(cam->allowHDR);
    // Without a clip component a clip asks for nothing.
    Run("N('tall'):PlayCameraAnim('pan')");
    // "tall" was built without an Animation, so no load starts and no name is remembered.
    EXPECT_EQ(Actor("tall")->m_LoadCameraAnimTaskID, 0u);
    EXPECT_TRUE(Actor("tall")->m_CameraAnimName.empty());
}

}  // namespace
