// The scene scripts as the engine runs them: flip-book frames, the aspect scale, the fader's
// schedule, the render-queue shift, unscaled animation, texture scrolling, the tree and actor
// lighting, the camera-facing turn, the projector copy, the depth mode, the render target, the
// plane fit and the bundle fields.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/animation/Animation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Shader.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "scene/OVArtComponents.h"
#include "scene/OVSceneScripts.h"
#include "world/OVWorld.h"

namespace {

using engine::Vector3;
using V4 = engine::Material::Vector4;

// Every test begins on a reset engine. Time scale, shader globals and physics settings are static,
// so a value set by one test would reach the next unless the teardown put it back. A camera given
// to OVWorld is not undone here, so a test that installs one has to clear it itself.
class SceneScripts : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::Instance().Reset(); }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Shader::ClearGlobals();
        engine::Physics::ResetForTests();
        engine::Engine::Instance().Reset();
    }
    static void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    // An object with a mesh renderer showing a material of its own shader (queue 2000).
    static engine::MeshRenderer* Rendered(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* r = engine::GameObject::Create(name, parent)->AddComponent<engine::MeshRenderer>();
        auto m = std::make_shared<engine::Material>(name + "_mat");
        // Each call makes a new shader as well as a new material, so a test can declare properties
        // on one object's shader or move its queue without changing what another object shows.
        m->SetShader(std::make_shared<engine::Shader>("Custom/Scene"));
        r->SetSharedMaterial(m);
        return r;
    }
};

// The tiles are read row by row from the top, while texture offsets count from the bottom. For a 4
// x 2 grid the offset is (column / 4, 1 - (row + 1) / 2). Index 0 gives (0, 0.5), and index 5,
// which is column 1 of the lower row, gives (0.25, 0).
TEST_F(SceneScripts, FrameMaterialsWalksTheGridFromTheTopLeftAndStopsOnTheLastFrame) {
    engine::MeshRenderer* r = Rendered("flip");
    auto* f = r->GetGameObject()->AddComponent<FrameMaterials>();
    f->TileX = 4;
    f->TileY = 2;
    f->FPS = 4;
    f->Loop = false;
    Frame(0.01f);
    // This pointer is kept and read after every later frame, so the checks also need the script to
    // keep writing to the same instance and not to make a new copy per frame.
    std::shared_ptr<engine::Material> m = r->material();
    EXPECT_EQ(m->mainTextureScale(), (engine::Vector2{0.25f, 0.5f}));
    EXPECT_EQ(m->mainTextureOffset(), (engine::Vector2{0, 0.5f})) << "the top-left frame";
    Frame(0.3f);
    EXPECT_EQ(f->index, 1);
    EXPECT_EQ(m->mainTextureOffset(), (engine::Vector2{0.25f, 0.5f}));
    // At 4 frames a second a tile lasts 0.25 s, and a 0.3 s step moves on by exactly one tile. The
    // time left over is not saved up: 1.51 s in total times 4 would give tile 6, but five steps
    // give tile 5.
    for (int i = 0; i < 4; ++i) Frame(0.3f);
    EXPECT_EQ(f->index, 5);
    EXPECT_EQ(m->mainTextureOffset(), (engine::Vector2{0.25f, 0}));
    // Ten more steps from tile 5 would reach 15. Without looping the index is held at the last
    // tile, 4 * 2 - 1 = 7.
    for (int i = 0; i < 10; ++i) Frame(0.3f);
    EXPECT_EQ(f->index, 7);
    EXPECT_EQ(m->mainTextureOffset(), (engine::Vector2{0.75f, 0}));
    EXPECT_EQ(r->sharedMaterial(), m) << "the renderer's own copy";

    // Looping wraps to the first frame; no frame rate never moves; tile counts below 1 count as 1.
    f->Loop = true;
    Frame(0.3f);
    EXPECT_EQ(f->index, 0);
    auto* still = Rendered("still")->GetGameObject()->AddComponent<FrameMaterials>();
    // A rate of 0 has no tile duration to divide by, so the index must stay at 0 through 2.5 s.
    // The bad tile counts are corrected in the fields themselves, which is why TileX reads 1
    // afterwards, and they must be corrected before the scale 1 / TileX is taken.
    still->FPS = 0;
    still->TileX = 0;
    still->TileY = -3;
    for (int i = 0; i < 5; ++i) Frame(0.5f);
    EXPECT_EQ(still->index, 0);
    EXPECT_EQ(still->TileX, 1);
    EXPECT_EQ(still->UseMaterial->mainTextureScale(), (engine::Vector2{1, 1}));
}

