// Home editing driven as a game drives it: the scripts place, move, turn, select and remove
// pieces through the editing globals, taps come through the input manager, swipes through its
// per-frame finger step, and "OVManor" answers and hears every step; the edit areas the pieces
// are clamped to are shown and hidden by the scripts.

#include "tests/voxel/VoxelEditFixture.h"

namespace {

using ovtest::VoxelEditFixture;
using Lines = std::vector<std::string>;

class VoxelEditTest : public VoxelEditFixture {};

TEST_F(VoxelEditTest, EditAreasAnswerTheirBoxAndHidingAnyLeavesNoneCurrent) {
    OVVoxelManager& voxel = OVVoxelManager::Instance();
    // Without a current floor a point is not clamped at all.
    EXPECT_EQ(Edit().CampPoint({30, 1, -3}), engine::Vector3(30, 1, -3));
    LoadFloor();
    EXPECT_EQ(Eval("table.concat({CS_ShowEditArea('yard')}, ',')"), "4,4,8,8");
    EXPECT_EQ(voxel.curFloorNode()->curEditAreaName, "yard");
    EXPECT_EQ(voxel.getCurEditAreaRange().min(), engine::Vector3(2, -0.05f, 2));
    EXPECT_EQ(voxel.getEditAreaRange("porch").max(), engine::Vector3(13, 0.05f, 13));
    struct Case {
        const char* name;
    };
    for (const Case c : {Case{""}, Case{"garden"}}) {
        SCOPED_TRACE(c.name);
        const engine::Bounds box = voxel.getEditAreaRange(c.name);
        EXPECT_EQ(box.center, engine::Vector3(0, 0, 0));
        EXPECT_EQ(box.size(), engine::Vector3(0, 0, 0));
        // Unknown names change nothing.
        Run(std::string("CS_ShowEditArea('") + c.name + "')");
        EXPECT_EQ(voxel.curFloorNode()->curEditAreaName, "yard");
    }
    // Hiding another area than the current one still leaves none current; the yard stays shown.
    Run("CS_HideEditArea('porch')");
    EXPECT_EQ(voxel.curFloorNode()->curEditAreaName, "");
    EXPECT_TRUE(engine::GameObject::Find("Terrain/f0/edit_area/yard")->ActiveSelf());
    EXPECT_EQ(voxel.getCurEditAreaRange().size(), engine::Vector3(0, 0, 0));
    // With no area shown the zero box clamps every point to just below the origin.
    EXPECT_EQ(Edit().CampPoint({3, 1, 3}), engine::Vector3(-0.1f, 1, -0.1f));
}

TEST_F(VoxelEditTest, IdsCountFromOneAreNeverReusedAndRefusalsUseNone) {
    EXPECT_EQ(Eval("CS_AddEditObject('c1', 'voxel/lamp.bundle', 3, 3, 0, false, 0, false)"), "0");
    LoadFloor();
    EXPECT_EQ(Eval("CS_AddEditObject('nochunk', 'voxel/lamp.bundle', 3, 3, 0, false, 0, false)"), "0");
    const std::uint32_t first = Place("lamp", 3, 3);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(PosOf(1), "6, 6, 0");
    ASSERT_TRUE(PieceObject(1));
    EXPECT_EQ(PieceObject(1)->GetTransform()->parent()->GetGameObject()->GetName(), "c1");
    Run("CS_RemoveEditObject(1)");
    EXPECT_EQ(PosOf(1), "0, 0, 0");
    EXPECT_EQ(Place("lamp", 4, 4, 1), 2u);
    EXPECT_EQ(PosOf(2), "8, 8, 1");
    // The piece belongs to the floor's chunk and leaves it again on removal.
    auto chunk = OVVoxelManager::Instance().GetVoxelChunkByName("c1");
    ASSERT_EQ(chunk->m_objects.size(), 1u);
    EXPECT_EQ(chunk->m_objects[0]->EditID(), 2u);
    EXPECT_TRUE(chunk->HadDynamicVoxel);
    Run("CS_RemoveEditObject(2)");
    EXPECT_TRUE(chunk->m_objects.empty());
}

TEST_F(VoxelEditTest, APlacedSelectionIsAskedHeardJudgedAndShownGreenUnderItsRoot) {
    LoadFloor();
    const std::uint32_t id = Place("chair", 3, 3, 0, true);
    EXPECT_EQ(Take(), (Lines{"canEdit(1)", "onNotifyEdit(1)", "onCurEditObjPosChange(3, 0, 3)", "isPosFit(1, 6, 6, 0)",
                             "onCurEditObjPosChange(3, 0, 3)"}));
    EXPECT_EQ(Edit().CurEditObjectId(), id);
    EXPECT_EQ(PieceObject(id)->GetLayer(), OVDefine::LayerVoxelEdit);
    engine::Ref<engine::GameObject> effect = Edit().CurEditEffect();
    ASSERT_TRUE(effect);
    EXPECT_NE(effect->GetName().find("qe_fx_scence_furniture_green"), std::string::npos);
    EXPECT_EQ(effect->GetTransform()->parent(), PieceObject(id)->GetTransform()->Find("root"));
    EXPECT_EQ(effect->GetTransform()->localScale(), engine::Vector3(2, 2, 1));
    EXPECT_EQ(EffectExtent(), engine::Vector3(2, 2, 1));

    // Turned from facing 0 to 1: judged again the next frame, the effect's x and z swapped on the
    // ground (the record's sizes swapped, the scale taken across them, under the turned model).
    Run("CS_SetEditObjectPos(1, 3, 3, 1)");
    Frame();
    const Lines calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "isPosFit(1, 6, 6, 1)");
    EXPECT_EQ(Edit().CurEditEffect(), effect.Get());
    EXPECT_EQ(PosOf(id), "6, 6, 1");
    auto piece = Edit().GetVoxelObject(id);
    EXPECT_EQ(piece->SizeX(), 1);
    EXPECT_EQ(piece->SizeY(), 2);
    EXPECT_EQ(effect->GetTransform()->localScale(), engine::Vector3(2, 2, 1));
    EXPECT_EQ(EffectExtent(), engine::Vector3(1, 2, 2));

