#include "scriptapi/OVLuaVoxel.h"

#include <cmath>

#include "scene/OVSceneManager.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelObject.h"

namespace {

using S = OVLuaStack;

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaVoxel, CS_ChangeFloor),   OV_LUA_ENTRY(OVLuaVoxel, CS_SetFloorShow),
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
    return OVSceneManager::Instance().IsFloorLoaded() ? OVVoxelManager::Instance().curFloor() : nullptr;
}

}  // namespace

void OVLuaVoxel::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

int OVLuaVoxel::CS_ChangeFloor(lua_State* L) {
    S::PushBool(L, OVVoxelManager::Instance().ChangeFloor(S::ToString(L, 1)));
    return 1;
}

int OVLuaVoxel::CS_SetFloorShow(lua_State* L) {
    OVVoxelManager::Instance().SetFloorShow(S::ToString(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaVoxel::CS_IsMaskByPos(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    S::PushBool(L, floor && (floor->GetMapMaskByPos(S::ToFloat(L, 1), S::ToFloat(L, 2)) & S::ToInt(L, 3)) != 0);
    return 1;
}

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

int OVLuaVoxel::CS_GetEditPosHeight(lua_State* L) {
    S::PushNumber(L, OVSceneManager::Instance().GetOnlyTerrainHeight(S::ToFloat(L, 1), S::ToFloat(L, 2)));
    return 1;
}

int OVLuaVoxel::CS_IsEditablePos(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    S::PushBool(L, floor && floor->GetEditAreaMaskByPos(S::ToString(L, 1), S::ToInt(L, 2), S::ToInt(L, 3)) > 0);
    return 1;
}

int OVLuaVoxel::CS_ShowEditArea(lua_State* L) {
    const OVVoxelFloorMap* floor = LoadedFloor();
    double x = 0, y = 0, w = 0, h = 0;
    if (floor) {
        const std::string name = S::ToString(L, 1);
        OVVoxelManager::Instance().ShowEditArea(name);
        const engine::Bounds box = OVVoxelManager::Instance().getEditAreaRange(name);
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
    const std::uint32_t id = OVVoxelEdit::Instance().AddEditObject(
        S::ToString(L, 1), S::ToString(L, 2), {S::ToFloat(L, 3), S::ToFloat(L, 4)}, S::ToInt(L, 5), S::ToBool(L, 6),
        static_cast<OVVoxelEdit::VoxelEditObjType>(S::ToInt(L, 7)), S::ToBool(L, 8));
    S::PushNumber(L, id);
    return 1;
}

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
