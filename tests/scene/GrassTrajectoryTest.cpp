// Grass trajectories stepped by the scene manager's frame: half discs drawn toward the next
// point of a trail, gaps of 5 s breaking the trail, a finished cycle clearing its pixels, the
// stronger of two bends kept, the lower bounds held at the texture's edge, the area limit, the
// camera the grass materials are told of, and the reset at a scene change.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "engine/assets/Material.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "scene/OVGrassManager.h"
#include "scene/OVSceneManager.h"
#include "tests/support/CaptureLog.h"
#include "world/OVWorld.h"

namespace {

using engine::Vector3;

class GrassView final : public OVCameraService {
public:
    engine::Camera* main = nullptr;
    engine::Camera* cutscene = nullptr;
    engine::Camera* createRole = nullptr;
    bool cutscenePlaying = false;
    engine::Camera* mainCamera() override { return main; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return true; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return cutscenePlaying; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {0, 0}; }
    bool IsJoystickWork() const override { return false; }
    engine::Camera* CutSceneCamera() override { return cutscene; }
    engine::Camera* CreateRoleCamera() override { return createRole; }
};

class StandingPlayer final : public OVActorService {
public:
    Vector3 pos{0, 0, 0};
    bool LocalPlayerPos(Vector3& out) const override {
        out = pos;
        return true;
    }
    engine::Transform* LocalPlayerShadowTarget() const override { return nullptr; }
    void StopLocalPlayerActions() override {}
};

class GrassTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVInternalConfig& cfg = OVInternalConfig::Instance();
        cfg.GrassMoveTotalTime = 1;
        cfg.GrassActorRoleRadius = 1;
        cfg.GrassMoveDistance.assign(101, 1.0f);
        camera = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        camera->GetTransform()->SetPosition({1, 2, 3});
        view.main = camera;
        OVWorld::SetCamera(&view);
        OVWorld::SetActors(&player);
        grass.ResetForTests();
    }
    void TearDown() override {
        OVLogManager::Instance().Release();
        grass.ResetForTests();
        OVWorld::SetCamera(nullptr);
        OVWorld::SetActors(nullptr);
        engine::Engine::Instance().Reset();
    }
    // The scene ended its load: grass collected, the texture made.
    void Loaded() { grass.OnSceneLoaded(); }
    // One main-loop frame's scene step after dt of game time.
    void Frame(float dt = 0.1f) {
        engine::Engine::Instance().Step(dt);
        OVSceneManager::Instance().Update();
    }
    engine::Color Pixel(int k, int m) const { return grass.TrajectoryTexture()->GetPixel(k, m); }
    int BentPixels() const {
        int n = 0;
        for (std::uint8_t b : grass.TrajectoryTexture()->pixels) n += b != 0;
        return n;
    }
    std::size_t PointsOf(std::uint32_t id) const {
        auto found = grass.TrajectoryPoints().find(id);
        return found == grass.TrajectoryPoints().end() ? 0 : found->second.size();
    }
    const OVGrassManager::TrajectoryPoint& Point(std::uint32_t id, std::size_t i) const {
        return *grass.TrajectoryPoints().at(id)[i];
    }

    OVGrassManager& grass = OVGrassManager::Instance();
    GrassView view;
    StandingPlayer player;
    engine::Camera* camera = nullptr;
};

TEST_F(GrassTest, TheLoadEndMakesAnEmptyTextureOnceAndCollectsTheGrassMaterials) {
    engine::GameObject* root = engine::GameObject::Create("Grass");
    auto* tuft = engine::GameObject::Create("tuft", root)->AddComponent<engine::MeshRenderer>();
    auto shared = std::make_shared<engine::Material>("grass");
    tuft->SetSharedMaterial(shared);
    engine::GameObject::Create("off", root)->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
    root->GetTransform()->GetChild(1)->GetGameObject()->SetActive(false);
    Frame();  // before any load: nothing to draw into
    EXPECT_FALSE(grass.TrajectoryTexture());
    Loaded();
    auto texture = grass.TrajectoryTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 1024);
    EXPECT_EQ(texture->height, 1024);
    EXPECT_FALSE(texture->mipChain);
    EXPECT_EQ(BentPixels(), 0);
    EXPECT_EQ(texture->applyCount(), 1);
    EXPECT_EQ(grass.GrassMaterialCount(), 1u) << "the active renderer's own copy only";

    Frame();
    std::shared_ptr<engine::Material> own = tuft->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetVector("_CameraPos"), (engine::Material::Vector4{1, 2, 3, 0}));
    EXPECT_EQ(own->GetVector("_CameraDir"), (engine::Material::Vector4{0, 0, 1, 0}));
    EXPECT_EQ(own->GetTexture("_Trajectory"), texture);
    EXPECT_FALSE(shared->vectors.contains("_CameraPos"));
    EXPECT_EQ(texture->applyCount(), 2) << "one upload per pass";

    Loaded();
    EXPECT_EQ(grass.TrajectoryTexture(), texture) << "kept for the run";
}