    // A spot that does not fit turns the effect red.
    Run("MANOR_FIT = false; CS_SetEditObjectPos(1, 4, 3, 1)");
    Frames(8);
    ASSERT_TRUE(Edit().CurEditEffect());
    EXPECT_NE(Edit().CurEditEffect()->GetName().find("qe_fx_scence_furniture_red"), std::string::npos);
    EXPECT_FALSE(effect);

    // Clearing the selection gives the piece back to the moving layer and drops the effect.
    Run("CS_SetSelectEditObject(0)");
    EXPECT_EQ(Edit().CurEditObjectId(), 0u);
    EXPECT_EQ(PieceObject(id)->GetLayer(), OVDefine::LayerVoxelDynamic);
    EXPECT_FALSE(Edit().CurEditEffect());
}

TEST_F(VoxelEditTest, ARefusedSelectionLeavesTheOldOneItsLayerAndItsEffect) {
    LoadFloor();
    Place("chair", 3, 3, 0, true);
    Place("lamp", 5, 5);
    engine::GameObject* effect = Edit().CurEditEffect();
    ASSERT_TRUE(effect);
    Take();
    Run("MANOR_CAN = false; CS_SetSelectEditObject(2)");
    EXPECT_EQ(Take(), (Lines{"canEdit(2)", "onCurEditObjPosChange(3, 0, 3)"}));
    EXPECT_EQ(Edit().CurEditObjectId(), 1u);
    EXPECT_EQ(PieceObject(1)->GetLayer(), OVDefine::LayerVoxelEdit);
    EXPECT_EQ(PieceObject(2)->GetLayer(), OVDefine::LayerVoxelDynamic);
    EXPECT_EQ(Edit().CurEditEffect(), effect);
    // Re-selecting the selection asks again and changes nothing else.
    Run("MANOR_CAN = true; CS_SetSelectEditObject(1)");
    EXPECT_EQ(Take(), (Lines{"canEdit(1)", "onCurEditObjPosChange(3, 0, 3)"}));
    // An unknown id does nothing at all; a missing canEdit refuses.
    Run("CS_SetSelectEditObject(9); OVManor.canEdit = nil; CS_SetSelectEditObject(2)");
    EXPECT_EQ(Take(), (Lines{"onCurEditObjPosChange(3, 0, 3)"}));
    EXPECT_EQ(Edit().CurEditObjectId(), 1u);
}