// The scale is the rectangle's width / height divided by 1920 / 1080, or the inverse of that when
// reversed, and it is kept between 0.1 and 10. The result goes both to the target's transform and
// to now_scale.
TEST_F(SceneScripts, ChangeScaleByAspectRatioFollowsItsRectangle) {
    struct Case {
        bool reverse;
        float w, h;
        float expected;
    };
    // A 1080 x 1920 rectangle has the ratio 0.5625 and the reference has 1.7778, so the quotient
    // is 0.5625 squared, about 0.316. Reversed it is about 3.16. For 100000 x 1 the quotient is
    // 56250, far past the upper limit.
    const float e = (1080.0f / 1920.0f) * (1080.0f / 1920.0f);
    const Case cases[] = {
        {false, 1080, 1920, e},
        {true, 1080, 1920, 1 / e},
        {false, 1920, 1080, 1},
        {false, 100000, 1, 10},  // clamped to the maximum
        {true, 100000, 1, 0.1f},  // and to the minimum
    };
    for (const Case& c : cases) {
        engine::GameObject* target = engine::GameObject::Create("target");
        engine::GameObject* holder = engine::GameObject::Create("holder");
        engine::RectTransform::Of(holder)->SetSizeDelta({c.w, c.h});
        auto* s = holder->AddComponent<ChangeScaleByAspectRatio>();
        s->reverse = c.reverse;
        s->target = engine::ObjectPathRef<engine::GameObject>(target);
        Frame();
        EXPECT_NEAR(target->GetTransform()->localScale().x, c.expected, 1e-5f) << c.w << " x " << c.h;
        // The depth axis keeps its 1 whatever the rectangle's shape.
        EXPECT_EQ(target->GetTransform()->localScale().z, 1);
        EXPECT_NEAR(s->now_scale, c.expected, 1e-5f);
    }
    // A rectangle of no height is skipped; a later height resizes.
    engine::GameObject* target = engine::GameObject::Create("flat_target");
    engine::GameObject* holder = engine::GameObject::Create("flat");
    // 100 / 0 has no usable ratio. The script must leave the target alone in that case, or an
    // infinite or clamped scale would end up in its transform.
    engine::RectTransform::Of(holder)->SetSizeDelta({100, 0});
    auto* s = holder->AddComponent<ChangeScaleByAspectRatio>();
    s->target = engine::ObjectPathRef<engine::GameObject>(target);
    Frame();
    EXPECT_EQ(target->GetTransform()->localScale(), (Vector3{1, 1, 1}));
    engine::RectTransform::Of(holder)->SetSizeDelta({1920, 1080});
    Frame();
    EXPECT_NEAR(target->GetTransform()->localScale().x, 1, 1e-5f);
}

