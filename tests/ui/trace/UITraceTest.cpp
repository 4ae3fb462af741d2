// UI that follows actors, drops and world points: the conversions, the start and stop
// operations, the shield, the after-frame update with its thinning and its drop layout, and the
// node's anchoring methods. The first scene's main camera stands at the origin looking along +Z
// on a 1920 x 1080 screen; labels are plain nodes on the Windows canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "core/OVInternalConfig.h"
#include "effects/OVDropManager.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/FirstScene.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"

namespace {

// Ties labels to actors, drops and fixed world points, steps frames by calling UpdateTrace by
// hand, and checks where the labels end up, whether they show and which records remain. The shared
// UI manager keeps actor followers in m_dicTraceActor as one list per actor id, drop labels in
// m_listTraceDrop and fixed points in m_listTracePos, and the tests read these directly. Moving an
// actor changes nothing on screen until the next update, so the order of move, update and check
// matters. Exact values such as a first drop id of 1 or a divisor counting up from 0 need managers
// that start fresh in each test.
OVUIManager& UI() { return OVUIManager::Instance(); }
OVCameraManager& Cam() { return OVCameraManager::Instance(); }

// Fixture for the trace tests. Its helpers go through the singletons, so a test must not keep
// nodes or actors beyond its own run.
class UITraceTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the camera checked below belongs to the scene
        // it prepares.
        FirstSceneTest::SetUp();
        engine::Screen::SetResolution(1920, 1080, false);
        // The drop layout tests count on these two values: three candidate spots per drop, at 0,
        // 0.5 and 1.0 world units from where it lies.
        OVInternalConfig::Instance().DropItemStepCount = 3;
        OVInternalConfig::Instance().DropItemStepLength = 0.5f;
        // A fatal failure in SetUp makes googletest skip the test body, so the helpers can use the
        // main camera without checking it.
        ASSERT_NE(Cam().mainCamera(), nullptr);
    }
    void TearDown() override {
        // Runs after every test, including those that installed no floor, so Remove has to cope
        // with nothing being there.
        ovtest::FakeFloor::Remove();
        FirstSceneTest::TearDown();
    }
    // A walkable floor at height 0 from the origin, 20 x 20 units: drops lie on the terrain.
    static void Ground() { ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(40, 40, 0.0f, 1)); }

    // A plain node (no canvas group: showing is activating) on the Windows canvas.
    OVUIObject* Label(const std::string& name, float w = 100, float h = 40) {
        engine::GameObject* go = engine::GameObject::Create(name);
        engine::GameObject* canvas = UI().GetCanvas(static_cast<int>(OVUIManager::CanvasType::Windows));
        go->GetTransform()->SetParent(canvas->GetTransform(), false);
        // The size decides the drop layout: two labels of the default 100 x 40 on the same height
        // collide while their centres are less than 100 units apart.
        engine::RectTransform::Of(go)->SetSizeDelta({w, h});
        return OVUIObject::GetOVUIObject(go->GetTransform());
    }
    // Positions are in UI units measured from the screen's centre, so (0, 0) is what a world point
    // straight ahead of the camera gives and x beyond 960 is off the right edge.
    static engine::Vector2 At(OVUIObject* node) { return node->rectTrans()->anchoredPosition(); }
    // The world point the main camera shows at that screen pixel, `depth` in front.
    static engine::Vector3 WorldAtScreen(float x, float y, float depth) {
        return OVCameraManager::Instance().mainCamera()->ScreenToWorldPoint({x, y, depth});
    }
    // The camera counts as moving for the next two frames.
    static void MoveCamera() { Cam().SetMainCameraEnabled(true); }
    // The id is what nodes are tied to. The actor's position is its base; with the default height
    // the name position lies 1 unit above it, which is why tests use y = -1 to reach the screen's
    // centre.
    static OVActor* Monster(std::uint32_t id, const engine::Vector3& pos) {
        OVActor* a = OVActorManager::Instance().AddActor(id, EActorType::Monster, OVActor::EActorState::Normal);
        a->SetPos(pos);
        return a;
    }
};

