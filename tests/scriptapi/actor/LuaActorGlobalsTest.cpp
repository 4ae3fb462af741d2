// The actor globals from Lua that act on the local player, the registries and the world: path
// walks and their queries on a nav mesh, the registry removal that leaves light actors, carriers
// by design id, the stop rows, the run effect, and the view and UI positions of ground points
// through the first scene's cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActorLight.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "camera/OVCameraManager.h"
#include "engine/animation/Animation.h"
#include "engine/core/Screen.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "tests/actors/main/LocalPlayerFixture.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/FirstScene.h"
#include "tests/support/ScriptTree.h"
#include "ui/OVUIManager.h"
#include "tests/voxel/CarrierSupport.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDataObject.h"
#include "voxel/OVVoxelMono.h"

namespace {

using engine::Vector3;
using ovtest::ScriptTree;
using S = OVStateBase;

// An L of three rectangles: from (1, 1) to (9, 9) the path turns at the inner corner (2, 8).
const std::vector<ovtest::NavRect> kL = {{0, 2, 0, 8}, {0, 2, 8, 10}, {2, 10, 8, 10}};

class ActorGlobals : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        Floor();
        InstallFloor();
        InstallMesh(kL);
        ScriptTree::Run(ScriptTree::PackFunction);
    }
    void TearDown() override {
        OVVoxelCarrier::ClearLists();
        LocalPlayerFixture::TearDown();
    }
    // Runs the chunk under pcall; a Lua error fails the test.
    static void Lua(const std::string& source) { ScriptTree::RunChecked(source); }
    static std::string Eval(const std::string& expression) { return ScriptTree::Eval(expression); }
    // One frame as the main loop runs it for the player: the engine steps (the agent walks),
    // then the actor's update.
    static void Frame(OVActorMain& p, float dt = 0.1f) {
        engine::Engine::Instance().Step(dt);
        p.Update();
    }
    // A carrier of the design id whose object stands at the point.
    const ovtest::TestCarrier& Carrier(const Vector3& at, std::int32_t designID) {
        carriers.push_back(
            ovtest::MakeCarrier("carrier" + std::to_string(carriers.size()), at, designID, 4, 4, false));
        return carriers.back();
    }
    std::vector<ovtest::TestCarrier> carriers;
};

TEST_F(ActorGlobals, APathWalkOfTheLocalPlayerAndItsQueries) {
    OVActorMain& p = Player({1, 0, 1});
    p.UpdatePosAndFace(true);  // the model where the player stands: the agent starts there
    EXPECT_EQ(Eval("pack(CS_ActorMainIsFindingPath())"), "1:false");
    EXPECT_EQ(Eval("pack(CS_ActorMainFindPath(30, 30, true))"), "1:false") << "off the mesh";
    EXPECT_TRUE(p.ActorEvents()->Events().empty());

    // Straight up the L's left leg. The turn flag is a boolean argument: 0 is true.
    EXPECT_EQ(Eval("pack(CS_ActorMainFindPath(1, 9, 0))"), "1:true");
    EXPECT_TRUE(p.TurnFaceWhenStartNav());
    const OVEventMove* m = OneMove(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MoveType, EMoveType::PathFind);
    EXPECT_NEAR(m->TargetPos.x, 1, 1e-4f);
    EXPECT_NEAR(m->TargetPos.z, 9, 1e-4f);

    // Walking: the agent carries the player along. Once the engine stepped the agent and before
    // the player follows it, the next point is half a unit beyond the agent, x then z.
    Frame(p);
    EXPECT_EQ(Eval("pack(CS_ActorMainIsFindingPath())"), "1:true");
    engine::Engine::Instance().Step(0.1f);
    const float agentZ = p.navMeshAgent()->nextPosition().z;
    ASSERT_GT(agentZ, p.Pos().z);
    Lua("nx, nz = CS_GetRoleNextPathPoint()");
    EXPECT_NEAR(std::stod(Eval("nx")), 1, 1e-4);
    EXPECT_NEAR(std::stod(Eval("nz")), agentZ + 0.5f, 1e-4);
    p.Update();

    for (int i = 0; i < 200 && Eval("pack(CS_ActorMainIsFindingPath())") == "1:true"; ++i) Frame(p);
    EXPECT_EQ(Eval("pack(CS_ActorMainIsFindingPath())"), "1:false");
    EXPECT_NEAR(p.Pos().x, 1, 1e-3f);
    EXPECT_NEAR(p.Pos().z, 9, 1e-3f);
}