// The default schedule rises from 0 to 1 in the first second, holds until 2 s, falls to 0 at 3 s
// and stays there until its period of 5 s is over. The table samples both ramps, the plateau and
// the rest. At 7 s a repeating schedule would be 2 s into its second period with alpha 1, so the 0
// there shows that the default runs once.
TEST_F(SceneScripts, TheFaderFollowsItsScheduleIntoColourAndTintAlpha) {
    engine::MeshRenderer* r = Rendered("glow");
    // The two properties are declared on this object's shader only. The child's shader declares
    // neither, and the fader decides by that declaration what it may write. The tint is red so
    // that a write to the whole colour, and not just its alpha, would show.
    r->sharedMaterial()->shader->properties = {{"_Color", engine::ShaderPropertyType::Color, {1, 1, 1, 1}, ""},
                                               {"_TintColor", engine::ShaderPropertyType::Color, {1, 0, 0, 1}, ""}};
    engine::MeshRenderer* plain = Rendered("plain", r->GetGameObject());
    // The child is switched off before the fader is added, so the fader can only count it by
    // searching inactive objects too.
    plain->GetGameObject()->SetActive(false);
    auto* fader = r->GetGameObject()->AddComponent<Script_FadeInOut_new>();
    // The defaults' schedule (in 0.25 s frames).
    EXPECT_EQ(fader->AlphaAt(0), 0);
    const std::pair<float, float> at[] = {{0.5f, 0.5f}, {1, 1}, {1.5f, 1}, {2, 1}, {2.5f, 0.5f}, {3, 0}, {4.75f, 0}, {5, 0}, {7, 0}};
    // A frame of no length lets the script start with its clock at 0, so that m_Elapse and the
    // local clock advance together from here on.
    Frame(0);
    float now = 0;
    for (const auto& [time, alpha] : at) {
        // Steps of 0.25 s add up without rounding, and the small margin stops the loop from taking
        // one frame too many. Going from the row at 3 s to the row at 4.75 s takes seven frames.
        while (now < time - 1e-4f) {
            Frame(0.25f);
            now += 0.25f;
        }
        EXPECT_NEAR(fader->m_Elapse, time, 1e-4f);
        EXPECT_NEAR(r->material()->GetColor("_Color")[3], alpha, 1e-4f) << "at " << time;
        EXPECT_NEAR(r->material()->GetColor("_TintColor")[3], alpha, 1e-4f) << "at " << time;
    }
    EXPECT_EQ(r->material()->GetColor("_TintColor")[0], 1) << "only the alpha changes";
    EXPECT_EQ(fader->rds.size(), 2u) << "inactive renderers included";
    EXPECT_FALSE(plain->material()->colors.contains("_Color")) << "no such property: untouched";
    // Endless loops repeat; a schedule whose fade-out starts inside the fade-in does nothing.
    fader->FadeLoopCount = 0;
    // With a loop count of 0 the time is wrapped by the 5 s period: 5.5 s falls at 0.5 s of the
    // second round, half-way up the ramp, so the alpha is 0.5.
    EXPECT_NEAR(fader->AlphaAt(5.5f), 0.5f, 1e-5f);
    fader->FadeOutStartAt = 0.5f;
    fader->m_Elapse = 0;
    // The alpha 0.25 is a marker. The fade-out now starts at 0.5 s, before the 1 s fade-in is
    // complete, and the value must survive a frame in which a valid schedule would write its own
    // alpha.
    r->material()->SetColor("_Color", {1, 1, 1, 0.25f});
    Frame(0.5f);
    EXPECT_EQ(r->material()->GetColor("_Color")[3], 0.25f);
}

// The script adds its shift to the shader's queue, 2000 + 10 = 2010, and then disables itself, so
// enabling it again is the way to have it applied again.
TEST_F(SceneScripts, SetRenderQueueShiftsFromTheShadersQueueOnceEachTimeItIsEnabled) {
    engine::MeshRenderer* r = Rendered("water");
    auto* q = r->GetGameObject()->AddComponent<SetRenderQueue>();
    q->mRendererQueue = 10;
    Frame();
    EXPECT_EQ(r->sharedMaterial()->renderQueue(), 2010);
    EXPECT_FALSE(q->IsEnabled());
    // The second run is where the base matters: counted from the material's present queue it would
    // give 2020, and the value would grow with each enabling.
    q->SetEnabled(true);
    Frame();
    EXPECT_EQ(r->sharedMaterial()->renderQueue(), 2010) << "from the shader's queue, not the material's";
    EXPECT_FALSE(q->IsEnabled());
    // The dump has to report the queue in effect after the shift, not the shader's own 2000.
    EXPECT_EQ(engine::scenedump::Material(*r->sharedMaterial())["renderQueue"], 2010);
}

// The frame length passed to the engine is real time. With the time scale at 0 the animation gets
// no time of its own, so what moves the clip in the middle part of this test is the script.
TEST_F(SceneScripts, AnimationNoTimeScaleKeepsTheDefaultClipMovingWhileTimeStands) {
    engine::GameObject* go = engine::GameObject::Create("flag");
    auto* animation = go->AddComponent<engine::Animation>();
    auto clip = std::make_shared<engine::AnimationClip>("wave");
    clip->length = 1;
    clip->wrapMode = engine::WrapMode::Loop;
    animation->AddClip(clip, "wave");
    animation->clip = clip;
    animation->Play();
    go->AddComponent<AnimationNoTimeScale>();
    Frame(0.25f);
    engine::AnimationState* state = animation->GetState("wave");
    ASSERT_NE(state, nullptr);
    // The time reached so far is recorded and not assumed, because the later checks are about the
    // distance moved from here.
    const float before = state->time;
    engine::Time::SetTimeScale(0);
    // The sample count is compared as well as the time: moving the state's time alone would not
    // pose the object, so the script must also have the animation sampled.
    const int samples = animation->sampleCount();
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_NEAR(state->time, before + 0.5f, 1e-4f);
    EXPECT_GT(animation->sampleCount(), samples);
    // Six unscaled frames of 0.25 s make 1.5 s since the recorded time. The clip is 1 s long, so a
    // start of 0.25, for example, gives 1.75 and wraps to 0.75.
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_LT(state->time, 1.0f) << "wrapped by one length";
    EXPECT_NEAR(state->time, std::fmod(before + 1.5f, 1.0f), 1e-4f);
    engine::Time::SetTimeScale(1);
    // One frame at normal scale makes the script drop its begun state, so that the animation's
    // ordinary clock drives the clip again.
    Frame(0.1f);
    EXPECT_FALSE(go->GetComponent<AnimationNoTimeScale>()->m_Begin);
}

