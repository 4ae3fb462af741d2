// The art tools that act every frame, on a scene from a bundle: the free orbit camera's keys,
// turns, zoom, force and grass inputs; the walk-through over a collider's ground with its run and
// idle cross-fades; the animator tester; and screenshots that cannot be taken or written.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "arttools/AnimatorTester.h"
#include "arttools/ArtToolComponents.h"
#include "arttools/GameCamera.h"
#include "arttools/ScreenShotCamera.h"
#include "arttools/TPCameraController.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponentTypes.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Vector3;

// The expected numbers below are worked out from this 0.1 s frame: a step of 0.2 at speed 2, a
// force loss of 1 per frame, and the frames on which timed shots and cross-fades fall. Another
// value means redoing them.
constexpr float kDt = 0.1f;

// Heights come from the physics ray, good to about 1e-4.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what, float within = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, within) << what;
    EXPECT_NEAR(a.y, b.y, within) << what;
    EXPECT_NEAR(a.z, b.z, within) << what;
}

// One scene holds all the tools at once, so the ones a test is not about still run in each frame
// and see the same keys and axes. A test either switches the other tool off or reads only objects
// that tool does not move.
class CameraTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine, the input and the type registry outlive a single test, so each test starts
        // by resetting them. The component types are registered before the scene is loaded,
        // because the scene names its components by type.
        engine::Engine::Instance().Reset();
        Input::ResetForTests();
        engine::RegisterRenderComponentTypes();
        engine::RegisterRendererComponentTypes();
        engine::RegisterAnimationComponentTypes();
        engine::RegisterPhysicsComponentTypes();
        RegisterArtToolComponentTypes();
        engine::Application::SetDataPath(dir.Join("data"));
        // Lines are kept as "LEVEL: text". The handler is in place before the scene loads, so
        // whatever the tools report on their first frame is collected too.
        engine::Console::SetHandler([this](engine::ConsoleLevel level, std::string_view line) {
            console.push_back(std::string(engine::Console::LevelName(level)) + ": " + std::string(line));
        });
        engine::BundleWriter w("scene/walk.bundle");
        w.AddAnimationClip("run", 1, engine::WrapMode::Loop);
        w.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        w.AddShader("Custom/Grass");
        w.AddMaterial("grass_mat", "Custom/Grass");
        // The "$ref" names are those of the clips and the material added above. The ground box is
        // centred at height 1 and is 1 high, so its top is at 1 + 0.5 = 1.5, and it reaches from
        // -50 to 50 in x and z. "blind" has a shot requested from the start but no camera, while
        // "shooter" has a camera that is disabled.
        const nlohmann::json scene = nlohmann::json::parse(R"({"name": "walk", "roots": [
          {"name": "ground", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
          {"name": "attach"},
          {"name": "walker", "components": [{"type": "GameCamera", "fields": {"m_attachTrans": "/attach", "Force": 5, "ForceParam": 10}}],
           "children": [{"name": "cam", "components": [{"type": "Camera"}]}]},
          {"name": "Grass", "children": [{"name": "blade", "components": [{"type": "MeshRenderer", "fields": {"materials": [{"$ref": "grass_mat"}]}}]}]},
          {"name": "hero", "components": [{"type": "Animation", "fields": {"clips": [{"$ref": "run"}, {"$ref": "idle"}], "playAutomatically": false}}]},
          {"name": "tp", "components": [{"type": "TPCameraController", "fields": {"Target": "/hero", "TPCamera": "tpcam"}}],
           "children": [{"name": "tpcam", "components": [{"type": "Camera"}]}]},
          {"name": "tester", "components": [
            {"type": "Animator", "fields": {"controller": {"layers": [{"name": "Base Layer", "defaultState": "A",
              "states": [{"name": "A", "clip": {"$ref": "idle"}}, {"name": "B", "clip": {"$ref": "run"}}]}]}}},
            {"type": "AnimatorTester", "fields": {"playstate": "B", "bPlay": true}}]},
          {"name": "shooter", "components": [{"type": "Camera", "fields": {"enabled": false}}, {"type": "ScreenShotCamera"}]},
          {"name": "blind", "components": [{"type": "ScreenShotCamera", "fields": {"oneshot": true}}]}]})");
        // The writer's manifest already lists the clips, the shader and the material; only its
        // scenes are replaced by the one above before the bundle is written.
        nlohmann::json manifest = w.Manifest();
        manifest["scenes"] = nlohmann::json::array({scene});
        std::string error;
        ASSERT_TRUE(engine::BundleWriter::WriteBundle(manifest.dump(), {}, dir.Join("walk.bundle"), error)) << error;
        ASSERT_NE(engine::AssetBundle::LoadFromFile(dir.Join("walk.bundle")), nullptr);
        engine::SceneManager::LoadScene("walk");
        Frame();  // the tools' first frame
    }
    void TearDown() override {
        // The handler captures this fixture, so it is removed before anything else is taken down;
        // a line written later would otherwise reach a destroyed object.
        engine::Console::SetHandler(nullptr);
        Input::ResetForTests();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Engine::Instance().Reset();
    }
    // Steps the whole engine once, so scripts, animation and input all advance together; a test
    // sets its input first and then calls this.
    void Frame() { engine::Engine::Instance().Step(kDt); }
    template <class T>
    T* Find(const char* path) {
        // The path is looked up at the time of the call, so it must name where the object hangs
        // now: the orbit camera is written under "walker" but is found under "attach" once the
        // tool has run.
        engine::GameObject* go = engine::GameObject::Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    ovtest::TempDir dir;
    // Collects from the loading of the scene onwards, so a test that looks at a later stretch
    // clears it first.
    std::vector<std::string> console;
};