// Compares each axis on its own. A failure is reported at the lines in here and not at the caller,
// so look at the test's name to find the check that failed.
void ExpectNear(const engine::Vector2& a, const engine::Vector2& b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// ---------------------------------------------------------------- conversions

TEST_F(UITraceTest, ExtendedScreenIsInclusiveAndInFrontOnly) {
    // The accepted area reaches a quarter of the width past each side and half the height past top
    // and bottom: x from -480 to 2400 and y from -540 to 1620. The edges themselves count as
    // inside, and so does a depth of exactly 0.
    const float W = 1920, H = 1080;
    struct Case {
        engine::Vector3 p;
        bool in;
    } cases[] = {
        {{-0.25f * W, -0.5f * H, 0}, true}, {{1.25f * W, 1.5f * H, 0}, true},
        {{-0.25f * W - 1, 0, 1}, false},    {{1.25f * W + 1, 0, 1}, false},
        {{0, -0.5f * H - 1, 1}, false},     {{0, 1.5f * H + 1, 1}, false},
        {{960, 540, -0.001f}, false},       {{960, 540, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVUIManager::IsInUIScreen(c.p), c.in) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST_F(UITraceTest, RectanglesIntersectOnlyWhenTheyOverlapStrictly) {
    // a and b are the centres of two 100 x 40 rectangles. They hit only if twice the distance is
    // below the summed sizes on both axes: (50, 50) passes on x, as 100 < 200, but fails on y, as
    // 100 is not below 80.
    struct Case {
        engine::Vector2 a, b;
        bool hit;
    } cases[] = {
        {{0, 0}, {99, 0}, true},    // 2 * 99 < 100 + 100
        {{0, 0}, {100, 0}, false},  // touching edges
        {{0, 0}, {0, 39}, true},   {{0, 0}, {0, 40}, false}, {{0, 0}, {50, 50}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVUIManager::IsIntersect(c.a, {100, 40}, c.b, {100, 40}), c.hit) << c.b.x << "," << c.b.y;
}

TEST_F(UITraceTest, WorldPointInsideTheExtendedScreenIsPlacedBeyondOrBehindIsNot) {
    OVUIObject* node = Label("point");
    // Pixel 1.2 * 1920 = 2304 lies within the limit of 2400, so the label is placed although it
    // can't be seen. The position is checked without an update, since setting a world point places
    // the node at once.
    node->SetTraceWorldPos(WorldAtScreen(1.2f * 1920, 540, 10));
    EXPECT_TRUE(node->IsTracing);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_GT(At(node).x, 960);  // right of the visible screen
    // Starts at (1, 1) so that the zeros below prove the failed conversion cleared the output
    // instead of leaving it alone. Pixel 1.3 * 1920 = 2496 is past the limit of 2400.
    engine::Vector2 pos{1, 1};
    EXPECT_FALSE(UI().GetUIPosByWorldPos(WorldAtScreen(1.3f * 1920, 540, 10), pos));
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);

    OVUIObject* beyond = Label("beyond");
    beyond->SetTraceWorldPos(WorldAtScreen(1.3f * 1920, 540, 10));
    EXPECT_FALSE(beyond->IsVisible());
    OVUIObject* behind = Label("behind");
    behind->SetTraceWorldPos({0, 0, -10});
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_FALSE(UI().SetUIPosByWorldPos(nullptr, {0, 0, 10}));
}

// ---------------------------------------------------------------- actors

TEST_F(UITraceTest, NodeOfAnActorThatLeavesIsHiddenAndItsEntryGoes) {
    Monster(7, {0, -1, 10});  // name position (0, 0, 10): the screen's centre
    OVUIObject* node = Label("plate");
    // Type 1 follows the actor from frame to frame and records its id on the node. Types 2 to 4,
    // tested further down, only take a fixed point from it.
    node->SetTraceActor(7, 1, 0);
    EXPECT_TRUE(node->IsTracing);
    EXPECT_EQ(node->TracingActorID, 7u);
    EXPECT_TRUE(node->IsVisible());
    // The offset is added to the projected position. The actor's name projects to (0, 0), so the
    // label ends at exactly (5, 6) after the update.
    node->SetTraceOffset(5, 6);
    UI().UpdateTrace();
    ExpectNear(At(node), {5, 6});
    EXPECT_TRUE(node->IsVisible());

    // The node isn't told about the removal. The next update finds no actor with this id, hides
    // the node, ends its tracing and erases the whole entry.
    OVActorManager::Instance().RemoveActor(7);
    UI().UpdateTrace();
    EXPECT_FALSE(node->IsVisible());
    EXPECT_FALSE(node->IsTracing);
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 0u);
}

TEST_F(UITraceTest, ActorBehindTheCameraHidesItsNodes) {
    OVActor* a = Monster(8, {0, -1, 10});
    OVUIObject* node = Label("plate");
    node->SetTraceActor(8, 1, 0);
    // Being behind the camera is a passing state, unlike a removed actor: the node is hidden but
    // stays in the list, so it shows again by itself once the actor is back in front.
    a->SetPos({0, -1, -10});
    UI().UpdateTrace();
    EXPECT_FALSE(node->IsVisible());
    EXPECT_EQ(UI().m_dicTraceActor.count(8), 1u);  // still followed
    a->SetPos({0, -1, 10});
    UI().UpdateTrace();
    EXPECT_TRUE(node->IsVisible());
}

TEST_F(UITraceTest, ShieldHidesAndDropsTheEntryUnshieldingDoesNotRestoreIt) {
    Monster(7, {0, -1, 10});
    OVUIObject* a = Label("a");
    OVUIObject* b = Label("b");
    a->SetTraceActor(7, 1, 0);
    b->SetTraceActor(7, 1, 0);
    // Shielding hides the nodes and clears their tracing flag at once, while the dictionary entry
    // goes only in the next update. That gap decides whether lifting the shield can bring the
    // nodes back.
    UI().SetTraceActorShield(7, true);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsTracing);
    UI().UpdateTrace();
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 0u);
    EXPECT_TRUE(UI().m_dicTraceActorShield.at(7));

    UI().SetTraceActorShield(7, false);
    UI().UpdateTrace();
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 0u);
    // Lifting the shield stores false and keeps the key, so at() finds it. The nodes were
    // forgotten with the entry and need a new SetTraceActor call to follow again.
    EXPECT_FALSE(UI().m_dicTraceActorShield.at(7));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->IsTracing);
}

