/*
 * Binds voxel floors, their placed objects and the home editor to Lua. Each function reads its
 * arguments from the Lua stack by position, starting at 1, forwards them to a manager singleton or
 * a looked-up node, and returns how many results it pushed. Many go through LoadedFloor,
 * LoadedNode or LoadedChunk first, so that during a floor change a command does nothing and a
 * query gives a fixed default. Those using AnyNode, and the home-editing group, skip that check
 * and act whatever the loading state. No state is kept here; it lives in the singletons and the
 * nodes.
 */
#include "scriptapi/OVLuaVoxel.h"

#include <cmath>

#include "effects/OVEffectManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelObject.h"

namespace {

using S = OVLuaStack;

// Pairs the exposed functions with the class for RegisterLua, which hands over exactly this table.
// A new binding has to be declared in the class and also listed here before scripts can reach it.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeFloor),   OV_LUA_ENTRY(OVLuaVoxel, CS_SetFloorShow),
    // Placed objects.
    OV_LUA_ENTRY(OVLuaVoxel, CS_IsInVoxel),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeObjectMaterial),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeChunkMaterial),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeObjectAction),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeObjectEffect),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeObjectModel),
    OV_LUA_ENTRY(OVLuaVoxel, CS_BreakObject),
    OV_LUA_ENTRY(OVLuaVoxel, CS_BreakObjectInArea),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelDoEnter),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelDoLeave),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelSetActive),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelSetShow),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChunkChildrenDoEnter),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChunkChildrenDoLeave),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelPlayAnimation),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelStopAnimation),
    OV_LUA_ENTRY(OVLuaVoxel, CS_VoxelViewAutoWork),
    // Floor object states.
    OV_LUA_ENTRY(OVLuaVoxel, CS_DangerousAreaSetOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChannelSetOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChannelPlayOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChannelReset),
    OV_LUA_ENTRY(OVLuaVoxel, CS_IsChannelOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChannelSetOff),
    OV_LUA_ENTRY(OVLuaVoxel, CS_CarrierSetOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_CarrierSetTime),
    OV_LUA_ENTRY(OVLuaVoxel, CS_LadderSetOpen),
    OV_LUA_ENTRY(OVLuaVoxel, CS_LadderSetOff),
    OV_LUA_ENTRY(OVLuaVoxel, CS_GetNearestMoveable),
    OV_LUA_ENTRY(OVLuaVoxel, CS_PutDownObject),
    OV_LUA_ENTRY(OVLuaVoxel, CS_IsMaskByPos),   OV_LUA_ENTRY(OVLuaVoxel, CS_GetVoxelChannelFunction),
    OV_LUA_ENTRY(OVLuaVoxel, CS_IsPosSafe),     OV_LUA_ENTRY(OVLuaVoxel, CS_GetEditPosHeight),
    OV_LUA_ENTRY(OVLuaVoxel, CS_IsEditablePos), OV_LUA_ENTRY(OVLuaVoxel, CS_ShowEditArea),
    OV_LUA_ENTRY(OVLuaVoxel, CS_HideEditArea),  OV_LUA_ENTRY(OVLuaVoxel, CS_SetFarmlandEffect),
    // Home editing.
    OV_LUA_ENTRY(OVLuaVoxel, CS_AddEditObject),
    OV_LUA_ENTRY(OVLuaVoxel, CS_SetEditMode),
    OV_LUA_ENTRY(OVLuaVoxel, CS_SetInManor),
    OV_LUA_ENTRY(OVLuaVoxel, CS_GetEditObejectPos),
    OV_LUA_ENTRY(OVLuaVoxel, CS_SetEditObjectPos),
    OV_LUA_ENTRY(OVLuaVoxel, CS_SetSelectEditObject),
    OV_LUA_ENTRY(OVLuaVoxel, CS_RemoveEditObject),
    OV_LUA_ENTRY(OVLuaVoxel, CS_ResetEdit),
};

// The current floor while it counts as loaded, else null.
OVVoxelFloorMap* LoadedFloor() {
    // A null from curFloor() passes through as well, so callers test one pointer for both "still
    // loading" and "no floor".
    return OVSceneManager::Instance().IsFloorLoaded() ? OVVoxelManager::Instance().curFloor() : nullptr;
}