TEST_F(ActorGlobals, WalkableAnswersTheNavMeshRayOfTheLocalPlayer) {
    Player({1, 0, 1});
    // The ray's own answer: true when it stops at an edge before the point.
    EXPECT_EQ(Eval("pack(CS_IsWalkableNavMeshPos(1, 7))"), "1:false");
    EXPECT_EQ(Eval("pack(CS_IsWalkableNavMeshPos(9, 1))"), "1:true");
}

TEST_F(ActorGlobals, RemoveActorOnlyLeavesTheLightActorOfTheId) {
    OVActorLightManager& lights = OVActorLightManager::Instance();
    ASSERT_NE(lights.AddActor(40, 3), nullptr);
    ASSERT_NE(lights.AddActor(41, 3), nullptr);
    Lua("CS_AddActor(40, 2, 0) CS_AddActor(41, 2, 0)");
    Lua("CS_RemoveActorOnly(40) CS_RemoveActor(41)");
    EXPECT_EQ(OVActorManager::Instance().FindActor(40), nullptr);
    EXPECT_NE(lights.FindActor(40), nullptr) << "only the full registry lets go";
    EXPECT_EQ(OVActorManager::Instance().FindActor(41), nullptr);
    EXPECT_EQ(lights.FindActor(41), nullptr);
}

TEST_F(ActorGlobals, SetActorOnCarrierPutsBothActorsOfTheIdOnTheLastCarrierOfTheDesign) {
    // A floor 1.5 high: the full actor below it is raised, the light actor above it keeps its height.
    floor = std::make_shared<ovtest::FakeFloor>(40, 40, 1.5f, 1);
    InstallFloor();
    OVActor* full = Other(50, EActorType::Monster, {1, 0, 1});
    OVActorLight* light = OVActorLightManager::Instance().AddActor(50, 3);
    ASSERT_NE(light, nullptr);
    light->SetPos({1, 4, 1});
    Carrier({4, 0, 4}, 7);
    Carrier({6, 0, 6}, 7);
    Carrier({8, 0, 8}, 8);

    Lua("CS_SetActorOnCarrier(50, 9)");  // no carrier of that design
    EXPECT_EQ(full->Pos(), (Vector3{1, 0, 1}));
    EXPECT_EQ(light->Pos(), (Vector3{1, 4, 1}));

    Lua("CS_SetActorOnCarrier(50, 7)");
    EXPECT_EQ(full->Pos(), (Vector3{6, 1.5f, 6}));
    EXPECT_EQ(light->Pos(), (Vector3{6, 4, 6}));

    // A carrier whose object is gone is passed over.
    engine::Object::DestroyImmediate(carriers[2].go);
    Lua("CS_SetActorOnCarrier(50, 8)");
    EXPECT_EQ(full->Pos(), (Vector3{6, 1.5f, 6}));
    OVActorLightManager::Instance().RemoveActor(50);
}

TEST_F(ActorGlobals, StopAllActionStopsTheWalkAndTheClipsOfAnExistingLocalPlayer) {
    OVActorMain& p = Player({1, 0, 1});
    auto* anim = p.ActorObject->AddComponent<engine::Animation>();
    auto clip = std::make_shared<engine::AnimationClip>("wave");
    clip->length = 1;
    clip->wrapMode = engine::WrapMode::Loop;
    anim->AddClip(clip, "wave");
    p.ActorAnimation->SetAnimation(&p);
    ASSERT_TRUE(anim->Play("wave"));
    Lua("CS_ActorMainFindPath(9, 9, false)");
    Frame(p);
    ASSERT_TRUE(p.IsMoving());

    Lua("CS_ActorMainStopAllAction()");
    EXPECT_FALSE(p.IsMoving());
    EXPECT_FALSE(anim->IsPlaying("wave"));

    // Once the scripts removed the local player there is no player to stop.
    Lua("CS_RemoveActor(1)");
    OVActorMain::Instance().FollowActor(77, 3);
    Lua("CS_ActorMainStopAllAction()");
    EXPECT_EQ(OVActorMain::Instance().FollowActorId(), 77u);
    OVActorMain::Instance().ClearFollowActor();
}