TEST_F(UITraceTest, UnshieldingALiveEntryShowsItsNodesAgain) {
    Monster(7, {0, -1, 10});
    OVUIObject* a = Label("a");
    a->SetTraceActor(7, 1, 0);
    UI().SetTraceActorShield(7, true);
    UI().SetTraceActorShield(7, false);  // before any update: the entry is still there
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(a->IsTracing);
    UI().UpdateTrace();
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 1u);
}

// The index starts at 0, grows by 2 per update and wraps by subtracting 5 once it exceeds 5: 4 + 2
// = 6 becomes 1, and 5 + 2 = 7 becomes 2. It therefore stays within 1 to 5 and is never 0 when
// used as a divisor.
TEST_F(UITraceTest, ThinningDivisorRunsTwoFourOneThreeFive) {
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        UI().UpdateTrace();
        seen.push_back(UI().hidenUpdateIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 1, 3, 5, 2}));
}

TEST_F(UITraceTest, HiddenActorsUIMovesForOneInEveryDivisorWhileTheCameraStandsStill) {
    // Ten shielded actors; each frame they all move, and only every divisor-th one's plate follows.
    std::vector<OVActor*> actors;
    std::vector<OVUIObject*> plates;
    for (std::uint32_t id = 1; id <= 10; ++id) {
        actors.push_back(Monster(id, {0, -1, 10}));
        // This flag on the actor only thins out the updates of its plate. It is separate from
        // SetTraceActorShield, which hides the nodes and ends their tracing.
        actors.back()->IsShield = true;
        plates.push_back(Label("p" + std::to_string(id)));
        plates.back()->SetTraceActor(id, 1, 0);
    }
    // Thinning applies only with a camera at rest. A camera still counted as moving would update
    // all ten plates and spoil the first expected counts.
    ASSERT_TRUE(Cam().IsCameraStopped());
    const int expected[] = {5, 2, 10, 3, 2};  // 10 / 2, 10 / 4, 10 / 1, 10 / 3, 10 / 5
    float x = 0;
    for (int frame = 0; frame < 5; ++frame) {
        // Every frame uses a new x, so a plate that is updated must change its position and one
        // that is skipped must keep its old value.
        x += 0.5f;
        for (OVActor* a : actors) a->SetPos({x, -1, 10});
        std::vector<float> before;
        for (OVUIObject* p : plates) before.push_back(At(p).x);
        UI().UpdateTrace();
        int moved = 0;
        // The comparison adds 1 for each plate that moved. The test fixes how many plates follow
        // per frame, not which ones.
        for (std::size_t i = 0; i < plates.size(); ++i) moved += At(plates[i]).x != before[i];
        EXPECT_EQ(moved, expected[frame]) << "frame " << frame;
    }
    // While the camera moves every plate follows.
    MoveCamera();
    for (OVActor* a : actors) a->SetPos({x + 1, -1, 10});
    UI().UpdateTrace();
    // Skipped plates would still stand where earlier frames left them. Equal x values show that
    // all plates caught up in this single update.
    for (OVUIObject* p : plates) EXPECT_NEAR(At(p).x, At(plates[0]).x, 1e-4);
}