// The node of the design id on the current floor while it counts as loaded, else null.
std::shared_ptr<OVVoxelBase> LoadedNode(lua_State* L) {
    // The design id is always read from argument 1, so a function using this helper or AnyNode
    // takes its own arguments from 2 onwards.
    return LoadedFloor() ? OVVoxelManager::Instance().GetVoxelByDesignID(S::ToInt(L, 1)) : nullptr;
}

// The node of the design id on the current floor, loaded or not.
std::shared_ptr<OVVoxelBase> AnyNode(lua_State* L) { return OVVoxelManager::Instance().GetVoxelByDesignID(S::ToInt(L, 1)); }

// The node of the design id as a chunk, or null when the floor is not loaded, the id is unknown,
// or it names another kind of node. The type tag is tested before the cast, and the returned
// pointer shares ownership, so the chunk stays alive through the caller's work.
std::shared_ptr<OVVoxelChunk> LoadedChunk(lua_State* L) {
    const auto node = LoadedNode(L);
    return node && node->VoxelType() == OVVoxelDefine::CHUNK ? std::dynamic_pointer_cast<OVVoxelChunk>(node) : nullptr;
}

}  // namespace

void OVLuaVoxel::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

// Not tied to the loaded check, since this call is what moves from one floor to another. The
// manager's bool goes back to the script unchanged.
int OVLuaVoxel::CS_ChangeFloor(lua_State* L) {
    S::PushBool(L, OVVoxelManager::Instance().ChangeFloor(S::ToString(L, 1)));
    return 1;
}

int OVLuaVoxel::CS_SetFloorShow(lua_State* L) {
    OVVoxelManager::Instance().SetFloorShow(S::ToString(L, 1), S::ToBool(L, 2));
    return 0;
}

// ---- placed objects -------------------------------------------------------------------------

int OVLuaVoxel::CS_IsInVoxel(lua_State* L) {
    // Tests a cell against the node's footprint only; height is not considered. A missing node or
    // a floor still loading answers false.
    const auto node = LoadedNode(L);
    const std::int32_t cx = S::ToInt(L, 2), cy = S::ToInt(L, 3);
    // Half-open on both axes: with WorldX 10 and SizeX 4, cells 10 to 13 are inside and 14 is not.
    // Two objects side by side therefore never both claim the cell on their border.
    const bool in = node && node->WorldX() <= cx && cx < node->WorldX() + node->SizeX() && node->WorldY() <= cy &&
                    cy < node->WorldY() + node->SizeY();
    S::PushBool(L, in);
    return 1;
}

int OVLuaVoxel::CS_ChangeObjectMaterial(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->ChangeMaterial(S::ToString(L, 2), S::ToBool(L, 3), S::ToBool(L, 4));
    return 0;
}

// Reaches the chunk's children rather than one node; an id that is not a chunk is ignored.
int OVLuaVoxel::CS_ChangeChunkMaterial(lua_State* L) {
    if (const auto chunk = LoadedChunk(L))
        chunk->ChildrenChangeMaterial(S::ToString(L, 2), S::ToBool(L, 3), S::ToBool(L, 4));
    return 0;
}

// Uses AnyNode, so the animation request also gets through while the floor is still loading.
int OVLuaVoxel::CS_ChangeObjectAction(lua_State* L) {
    if (const auto node = AnyNode(L)) node->PlayObjectAnimation(S::ToString(L, 2));
    return 0;
}

int OVLuaVoxel::CS_ChangeObjectEffect(lua_State* L) {
    // Without a node, or for a node that has no game object, nothing is pushed: the script
    // receives no value at all, not a zero.
    const auto node = AnyNode(L);
    engine::GameObject* go = node ? node->gameObject.Get() : nullptr;
    if (!go) return 0;
    // Moves the effect by half the footprint and half the height. Cells are half a unit wide, the
    // scale CS_ShowEditArea also converts with, hence 0.25 per cell on the ground axes; the voxel
    // Y axis is the engine's z. Sizes of X 4, Y 2 and height 3 give an offset of (1, 1.5, 0.5).
    const engine::Vector3 pos = go->GetTransform()->position() +
                                engine::Vector3{node->SizeX() * 0.25f, node->SizeHeight() * 0.5f, node->SizeY() * 0.25f};
    S::PushNumber(L, OVEffectManager::Instance().PlayEffect(S::ToInt(L, 2), 0, pos, 1.0f, true, 0.0f));
    return 1;
}