// Follows the keys frame by frame: each press, hold and release gets its own frame, and the
// position is checked as a running sum of 0.2 steps.
TEST_F(CameraTools, TheOrbitCameraMovesItsPointOnlyUntilTheKeyThatSetAValueIsReleased) {
    auto* gc = Find<GameCamera>("walker");
    ASSERT_NE(gc, nullptr);
    Find<TPCameraController>("tp")->SetEnabled(false);  // its keys and grass inputs would mix in
    engine::Transform* attach = engine::GameObject::Find("attach")->GetTransform();
    engine::Camera* cam = Find<engine::Camera>("attach/cam");
    ASSERT_NE(cam, nullptr) << "the camera is the attach point's child";
    EXPECT_EQ(gc->m_Camera.Get(), cam);
    EXPECT_EQ(cam->fieldOfView, 45);
    EXPECT_EQ(cam->farClipPlane, 200);
    EXPECT_FALSE(cam->useOcclusionCulling);
    // Pitch 45 about right, Distance 22 back, looking at the point 0.4 up, Zoom 2 further back.
    const Vector3 toPoint = Vector3{0, 0.4f, 0} - cam->GetTransform()->position();
    ExpectNear(toPoint.normalized(), cam->GetTransform()->forward(), "it looks at the raised point");
    // Pitch 45 splits the distance 22 into equal parts back and up, about 15.56 each. Seen from
    // the point raised by 0.4 the height is 15.16, which gives a length of about 21.72; the zoom
    // of 2 is added along that same line, making 23.72 without changing the direction checked
    // above.
    const float back = 22 * std::sqrt(0.5f);
    EXPECT_NEAR(toPoint.magnitude(), std::sqrt(back * back + (back - 0.4f) * (back - 0.4f)) + 2, 1e-3f);

    Input::PressKey(KeyCode::S);
    Frame();
    ExpectNear(attach->position(), {0, 0, -0.2f}, "S: back by dt × 2");
    EXPECT_FLOAT_EQ(gc->m_curForce, 4);  // Force 5, less ForceParam × dt
    // S is still held here. The later press wins, so the step is +0.2 from -0.2 and not a sum of
    // both keys.
    Input::PressKey(KeyCode::W);
    Frame();
    ExpectNear(attach->position(), {0, 0, 0}, "W takes over");
    Input::ReleaseKey(KeyCode::S);
    Frame();
    ExpectNear(attach->position(), {0, 0, 0.2f}, "releasing S leaves W's value");
    Input::ReleaseKey(KeyCode::W);
    Frame();
    ExpectNear(attach->position(), {0, 0, 0.2f}, "released");
    // A plain countdown from the 4 above would stand at 1 after these three frames. It is 3
    // because the force is lost from the full value again while a key holds the movement, and only
    // this frame without a key takes a further 1.
    EXPECT_FLOAT_EQ(gc->m_curForce, 3);
    Input::PressKey(KeyCode::D);
    Frame();
    Input::ReleaseKey(KeyCode::D);
    Frame();
    ExpectNear(attach->position(), {0.2f, 0, 0.2f}, "D: right");

    // The right button turns; the wheel zooms with or without it.
    Input::SetAxis("Mouse X", 2);
    // No button is down in this frame, so the yaw must stay 0 while the zoom goes from 2 to 1.
    Input::SetAxis("Mouse ScrollWheel", 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(gc->Yaw, 0);
    EXPECT_FLOAT_EQ(gc->Zoom, 1);
    Input::PressMouseButton(1);
    // Set again, so that the turn does not depend on an axis value lasting past the frame it was
    // set for.
    Input::SetAxis("Mouse X", 2);
    Input::SetAxis("Mouse Y", -1);
    Frame();
    EXPECT_FLOAT_EQ(gc->Yaw, 10);  // dt × 2 × 50
    // 45 less 0.1 × 1 × 50: a negative Mouse Y lowers the pitch.
    EXPECT_FLOAT_EQ(gc->Pitch, 40);

    // The grass gets the camera's position and the trajectory texture.
    auto grass = Find<engine::MeshRenderer>("Grass/blade")->sharedMaterial();
    // Read after the frame and compared exactly, so the tool has to hand over the position after
    // it has moved the camera, not the one from the frame before.
    const Vector3 p = cam->GetTransform()->position();
    EXPECT_EQ(grass->GetVector("_CameraPos"), (engine::Material::Vector4{p.x, p.y, p.z, 0}));
    ASSERT_NE(grass->GetTexture("_Trajectory"), nullptr);
    EXPECT_EQ(grass->GetTexture("_Trajectory")->width, GameCamera::MAPSIZE);
}

// The orbit camera stays enabled here and sees the same keys and wheel, but it moves only its own
// attach point and camera, which these checks do not read.
TEST_F(CameraTools, TheWalkThroughWalksItsTargetOverTheGroundWithRunAndIdle) {
    auto* tp = Find<TPCameraController>("tp");
    ASSERT_NE(tp, nullptr);
    engine::Transform* hero = engine::GameObject::Find("hero")->GetTransform();
    auto* anim = hero->GetGameObject()->GetComponent<engine::Animation>();
    engine::Transform* cam = engine::GameObject::Find("tp/tpcam")->GetTransform();
    EXPECT_EQ(tp->TargetAnimation.Get(), anim);
    EXPECT_NEAR(hero->position().y, 1.5f, 1e-3f) << "on the collider's top";
    EXPECT_TRUE(anim->IsPlaying("idle"));
    ExpectNear(cam->localEulerAngles(), {36, 75, 0}, "pitch and yaw");
    ExpectNear(cam->position(), hero->position() - cam->forward() * 6 + cam->up() * 0.5f, "behind and above");

    // The view without its downward part, scaled back to length 1, so the pitch of 36 does not
    // shorten the step. With yaw 75 it is about (0.966, 0, 0.259), and one frame moves the hero by
    // (0.193, 0, 0.052).
    Vector3 flat = cam->forward();
    flat.y = 0;
    flat.Normalize();
    Input::PressKey(KeyCode::W);
    Frame();
    ExpectNear(hero->position(), Vector3{0, 1.5f, 0} + flat * 0.2f, "W: along the view, MoveSpeed × dt");
    ExpectNear(hero->forward(), flat, "facing the move");
    EXPECT_TRUE(anim->IsPlaying("run"));
    Input::PressKey(KeyCode::D);
    const Vector3 before = hero->position();
    Frame();
    // Two keys turn the direction by 45 degrees instead of adding two steps, so the move is still
    // 0.2 long. Yaw 75 + 45 = 120 gives about (0.173, 0, -0.1).
    const Vector3 halfRight = engine::Quaternion::AngleAxis(45, Vector3::up()) * flat;
    ExpectNear(hero->position(), before + halfRight * 0.2f, "W and D: half right");
    Input::ReleaseKey(KeyCode::W);
    Input::ReleaseKey(KeyCode::D);
    Frame();  // the cross-fade to idle starts after this frame's animation step
    Frame();
    Frame();  // 0.2 s later the cross-fade of 0.13 s is over
    ExpectNear(hero->position(), before + halfRight * 0.2f, "no key, no move");
    EXPECT_TRUE(anim->IsPlaying("idle"));
    // Both clips play during a cross-fade, so it is the end of "run" that shows the fade is over.
    // One frame fewer would leave it at 0.1 s of 0.13 s.
    EXPECT_FALSE(anim->IsPlaying("run"));

    // Off the ground the ray hits nothing: height 0. The zoom axis pulls the camera in.
    hero->SetPosition({200, 5, 0});
    Input::SetAxis("Mouse ScrollWheel", 1);
    Frame();
    EXPECT_FLOAT_EQ(hero->position().y, 0);
    // Down from the 6 used for the camera's position above.
    EXPECT_FLOAT_EQ(tp->Distance, 5);
    auto grass = Find<engine::MeshRenderer>("Grass/blade")->sharedMaterial();
    // The grass gets the direction from the scene towards the camera, the reverse of the view.
    const Vector3 dir = -cam->forward();
    EXPECT_EQ(grass->GetVector("_CameraDir"), (engine::Material::Vector4{dir.x, dir.y, dir.z, 0}));
}

// A request is cleared in the frame that takes it, and the state is read one frame later, when the
// animator has stepped. SetUp's frame already took the request written in the scene, which is why
// the flag is down at the start.
TEST_F(CameraTools, TheAnimatorTesterPlaysItsStateOncePerRequest) {
    auto* tester = Find<AnimatorTester>("tester");
    auto* animator = Find<engine::Animator>("tester");
    ASSERT_NE(tester, nullptr);
    EXPECT_EQ(tester->animator.Get(*tester), animator) << "the object's own animator";
    EXPECT_FALSE(tester->bPlay);
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("B"));
    // Moves the animator away from B by hand; the two frames that follow would bring B back if the
    // tester still acted on its old request.
    animator->Play("A", -1, 0);
    Frame();
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("A")) << "no request, no play";
    tester->bPlay = true;
    Frame();
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FALSE(tester->bPlay);
}