TEST_F(UITraceTest, LightActorsThenPubActorsOnlyInThePub) {
    OVActorLight* light = OVActorLightManager::Instance().AddActor(20);
    // Places the base so far below that the anchor point lands at height 0, which projects to the
    // screen's centre.
    light->SetPos({0, -OVActorLight::AnchorHeight, 10});
    OVUIObject* lp = Label("light");
    lp->SetTraceActor(20, 1, 0);
    UI().UpdateTrace();
    EXPECT_TRUE(lp->IsVisible());
    ExpectNear(At(lp), {0, 0});

    OVActorBase* pubActor = OVPub::Instance().AddActor(30);
    pubActor->SetPos({0, -1, 10});  // no model: the head is the name position (0, 0, 10)
    OVUIObject* pp = Label("pub");
    pp->SetTraceActor(30, 1, 0);
    EXPECT_FALSE(pp->IsVisible());  // outside the pub nobody has id 30
    // Pub actors are looked up only while this is set. The node was tied to id 30 before that and
    // appears with the next update, so its entry must have lasted without any actor behind it.
    OVPub::Instance().InPub = true;
    UI().UpdateTrace();
    EXPECT_TRUE(pp->IsVisible());
    // In the pub the label sits 0.5 units above the head position. At depth 10 that is clearly
    // above the centre, and the check on y below rules out a label left at (0, 0).
    ExpectNear(At(pp), UI().GetUIPosByWorldPos({0, 0.5f, 10}));
    EXPECT_GT(At(pp).y, 1);
}

TEST_F(UITraceTest, NothingMovesWithoutAnEnabledMainCamera) {
    OVActor* a = Monster(7, {0, -1, 10});
    OVUIObject* node = Label("plate");
    node->SetTraceActor(7, 1, 0);
    // With the camera off, the update must return before doing anything. The actor is moved and
    // then removed to show that neither change is noticed: the entry stays, the node stays visible
    // and the divisor isn't advanced.
    Cam().SetMainCameraEnabled(false);
    a->SetPos({2, -1, 10});
    OVActorManager::Instance().RemoveActor(7);
    UI().UpdateTrace();
    EXPECT_EQ(UI().hidenUpdateIndex, 0);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 1u);
}

