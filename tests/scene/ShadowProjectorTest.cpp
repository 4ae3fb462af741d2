// The scene's projected shadow: it follows its target, takes its first child camera once
// (disabled, HDR and MSAA off) and renders it each frame, with the diffuse shader as the
// replacement when the asset manager has one; without a camera it only follows. The scene
// manager points it at the local player's mount model, else its model.

#include <gtest/gtest.h>

#include <memory>

#include "actors/OVActorMain.h"
#include "engine/assets/Shader.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVSceneManager.h"
#include "scene/ShadowProjector.h"

namespace {

// The holder has two cameras below it: one inside the rig and one on a later direct child. The
// search goes down into the first branch before it moves on, so the deeper camera is the one
// expected.
class ShadowProjectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder = engine::GameObject::Create("ShadowProjector");
        projector = holder->AddComponent<ShadowProjector>();
        engine::GameObject* rig = engine::GameObject::Create("rig", holder);
        camera = engine::GameObject::Create("cam", rig)->AddComponent<engine::Camera>();
        engine::GameObject::Create("second", holder)->AddComponent<engine::Camera>();
        target = engine::GameObject::Create("model");
        target->GetTransform()->SetPosition({3, 0, 4});
    }
    void TearDown() override {
        // These singletons outlive the test, so pointers to its objects and its shader must not
        // stay in them.
        OVAssetsManager::Instance().ShaderDiffuse.reset();
        OVActorMain::Instance().ActorObject = nullptr;
        OVActorMain::Instance().ActorMountObject = nullptr;
        OVSceneManager::Instance().ShadowPro = nullptr;
    }
    void Frame() { engine::Engine::Instance().Step(0.1f); }

    engine::GameObject* holder = nullptr;
    ShadowProjector* projector = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* target = nullptr;
};

TEST_F(ShadowProjectorTest, FollowsItsTargetAndRendersItsChildCameraEachFrame) {
    // Without a target the script returns before it looks for a camera, so the camera keeps its
    // enabled state.
    Frame();
    EXPECT_FALSE(projector->TargetCamera);  // no target: nothing at all
    EXPECT_TRUE(camera->IsEnabled());
    projector->Target = target->GetTransform();
    Frame();
    EXPECT_EQ(holder->GetTransform()->position(), (engine::Vector3{3, 0, 4}));
    ASSERT_EQ(projector->TargetCamera.Get(), camera);
    EXPECT_FALSE(camera->IsEnabled());
    EXPECT_FALSE(camera->allowHDR);
    EXPECT_FALSE(camera->allowMSAA);
    // The camera is disabled, so the engine does not draw it by itself. The single render counted
    // here is the one that the script asks for.
    EXPECT_EQ(camera->renderCount(), 1);
    EXPECT_EQ(camera->replacementRenderCount(), 0);
    auto diffuse = std::make_shared<engine::Shader>("Diffuse");
    OVAssetsManager::Instance().ShaderDiffuse = diffuse;
    target->GetTransform()->SetPosition({5, 1, 5});
    Frame();
    EXPECT_EQ(holder->GetTransform()->position(), (engine::Vector3{5, 1, 5}));
    EXPECT_EQ(camera->renderCount(), 2);
    // A replacement render also counts as a render: the total goes from 1 to 2, and only the
    // second one used the shader.
    EXPECT_EQ(camera->replacementRenderCount(), 1);
    EXPECT_EQ(camera->lastReplacementShader(), diffuse);
}

TEST_F(ShadowProjectorTest, WithoutACameraItOnlyFollows) {
    engine::Object::DestroyImmediate(camera->GetGameObject()->GetTransform()->parent()->GetGameObject());
    // The rig was removed at once by the line above, so child 0 is now the second camera's object.
    // The order of the two lines matters.
    engine::Object::DestroyImmediate(holder->GetTransform()->GetChild(0)->GetGameObject());
    projector->Target = target->GetTransform();
    Frame();
    // A second frame shows that finding no camera is harmless when the search is repeated too.
    Frame();
    EXPECT_FALSE(projector->TargetCamera);
    EXPECT_EQ(holder->GetTransform()->position(), (engine::Vector3{3, 0, 4}));
}

TEST_F(ShadowProjectorTest, TheSceneManagerAimsItAtTheMountElseTheModel) {
    OVSceneManager& scenes = OVSceneManager::Instance();
    scenes.ShadowPro = holder;
    // The manager is updated directly and no engine frame runs, so only the choice of target is
    // tested.
    scenes.Update();
    EXPECT_FALSE(projector->Target);  // no model yet
    OVActorMain::Instance().ActorObject = target;
    scenes.Update();
    EXPECT_EQ(projector->Target.Get(), target->GetTransform());
    engine::GameObject* mount = engine::GameObject::Create("mount");
    OVActorMain::Instance().ActorMountObject = mount;
    // The model is still set here, so the mount must win over it and not merely fill a gap.
    scenes.Update();
    EXPECT_EQ(projector->Target.Get(), mount->GetTransform());
    // The load flag freezes it.
    scenes.SetSceneLoadFlag();
    // With the mount gone an ordinary update would fall back to the model, so the unchanged target
    // shows that the update was held.
    OVActorMain::Instance().ActorMountObject = nullptr;
    scenes.Update();
    EXPECT_EQ(projector->Target.Get(), mount->GetTransform());
}

}  // namespace