int OVLuaVoxel::CS_ChangeObjectModel(lua_State* L) {
    if (const auto node = AnyNode(L)) node->ChangeModel(S::ToString(L, 2));
    return 0;
}

int OVLuaVoxel::CS_BreakObject(lua_State* L) {
    if (const auto node = AnyNode(L)) node->Broken(S::ToFloat(L, 2));
    return 0;
}

// Passes one integer and nine floats straight through in stack order, so the script's argument
// order must match the parameters of AddBreakVoxels. No loaded check is made here.
int OVLuaVoxel::CS_BreakObjectInArea(lua_State* L) {
    OVVoxelManager::Instance().AddBreakVoxels(S::ToInt(L, 1), S::ToFloat(L, 2), S::ToFloat(L, 3), S::ToFloat(L, 4),
                                              S::ToFloat(L, 5), S::ToFloat(L, 6), S::ToFloat(L, 7),
                                              S::ToFloat(L, 8), S::ToFloat(L, 9), S::ToFloat(L, 10));
    return 0;
}

int OVLuaVoxel::CS_VoxelDoEnter(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->DoEnter(S::ToBool(L, 2), S::ToBool(L, 3));
    return 0;
}

int OVLuaVoxel::CS_VoxelDoLeave(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->DoLeave(S::ToBool(L, 2), S::ToBool(L, 3));
    return 0;
}