TEST_F(UITraceTest, FixedPointsMoveOnlyWhileTheCameraMoves) {
    OVUIObject* node = Label("point");
    node->SetTraceWorldPos({0, 0, 10});
    ExpectNear(At(node), {0, 0});
    // Changing the transform alone doesn't make the camera count as moving, so the point keeps its
    // old place until MoveCamera. After that the camera 1 unit to the right shifts the point to
    // the left.
    Cam().mainCamera()->GetTransform()->SetPosition({1, 0, 0});
    ASSERT_TRUE(Cam().IsCameraStopped());
    UI().UpdateTrace();
    ExpectNear(At(node), {0, 0});  // stood still: not moved
    MoveCamera();
    UI().UpdateTrace();
    EXPECT_LT(At(node).x, -1);
}

TEST_F(UITraceTest, GoneNodesLeaveEveryTraceList) {
    Monster(7, {0, -1, 10});
    const std::int32_t drop =
        OVDropManager::Instance().AddDrop(0, 0, "", 1, 0, 0, 10, 0, 10, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    OVUIObject* plate = Label("plate");
    OVUIObject* point = Label("point");
    OVUIObject* label = Label("label");
    plate->SetTraceActor(7, 1, 0);
    point->SetTraceWorldPos({0, 0, 10});
    label->SetTraceDropItem(drop);
    ASSERT_EQ(UI().m_listTracePos.size(), 1u);
    ASSERT_EQ(UI().m_listTraceDrop.size(), 1u);
    // Destruction takes effect at once, so the lists can be checked straight away. A record left
    // behind would point to a destroyed node in the next update.
    engine::Object::DestroyImmediate(plate->GetGameObject());
    engine::Object::DestroyImmediate(point->GetGameObject());
    engine::Object::DestroyImmediate(label->GetGameObject());
    // Only the node is taken out. The actor's key remains with an empty list, so at() is valid
    // here.
    EXPECT_TRUE(UI().m_dicTraceActor.at(7).empty());
    EXPECT_TRUE(UI().m_listTracePos.empty());
    EXPECT_TRUE(UI().m_listTraceDrop.empty());
    // Fixed points are visited only while the camera moves, so without this call the update would
    // pass over that list and prove less.
    MoveCamera();
    UI().UpdateTrace();  // nothing left to touch
}

// ---------------------------------------------------------------- drops

TEST_F(UITraceTest, DropsAtOneSpotTakeTheFirstFreeStepAndOneWithoutASpotIsDeactivated) {
    Ground();
    // The player stood 5 units to the left, so the steps run along +x: 0.5 world units at depth
    // 5 are about 94 UI units, less than a 100-wide label, so step 1 still overlaps step 0.
    OVActor* player = OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
    player->SetPos({-5, 0, 5});
    OVDropManager& drops = OVDropManager::Instance();
    auto add = [&drops](float z) {
        return drops.AddDrop(0, 0, "", 1, 0, 0, z, 0, z, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    };
    // The labels are tied in the order farthest to nearest, so the expected result can come only
    // from sorting by distance and not from the order of the calls. The depths differ by just
    // 0.001, enough to rank the drops while their labels still collide.
    const std::int32_t far1 = add(5.002f), far2 = add(5.001f), nearest = add(5.0f);
    OVUIObject* l1 = Label("far1");
    OVUIObject* l2 = Label("far2");
    OVUIObject* l3 = Label("nearest");
    l1->SetTraceDropItem(far1);
    l2->SetTraceDropItem(far2);
    l3->SetTraceDropItem(nearest);
    UI().UpdateTrace();

    // Expected spots, computed for depth 5. The second drop lies at 5.001 and lands a few
    // hundredths of a unit off, which is why the checks below allow 0.5 instead of the default
    // 0.01.
    const engine::Vector2 step0 = UI().GetUIPosByWorldPos({0, 0, 5});
    const engine::Vector2 step2 = UI().GetUIPosByWorldPos({1.0f, 0, 5});
    // Guards the set-up: step 1 is about 94 units away and 2 * 94 = 188 is below 200, so it
    // collides with step 0. Step 2 at about 187 gives 374 and is free. The last drop then finds
    // all three steps taken.
    ASSERT_LT(2 * (UI().GetUIPosByWorldPos({0.5f, 0, 5}).x - step0.x), 200);  // step 1 overlaps step 0
    ExpectNear(At(l3), step0, 0.5f);                                          // the nearest at step 0
    ExpectNear(At(l2), step2, 0.5f);                                          // the next at the first free step
    EXPECT_FALSE(l1->IsActive());                                             // no free step left
    EXPECT_TRUE(l2->IsActive());
    // Even the drop whose label found no room counts as laid out, so it isn't tried again in each
    // frame.
    for (std::int32_t id : {far1, far2, nearest}) EXPECT_TRUE(drops.GetDrop(id)->CanFixUIPos());

    // Later frames put each label back at its cached spot without a new layout.
    l2->rectTrans()->SetAnchoredPosition({0, 0});
    // The label was pushed to the centre by hand, so its return to step 2 shows that the update
    // writes the cached position again.
    UI().UpdateTrace();
    ExpectNear(At(l2), step2, 0.5f);
    EXPECT_FALSE(l1->IsActive());
}

TEST_F(UITraceTest, LabelsOfGoneDropsSortLastAndNeverBreakTheOrder) {
    Ground();
    OVDropManager& drops = OVDropManager::Instance();
    auto add = [&drops](float x) {
        return drops.AddDrop(0, 0, "", 1, 0, 0, 0, x, 10, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    };
    std::vector<OVUIObject*> labels;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 8; ++i) {
        // Drops are added from x = 8 down to x = 1, so the nearest comes last and the sorted list
        // must be the exact reverse of the ids.
        ids.push_back(add(static_cast<float>(8 - i)));
        labels.push_back(Label("l" + std::to_string(i), 10, 10));
        labels.back()->SetTraceDropItem(ids.back());
    }
    // Ids that never were, among live ones: the sort must stay a strict weak ordering.
    for (int i = 0; i < 4; ++i) {
        labels.push_back(Label("ghost" + std::to_string(i), 10, 10));
        // An unknown id deactivates the label but still adds a record, which gives 8 + 4 = 12
        // entries. The sort must rank these without a drop to measure, behind the live ones.
        labels.back()->SetTraceDropItem(1000 + i);
        EXPECT_FALSE(labels.back()->IsActive());
    }
    UI().UpdateTrace();
    ASSERT_EQ(UI().m_listTraceDrop.size(), 12u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(UI().m_listTraceDrop[i].DropID, ids[7 - i]) << i;  // nearest first
    // The order among the unknown ids isn't fixed, so only their place at the end is checked.
    for (int i = 8; i < 12; ++i) EXPECT_GE(UI().m_listTraceDrop[i].DropID, 1000) << i;
}

TEST_F(UITraceTest, ADropThatHasTheSameSpotAsThePlayerKeepsAZeroDirection) {
    Ground();
    OVActor* player = OVActorManager::Instance().AddActor(1, EActorType::Main, OVActor::EActorState::Normal);
    // The steps run along the direction from player to drop, which has length 0 here. Dividing by
    // that length would give NaN, which would then stay in the cached position.
    player->SetPos({0, 0, 10});
    const std::int32_t id =
        OVDropManager::Instance().AddDrop(0, 0, "", 1, 0, 0, 10, 0, 10, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    OVUIObject* label = Label("label");
    label->SetTraceDropItem(id);
    UI().UpdateTrace();
    EXPECT_TRUE(UI().m_listTraceDrop[0].CanGetUIPos);
    ExpectNear(At(label), {0, 0});
    EXPECT_FALSE(std::isnan(UI().m_listTraceDrop[0].CachePos.x));
}

TEST_F(UITraceTest, DropObjectActivatesItsLabelAndReleaseEndsTheTracing) {
    OVDropManager& drops = OVDropManager::Instance();
    const std::int32_t id = drops.AddDrop(0, 0, "", 1, 0, 0, 10, 0, 10, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    EXPECT_EQ(id, 1);
    OVUIObject* label = Label("label");
    label->SetTraceDropItem(id);
    // Switched off by hand so that the activation below can come only from SetDropObject.
    label->SetActive(false);
    drops.SetDropObject(id, engine::GameObject::Create("dropmodel"));
    EXPECT_TRUE(label->IsActive());
    // Removing the drop also cleans up the UI side: the label stops tracing and is hidden, and its
    // record goes without waiting for an update.
    drops.RemoveDrop(id);
    EXPECT_FALSE(label->IsTracing);
    EXPECT_FALSE(label->IsVisible());
    EXPECT_TRUE(UI().m_listTraceDrop.empty());
    EXPECT_EQ(drops.GetDrop(id), nullptr);
    // The id of the removed drop isn't used again: the next one is 2 although the manager was
    // empty. A label holding an old id can't end up on a new drop this way.
    EXPECT_EQ(drops.AddDrop(0, 0, "", 1, 0, 0, 0, 0, 0, 0, 0, "", 0, 1, 0, 0, "", "", "", ""), 2);
    drops.ClearDrop(true);
    EXPECT_EQ(drops.Count(), 0);
}

// ---------------------------------------------------------------- the node's anchoring

TEST_F(UITraceTest, FollowThenTraceOffLeavesTheNodeUnanchored) {
    Monster(7, {0, -1, 10});
    OVUIObject* node = Label("plate");
    node->SetTraceActor(7, 1, 0);
    node->SetTraceOffset(3, 4);
    // Turning tracing off also resets the offset, so a node used again for another target doesn't
    // inherit (3, 4).
    node->SetTraceOff();
    EXPECT_EQ(node->TracingActorID, 0u);
    EXPECT_FALSE(node->IsTracing);
    EXPECT_EQ(node->TraceOffset.x, 0);
    EXPECT_TRUE(UI().m_dicTraceActor.at(7).empty());  // the list stays, empty
}

TEST_F(UITraceTest, FixedActorPointsComeFromFullThenLightActors) {
    OVActor* full = Monster(7, {1, 0, 10});
    // The hit point is the base position plus this height, so actor 7 at (1, 0, 10) gives (1, 2,
    // 10).
    full->Height = 2;
    OVActorLight* light = OVActorLightManager::Instance().AddActor(9);
    light->SetPos({-1, 0, 10});
    struct Case {
        std::uint32_t id;
        int type;
        engine::Vector3 point;
    } cases[] = {
        {7, 2, {1, 2, 10}},       {7, 3, {1, 2, 10}},  // hits at the actor's height
        {7, 4, {1, 2, 10}},                            // no hit points: the hit position
        {9, 2, {-1, 1.125f, 10}}, {9, 3, {-1, 1.125f, 10}},
    };
    for (const Case& c : cases) {
        OVUIObject* node = Label("n");
        node->SetTraceActor(c.id, c.type, 0);
        EXPECT_TRUE(node->IsTracing) << c.id << " " << c.type;
        // These types copy the point once into a fixed record and keep no link to the actor, so
        // the node won't follow it afterwards.
        EXPECT_EQ(node->TracingActorID, 0u);
        ASSERT_FALSE(UI().m_listTracePos.empty());
        const engine::Vector3 p = UI().m_listTracePos.back().WorldPos;
        EXPECT_NEAR(p.x, c.point.x, 1e-5) << c.id << " " << c.type;
        EXPECT_NEAR(p.y, c.point.y, 1e-5) << c.id << " " << c.type;
        EXPECT_NEAR(p.z, c.point.z, 1e-5) << c.id << " " << c.type;
    }
    const std::size_t records = UI().m_listTracePos.size();
    OVUIObject* none = Label("none");
    // No actor has this id, so there is no point to take: the node stays untied and no record is
    // added.
    none->SetTraceActor(12345, 3, 0);
    EXPECT_FALSE(none->IsTracing);
    EXPECT_EQ(UI().m_listTracePos.size(), records);
}

TEST_F(UITraceTest, ADropAnchoringKeepsTheActorFollowed) {
    Monster(7, {0, -1, 10});
    const std::int32_t id =
        OVDropManager::Instance().AddDrop(0, 0, "", 1, 0, 0, 10, 0, 10, 0, 0, "", 0, 1, 0, 0, "", "", "", "");
    OVUIObject* node = Label("both");
    node->SetTraceActor(7, 1, 0);
    // Tying to a drop leaves the actor link in place, so one node can be in both lists.
    // SetTraceWorldPos is stricter and clears both before it adds its own record.
    node->SetTraceDropItem(id);
    EXPECT_EQ(node->TracingActorID, 7u);
    EXPECT_EQ(UI().m_dicTraceActor.at(7).size(), 1u);
    EXPECT_EQ(UI().m_listTraceDrop.size(), 1u);
    node->SetTraceWorldPos({0, 0, 10});  // ends both
    EXPECT_TRUE(UI().m_dicTraceActor.at(7).empty());
    EXPECT_TRUE(UI().m_listTraceDrop.empty());
    EXPECT_EQ(UI().m_listTracePos.size(), 1u);
}

TEST_F(UITraceTest, ScriptsAnchorNodesAndShieldActors) {
    StartScripts({});
    Monster(7, {0, -1, 10});
    OVUIObject* node = Label("plate");
    lua_State* L = OVLuaScripteManager::Instance().State();
    // Pushes the node as a script object and stores it in a global, so that the script lines below
    // act on the same node the C++ checks read.
    OVLuaUIObject::Push(L, node);
    lua_setglobal(L, "NODE");
    Run("NODE:SetTraceActor(7, 1, 0) NODE:SetTraceOffset(3, 4)");
    EXPECT_EQ(node->TracingActorID, 7u);
    EXPECT_EQ(node->TraceOffset.y, 4);
    Run("CS_SetTraceActorShield(7, true)");
    EXPECT_TRUE(UI().m_dicTraceActorShield.at(7));
    EXPECT_FALSE(node->IsVisible());
    EXPECT_EQ(Eval("NODE.IsTracing"), "false");
    Run("NODE:SetTraceWorldPos({x = 0, y = 0, z = 10})");
    ASSERT_EQ(UI().m_listTracePos.size(), 1u);
    EXPECT_EQ(UI().m_listTracePos[0].WorldPos.z, 10);
    // The position can be given as a table or as three numbers. The second call replaces the
    // node's earlier record, so index 0 now holds y = 2.
    Run("NODE:SetTraceWorldPos(1, 2, 3)");
    EXPECT_EQ(UI().m_listTracePos[0].WorldPos.y, 2);
    // No drop has id 99, so the label is switched off yet still recorded. SetTraceOff must remove
    // that record too.
    Run("NODE:SetTraceDropItem(99)");
    EXPECT_FALSE(node->IsActive());
    Run("NODE:SetTraceOff()");
    EXPECT_FALSE(node->IsTracing);
    EXPECT_TRUE(UI().m_listTraceDrop.empty());
}

TEST_F(UITraceTest, TheUIManagersAfterFrameStepIsTheTraceUpdate) {
    Monster(7, {0, -1, 10});
    OVUIObject* node = Label("plate");
    node->SetTraceActor(7, 1, 0);
    OVActorManager::Instance().RemoveActor(7);
    // Goes through the manager's own frame step instead of calling UpdateTrace. The removed
    // actor's entry can vanish only if that step runs the update.
    UI().LateUpdate();
    EXPECT_EQ(UI().m_dicTraceActor.count(7), 0u);
}

}  // namespace