// The vertical offset starts at -1 and moves by 1 a second, which is 0.5 in each of these frames.
// The loop count selects what happens at the end: 0 wraps, 1 holds at the limit, and 2 goes on to
// a second phase with its own start.
TEST_F(SceneScripts, OffsetChangeScrollsInItsThreeLoopModes) {
    struct Case {
        const char* what;
        float loopCount;
        int frames;  // of 0.5 s
        engine::Vector2 offset;
    };
    // In the endless mode four frames reach exactly 1, which is still allowed, and the fifth goes
    // past it and returns to -1. In the single phase eight frames would reach 3 and are held at 1.
    // In the two-phase mode the sixth frame both resets to -1 and adds its own step, hence -0.5
    // and not -1.
    const Case cases[] = {
        // Endless: y from -1 by 0.5 a frame, past 1 back to -1.
        {"endless", 0, 3, {0, 0.5f}},
        {"endless wraps", 0, 5, {0, -1}},
        // One phase: A speeds, clamped.
        {"one phase", 1, 2, {0, 0}},
        {"one phase clamped", 1, 8, {0, 1}},
        {"two phases, A", 2, 2, {0, 0}},
        // Two phases: at 3 s (the sixth frame) B starts again at -1 and advances.
        {"two phases, B", 2, 6, {0, -0.5f}},
        {"two phases, B on", 2, 7, {0, 0}},
    };
    for (const Case& c : cases) {
        engine::MeshRenderer* r = Rendered(c.what);
        auto* o = r->GetGameObject()->AddComponent<OffsetChange>();
        o->LoopCount = c.loopCount;
        // The script starts in a frame of no length, so the count of 0.5 s frames alone determines
        // the offset.
        Frame(0);
        for (int i = 0; i < c.frames; ++i) Frame(0.5f);
        EXPECT_NEAR(r->material()->mainTextureOffset().x, c.offset.x, 1e-5f) << c.what;
        EXPECT_NEAR(r->material()->mainTextureOffset().y, c.offset.y, 1e-5f) << c.what;
        // The object is removed at once, so each case runs without the scrollers of the earlier
        // ones.
        engine::Object::DestroyImmediate(r->GetGameObject());
    }
    // Without a renderer it removes itself.
    engine::GameObject* bare = engine::GameObject::Create("bare");
    bare->AddComponent<OffsetChange>();
    Frame();
    Frame();
    EXPECT_EQ(bare->GetComponent<OffsetChange>(), nullptr);
}