TEST_F(VoxelEditTest, TapsSelectKeepOrClearAndATapOnTheAreaMovesTheSelectionIntoItsBox) {
    LoadFloor();
    Run("CS_ShowEditArea('yard'); CS_SetEditMode(true)");
    // Unadjusted, so the position shows the clamped tap less the collider centre exactly.
    const std::uint32_t chair = Place("chair", 3, 3, 0, false, 0, true);
    const std::uint32_t lamp = Place("lamp", 4.5f, 5);
    TapAt({3.5f, 1, 3.25f});
    EXPECT_EQ(Edit().CurEditObjectId(), chair);
    Take();
    struct Case {
        const char* name;
        engine::Vector3 at;
        std::uint32_t selection;
    };
    const Case cases[] = {
        {"the selection itself", {3.5f, 1, 3.25f}, chair}, {"the house", {8, 2, 1}, chair},
        {"another piece", {4.75f, 1, 5.25f}, lamp},        {"an unregistered decoration", {1, 2, 8}, 0},
        {"the chair again", {3.5f, 1, 3.25f}, chair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapAt(c.at);
        EXPECT_EQ(Edit().CurEditObjectId(), c.selection);
    }
    // A tap on the area at x = 7 puts the piece at 5.9, less the collider centre's 0.5.
    TapAt({7, 0.1f, 4});
    const engine::Vector3 p = PieceObject(chair)->GetTransform()->position();
    EXPECT_FLOAT_EQ(p.x, 5.4f);
    EXPECT_FLOAT_EQ(p.z, 3.75f);
    EXPECT_EQ(PosOf(chair), "11, 8, 0");
    // Moved pieces are judged again on the next frame.
    const Lines calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "isPosFit(1, 11, 8, 0)");
    // Without editing taps go elsewhere.
    Run("CS_SetEditMode(false)");
    TapAt({4.75f, 1, 5.25f});
    EXPECT_EQ(Edit().CurEditObjectId(), chair);
}

TEST_F(VoxelEditTest, ResetDestroysSimplePiecesAndEveryPendingRequest) {
    LoadFloor();
    const std::uint32_t a = Place("plant", 2, 2, 0, false, 2);
    const std::uint32_t b = Place("plant", 5, 6, 0, false, 2);
    ASSERT_EQ(Edit().SimpleObjectCount(), 2u);
    engine::Ref<engine::GameObject> plantB = Edit().GetSimpleObject(b);
    ASSERT_TRUE(plantB);
    EXPECT_EQ(plantB->GetTransform()->position(), engine::Vector3(5, 0, 6));
    EXPECT_TRUE(Edit().GetSimpleObject(a));
    // A model that cannot load waits; a name the path guard refuses is such a model.
    HoldLoad("voxel/chair.bundle");
    Run("CS_AddEditObject('c1', 'voxel/chair.bundle', 3, 3, 0, true, 0, false);"
        "CS_AddEditObject('c1', '../outside.bundle', 3, 3, 0, false, 0, false)");
    Frames(3);
    EXPECT_EQ(Edit().PendingCount(), 2u);
    Run("CS_ResetEdit()");
    EXPECT_EQ(Edit().SimpleObjectCount(), 0u);
    EXPECT_EQ(Edit().PendingCount(), 0u);
    Frame();
    EXPECT_FALSE(plantB);
    // The held model arriving after the reset places nothing; ids go on.
    ReleaseLoad("voxel/chair.bundle");
    Frames(5);
    EXPECT_TRUE(OVVoxelManager::Instance().GetVoxelChunkByName("c1")->m_objects.empty());
    EXPECT_EQ(Edit().CurEditObjectId(), 0u);
    EXPECT_EQ(Place("lamp", 3, 3), 5u);
}