TEST_F(GrassTest, TheGrassCameraIsTheCutscenesThenTheCreateRolesThenTheMain) {
    engine::GameObject* root = engine::GameObject::Create("Grass");
    auto* tuft = engine::GameObject::Create("tuft", root)->AddComponent<engine::MeshRenderer>();
    tuft->SetSharedMaterial(std::make_shared<engine::Material>("grass"));
    Loaded();
    auto* shot = engine::GameObject::Create("shot")->AddComponent<engine::Camera>();
    shot->GetTransform()->SetPosition({7, 0, 0});
    auto* create = engine::GameObject::Create("create")->AddComponent<engine::Camera>();
    create->GetTransform()->SetPosition({9, 0, 0});
    view.cutscene = shot;
    view.createRole = create;
    view.cutscenePlaying = true;
    Frame();
    EXPECT_EQ(tuft->material()->GetVector("_CameraPos")[0], 7);
    view.cutscenePlaying = false;
    Frame();
    EXPECT_EQ(tuft->material()->GetVector("_CameraPos")[0], 9);
    view.createRole = nullptr;
    Frame();
    EXPECT_EQ(tuft->material()->GetVector("_CameraPos")[0], 1);

    // Without a main camera nothing is stepped: no upload, no aging, no inputs.
    view.main = nullptr;
    camera->GetTransform()->SetPosition({5, 5, 5});
    const int uploads = grass.TrajectoryTexture()->applyCount();
    grass.AddTrajectory(1, 1, 2, {10, 0, 10});
    Frame(6);
    EXPECT_EQ(grass.TrajectoryTexture()->applyCount(), uploads);
    EXPECT_EQ(PointsOf(1), 1u);
    // Nor while the scene manager waits for its load flag.
    view.main = camera;
    OVSceneManager::Instance().SetSceneLoadFlag();
    Frame();
    EXPECT_EQ(PointsOf(1), 1u);
    EXPECT_EQ(tuft->material()->GetVector("_CameraPos")[0], 1);
}

TEST_F(GrassTest, TwoPointsFiveSecondsApartDrawNothingAndTheFirstGoesAtOnce) {
    Loaded();
    grass.AddTrajectory(3, 1, 2, {10, 0, 10});
    Frame(5);
    grass.AddTrajectory(3, 1, 2, {10.5f, 0, 10});
    Frame();
    ASSERT_EQ(PointsOf(3), 1u);
    EXPECT_EQ(Point(3, 0).Pos.x, 10.5f);
    EXPECT_EQ(BentPixels(), 0);
    EXPECT_EQ(grass.IdlePoints(), 79) << "the first went back to the pool";
}

TEST_F(GrassTest, ASinglePointDrawsNothingAndLeavesFiveSecondsAfterItCame) {
    Loaded();
    grass.AddTrajectory(4, 1, 2, {10, 0, 10});
    Frame(4.8f);
    EXPECT_EQ(PointsOf(4), 1u);
    EXPECT_EQ(BentPixels(), 0);
    Frame(0.2f);
    EXPECT_TRUE(grass.TrajectoryPoints().empty()) << "its id left the map";
    EXPECT_EQ(grass.IdlePoints(), 80);
}

TEST_F(GrassTest, AStepBendsItsHalfDiscForOneCycleThenClearsItAndLeaves) {
    player.pos = {10, 0, 0};
    Loaded();
    grass.AddTrajectory(5, 1, 2, {10, 0, 10});
    grass.AddTrajectory(5, 1, 2, {10, 0, 11});
    Frame();
    const OVGrassManager::TrajectoryPoint& p = Point(5, 0);
    EXPECT_TRUE(p.AreaDone);
    EXPECT_EQ(p.MinX, 18);
    EXPECT_EQ(p.MaxX, 22);
    EXPECT_EQ(p.MinY, 18);
    EXPECT_EQ(p.MaxY, 22);
    // The half disc toward +z: its centre row included, nothing behind it.
    EXPECT_GT(p.AreaCount, 0);
    for (int a = 0; a < p.AreaCount; ++a) EXPECT_GE(p.Area[static_cast<std::size_t>(a)].Point.y, 20);
    // The pixel at the centre: rate 1, pushed away from the player (+z): (0.5, 1, 0.5, 0).
    const engine::Color centre = Pixel(20, 20);
    EXPECT_NEAR(centre.r, 0.5f, 1.0f / 255);
    EXPECT_NEAR(centre.g, 1.0f, 1.0f / 255);
    EXPECT_NEAR(centre.b, 0.5f, 1.0f / 255);
    EXPECT_EQ(centre.a, 0);
    EXPECT_EQ(Pixel(20, 19), (engine::Color{0, 0, 0, 0})) << "behind the point";
    EXPECT_GT(BentPixels(), 0);
    // The cycle of 1 s ends: its pixels cleared, the point gone, the newest one waiting.
    Frame(1);
    EXPECT_EQ(BentPixels(), 0);
    ASSERT_EQ(PointsOf(5), 1u);
    EXPECT_EQ(Point(5, 0).Pos.z, 11);
    Frame(4);
    EXPECT_TRUE(grass.TrajectoryPoints().empty());
}

