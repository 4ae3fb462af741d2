// What the rig needs of cameras beyond projection: cameras found on active objects whether
// enabled or not, rendering that clears the target, reading a render texture back into a
// texture, the fog settings, and turning a transform to look at a point.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

// Drives cameras, render textures and transforms directly, without stepping the engine, and checks
// the resulting lists, pixels and directions. In the pixel test a camera draws into its own target
// or else into the active render texture, and ReadPixels then copies from the active one into a
// texture's bytes. The active texture and the fog settings are static state shared between tests,
// so both are put back after each test.
class CameraCapture : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        RenderTexture::SetActive(nullptr);
        RenderSettings::ResetForTests();
        EngineFixture::TearDown();
    }
};

TEST_F(CameraCapture, CamerasOnActiveObjectsIncludeDisabledOnes) {
    auto* a = GameObject::Create("a")->AddComponent<Camera>();
    auto* b = GameObject::Create("b")->AddComponent<Camera>();
    auto* c = GameObject::Create("c")->AddComponent<Camera>();
    b->SetEnabled(false);
    c->GetGameObject()->SetActive(false);
    // The two lists differ only in b, whose component is disabled; c is in neither because its
    // object is inactive. The comparison also fixes the order, here that of creation.
    EXPECT_EQ(Camera::GetCamerasOnActiveObjects(), (std::vector<Camera*>{a, b}));
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a}));
    GameObject::DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(Camera::GetCamerasOnActiveObjects(), (std::vector<Camera*>{b}));
}

TEST_F(CameraCapture, RenderClearsItsTargetAndReadPixelsCopiesIt) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->backgroundColor = {1, 0, 0.5f, 1};
    auto rt = std::make_shared<RenderTexture>(4, 2, 24);
    RenderTexture::SetActive(rt);
    cam->Render();
    EXPECT_EQ(cam->renderCount(), 1);
    // The far corner of the 4 x 2 target, so a clear that covered only the start would show.
    const Color px = rt->GetPixel(3, 1);
    EXPECT_NEAR(px.r, 1, 1e-3);
    // 0.5 × 255 = 127.5 is stored as 128. The tolerance is tight enough to tell 128/255 ≈ 0.502
    // from an unrounded 0.5.
    EXPECT_NEAR(px.b, 128 / 255.0f, 1e-3);

    Texture rgb("shot", 4, 2);
    rgb.format = "RGB24";
    rgb.ReadPixels(0, 0, 4, 2, 0, 0);
    rgb.Apply();
    // Three bytes per pixel without alpha, so the first three entries are the red, green and blue
    // of pixel (0, 0).
    ASSERT_EQ(rgb.pixels.size(), 4u * 2 * 3);
    EXPECT_EQ(rgb.pixels[0], 255);
    EXPECT_EQ(rgb.pixels[1], 0);
    EXPECT_EQ(rgb.pixels[2], 128);
    EXPECT_EQ(rgb.applyCount(), 1);

    // An own target wins over the active one; reading outside the source is skipped.
    auto own = std::make_shared<RenderTexture>(2, 2);
    cam->targetTexture = own;
    cam->backgroundColor = {0, 1, 0, 1};
    cam->Render();
    EXPECT_NEAR(own->GetPixel(0, 0).g, 1, 1e-3);
    EXPECT_NEAR(rt->GetPixel(0, 0).g, 0, 1e-3);
    Texture rgba("part", 2, 2);
    // Reads from rt, which is still active, and not from the camera's own target. Of the 2 x 2
    // block at (3, 1) only its first pixel lies inside the 4 x 2 source; at four bytes per pixel,
    // index 4 is the red of the second.
    rgba.ReadPixels(3, 1, 2, 2, 0, 0);
    ASSERT_EQ(rgba.pixels.size(), 16u);
    EXPECT_EQ(rgba.pixels[0], 255) << "(3, 1) of the active texture";
    EXPECT_EQ(rgba.pixels[4], 0) << "(4, 1) lies outside it";

    rgba.format = "DXT1";
    rgba.ReadPixels(0, 0, 1, 1, 0, 0);
    EXPECT_FALSE(errors.empty()) << "an unreadable format is refused with a log line";
}

TEST_F(CameraCapture, FogSettingsAndListenerComponent) {
    // Relies on fog being off at the start, which a setting left over from another test would
    // break.
    EXPECT_FALSE(RenderSettings::fog());
    RenderSettings::SetFog(true);
    RenderSettings::SetFogStartDistance(10);
    RenderSettings::SetFogEndDistance(50);
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogStartDistance(), 10);
    EXPECT_EQ(RenderSettings::fogEndDistance(), 50);
    auto* ears = GameObject::Create("ears")->AddComponent<AudioListener>();
    EXPECT_TRUE(ears->IsEnabled());
    ears->SetEnabled(false);
    EXPECT_FALSE(ears->IsEnabled());
}

TEST_F(CameraCapture, LookAtTurnsForwardToThePoint) {
    auto* parent = GameObject::Create("parent");
    // With the parent turned, local and world rotation differ, so a LookAt that set the world
    // facing as a local rotation would fail.
    parent->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    auto* t = GameObject::Create("eye", parent)->GetTransform();
    t->SetPosition({1, 1, 1});
    t->LookAt(Vector3{1, 1, 5});
    EXPECT_NEAR(t->forward().z, 1, 1e-5f);
    t->LookAt(Vector3{2, 0, 1});
    // From (1, 1, 1) to (2, 0, 1) is (1, -1, 0), which normalises to (0.707, -0.707, 0).
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(t->forward().x, s, 1e-5f);
    EXPECT_NEAR(t->forward().y, -s, 1e-5f);
    EXPECT_NEAR(t->up().y, s, 1e-5f) << "up stays as near world up as it can";
    const Quaternion before = t->rotation();
    t->LookAt(Vector3{1, 1, 1});
    // Looking at its own position gives no direction to face. The comparison is exact, so the
    // rotation has to come through unchanged.
    EXPECT_EQ(t->rotation(), before) << "its own position changes nothing";
}

}  // namespace