// The two configs publish in different ways. The tree config writes shader globals, which need no
// list of receivers, while the actor config collects the materials whose shader is one of its two
// character shaders and writes to each of them.
TEST_F(SceneScripts, TreeAndActorLightingGoIntoGlobalsAndCharacterMaterials) {
    auto* tree = engine::GameObject::Create("trees")->AddComponent<OVTreeShaderConfig>();
    tree->LightDir = {90, 0, 0};  // forward turned to straight down
    Frame();
    // The vector handed to the shader points toward the light, so it is the forward direction with
    // its sign changed. A turn of 90 degrees about x takes (0, 0, 1) to (0, -1, 0), and the
    // negation gives (0, 1, 0). The fourth component is 0, as for a direction.
    const V4 dir = engine::Shader::GetGlobalVector("_TreeLightDir");
    EXPECT_NEAR(dir[1], 1, 1e-5f) << "the negated forward points up";
    EXPECT_NEAR(dir[2], 0, 1e-5f);
    EXPECT_EQ(dir[3], 0);
    EXPECT_EQ(engine::Shader::GetGlobalFloat("_TreeLightThreshold"), 0.8f);
    EXPECT_EQ(engine::Shader::GetGlobalFloat("_TreeAmbientThreshold"), 0.3f);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_TreeLightColor"), (V4{1, 1, 1, 1}));
    EXPECT_EQ(engine::Shader::GetGlobalColor("_TreeAmbientColor"), (V4{0, 0, 0, 1}));

    engine::MeshRenderer* dye = Rendered("hero");
    // The character shaders are in place before the actor config exists, since it selects
    // materials by shader. The rock keeps its ordinary shader and is the control that must stay
    // unwritten.
    dye->sharedMaterial()->SetShader(std::make_shared<engine::Shader>(OVActorAmbientConfig::DyeShader));
    engine::MeshRenderer* face = Rendered("face", dye->GetGameObject());
    face->sharedMaterial()->SetShader(std::make_shared<engine::Shader>(OVActorAmbientConfig::FaceShader));
    engine::MeshRenderer* rock = Rendered("rock");
    auto* ambient = engine::GameObject::Create("ambient")->AddComponent<OVActorAmbientConfig>();
    ambient->AmbientSkyRange = 0.4f;
    Frame();
    ASSERT_EQ(ambient->m_ActorMaterials.size(), 2u);
    // The values are read from the shared material, so the config must write to that one and not
    // to a copy made for a renderer.
    const std::shared_ptr<engine::Material>& m = dye->sharedMaterial();
    EXPECT_EQ(m->GetFloat("_AmbientSkyRange"), 0.4f);
    EXPECT_EQ(m->GetColor("_AmbientGroundColor"), (V4{1, 1, 1, 1}));
    const V4 sky = m->GetVector("_AmbientSkyDir");
    EXPECT_EQ(sky[3], 0);
    // The default sky direction is tilted by one degree, so z is about 0.99985. The tolerance of
    // 0.0001 is tight enough to tell this from an untilted 1.
    EXPECT_NEAR(sky[2], std::cos(engine::Mathf::Deg2Rad * 1), 1e-4f);
    EXPECT_TRUE(face->sharedMaterial()->vectors.contains("_AmbientGroundDir"));
    EXPECT_FALSE(rock->sharedMaterial()->vectors.contains("_AmbientSkyDir"));
}

// The world's main camera as a fixed camera.
class FixedView final : public OVCameraService {
public:
    // Null stands for a world without a camera. A test can set this after registering the service,
    // because the pointer is read anew on each call of mainCamera().
    engine::Camera* main = nullptr;
    engine::Camera* mainCamera() override { return main; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return true; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return false; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {0, 0}; }
    bool IsJoystickWork() const override { return false; }
};

// The board stands at the origin, so its forward direction is the normalised camera position: (3,
// 4, 0) has the length 5 and gives (0.6, 0.8, 0). Locked, the upward part is dropped and only the
// quarter turn about y is left, which gives (1, 0, 0).
TEST_F(SceneScripts, LookAtCamaraTurnsEachPhysicsStepAndLockKeepsTheTurnAboutY) {
    FixedView view;
    OVWorld::SetCamera(&view);
    auto* board = engine::GameObject::Create("board")->AddComponent<LookAtCamara>();
    Frame(0.1f);  // no camera: nothing
    EXPECT_EQ(board->GetTransform()->forward(), (Vector3{0, 0, 1}));
    view.main = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
    view.main->GetTransform()->SetPosition({3, 4, 0});
    Frame(0.1f);
    EXPECT_NEAR(board->GetTransform()->forward().x, 0.6f, 1e-4f);
    EXPECT_NEAR(board->GetTransform()->forward().y, 0.8f, 1e-4f);
    board->Lock = true;
    Frame(0.1f);
    const engine::Quaternion q = board->GetTransform()->rotation();
    // The locked turn is made by leaving no x or z part in the quaternion at all, hence the exact
    // comparison in place of a tolerance.
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_NEAR(board->GetTransform()->forward().x, 1, 1e-4f) << "level, toward the camera";
    // The service is a local object, so the world's pointer to it must be cleared before this
    // function returns.
    OVWorld::SetCamera(nullptr);
}

