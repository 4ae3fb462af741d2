#pragma once
// The voxel script API: floors chosen and shown, placed objects driven, the floor's object
// states switched, floor-map questions, the edit areas and home editing. Registered fourth by the
// Lua host. Calls marked "loaded" do nothing (and answer their default) until the floor counts as
// loaded; a design id names the node of the current floor.
//
// Globals, in registration order:
//    CS_ChangeFloor(floorName) -> bool
//    CS_SetFloorShow(floorName, show)
//    CS_IsInVoxel(designId, cx, cy) -> bool       loaded: the cell lies in the node's cells
//    CS_ChangeObjectMaterial(designId, material, delay, effect)        loaded
//    CS_ChangeChunkMaterial(designId, material, delay, effect)         loaded, chunks only
//    CS_ChangeObjectAction(designId, animation)
//    CS_ChangeObjectEffect(designId, effectId) -> instance id (-1 refused); nothing without a node
//    CS_ChangeObjectModel(designId, model)
//    CS_BreakObject(designId, cd)
//    CS_BreakObjectInArea(type, x, z, dirX, dirZ, delay, cd, param1, param2, param3)
//    CS_VoxelDoEnter / CS_VoxelDoLeave(designId, play, effect)        loaded
//    CS_VoxelSetActive(designId, active)                              loaded
//    CS_VoxelSetShow(designId, show, withChildren)                    loaded
//    CS_ChunkChildrenDoEnter / CS_ChunkChildrenDoLeave(designId, play, effect)   loaded, chunks
//    CS_VoxelPlayAnimation(designId, config, delay)                   loaded, a clip of the config
//    CS_VoxelStopAnimation(designId)                                  loaded
//    CS_VoxelViewAutoWork(designId, on)           loaded: the object and its subtree, every chunk
//    CS_DangerousAreaSetOpen(designId, open)                          loaded
//    CS_ChannelSetOpen / CS_ChannelPlayOpen(designId, open)           loaded
//    CS_ChannelReset(), CS_ChannelSetOff()                            loaded
//    CS_IsChannelOpen(designId) -> bool           true until a floor is loaded
//    CS_CarrierSetOpen(designId, open), CS_CarrierSetTime(designId, seconds)   loaded
//    CS_LadderSetOpen(designId, open), CS_LadderSetOff()              loaded
//    CS_GetNearestMoveable(maxRange) -> design id, 0 when none        loaded
//    CS_PutDownObject(designId, x, z)             loaded; the floor's put-down, no answer
//    CS_IsMaskByPos(x, z, mask) -> bool          floor loaded and the cell mask & mask ~= 0
//    CS_GetVoxelChannelFunction(x, z) -> number   the channel function of the object there, else 0
//    CS_IsPosSafe(x, z) -> bool
//    CS_GetEditPosHeight(x, z) -> number          the floor's own height, -99999 when none
//    CS_IsEditablePos(areaName, cx, cy) -> bool
//    CS_ShowEditArea(areaName) -> x, y, w, h      first cell and extent in cells; 0, 0, 0, 0
//                                                 before a floor is loaded
//    CS_HideEditArea(areaName)
//    CS_SetFarmlandEffect(index, active)          the current floor's plot effect index (from 1)
//
// Home editing (edit ids are unsigned, from 1):
//    CS_AddEditObject(chunkName, model, x, z, dir, select, objType, notAdjustPos) -> edit id, 0 refused
//    CS_SetEditMode(on)
//    CS_SetInManor(on)
//    CS_GetEditObejectPos(editId) -> cellX, cellY, facing    0, 0, 0 for an unknown id
//    CS_SetEditObjectPos(editId, x, z, dir)
//    CS_SetSelectEditObject(editId)               0 clears the selection
//    CS_RemoveEditObject(editId)
//    CS_ResetEdit()

#include "lualib/LuaApi.h"

class OVLuaVoxel {
public:
    static void RegisterLua(lua_State* L);

    static int CS_ChangeFloor(lua_State* L);
    static int CS_SetFloorShow(lua_State* L);
    static int CS_IsInVoxel(lua_State* L);
    static int CS_ChangeObjectMaterial(lua_State* L);
    static int CS_ChangeChunkMaterial(lua_State* L);
    static int CS_ChangeObjectAction(lua_State* L);
    static int CS_ChangeObjectEffect(lua_State* L);
    static int CS_ChangeObjectModel(lua_State* L);
    static int CS_BreakObject(lua_State* L);
    static int CS_BreakObjectInArea(lua_State* L);
    static int CS_VoxelDoEnter(lua_State* L);
    static int CS_VoxelDoLeave(lua_State* L);
    static int CS_VoxelSetActive(lua_State* L);
    static int CS_VoxelSetShow(lua_State* L);
    static int CS_ChunkChildrenDoEnter(lua_State* L);
    static int CS_ChunkChildrenDoLeave(lua_State* L);
    static int CS_VoxelPlayAnimation(lua_State* L);
    static int CS_VoxelStopAnimation(lua_State* L);
    static int CS_VoxelViewAutoWork(lua_State* L);
    static int CS_DangerousAreaSetOpen(lua_State* L);
    static int CS_ChannelSetOpen(lua_State* L);
    static int CS_ChannelPlayOpen(lua_State* L);
    static int CS_ChannelReset(lua_State* L);
    static int CS_IsChannelOpen(lua_State* L);
    static int CS_ChannelSetOff(lua_State* L);
    static int CS_CarrierSetOpen(lua_State* L);
    static int CS_CarrierSetTime(lua_State* L);
    static int CS_LadderSetOpen(lua_State* L);
    static int CS_LadderSetOff(lua_State* L);
    static int CS_GetNearestMoveable(lua_State* L);
    static int CS_PutDownObject(lua_State* L);
    static int CS_IsMaskByPos(lua_State* L);
    static int CS_GetVoxelChannelFunction(lua_State* L);
    static int CS_IsPosSafe(lua_State* L);
    static int CS_GetEditPosHeight(lua_State* L);
    static int CS_IsEditablePos(lua_State* L);
    static int CS_ShowEditArea(lua_State* L);
    static int CS_HideEditArea(lua_State* L);
    static int CS_SetFarmlandEffect(lua_State* L);

    static int CS_AddEditObject(lua_State* L);
    static int CS_SetEditMode(lua_State* L);
    static int CS_SetInManor(lua_State* L);
    static int CS_GetEditObejectPos(lua_State* L);
    static int CS_SetEditObjectPos(lua_State* L);
    static int CS_SetSelectEditObject(lua_State* L);
    static int CS_RemoveEditObject(lua_State* L);
    static int CS_ResetEdit(lua_State* L);
};