TEST_F(GrassTest, APixelOfTwoStepsKeepsTheLargerBend) {
    player.pos = {10.5f, 0, 0};
    Loaded();
    // Pixel (21, 20) at (10.5, 10): 0.1 from the first step (rate 0.9), 0.4 from the second
    // (rate 0.6), inside both half discs.
    grass.AddTrajectory(6, 1, 2, {10.5f, 0, 10.1f});
    grass.AddTrajectory(6, 1, 2, {10.5f, 0, 9.6f});
    grass.AddTrajectory(6, 1, 2, {10.5f, 0, 10.6f});
    Frame();
    const engine::Color c = Pixel(21, 20);
    EXPECT_NEAR(c.g, 0.5f + 0.5f * 0.9f, 1.0f / 255) << "the weaker later step does not overwrite it";
    EXPECT_NEAR(c.r, 0.5f, 1.0f / 255);
}

TEST_F(GrassTest, AStepLeftOfTheOriginStartsItsBoundsAtZero) {
    Loaded();
    grass.AddTrajectory(7, 1, 2, {0.2f, 0, 5});
    grass.AddTrajectory(7, 1, 2, {-0.8f, 0, 5});  // the half disc toward -x
    Frame();
    EXPECT_EQ(Point(7, 0).MinX, 0);
    EXPECT_EQ(Point(7, 0).MaxX, 3);
    EXPECT_NE(Pixel(0, 10), (engine::Color{0, 0, 0, 0})) << "column 0 drawn";
}

TEST_F(GrassTest, EdgesOfTheDataAreKeptInBounds) {
    auto log = std::make_shared<ovtest::CaptureLog>();
    OVLogManager::Instance().AddLog(log);
    OVInternalConfig::Instance().GrassMoveDistance.assign(50, 1.0f);
    Loaded();
    EXPECT_EQ(log->With("fewer than 101").size(), 1u);
    // A wide radius: 16 pixels kept of the half disc, one warning for the run.
    grass.AddTrajectory(8, 3, 2, {20, 0, 20});
    grass.AddTrajectory(8, 3, 2, {20, 0, 21});
    grass.AddTrajectory(9, 3, 2, {40, 0, 20});
    grass.AddTrajectory(9, 3, 2, {40, 0, 21});
    Frame();
    EXPECT_EQ(Point(8, 0).AreaCount, 16);
    EXPECT_EQ(log->With("more than 16 pixels").size(), 1u);
    // Past the curve's end (u = 60 of 100): no value, the pixels cleared.
    Frame(0.5f);
    EXPECT_EQ(BentPixels(), 0);
    // At the far edge: nothing written beyond the texture.
    grass.AddTrajectory(10, 1, 2, {511.9f, 0, 511.9f});
    grass.AddTrajectory(10, 1, 2, {512.5f, 0, 512.5f});
    Frame();
    for (int a = 0; a < Point(10, 0).AreaCount; ++a) {
        EXPECT_LT(Point(10, 0).Area[static_cast<std::size_t>(a)].Point.x, 1024);
        EXPECT_LT(Point(10, 0).Area[static_cast<std::size_t>(a)].Point.y, 1024);
    }
    // A cycle time of 0 ends a cycle at once.
    OVInternalConfig::Instance().GrassMoveTotalTime = 0;
    grass.AddTrajectory(11, 1, 2, {30, 0, 30});
    grass.AddTrajectory(11, 1, 2, {30, 0, 31});
    Frame();
    EXPECT_EQ(PointsOf(11), 1u);
    EXPECT_EQ(Pixel(60, 60), (engine::Color{0, 0, 0, 0}));
}

TEST_F(GrassTest, ASceneChangeClearsWhatTheTrailDrewAndReturnsItsPoints) {
    engine::GameObject* root = engine::GameObject::Create("Grass");
    engine::GameObject::Create("tuft", root)->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>("grass"));
    // Without a texture a reset drops the points instead of returning them.
    grass.AddTrajectory(12, 1, 2, {10, 0, 10});
    grass.OnSceneChange();
    EXPECT_EQ(grass.IdlePoints(), 79);
    Loaded();
    grass.AddTrajectory(12, 1, 2, {10, 0, 10});
    grass.AddTrajectory(12, 1, 2, {10, 0, 11});
    Frame();
    ASSERT_GT(BentPixels(), 0);
    OVSceneManager::Instance().ChangeScene("elsewhere");
    EXPECT_EQ(BentPixels(), 0);
    EXPECT_TRUE(grass.TrajectoryPoints().empty());
    EXPECT_EQ(grass.GrassMaterialCount(), 0u);
    EXPECT_EQ(grass.IdlePoints(), 79) << "the one dropped before the texture stays dropped";
}

}  // namespace