TEST_F(SceneScripts, ProjectorDepthModeRenderTargetAndPlaneFit) {
    // The projector's own copy gets the clamp values after every frame.
    engine::GameObject* go = engine::GameObject::Create("decal");
    auto* projector = go->AddComponent<engine::Projector>();
    auto shared = std::make_shared<engine::Material>("decal_mat");
    projector->material = shared;
    auto* uv = go->AddComponent<ProjectorUVControl>();
    uv->ClampU = 0.3f;
    Frame();
    ASSERT_NE(projector->material, nullptr);
    EXPECT_NE(projector->material, shared);
    EXPECT_EQ(projector->material->GetFloat("_U"), 0.3f);
    EXPECT_EQ(projector->material->GetFloat("_V"), 1);
    // Other projectors may use the same material, so the clamp values belong in the copy only, and
    // the original must not even gain the entry.
    EXPECT_FALSE(shared->floats.contains("_U"));
    engine::GameObject::Create("no_projector")->AddComponent<ProjectorUVControl>();
    Frame();  // nothing, and no fault

    auto* cam = engine::GameObject::Create("depth")->AddComponent<engine::Camera>();
    cam->GetGameObject()->AddComponent<CameraDepthModeSetting>()->Mode = 3;
    Frame();
    EXPECT_EQ(cam->depthTextureMode, 3);

    // A screen-sized target by quality level.
    engine::Screen::SetResolution(800, 600, false);
    auto* rtCam = engine::GameObject::Create("rt")->AddComponent<engine::Camera>();
    auto* image = engine::GameObject::Create("image", rtCam->GetGameObject())->AddComponent<engine::RawImage>();
    // The script connects two things it finds by itself: the camera on its own object, which draws
    // into the target, and the image on the child, which shows it.
    auto* auto_rt = rtCam->GetGameObject()->AddComponent<AutoCreateRT>();
    for (const auto& [level, aa] : {std::pair{1, 1}, {3, 2}, {4, 2}, {5, 4}}) {
        // The number of quality levels is a setting, so a row beyond the configured levels is
        // passed over and does not fail the test.
        if (level >= engine::QualitySettings::LevelCount()) continue;
        engine::QualitySettings::SetQualityLevel(level);
        // The call is made directly, without a frame, and again for each level. Every new target
        // must replace the previous one at both the camera and the image.
        auto_rt->CreateRT();
        ASSERT_TRUE(auto_rt->m_rt);
        EXPECT_EQ(auto_rt->m_rt->GetName(), "autocreatert");
        EXPECT_EQ(auto_rt->m_rt->width(), 800);
        EXPECT_EQ(auto_rt->m_rt->depth(), 24);
        EXPECT_EQ(auto_rt->m_rt->antiAliasing(), aa) << "level " << level;
        EXPECT_EQ(rtCam->targetTexture, auto_rt->m_rt);
        EXPECT_EQ(image->renderTexture(), auto_rt->m_rt);
    }
    // When the script goes, both users must let go of its target, or the camera would go on
    // drawing into a texture that has lost its owner.
    engine::Object::DestroyImmediate(auto_rt);
    EXPECT_EQ(rtCam->targetTexture, nullptr);
    EXPECT_EQ(image->texture(), nullptr);

    // The plane fills the view of a camera at the origin looking along +z.
    FixedView view;
    view.main = engine::GameObject::Create("view")->AddComponent<engine::Camera>();
    view.main->fieldOfView = 90;
    view.main->nearClipPlane = 1;
    OVWorld::SetCamera(&view);
    engine::GameObject* plane = engine::GameObject::Create("plane");
    plane->GetTransform()->SetLocalScale({1, 4, 1});
    plane->AddComponent<PlaneOffset>();
    Frame();
    // d = 2 / tan(45 deg) - 1 = 1 along the ray from the near plane (z 1): z 2, then x 0.1.
    EXPECT_NEAR(plane->GetTransform()->localPosition().z, 0.2f, 1e-4f);
    // The width is the screen's aspect times 4: 800 / 600 * 4 is about 5.33. After the change to a
    // square screen the same product is 4.
    EXPECT_NEAR(plane->GetTransform()->localScale().x, 800.0f / 600.0f * 4, 1e-4f);
    // The fit is repeated when the screen changes while the plane exists, so the aspect cannot be
    // taken only once at the start.
    engine::Screen::SetResolution(400, 400, false);
    Frame();
    EXPECT_NEAR(plane->GetTransform()->localScale().x, 4, 1e-4f);
    OVWorld::SetCamera(nullptr);
}