int OVLuaVoxel::CS_VoxelSetActive(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->SetActive(S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_VoxelSetShow(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->SetRenderShow(S::ToBool(L, 2), S::ToBool(L, 3));
    return 0;
}

int OVLuaVoxel::CS_ChunkChildrenDoEnter(lua_State* L) {
    if (const auto chunk = LoadedChunk(L)) {
        // Both flags are read once and used twice, so the chunk itself and its children enter with
        // the same settings, the chunk first.
        const bool play = S::ToBool(L, 2), effect = S::ToBool(L, 3);
        chunk->DoEnter(play, effect);
        chunk->ChildrenDoEnter(play, effect);
    }
    return 0;
}

int OVLuaVoxel::CS_ChunkChildrenDoLeave(lua_State* L) {
    if (const auto chunk = LoadedChunk(L)) {
        // Mirrors CS_ChunkChildrenDoEnter: the chunk leaves first, then its children, with the
        // same two flags.
        const bool play = S::ToBool(L, 2), effect = S::ToBool(L, 3);
        chunk->DoLeave(play, effect);
        chunk->ChildrenDoLeave(play, effect);
    }
    return 0;
}

// The animation kind is fixed to FILE_CONFIG; the script chooses only the name and the float that
// follows it.
int OVLuaVoxel::CS_VoxelPlayAnimation(lua_State* L) {
    if (const auto node = LoadedNode(L))
        node->PlayAnimation(static_cast<std::int32_t>(OVVoxelDefine::VoxelAnimationType::FILE_CONFIG),
                            S::ToString(L, 2), S::ToFloat(L, 3));
    return 0;
}

int OVLuaVoxel::CS_VoxelStopAnimation(lua_State* L) {
    if (const auto node = LoadedNode(L)) node->StopAnimation();
    return 0;
}

int OVLuaVoxel::CS_VoxelViewAutoWork(lua_State* L) {
    if (!LoadedFloor()) return 0;
    // The floor node is fetched separately from the floor map that LoadedFloor tests, so it needs
    // its own null check.
    const OVVoxelFloor* floor = OVVoxelManager::Instance().curFloorNode();
    if (!floor) return 0;
    const std::int32_t id = S::ToInt(L, 1);
    const bool on = S::ToBool(L, 2);
    // Every chunk is visited: a design id may stand in more than one.
    const auto chunks = floor->m_chunks;
    // Walks a copy of the chunk list, so a change to m_chunks during these calls cannot disturb
    // the loop.
    for (const auto& chunk : chunks) {
        const auto obj = chunk->GetVoxelByDesignID(id);
        if (!obj) continue;
        obj->SetViewAutoWork(on);
        // The switch is set on the object and then on the OVVoxelObject nodes among its children,
        // so a composite object changes as a whole.
        for (const auto& node : obj->GetVoxelsInChildren<OVVoxelObject>()) node->SetViewAutoWork(on);
        // Has to come after the flags are set, so that the chunk's check sees the new values.
        // Chunks that lack the id were skipped above and are not rechecked.
        chunk->CheckHadViewAuto();
    }
    return 0;
}

// ---- floor object states --------------------------------------------------------------------

int OVLuaVoxel::CS_DangerousAreaSetOpen(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().DangerousAreaSetOpen(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_ChannelSetOpen(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().ChannelSetOpen(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_ChannelPlayOpen(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().ChannelPlayOpen(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

// Takes no arguments: unlike the channel calls that carry an id, this is one request to the
// manager as a whole.
int OVLuaVoxel::CS_ChannelReset(lua_State*) {
    if (LoadedFloor()) OVVoxelManager::Instance().ChannelReset();
    return 0;
}

int OVLuaVoxel::CS_IsChannelOpen(lua_State* L) {
    // Answers true when no floor is loaded, the opposite default to CS_IsPosSafe and
    // CS_IsMaskByPos. The short circuit also keeps the manager from being asked in that state.
    S::PushBool(L, !LoadedFloor() || OVVoxelManager::Instance().IsChannelOpen(S::ToInt(L, 1)));
    return 1;
}

int OVLuaVoxel::CS_ChannelSetOff(lua_State*) {
    if (LoadedFloor()) OVVoxelManager::Instance().ChannelSetOff();
    return 0;
}

int OVLuaVoxel::CS_CarrierSetOpen(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().CarrierSetOpen(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_CarrierSetTime(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().CarrierSetTime(S::ToInt(L, 1), S::ToFloat(L, 2));
    return 0;
}

int OVLuaVoxel::CS_LadderSetOpen(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().LadderSetOpen(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_LadderSetOff(lua_State*) {
    if (LoadedFloor()) OVVoxelManager::Instance().LadderSetOff();
    return 0;
}

// Pushes 0 both when the floor is not loaded and when no object is found, so scripts should read 0
// as "none".
int OVLuaVoxel::CS_GetNearestMoveable(lua_State* L) {
    std::int32_t id = 0;
    if (LoadedFloor())
        if (const auto obj = OVVoxelManager::Instance().GetNearestMoveable(S::ToFloat(L, 1))) id = obj->DesignID();
    S::PushNumber(L, id);
    return 1;
}

int OVLuaVoxel::CS_PutDownObject(lua_State* L) {
    if (const OVVoxelFloorMap* floor = LoadedFloor()) floor->PutDownObject(S::ToInt(L, 1), S::ToFloat(L, 2), S::ToFloat(L, 3));
    return 0;
}

// ---- floor map questions --------------------------------------------------------------------

int OVLuaVoxel::CS_IsMaskByPos(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    // True when the cell's mask shares at least one bit with argument 3. A cell mask of 6 tested
    // with 4 gives 4, so true; tested with 1 it gives 0, so false. Passing 0 can never match.
    S::PushBool(L, floor && (floor->GetMapMaskByPos(S::ToFloat(L, 1), S::ToFloat(L, 2)) & S::ToInt(L, 3)) != 0);
    return 1;
}

// The 0 pushed for a missing floor or object looks the same as an object whose ChannelFunction is
// 0.
int OVLuaVoxel::CS_GetVoxelChannelFunction(lua_State* L) {
    std::int32_t function = 0;
    if (LoadedFloor())
        if (const auto obj = OVVoxelManager::Instance().GetVoxelByMapPos(S::ToFloat(L, 1), S::ToFloat(L, 2)))
            function = obj->ChannelFunction();
    S::PushNumber(L, function);
    return 1;
}

int OVLuaVoxel::CS_IsPosSafe(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    S::PushBool(L, floor && floor->GetMapPosIsSafe(S::ToFloat(L, 1), S::ToFloat(L, 2)));
    return 1;
}

// Asks the scene manager rather than the voxel floor, and does so without the loaded check.
int OVLuaVoxel::CS_GetEditPosHeight(lua_State* L) {
    S::PushNumber(L, OVSceneManager::Instance().GetOnlyTerrainHeight(S::ToFloat(L, 1), S::ToFloat(L, 2)));
    return 1;
}

int OVLuaVoxel::CS_IsEditablePos(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    // The area is given by name and the position as whole numbers; only a mask above zero counts
    // as editable.
    S::PushBool(L, floor && floor->GetEditAreaMaskByPos(S::ToString(L, 1), S::ToInt(L, 2), S::ToInt(L, 3)) > 0);
    return 1;
}

// Shows the named area and returns its x, y, width and height in cells. It always pushes four
// numbers, all zero without a loaded floor, so scripts can unpack them unconditionally.
int OVLuaVoxel::CS_ShowEditArea(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    double x = 0, y = 0, w = 0, h = 0;
    if (floor) {
        const std::string name = S::ToString(L, 1);
        OVVoxelManager::Instance().ShowEditArea(name);
        const engine::Bounds box = OVVoxelManager::Instance().getEditAreaRange(name);
        // Doubling turns engine units into half-unit cells, with engine z reported as y. The
        // corner drops its fraction and the size rounds up: min x 3.3 becomes 6.6, then 6, and
        // size x 2.2 becomes 4.4, then 5.
        x = std::trunc(box.min().x * 2);
        y = std::trunc(box.min().z * 2);
        w = std::ceil(box.size().x * 2);
        h = std::ceil(box.size().z * 2);
    }
    S::PushNumber(L, x);
    S::PushNumber(L, y);
    S::PushNumber(L, w);
    S::PushNumber(L, h);
    return 4;
}

int OVLuaVoxel::CS_HideEditArea(lua_State* L) {
    if (LoadedFloor()) OVVoxelManager::Instance().HideEditArea(S::ToString(L, 1));
    return 0;
}

int OVLuaVoxel::CS_SetFarmlandEffect(lua_State* L) {
    OVVoxelManager::Instance().SetFarmlandEffectActive(S::ToInt(L, 1), S::ToBool(L, 2));
    return 0;
}

// ---- home editing ---------------------------------------------------------------------------

int OVLuaVoxel::CS_AddEditObject(lua_State* L) {
    // Arguments 3 and 4 form the position pair. Argument 7 is cast to VoxelEditObjType without a
    // range check, so scripts must pass one of its values. The new object's id is the result.
    const std::uint32_t id = OVVoxelEdit::Instance().AddEditObject(
        S::ToString(L, 1), S::ToString(L, 2), {S::ToFloat(L, 3), S::ToFloat(L, 4)}, S::ToInt(L, 5), S::ToBool(L, 6),
        static_cast<OVVoxelEdit::VoxelEditObjType>(S::ToInt(L, 7)), S::ToBool(L, 8));
    S::PushNumber(L, id);
    return 1;
}

// Only stores the flag; nothing else is triggered from here.
int OVLuaVoxel::CS_SetEditMode(lua_State* L) {
    OVVoxelEdit::Instance().EditMode = S::ToBool(L, 1);
    return 0;
}

int OVLuaVoxel::CS_SetInManor(lua_State* L) {
    OVVoxelEdit::Instance().InManor = S::ToBool(L, 1);
    return 0;
}

int OVLuaVoxel::CS_GetEditObejectPos(lua_State* L) {
    std::int32_t x = 0, y = 0, face = 0;
    // An unknown id leaves all three results at 0, which a script cannot tell from a piece at cell
    // (0, 0) with face direction 0.
    if (const auto piece = OVVoxelEdit::Instance().GetVoxelObject(S::ToUInt(L, 1))) {
        x = piece->WorldX();
        y = piece->WorldY();
        face = piece->CurFaceDirection();
    }
    S::PushNumber(L, x);
    S::PushNumber(L, y);
    S::PushNumber(L, face);
    return 3;
}

// Takes id, two position floats and an integer, and reports nothing back, so a script that needs
// the resulting place has to ask CS_GetEditObejectPos.
int OVLuaVoxel::CS_SetEditObjectPos(lua_State* L) {
    OVVoxelEdit::Instance().SetEditObjectPos(S::ToUInt(L, 1), {S::ToFloat(L, 2), S::ToFloat(L, 3)}, S::ToInt(L, 4));
    return 0;
}

int OVLuaVoxel::CS_SetSelectEditObject(lua_State* L) {
    OVVoxelEdit::Instance().SetSelectEditObject(S::ToUInt(L, 1));
    return 0;
}

int OVLuaVoxel::CS_RemoveEditObject(lua_State* L) {
    OVVoxelEdit::Instance().RemoveVoxelObejct(S::ToUInt(L, 1));
    return 0;
}

int OVLuaVoxel::CS_ResetEdit(lua_State*) {
    OVVoxelEdit::Instance().Reset();
    return 0;
}
