// A camera's image step: the enabled image effects on its object take the image in component
// order, each writing the next one's texture and the last the camera's target; the frame's
// drawing runs the step for every enabled camera, and the textures lent on the way go back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/scene/GameObject.h"

namespace {

std::vector<std::string>& Order() {
    static std::vector<std::string> s_order;
    return s_order;
}

class Tint final : public engine::Behaviour, public engine::ImageEffect {
public:
    std::string name;
    engine::Color color{0, 0, 0, 1};
    std::shared_ptr<engine::RenderTexture> lastDst;
    void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& src,
                       const std::shared_ptr<engine::RenderTexture>& dst) override {
        Order().push_back(name);
        lastDst = dst;
        engine::Graphics::Blit(src, dst);
        if (dst) dst->SetPixel(0, 0, color);
    }
};

class ImageStep : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        Order().clear();
        cam = engine::GameObject::Create("cam")->AddComponent<engine::Camera>();
        cam->targetTexture = target;
        cam->backgroundColor = {0, 0, 1, 1};
    }
    Tint* Add(const std::string& name, engine::Color c) {
        auto* t = cam->GetGameObject()->AddComponent<Tint>();
        t->name = name;
        t->color = c;
        return t;
    }
    engine::Camera* cam = nullptr;
    std::shared_ptr<engine::RenderTexture> target = std::make_shared<engine::RenderTexture>(4, 2);
};

TEST_F(ImageStep, EnabledEffectsRunInOrderAndTheLastWritesTheTarget) {
    Tint* first = Add("first", {1, 0, 0, 1});
    Add("off", {0, 1, 0, 1})->SetEnabled(false);
    Tint* last = Add("last", {0, 1, 1, 1});
    cam->Render();
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "last"}));
    EXPECT_NE(first->lastDst, target) << "an intermediate texture";
    EXPECT_EQ(last->lastDst, target);
    EXPECT_EQ(target->GetPixel(0, 0).g, 1) << "the last effect's mark";
    EXPECT_EQ(target->GetPixel(3, 1).b, 1) << "the drawn image came through";
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), 0);
    EXPECT_EQ(cam->imageStepCount(), 1);

    // Each frame's drawing runs the step; a disabled camera is not drawn.
    Order().clear();
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "last"}));
    cam->SetEnabled(false);
    engine::Engine::Instance().Step(0.1f);
    EXPECT_EQ(Order().size(), 2u);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), 0);
}

TEST_F(ImageStep, WithoutEffectsTheCameraClearsItsTargetAndForcingChangesNothingDrawn) {
    cam->forceIntoRenderTexture = true;
    const auto blits = engine::Graphics::blitCount();
    cam->Render();
    EXPECT_EQ(engine::Graphics::blitCount(), blits);
    EXPECT_EQ(target->GetPixel(1, 1).b, 1);
    EXPECT_EQ(cam->imageStepCount(), 0);
}

}  // namespace