TEST_F(SceneScripts, TheScriptsTravelInBundles) {
    // A bundle names its components by string. Registration ties each string to a type, and a name
    // left out of it would be found as null below.
    RegisterArtComponentTypes();
    for (const char* type : {"AnimationNoTimeScale", "AutoCreateRT", "CameraDepthModeSetting", "ChangeScaleByAspectRatio", "CombineMesh",
                             "FrameMaterials", "OVTreeShaderConfig", "OVActorAmbientConfig", "LookAtCamara",
                             "OffsetChange", "PlaneOffset", "ProjectorUVControl", "Script_FadeInOut_new",
                             "SetRenderQueue", "elevator", "elevatorquit", "MonsterScript", "MonsterZoneScript",
                             "DistanceShow", "NoPrintPos", "PrintNameScript"})
        EXPECT_NE(engine::ComponentRegistry::Find(type), nullptr) << type;
}

}  // namespace

namespace {

// The rider changes hands between two movers. On the nav mesh the agent moves a kinematic body. On
// the lift the agent is disabled, the body is no longer kinematic, and the lift carries it. The
// quit zone restores both settings. The console lines record the order of these steps.
TEST_F(SceneScripts, ALiftCarriesTheAgentBodyThatEntersItAndTheQuitHandsItBack) {
    std::vector<std::string> console;
    // The handler keeps a reference to the local vector, so it has to be removed before the test
    // ends.
    engine::Console::SetHandler([&console](engine::ConsoleLevel, std::string_view line) { console.emplace_back(line); });
    engine::NavMeshData mesh;
    mesh.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh.polygons = {{{0, 1, 2, 3}, 0}};
    std::string error;
    ASSERT_TRUE(engine::NavMesh::Install(mesh, error)) << error;

    engine::GameObject* lift = engine::GameObject::Create("lift");
    lift->GetTransform()->SetPosition({0, 0, 0});
    auto* zone = lift->AddComponent<engine::BoxCollider>();
    zone->isTrigger = true;
    zone->size = {2, 2, 2};
    auto* ride = lift->AddComponent<elevator>();

    engine::GameObject* npc = engine::GameObject::Create("npc");
    npc->GetTransform()->SetPosition({-5, 0, 0});
    npc->AddComponent<engine::CapsuleCollider>();
    auto* body = npc->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    auto* agent = npc->AddComponent<engine::NavMeshAgent>();
    agent->speed = 5;
    Frame();
    agent->SetDestination({5, 0, 0});
    // The zone reaches from x -1 to 1 and the walk starts at -5. At 5 units a second a frame
    // covers up to 0.5, so about eight frames reach the edge, and the limit of 20 only keeps a
    // failed boarding from looping for ever.
    for (int i = 0; i < 20 && !ride->user.Get(); ++i) Frame(0.1f);
    ASSERT_EQ(ride->user.Get(), npc) << "the agent's body rides";
    EXPECT_EQ(console, (std::vector<std::string>{"elevator"}));
    // An agent left enabled would go on steering toward its destination and pull the rider off the
    // lift.
    EXPECT_FALSE(agent->IsEnabled());
    EXPECT_FALSE(body->isKinematic);
    // The lift moves: the rider follows in x and z, not in y.
    const Vector3 at = npc->GetTransform()->position();
    lift->GetTransform()->SetPosition({-0.5f, 0.5f, 0.25f});
    Frame(0.02f);
    EXPECT_NEAR(npc->GetTransform()->position().x, at.x - 0.5f, 1e-4f);
    EXPECT_NEAR(npc->GetTransform()->position().z, at.z + 0.25f, 1e-4f);
    EXPECT_NEAR(npc->GetTransform()->position().y, at.y, 1e-4f);
    // Off the lift, through the quit zone: the agent takes over again.
    engine::GameObject* quit = engine::GameObject::Create("quit");
    quit->GetTransform()->SetPosition({8, 0, 0});
    quit->AddComponent<engine::BoxCollider>()->isTrigger = true;
    quit->AddComponent<elevatorquit>();
    // A single jump leaves the lift's zone and enters the quit zone in the same frame, so both
    // scripts act in one step.
    npc->GetTransform()->SetPosition({8, 0, 0});
    Frame(0.02f);
    EXPECT_EQ(ride->user.Get(), nullptr);
    EXPECT_TRUE(agent->IsEnabled());
    EXPECT_TRUE(body->isKinematic);
    // The lift's exit message must come before the quit's message, so the order of the entries is
    // part of the check.
    EXPECT_EQ(console, (std::vector<std::string>{"elevator", "elevator exit", "elevatorquit"}));
    // A body without an agent: the lift leaves it alone.
    engine::GameObject* crate = engine::GameObject::Create("crate");
    // The crate is placed exactly where the lift stands now, so it is certainly inside the zone.
    // It has a body and a collider but no agent, and neither a rider nor a fourth console line may
    // result.
    crate->GetTransform()->SetPosition({-0.5f, 0.5f, 0.25f});
    crate->AddComponent<engine::BoxCollider>();
    crate->AddComponent<engine::Rigidbody>();
    Frame(0.02f);
    EXPECT_EQ(ride->user.Get(), nullptr);
    EXPECT_EQ(console.size(), 3u);
    engine::Console::SetHandler(nullptr);
    engine::NavMesh::Clear();
}

}  // namespace