TEST_F(CameraTools, AShotThatCannotBeTakenOrWrittenIsAConsoleErrorAndNothingIsRaised) {
    // The object without a camera tried its one shot on the first frame.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0], "ERROR: ScreenShotCamera: no camera to take a shot with");
    auto* shooter = Find<ScreenShotCamera>("shooter");
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->Width, 1280);
    EXPECT_EQ(shooter->Height, 720);
    // A tiny picture is enough, since only the number of files is checked.
    shooter->Width = 8;
    shooter->Height = 4;
    // A file where the folder should be.
    dir.WriteFile("data/screenshot", "not a folder");
    console.clear();
    shooter->oneshot = true;
    Frame();
    // The request is dropped although the shot failed, so a failure is reported once and not again
    // in each frame.
    EXPECT_FALSE(shooter->oneshot);
    ASSERT_EQ(console.size(), 1u);
    // A test for the beginning of the line only; what follows "cannot " is left open.
    EXPECT_EQ(console[0].rfind("ERROR: ScreenShotCamera: cannot ", 0), 0u) << console[0];
    // With the folder free again, a series of two: the first shot at once (the time falls below
    // 0 and is raised by the interval to 0.15), the second when it falls below 0 again, then the
    // finish line.
    std::remove(dir.Join("data/screenshot").c_str());
    console.clear();
    // With 0.1 s frames the time runs 0 → -0.1 (shot, raised to 0.15) → 0.05 → -0.05 (shot), so
    // the shots fall on the first and third frames.
    shooter->shotCount = 2;
    shooter->shotInterval = 0.25f;
    shooter->shotStart = true;
    Frame();
    // The blocking file was removed and nothing here makes a folder, so the tool has to create it.
    EXPECT_EQ(dir.List("data/screenshot").size(), 1u);
    Frame();
    EXPECT_EQ(dir.List("data/screenshot").size(), 1u);
    EXPECT_TRUE(console.empty());
    Frame();
    // The count rises only if each shot gets a file name of its own, even when shots are taken a
    // frame or two apart.
    EXPECT_EQ(dir.List("data/screenshot").size(), 2u);
    EXPECT_FALSE(shooter->shotStart);
    EXPECT_EQ(console, std::vector<std::string>{"INFO: ShotScreen Finish"});
    // Holding Insert takes shots only in the editor.
    Input::PressKey(KeyCode::Insert);
    Frame();
    EXPECT_EQ(dir.List("data/screenshot").size(), 2u);
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    Frame();
    Frame();
    // One shot for each of the two frames with the key held: 2 + 2.
    EXPECT_EQ(dir.List("data/screenshot").size(), 4u);
}

}  // namespace
