#pragma once
// The voxel script API, as far as the floor work goes: floors chosen and shown, floor-map
// questions, the edit areas and home editing. Registered fourth by the Lua host.
//
// Globals, in registration order:
//    CS_ChangeFloor(floorName) -> bool
//    CS_SetFloorShow(floorName, show)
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