namespace {

// The vertices of the children are placed by their transforms and joined in child order, three for
// each, with the indices shifted by the number of vertices already there. The merged children are
// then hidden, so that nothing is drawn twice.
TEST_F(SceneScripts, CombineMeshMergesTheChildrenPlacedWithTheirMaterialsOnce) {
    auto quad = std::make_shared<engine::Mesh>("quad");
    quad->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    quad->subMeshes = {{0, 1, 2}};
    engine::GameObject* root = engine::GameObject::Create("rocks");
    // The root's own filter and renderer receive the merged mesh and the material list, so they
    // must exist before the script runs, even though they are empty.
    root->AddComponent<engine::MeshFilter>();
    root->AddComponent<engine::MeshRenderer>();
    auto stone = std::make_shared<engine::Material>("stone");
    auto moss = std::make_shared<engine::Material>("moss");
    const std::pair<Vector3, std::shared_ptr<engine::Material>> parts[] = {
        {{10, 0, 0}, stone}, {{0, 0, 5}, moss}, {{0, 2, 0}, stone}};
    std::vector<engine::GameObject*> children;
    for (const auto& [at, mat] : parts) {
        engine::GameObject* child = engine::GameObject::Create("rock", root);
        child->GetTransform()->SetLocalPosition(at);
        child->AddComponent<engine::MeshFilter>()->SetSharedMesh(quad);
        child->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
        children.push_back(child);
    }
    engine::GameObject* scaled = children[2];
    scaled->GetTransform()->SetLocalScale({2, 2, 2});
    // Only one of the two: left as it is.
    engine::GameObject* bare = engine::GameObject::Create("bare", root);
    // This child has a filter but no renderer. Had it been merged there would be 12 vertices and
    // not 9, and it would have been hidden along with the others.
    bare->AddComponent<engine::MeshFilter>()->SetSharedMesh(quad);
    root->AddComponent<CombineMesh>();
    Frame();
    std::shared_ptr<engine::Mesh> merged = root->GetComponent<engine::MeshFilter>()->sharedMesh();
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged, quad);
    // There is one submesh although two materials are listed: the triangles are not divided by
    // material.
    EXPECT_EQ(merged->subMeshCount(), 1);
    ASSERT_EQ(merged->vertexCount(), 9);
    // Vertex 1 is the first child's (1, 0, 0) moved by 10 in x. Vertex 5 is the last one of the
    // second child, (0, 1, 0) moved by 5 in z. Vertex 8 is the third child's (0, 1, 0), first
    // doubled to (0, 2, 0) and then raised by 2.
    EXPECT_EQ(merged->vertices[1], (Vector3{11, 0, 0}));
    EXPECT_EQ(merged->vertices[5], (Vector3{0, 1, 5}));
    EXPECT_EQ(merged->vertices[8], (Vector3{0, 4, 0})) << "scaled by 2 at (0, 2, 0)";
    EXPECT_EQ(merged->subMeshes[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Each material appears once, in the order of first use, so the third child's stone adds no
    // entry.
    EXPECT_EQ(root->GetComponent<engine::MeshRenderer>()->sharedMaterials(),
              (std::vector<std::shared_ptr<engine::Material>>{stone, moss}));
    for (engine::GameObject* child : children) EXPECT_FALSE(child->ActiveSelf());
    EXPECT_TRUE(bare->ActiveSelf());
    EXPECT_TRUE(root->ActiveSelf());
}

}  // namespace