TEST_F(VoxelEditTest, ARemovalBeforeTheModelArrivesCancelsItsPlacement) {
    LoadFloor();
    HoldLoad("voxel/chair.bundle");
    EXPECT_EQ(Eval("CS_AddEditObject('c1', 'voxel/chair.bundle', 3, 3, 0, true, 0, false)"), "1");
    Frame();
    Run("CS_RemoveEditObject(1)");
    ReleaseLoad("voxel/chair.bundle");
    Frames(5);
    EXPECT_TRUE(OVVoxelManager::Instance().GetVoxelChunkByName("c1")->m_objects.empty());
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(VoxelEditTest, AScriptRemovingThePieceItIsAskedAboutStopsThePlacement) {
    LoadFloor();
    Run("MANOR_HOOK = function(name, id) if name == 'canEdit' then CS_RemoveEditObject(id) end end");
    const std::uint32_t id = Place("chair", 3, 3, 0, true);
    EXPECT_EQ(Take(), Lines{"canEdit(1)"});
    EXPECT_EQ(PosOf(id), "0, 0, 0");
    EXPECT_EQ(Edit().CurEditObjectId(), 0u);
    EXPECT_FALSE(Edit().CurEditEffect());
    EXPECT_TRUE(OVVoxelManager::Instance().GetVoxelChunkByName("c1")->m_objects.empty());
    // A removal from the fit judgement drops the selection it judged.
    Run("MANOR_HOOK = function(name, id) if name == 'isPosFit' then CS_RemoveEditObject(id) end end");
    Place("chair", 3, 3, 0, true);
    EXPECT_EQ(Edit().CurEditObjectId(), 0u);
    EXPECT_FALSE(Edit().CurEditEffect());
}

TEST_F(VoxelEditTest, SwipesInTheHomeReportEachNewSlipPieceOnce) {
    LoadFloor();
    const std::uint32_t slip = Place("lamp", 3, 3, 0, false, 1);
    const std::uint32_t other = Place("lamp", 5, 3, 0, false, 1);
    engine::GameObject* go = PieceObject(slip);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->GetLayer(), OVDefine::LayerVoxelSlip);
    EXPECT_TRUE(go->GetComponent<engine::BoxCollider>());
    auto hold = [&](engine::Vector3 world, engine::TouchPhase phase) {
        const engine::Vector3 s = Screen(world);
        engine::Input::SetTouch(0, phase, {s.x, s.y});
        Frame();
    };
    hold({3.25f, 1, 3.25f}, engine::TouchPhase::Began);
    EXPECT_EQ(Take(), Lines{});  // not in the home yet
    Run("CS_SetInManor(true)");
    hold({3.25f, 1, 3.25f}, engine::TouchPhase::Moved);
    hold({3.2f, 1, 3.25f}, engine::TouchPhase::Moved);
    hold({5.25f, 1, 3.25f}, engine::TouchPhase::Moved);
    hold({3.25f, 1, 3.25f}, engine::TouchPhase::Moved);
    hold({3.25f, 1, 3.25f}, engine::TouchPhase::Ended);
    EXPECT_EQ(Take(), (Lines{"onSlip(" + std::to_string(slip) + ")", "onSlip(" + std::to_string(other) + ")",
                             "onSlip(" + std::to_string(slip) + ")"}));
}

}  // namespace
