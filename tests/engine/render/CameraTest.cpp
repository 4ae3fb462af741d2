// Camera projections with known values, the main camera, and targets that set the pixel size.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

class Cameras : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::ResetForTests();
        Screen::SetResolution(800, 600, false);
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Quaternion AboutY(float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return {0, std::sin(half), 0, std::cos(half)};
}

TEST_F(Cameras, PerspectiveProjectionKnownValues) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->fieldOfView = 90;  // tan(45°) = 1: at distance 10 the view is 20 high and 20 × 4/3 wide
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {400, 300, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {400, 600, 10});
    ExpectNear(cam->WorldToScreenPoint({-40.0f / 3, -10, 10}), {0, 0, 10});
    ExpectNear(cam->WorldToViewportPoint({5, 0, 10}), {0.5f + 0.5f * 5 / (10 * 4.0f / 3), 0.5f, 10});
    // Back from screen to world, at a depth.
    ExpectNear(cam->ScreenToWorldPoint({800, 600, 10}), {40.0f / 3, 10, 10});

    // Turned to look along +X, moved: +Z is then to its left.
    cam->GetTransform()->SetPosition({1, 2, 3});
    cam->GetTransform()->SetRotation(AboutY(90));
    ExpectNear(cam->WorldToScreenPoint({11, 2, 3}), {400, 300, 10});
    EXPECT_LT(cam->WorldToScreenPoint({11, 2, 5}).x, 400);
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint({7, -1, 4})), {7, -1, 4});
    // Behind the camera: negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({-5, 2, 3}).z, 0);

    const Ray ray = cam->ScreenPointToRay({400, 300, 0});
    ExpectNear(ray.direction, {1, 0, 0});
    ExpectNear(ray.origin, {1.3f, 2, 3});
}

TEST_F(Cameras, OrthographicViewportAndTargetTexture) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;  // 10 high, 10 × 4/3 wide, whatever the depth
    ExpectNear(cam->WorldToScreenPoint({0, 5, 3}), {400, 600, 3});
    ExpectNear(cam->WorldToScreenPoint({0, 5, 300}), {400, 600, 300});
    const Ray ray = cam->ScreenPointToRay({0, 0, 0});
    ExpectNear(ray.direction, {0, 0, 1});
    ExpectNear(ray.origin, {-20.0f / 3, -5, 0.3f});

    // The viewport rectangle and a target texture set the pixel rectangle.
    cam->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(cam->pixelRect(), (Rect{400, 0, 400, 600}));
    EXPECT_NEAR(cam->aspect(), 400.0f / 600, 1e-6f);
    cam->targetTexture = std::make_shared<RenderTexture>(256, 128, 24);
    EXPECT_EQ(cam->pixelWidth(), 128);
    EXPECT_EQ(cam->pixelHeight(), 128);
    cam->rect = {-1, -1, 5, 5};  // clipped to the target
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 256, 128}));
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
}

TEST_F(Cameras, MainCameraIsTheFirstEnabledOneTaggedSo) {
    GameObject* ui = GameObject::Create("UICamera");
    auto* uiCam = ui->AddComponent<Camera>();
    uiCam->depth = 5;
    GameObject* mainGo = GameObject::Create("MainCamera");
    mainGo->SetTag("MainCamera");
    auto* mainCam = mainGo->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), mainCam);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    EXPECT_EQ(Camera::allCameras().front(), mainCam);  // lower depth first
    mainCam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    mainCam->SetEnabled(true);
    mainGo->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainGo->SetActive(true);
    Object::DestroyImmediate(mainGo);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);

    // State the framework reads and writes.
    uiCam->cullingMask = 1 << 5;
    EXPECT_TRUE(uiCam->Culls(5));
    EXPECT_FALSE(uiCam->Culls(0));
    uiCam->clearFlags = CameraClearFlags::Depth;
    EXPECT_EQ(static_cast<int>(uiCam->clearFlags), 3);
    uiCam->Render();
    EXPECT_EQ(uiCam->renderCount(), 1);
}

}  // namespace