TEST_F(ActorGlobals, TheRunEffectOfTheLocalPlayer) {
    OVActorMain& p = Player();
    Lua("CS_SetActorMainRunEffectID(7.9)");
    EXPECT_EQ(p.RunEffectID, 7);
    Lua("CS_SetActorMainRunEffectID(-2)");
    EXPECT_EQ(p.RunEffectID, -2);
}

// ---- positions through the first scene's cameras ------------------------------------------

// The first scene's rig on a 1920 x 1080 screen, a floor 2 high, and the Lua host.
class ActorGlobalsView : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        floor = ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(40, 40, 2.0f, 1));
        StartScripts({}, ScriptTree::PackFunction);
        OVCameraManager::Instance().Init();
        ASSERT_NE(OVCameraManager::Instance().attachTransform(), nullptr);
        camera = OVCameraManager::Instance().mainCamera();
        ASSERT_NE(camera, nullptr);
        // The attach point 3 high at (5, 0); the camera 10 behind it at its height, looking along +z.
        OVCameraManager::Instance().attachTransform()->SetPosition({5, 3, 0});
        camera->GetTransform()->SetPosition({5, 3, -10});
        camera->GetTransform()->SetRotation(engine::Quaternion::identity());
    }
    void TearDown() override {
        ovtest::FakeFloor::Remove();
        FirstSceneTest::TearDown();
    }
    std::shared_ptr<ovtest::FakeFloor> floor;
    engine::Camera* camera = nullptr;
};

TEST_F(ActorGlobalsView, ViewPositionsOfAGroundPointAtTheAttachHeightAndOfTheAttachPoint) {
    struct Case {
        float x, z;
        const char* expected;
    } cases[] = {
        {5, 5, "4:0.5,0.5,0.5,0.5"},      // straight ahead at the attach height: the centre
        {5, -20, "4:-0.5,-0.5,0.5,0.5"},  // behind the camera: mirrored
        {8, -10, "4:0,0,0.5,0.5"},        // in the camera plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval("pack(CS_GetViewPosByWorldPos(" + std::to_string(c.x) + ", " + std::to_string(c.z) + "))"),
                  c.expected)
            << c.x << ", " << c.z;
    // Off the centre line: to the right, still at the attach point's height (the centre row).
    Run("vx, vy = CS_GetViewPosByWorldPos(6, 0)");
    EXPECT_GT(std::stod(Eval("vx")), 0.5);
    EXPECT_EQ(Eval("vy"), "0.5");
}

TEST_F(ActorGlobalsView, UIPositionOfAMapPointOnTheTerrainOrZeroOffScreen) {
    // (5, 2, 0) on the terrain seen from (5, 3, -10): the centre column,
    // one unit below the view axis at 10 units, so 540 x (1 - 1 / (10 tan(fov / 2))) pixels up.
    const float halfFov = camera->fieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float screenY = 540.0f * (1.0f - 1.0f / (10.0f * std::tan(halfFov)));
    const engine::Vector2 expected = OVUIManager::Instance().GetUIPosByScreenPos(960, screenY);
    Run("ux, uy = CS_GetUIPosByMapPos(5, 0)");
    EXPECT_NEAR(std::stod(Eval("ux")), expected.x, 1e-3);
    EXPECT_NEAR(std::stod(Eval("uy")), expected.y, 1e-3);
    EXPECT_EQ(Eval("pack(CS_GetUIPosByMapPos(5, -20))"), "2:0,0") << "behind the camera";
}

}  // namespace
